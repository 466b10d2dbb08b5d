/*
 * Stores values as runs of inverted bytes and reads them back. The string, int, float and bit-set
 * codecs only lay out plain bytes; the inverting and the file calls happen in the two byte-run
 * functions beneath them. Reads must follow the order of the writes and use the same roundUp,
 * since the stream carries no type marks.
 */
#include "media/Complemented.h"

#include <cstring>

#include "base/LittleEndian.h"
#include "base/Sjis.h"

// The caller's bytes are const, so they are inverted in a 256-byte buffer: 600 bytes go out as
// 256, 256 and 88. A failed write can leave earlier chunks in the file.
bool WriteComplemented(CFile& file, const void* bytes, size_t count) {
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    uint8_t buf[256];
    while (count > 0) {
        size_t k = count < sizeof buf ? count : sizeof buf;
        for (size_t i = 0; i < k; ++i) buf[i] = static_cast<uint8_t>(~p[i]);
        if (!file.Write(buf, k)) return false;
        p += k;
        count -= k;
    }
    return true;
}

bool ReadComplemented(CFile& file, void* bytes, size_t count) {
    uint8_t* p = static_cast<uint8_t*>(bytes);
    size_t got = file.Read(p, count);
    // Only bytes that arrived are inverted; the missing tail is zeroed afterwards and so stays 0
    // instead of becoming 0xFF.
    for (size_t i = 0; i < got; ++i) p[i] = static_cast<uint8_t>(~p[i]);
    if (got < count) {
        std::memset(p + got, 0, count - got);
        return false;
    }
    return true;
}

std::string_view FitStringCodec(std::string_view text) { return sjis::CutToBytes(text, 255); }

bool WriteComplementedString(CFile& file, std::string_view text) {
    text = FitStringCodec(text);
    uint8_t n = static_cast<uint8_t>(text.size());
    return WriteComplemented(file, &n, 1) && WriteComplemented(file, text.data(), text.size());
}

bool ReadComplementedString(CFile& file, std::string& text) {
    text.clear();
    uint8_t n;
    if (!ReadComplemented(file, &n, 1)) return false;
    text.resize(n);
    if (!ReadComplemented(file, text.data(), n)) {
        text.clear();
        return false;
    }
    return true;
}

bool WriteComplementedInt(CFile& file, int32_t value) {
    uint8_t b[4];
    le::SetU32(b, static_cast<uint32_t>(value));
    return WriteComplemented(file, b, 4);
}

bool ReadComplementedInt(CFile& file, int32_t& value) {
    uint8_t b[4];
    bool ok = ReadComplemented(file, b, 4);
    value = static_cast<int32_t>(le::GetU32(b));
    return ok;
}

bool WriteComplementedFloat(CFile& file, float value) {
    int32_t bits;
    static_assert(sizeof bits == sizeof value);
    std::memcpy(&bits, &value, sizeof bits);
    return WriteComplementedInt(file, bits);
}

bool ReadComplementedFloat(CFile& file, float& value) {
    int32_t bits;
    bool ok = ReadComplementedInt(file, bits);
    std::memcpy(&value, &bits, sizeof value);
    return ok;
}

namespace {
// Ten bits take 1 byte, or 2 with roundUp. Callers must refuse negative counts first, as the cast
// would make them huge.
size_t BitSetBytes(int32_t bitCount, bool roundUp) {
    uint64_t c = static_cast<uint64_t>(bitCount);
    return static_cast<size_t>(roundUp ? (c + 7) / 8 : c / 8);
}
}  // namespace

bool WriteComplementedBitSet(CFile& file, int32_t bitCount, const uint8_t* bytes, bool roundUp) {
    if (bitCount < 0) return false;
    return WriteComplementedInt(file, bitCount) && WriteComplemented(file, bytes, BitSetBytes(bitCount, roundUp));
}

bool ReadComplementedBitSet(CFile& file, int32_t& bitCount, std::vector<uint8_t>& bytes, bool roundUp) {
    bytes.clear();
    if (!ReadComplementedInt(file, bitCount) || bitCount < 0) return false;
    size_t n = BitSetBytes(bitCount, roundUp);
    // Tested before the resize, so a damaged count, which can ask for about 256 MB, fails without
    // the allocation.
    if (n > file.GetRemaining()) return false;
    bytes.resize(n);
    return ReadComplemented(file, bytes.data(), n);
}
