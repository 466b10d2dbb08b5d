/*
 * Implements the byte streams over memory and over a stdio file, plus the buffered archive that
 * reads through them. Both memory files share ReadFromMemory, which clamps a read to the bytes
 * left, while the disk file leaves its position to stdio and keeps only a length. CArchive takes
 * blocks from its stream through Refill and serves the bytes between m_nPos and m_nFill, so the
 * stream's own position usually runs ahead of what the caller has consumed.
 */
#include "media/File.h"

#include <sys/stat.h>
#include <algorithm>
#include <cstring>

#include "media/HostPath.h"

bool CFile::Write(const void*, size_t) { return false; }

size_t CFile::ReadFromMemory(const uint8_t* data, uint64_t end, uint64_t& pos, void* dst, size_t n) {
    // A growing file may stand past its end after a seek; this test also keeps end - pos from
    // wrapping around.
    if (pos >= end) return 0;
    const size_t k = static_cast<size_t>(std::min<uint64_t>(n, end - pos));
    if (k) std::memcpy(dst, data + pos, k);
    pos += k;
    return k;
}

// ---- CMemFile ----

size_t CMemFile::Read(void* dst, size_t n) { return ReadFromMemory(m_data.data(), m_data.size(), m_nPos, dst, n); }

bool CMemFile::Write(const void* src, size_t n) {
    if (n == 0) return true;
    uint64_t end = m_nPos + n;
    // With 4 bytes held and the position at 6, writing 3 gives end 9: bytes 4 and 5 become zero.
    if (end > m_data.size()) {
        // Refused before anything is copied, so content and position stay as they were.
        if (!m_bGrow) return false;
        m_data.resize(end);  // zero-fills a gap left by a seek past the end
    }
    std::memcpy(m_data.data() + m_nPos, src, n);
    m_nPos = end;
    return true;
}

bool CMemFile::Seek(uint64_t pos) {
    if (pos > m_data.size() && !m_bGrow) return false;
    m_nPos = pos;
    return true;
}

std::vector<uint8_t> CMemFile::Detach() {
    std::vector<uint8_t> out;
    out.swap(m_data);
    m_nPos = 0;
    return out;
}

void CMemFile::Attach(std::vector<uint8_t> data, bool allowGrowth) {
    m_data = std::move(data);
    m_nPos = 0;
    m_bGrow = allowGrowth;
}

// ---- COwnedMemFile ----

size_t COwnedMemFile::Read(void* dst, size_t n) { return ReadFromMemory(m_pData.get(), m_nSize, m_nPos, dst, n); }

bool COwnedMemFile::Seek(uint64_t pos) {
    if (pos > m_nSize) return false;
    m_nPos = pos;
    return true;
}

// ---- CLooseFile ----

CLooseFile::CLooseFile(FILE* file) : m_pFile(file) {
    struct stat st;
    // An empty file or a failed fstat leaves the length 0; afterwards only Write raises it.
    if (m_pFile && fstat(fileno(m_pFile), &st) == 0 && st.st_size > 0) m_nLength = static_cast<uint64_t>(st.st_size);
}

CLooseFile::~CLooseFile() {
    if (m_pFile) std::fclose(m_pFile);
}

std::unique_ptr<CLooseFile> CLooseFile::OpenRead(std::string_view dataPath) {
    FILE* f = hostpath::OpenRead(dataPath);
    if (!f) return nullptr;
    return std::make_unique<CLooseFile>(f);
}

size_t CLooseFile::Read(void* dst, size_t n) {
    if (!m_pFile || n == 0) return 0;
    return std::fread(dst, 1, n, m_pFile);
}

bool CLooseFile::Write(const void* src, size_t n) {
    if (!m_pFile) return false;
    if (n == 0) return true;
    if (std::fwrite(src, 1, n, m_pFile) != n) return false;
    // Overwriting inside the file must not change the length: with 10 bytes, 4 written at 3 end at
    // 7 and it stays 10, but 4 written at 8 make it 12.
    uint64_t pos = GetPosition();
    if (pos > m_nLength) m_nLength = pos;
    return true;
}

bool CLooseFile::Seek(uint64_t pos) {
    // off_t is signed, so a larger position would turn negative in the cast.
    if (!m_pFile || pos > static_cast<uint64_t>(INT64_MAX)) return false;
    return fseeko(m_pFile, static_cast<off_t>(pos), SEEK_SET) == 0;
}

uint64_t CLooseFile::GetPosition() const {
    if (!m_pFile) return 0;
    off_t pos = ftello(m_pFile);
    return pos < 0 ? 0 : static_cast<uint64_t>(pos);
}

// ---- CArchive ----

CArchive::CArchive(CFile& file, size_t bufferSize)
    : m_file(file), m_buffer(bufferSize ? bufferSize : kDefaultBufferSize) {}

bool CArchive::Refill() {
    // The end is remembered: after one empty read the stream is not asked again, even if it grows
    // later.
    if (m_bEnd) return false;
    m_nPos = 0;
    m_nFill = m_file.Read(m_buffer.data(), m_buffer.size());
    if (m_nFill == 0) {
        m_bEnd = true;
        return false;
    }
    return true;
}

size_t CArchive::Read(void* dst, size_t n) {
    uint8_t* out = static_cast<uint8_t*>(dst);
    size_t done = 0;
    while (done < n) {
        if (m_nPos == m_nFill && !Refill()) break;
        size_t k = std::min(n - done, m_nFill - m_nPos);
        std::memcpy(out + done, m_buffer.data() + m_nPos, k);
        m_nPos += k;
        done += k;
    }
    return done;
}

bool CArchive::ReadString(std::string& line) {
    line.clear();
    if (m_nPos == m_nFill && !Refill()) return false;
    for (;;) {
        const uint8_t* start = m_buffer.data() + m_nPos;
        const uint8_t* lf = static_cast<const uint8_t*>(std::memchr(start, '\n', m_nFill - m_nPos));
        if (lf) {
            line.append(reinterpret_cast<const char*>(start), lf - start);
            m_nPos += (lf - start) + 1;
            break;
        }
        // The line goes on in the next block. The carriage return is stripped only after the loop,
        // so a CR LF split between two blocks is still recognised.
        line.append(reinterpret_cast<const char*>(start), m_nFill - m_nPos);
        m_nPos = m_nFill;
        if (!Refill()) break;  // last line without a line feed
    }
    // The carriage return of a CR LF, or one that ends the file.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}
