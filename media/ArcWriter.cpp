/*
 * Builds ARC2 archives in memory and writes them out as files. Add settles how a member is stored
 * and encodes it at once, while AddStored takes bytes that are already encoded; both append to one
 * member list. Build turns that list into the archive's bytes, first the header, then the entry
 * table, then the stored data in the same order, and WriteHostFile saves Build's result.
 */
#include "media/ArcWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/LittleEndian.h"
#include "media/Paths.h"

namespace {

bool StartsWith(const uint8_t* data, size_t size, const char* magic) {
    size_t n = std::strlen(magic);
    return size >= n && std::memcmp(data, magic, n) == 0;
}

}  // namespace

ArcStorage ChooseArcStorage(std::string_view name, const uint8_t* data, size_t size) {
    std::string ext = GetFileExtension(name);
    // The extension wins over the content here, because Extract complements by extension alone: a
    // .png that starts with "RIFF" must still be complemented.
    if (ext == "PNG") return ArcStorage::Complemented;
    if (ext == "WAV" || ext == "OGG") return ArcStorage::Verbatim;
    if (StartsWith(data, size, "RIFF") || StartsWith(data, size, "OggS") || StartsWith(data, size, "SShd"))
        return ArcStorage::Verbatim;
    return ArcStorage::Lzss;
}

// Greedy matching over hash chains: head holds the newest position for a three-byte hash, prev the
// one before it. Candidates are compared byte by byte, so a hash collision costs time but not
// correctness.
std::vector<uint8_t> LzssEncode(const uint8_t* data, size_t size) {
    constexpr size_t kRing = 4096, kMinMatch = 3, kMaxMatch = 18, kHashBits = 15, kMaxChain = 96;
    // The history starts as the ring's 4096 zeros, then the data itself.
    std::vector<uint8_t> buf(kRing + size, 0);
    if (size) std::memcpy(buf.data() + kRing, data, size);
    const size_t total = buf.size();
    std::vector<int32_t> head(size_t(1) << kHashBits, -1);
    std::vector<int32_t> prev(total, -1);
    auto hashAt = [&](size_t i) {
        uint32_t h = (uint32_t(buf[i]) << 16) | (uint32_t(buf[i + 1]) << 8) | buf[i + 2];
        return (h * 2654435761u) >> (32 - kHashBits);
    };
    auto insert = [&](size_t i) {
        // The hash reads three bytes, so the last two positions of the buffer are never indexed.
        if (i + kMinMatch > total) return;
        uint32_t h = hashAt(i);
        prev[i] = head[h];
        head[h] = static_cast<int32_t>(i);
    };
    // Only the last stretch of the zero history is worth indexing.
    for (size_t i = kRing - kMaxMatch * 4; i < kRing; ++i) insert(i);

    std::vector<uint8_t> out;
    out.reserve(size + size / 8 + 16);
    size_t flagPos = 0;
    int bit = 8;
    // Must run before the item's own bytes are pushed, since it opens a new flag byte for every
    // eighth item. The flag byte is kept as an index because out may reallocate.
    auto item = [&](bool literal) {
        if (bit == 8) {
            flagPos = out.size();
            out.push_back(0);
            bit = 0;
        }
        if (literal) out[flagPos] |= static_cast<uint8_t>(1u << bit);
        ++bit;
    };

    size_t i = kRing;
    while (i < total) {
        size_t bestLen = 0, bestFrom = 0;
        size_t maxLen = std::min(kMaxMatch, total - i);
        if (maxLen >= kMinMatch) {
            int32_t cand = head[hashAt(i)];
            for (size_t chain = 0; cand >= 0 && chain < kMaxChain; ++chain, cand = prev[cand]) {
                size_t j = static_cast<size_t>(cand);
                // Chains run from newest to oldest, so everything after this candidate is out of
                // reach too.
                if (i - j > kRing) break;
                size_t len = 0;
                while (len < maxLen && buf[j + len] == buf[i + len]) ++len;
                // Strictly longer, so the nearest of equal matches is kept. A match may run past i
                // into its own output; the decoder copies such overlaps bytewise.
                if (len > bestLen) {
                    bestLen = len;
                    bestFrom = j;
                    if (len == maxLen) break;
                }
            }
        }
        if (bestLen >= kMinMatch) {
            item(false);
            size_t outIndex = i - kRing;
            size_t d = i - bestFrom;  // 1..4096
            // Inverse of the decoder's distance formula. Eighteen zero bytes as the whole input
            // match at d = 1: p = 0xFED, stored as 0xED 0xFF.
            size_t p = (0xFEE + outIndex - d) & 0xFFF;
            out.push_back(static_cast<uint8_t>(p & 0xFF));
            out.push_back(static_cast<uint8_t>(((p >> 4) & 0xF0) | (bestLen - kMinMatch)));
            // Positions inside the match are indexed as well, so later matches can start there.
            for (size_t k = 0; k < bestLen; ++k) insert(i + k);
            i += bestLen;
        } else {
            item(true);
            out.push_back(static_cast<uint8_t>(~buf[i]));
            insert(i);
            ++i;
        }
    }
    return out;
}

