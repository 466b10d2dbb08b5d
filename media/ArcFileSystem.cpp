#include "media/ArcFileSystem.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "base/LittleEndian.h"
#include "base/Sjis.h"
#include "media/HostPath.h"
#include "media/Log.h"
#include "media/Paths.h"

namespace {

uint64_t FileLength(FILE* f) {
    struct stat st;
    if (fstat(fileno(f), &st) != 0 || st.st_size < 0) return 0;
    return static_cast<uint64_t>(st.st_size);
}

bool SeekTo(FILE* f, uint64_t pos) {
    return pos <= static_cast<uint64_t>(INT64_MAX) && fseeko(f, static_cast<off_t>(pos), SEEK_SET) == 0;
}

// The most output an LZSS stream of n stored bytes can give: each flag byte
// governs eight items, a copy (two bytes) gives at most 18 bytes and a
// literal one.  A last partial group is its flag byte, copies, and a
// literal in an odd byte left over.
uint64_t LzssMaxOutput(uint64_t n) {
    uint64_t groups = n / 17, rest = n % 17;
    uint64_t out = groups * 144;
    if (rest >= 2) out += (rest - 1) / 2 * 18 + (rest - 1) % 2;
    return out;
}

struct FileCloser {
    void operator()(FILE* f) const {
        if (f) std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// Decodes one member out of an open archive; nullptr when its entry does not
// fit the file (a damaged archive is treated as not holding the member).
std::unique_ptr<uint8_t[]> DecodeMember(FILE* f, const ARC_ENTRY& entry, bool complemented) {
    uint64_t length = FileLength(f);
    if (entry.size > static_cast<uint32_t>(INT_MAX) || entry.offset > length) return nullptr;
    uint64_t available = length - entry.offset;
    if (complemented ? entry.size > available : entry.size > LzssMaxOutput(available)) return nullptr;
    if (!SeekTo(f, entry.offset)) return nullptr;

    // Zero-initialised: a stored stream that ends early leaves the rest zero.
    std::unique_ptr<uint8_t[]> out(new (std::nothrow) uint8_t[entry.size ? entry.size : 1]());
    if (!out) return nullptr;
    if (complemented) {
        size_t got = std::fread(out.get(), 1, entry.size, f);
        for (size_t i = 0; i < got; ++i) out[i] = static_cast<uint8_t>(~out[i]);
        return out;
    }
    size_t want = static_cast<size_t>(std::min<uint64_t>(available, LzssMaxSourceBytes(entry.size)));
    std::unique_ptr<uint8_t[]> src(new (std::nothrow) uint8_t[want ? want : 1]);
    if (!src) return nullptr;
    size_t got = std::fread(src.get(), 1, want, f);
    LzssDecode(src.get(), got, out.get(), entry.size);
    return out;
}

}  // namespace

size_t LzssMaxSourceBytes(size_t size) { return size + size / 8 + 2; }

size_t LzssDecode(const uint8_t* src, size_t srcLen, uint8_t* dst, size_t size) {
    size_t in = 0, out = 0;
    unsigned flags = 0;
    while (out < size) {
        flags >>= 1;
        if (!(flags & 0x100)) {
            if (in >= srcLen) break;
            flags = src[in++] | 0xFF00u;
        }
        if (flags & 1) {
            if (in >= srcLen) break;
            dst[out++] = static_cast<uint8_t>(~src[in++]);
            continue;
        }
        if (srcLen - in < 2) break;
        unsigned b0 = src[in], b1 = src[in + 1];
        in += 2;
        // Output byte i sits at ring position (0xFEE + i) mod 4096, so a copy
        // from ring position p reads the output d bytes back; positions not
        // yet written since the start hold the ring's initial zeros.
        size_t p = b0 | ((b1 & 0xF0u) << 4);
        size_t len = std::min<size_t>((b1 & 0x0Fu) + 3, size - out);
        size_t d = (0xFEE + out - p) & 0xFFF;
        if (d == 0) d = 4096;
        if (d > out) {
            size_t zeros = std::min(len, d - out);
            std::memset(dst + out, 0, zeros);
            out += zeros;
            len -= zeros;
        }
        if (len == 0) continue;
        if (d >= len) {
            std::memcpy(dst + out, dst + out - d, len);
            out += len;
        } else {
            const uint8_t* from = dst + out - d;
            for (size_t k = 0; k < len; ++k) dst[out + k] = from[k];
            out += len;
        }
    }
    return out;
}

bool CArcFileSystem::Mount(const std::string& archivePath, const std::string& prefix) {
    std::unique_ptr<CLooseFile> file = CLooseFile::OpenRead(archivePath);
    if (!file) return false;
    CArchive ar(*file);
    uint8_t head[8];
    if (ar.Read(head, 4) != 4 || std::memcmp(head, "ARC2", 4) != 0) return false;

    auto arc = std::make_unique<CArcFile>();
    arc->m_strPath = archivePath;
    arc->m_strPrefix = sjis::UpperAscii(prefix);
    arc->m_nLength = file->GetLength();
    CArcFile& a = *arc;

    // A table cut short by the end of the file, or an entry that points past
    // it, is a damaged archive: it is not mounted at all, so the start says
    // so once instead of failing file after file.
    if (ar.Read(head, 4) != 4) return false;
    uint32_t count = le::GetU32(head);
    // Every entry takes at least nine bytes, which bounds the table.
    uint64_t room = a.m_nLength > 8 ? (a.m_nLength - 8) / 9 : 0;
    if (count > room) return false;
    a.m_entries.reserve(count);
    std::string name;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t e[9];
        if (ar.Read(e, 9) != 9) return false;
        size_t nameLength = e[8];
        name.resize(nameLength);
        if (ar.Read(name.data(), nameLength) != nameLength) return false;
        for (char& c : name) c = static_cast<char>(~static_cast<unsigned char>(c));
        sjis::UpperAsciiInPlace(name);
        ARC_ENTRY entry{le::GetU32(e), le::GetU32(e + 4)};
        if (entry.offset > a.m_nLength) return false;
        a.m_entries.insert_or_assign(name, entry);
    }
    m_archives.push_back(std::move(arc));
    return true;
}

const ARC_ENTRY* CArcFileSystem::Find(const std::string& upperPath, size_t start, size_t& index) const {
    for (size_t i = start; i < m_archives.size(); ++i) {
        const CArcFile& a = *m_archives[i];
        std::string_view rest = upperPath;
        if (!a.m_strPrefix.empty()) {
            size_t n = a.m_strPrefix.size();
            if (rest.size() <= n || rest.compare(0, n, a.m_strPrefix) != 0 || rest[n] != '\\') continue;
            rest.remove_prefix(n + 1);
        }
        auto it = a.m_entries.find(rest);
        if (it != a.m_entries.end()) {
            index = i;
            return &it->second;
        }
    }
    return nullptr;
}

std::unique_ptr<uint8_t[]> CArcFileSystem::Extract(std::string_view path, int& size) {
    std::string upper = sjis::UpperAscii(path);
    bool complemented = GetFileExtension(path) == "PNG";
    size_t index = 0;
    for (const ARC_ENTRY* e = Find(upper, 0, index); e; e = Find(upper, index + 1, index)) {
        FilePtr f(hostpath::OpenRead(m_archives[index]->m_strPath));
        if (!f) continue;
        std::unique_ptr<uint8_t[]> out = DecodeMember(f.get(), *e, complemented);
        if (!out) continue;
        size = static_cast<int>(e->size);
        return out;
    }
    return nullptr;
}

std::unique_ptr<uint8_t[]> CArcFileSystem::LoadFile(std::string_view path, int& size) {
    if (auto member = Extract(path, size)) return member;
    FilePtr f(hostpath::OpenRead(path));
    if (!f) return nullptr;
    uint64_t length = FileLength(f.get());
    if (length > static_cast<uint64_t>(INT_MAX)) return nullptr;
    std::unique_ptr<uint8_t[]> out(new (std::nothrow) uint8_t[length ? length : 1]());
    if (!out) return nullptr;
    size_t got = std::fread(out.get(), 1, length, f.get());
    (void)got;  // a file shrinking while it is read leaves zeros
    size = static_cast<int>(length);
    return out;
}

std::unique_ptr<CFile> CArcFileSystem::OpenStream(std::string_view path) {
    int size = 0;
    if (auto member = Extract(path, size))
        return std::make_unique<COwnedMemFile>(std::move(member), static_cast<size_t>(size));
    return CLooseFile::OpenRead(path);
}

FILE* CArcFileSystem::OpenRawFile(std::string_view path, int& size) {
    std::string upper = sjis::UpperAscii(path);
    size_t index = 0;
    for (const ARC_ENTRY* e = Find(upper, 0, index); e; e = Find(upper, index + 1, index)) {
        FilePtr f(hostpath::OpenRead(m_archives[index]->m_strPath));
        if (!f) continue;
        uint64_t length = FileLength(f.get());
        if (e->size > static_cast<uint32_t>(INT_MAX) || e->offset > length || e->size > length - e->offset)
            continue;  // a verbatim member must lie inside the file
        if (!SeekTo(f.get(), e->offset)) continue;
        size = static_cast<int>(e->size);
        return f.release();
    }
    FilePtr f(hostpath::OpenRead(path));
    if (!f) return nullptr;
    uint64_t length = FileLength(f.get());
    if (length > static_cast<uint64_t>(INT_MAX)) return nullptr;
    size = static_cast<int>(length);
    return f.release();
}

bool CArcFileSystem::Exists(std::string_view path) {
    size_t index = 0;
    if (Find(sjis::UpperAscii(path), 0, index)) return true;
    FILE* f = hostpath::OpenRead(path);
    if (!f) return false;
    std::fclose(f);
    return true;
}

void CArcFileSystem::LogArchives() {
    WriteLog("\nアーカイブ\n");
    for (const auto& a : m_archives) WriteLog("%s %lldB\n", a->m_strPath.c_str(), static_cast<long long>(a->m_nLength));
}

CArcFileSystem* GetArcFileSystem() {
    static CArcFileSystem instance;
    return &instance;
}
