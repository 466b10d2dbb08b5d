/*
 * Builds and reads the tagged chunk stream behind the save files and memory snapshots. On the
 * writing side, BeginChunk and EndChunk must bracket each chunk's values, WriteEnd closes the
 * stream, and Flush puts the magic and checksum in front of it on disk. On the reading side, Open
 * verifies a file and hands its payload to AttachSnapshot, after which NextChunk moves a window
 * over the payload that bounds Read and Seek. The folder helpers change the shared base folder
 * while they resolve a name.
 */
#include "save/SaveFile.h"

#include <cstring>

#include <algorithm>

#include "base/LittleEndian.h"
#include "base/Number.h"
#include "engine/VariableStore.h"
#include "media/HostPath.h"
#include "media/Paths.h"

namespace {

constexpr char kMagic[4] = {'S', 'A', 'V', '2'};

}  // namespace

uint32_t SaveChecksum(const uint8_t* payload, size_t n) {
    uint32_t sum = 0;
    size_t i = 0;
    for (; i + 4 <= n; i += 4) sum += le::GetU32(payload + i);
    // One to three leftover bytes count as a zero-padded word: 01 00 00 00 02 sums to 1 + 2 = 3.
    if (i < n) {
        uint8_t last[4] = {0, 0, 0, 0};
        std::memcpy(last, payload + i, n - i);
        sum += le::GetU32(last);
    }
    return sum;
}

// ---- CSaveFile ----

CSaveFile::CSaveFile(std::string path) : m_strPath(std::move(path)) {}

CSaveFile::~CSaveFile() {
    if (!m_strPath.empty()) Flush();
}

bool CSaveFile::BeginChunk(std::string_view tag) {
    // Short tags are padded with spaces and long ones cut, so "VAR" is stored as "VAR ".
    char t[4] = {' ', ' ', ' ', ' '};
    std::memcpy(t, tag.data(), tag.size() < 4 ? tag.size() : 4);
    static const uint8_t placeholder[4] = {0, 0, 0, 0};
    if (!WriteComplemented(*this, t, 4) || !Write(placeholder, 4)) return false;
    m_nChunkStart = GetPosition();
    return true;
}

void CSaveFile::EndChunk() {
    // An open chunk's data starts at 8 or later, after its tag and length, so 0 can mean none.
    if (m_nChunkStart < 4) return;  // no chunk open
    uint64_t p = GetPosition();
    uint8_t len[4];
    le::SetU32(len, ~static_cast<uint32_t>(p - m_nChunkStart));  // stored form: reads back as the length
    // With 5 data bytes in a first chunk, start is 8 and p is 13: ~5 goes to offset 4, then
    // writing resumes at 13.
    Seek(m_nChunkStart - 4);
    Write(len, 4);
    Seek(p);
    m_nChunkStart = 0;
}

bool CSaveFile::WriteEnd() {
    if (!BeginChunk("END ")) return false;
    EndChunk();
    return true;
}

std::vector<uint8_t> CSaveFile::BuildFileImage() const {
    std::vector<uint8_t> image(8 + m_data.size());
    std::memcpy(image.data(), kMagic, 4);
    le::SetU32(image.data() + 4, SaveChecksum(m_data.data(), m_data.size()));
    if (!m_data.empty()) std::memcpy(image.data() + 8, m_data.data(), m_data.size());
    return image;
}

bool CSaveFile::Flush() {
    if (m_strPath.empty()) return true;
    std::vector<uint8_t> image = BuildFileImage();
    if (!hostpath::WriteFileAtomic(m_strPath, image.data(), image.size())) return false;
    m_data.clear();
    m_data.shrink_to_fit();
    m_nPos = 0;
    // The empty path keeps the destructor from writing again; after a failed write it is still
    // set, so the destructor retries.
    m_strPath.clear();
    return true;
}

// ---- CSaveReader ----

bool CSaveReader::Open(std::string_view path, std::time_t* mtime) {
    // Reset first, so a failed open leaves an empty reader, not the previous file's payload.
    AttachSnapshot({});
    std::vector<uint8_t> file;
    std::time_t modified = 0;
    if (!hostpath::ReadWholeFile(path, file, kMaxSaveFileBytes, &modified) || file.size() < 8 ||
        std::memcmp(file.data(), kMagic, 4) != 0)
        return false;
    uint32_t stored = le::GetU32(file.data() + 4);
    if (stored - SaveChecksum(file.data() + 8, file.size() - 8) != 0) return false;
    if (mtime) *mtime = modified;
    file.erase(file.begin(), file.begin() + 8);
    AttachSnapshot(std::move(file));
    return true;
}

void CSaveReader::AttachSnapshot(std::vector<uint8_t> payload) {
    m_payload = std::move(payload);
    m_nPos = 0;
    m_nLimit = m_payload.size();
    m_nChunkEnd = 0;
    m_bEnded = false;
    m_bDamaged = false;
}

bool CSaveReader::NextChunk(std::string& tag, uint32_t& length) {
    tag.clear();
    length = 0;
    if (m_bEnded || m_bDamaged) return false;
    uint64_t size = m_payload.size();
    m_nPos = m_nChunkEnd;
    // The limit must widen to the whole payload before the header is read, since the old one stops
    // at the previous chunk's end.
    m_nLimit = size;
    if (m_nPos == size) {  // no "END ": the payload's end ends the loop
        m_bEnded = true;
        return false;
    }
    if (size - m_nPos < 8) {  // a chunk header cut short
        m_bDamaged = true;
        return false;
    }
    uint8_t head[8];
    ReadComplemented(*this, head, 8);
    tag.assign(reinterpret_cast<const char*>(head), 4);
    length = le::GetU32(head + 4);
    // Compared with the bytes left, so a huge length cannot wrap: with 12 left, 13 is damage and
    // 12 fits.
    if (length > size - m_nPos) {
        m_bDamaged = true;
        return false;
    }
    m_nLimit = m_nChunkEnd = m_nPos + length;
    if (tag == "END ") {
        m_bEnded = true;
        return false;
    }
    return true;
}

size_t CSaveReader::Read(void* dst, size_t n) { return ReadFromMemory(m_payload.data(), m_nLimit, m_nPos, dst, n); }

bool CSaveReader::Seek(uint64_t pos) {
    if (pos > m_nLimit) return false;
    m_nPos = pos;
    return true;
}

void CreateDirectoryPath(std::string_view path) { hostpath::MakeFolder(path); }

std::string SaveFolderFile(const std::string& folder, std::string_view name) {
    SetBaseFolder(folder);
    std::string path = ResolvePath(name);
    SetBaseFolder(GetRootFolder());
    return path;
}

std::string SlotFileName(int slot) {
    if (slot == kSlotQuick) return "qsave.dat";
    return num::FormatInt("save%d.dat", slot);
}

void WriteFlagBits(CSaveFile& file, const CFlagBits& bits) {
    const int32_t count = std::max(bits.m_nBits, 0);
    // The byte count rounds down: 20 bits give 2 bytes. A shorter source is zero-filled, a longer
    // one cut.
    std::vector<uint8_t> bytes(static_cast<size_t>(count) / 8, 0);
    std::copy_n(bits.m_bits.begin(), std::min(bits.m_bits.size(), bytes.size()), bytes.begin());
    file.WriteBitSet(count, bytes.data());
}

bool ReadFlagBits(CSaveReader& file, CFlagBits& bits) {
    int32_t count = 0;
    std::vector<uint8_t> bytes;
    if (!file.ReadBitSet(count, bytes)) return false;
    bits.m_bits = std::move(bytes);
    bits.m_nBits = count;
    return true;
}