bool CArcWriter::Add(std::string_view name, const uint8_t* data, size_t size, ArcStorage storage) {
    // The name length is a single byte in the entry table.
    if (name.size() > 255 || size > UINT32_MAX) return false;
    if (storage == ArcStorage::Auto) storage = ChooseArcStorage(name, data, size);
    Member m{std::string(name), {}, static_cast<uint32_t>(size)};
    switch (storage) {
    case ArcStorage::Lzss: m.stored = LzssEncode(data, size); break;
    case ArcStorage::Complemented:
        m.stored.resize(size);
        for (size_t i = 0; i < size; ++i) m.stored[i] = static_cast<uint8_t>(~data[i]);
        break;
    case ArcStorage::Verbatim:
    case ArcStorage::Auto: m.stored.assign(data, data + size); break;
    }
    m_members.push_back(std::move(m));
    return true;
}

// The size is not compared with the stored bytes, so an entry can deliberately disagree with its
// data.
bool CArcWriter::AddStored(std::string_view name, std::vector<uint8_t> stored, uint32_t size) {
    if (name.size() > 255) return false;
    m_members.push_back(Member{std::string(name), std::move(stored), size});
    return true;
}

std::vector<uint8_t> CArcWriter::Build() const {
    size_t total = 8;
    for (const Member& m : m_members) total += 9 + m.name.size() + m.stored.size();
    std::vector<uint8_t> out;
    out.reserve(total);
    for (char c : std::string_view("ARC2")) out.push_back(static_cast<uint8_t>(c));
    le::PutU32(out, static_cast<uint32_t>(m_members.size()));
    uint64_t offset = 8;
    // Data begins after the whole table: names "A" and "BC" give 8 + 10 + 11 = 29 as the first
    // offset.
    for (const Member& m : m_members) offset += 9 + m.name.size();
    for (const Member& m : m_members) {
        le::PutU32(out, static_cast<uint32_t>(offset));
        le::PutU32(out, m.size);
        out.push_back(static_cast<uint8_t>(m.name.size()));
        for (char c : m.name) out.push_back(static_cast<uint8_t>(~static_cast<unsigned char>(c)));
        offset += m.stored.size();
    }
    for (const Member& m : m_members) out.insert(out.end(), m.stored.begin(), m.stored.end());
    return out;
}

bool CArcWriter::WriteHostFile(const std::string& hostPath) const {
    std::vector<uint8_t> bytes = Build();
    // An existing archive stays untouched until the new one is completely written.
    std::string temp = hostPath + ".tmp";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closing flushes buffered data and can fail by itself; it comes first in the expression so
    // that it also runs after a short write.
    ok = (std::fclose(f) == 0) && ok;
    ok = ok && std::rename(temp.c_str(), hostPath.c_str()) == 0;
    if (!ok) std::remove(temp.c_str());
    return ok;
}
