// The archive file system: every file the engine reads is looked up in the
// mounted ARC2 archives first, in mount order, then as a loose file in the
// game folder.
//
// An ARC2 archive (little-endian): "ARC2", u32 entry count, then the entries
// back to back: u32 offset of the stored bytes, u32 size after decoding, u8
// name length, the name bytes each complemented.  Members are LZSS-compressed
// with complemented literals, or complemented byte by byte (.png), or stored
// verbatim (sounds, read in place through OpenRawFile).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "media/File.h"

struct ARC_ENTRY {
    uint32_t offset;  // of the stored bytes, from the start of the archive file
    uint32_t size;    // after decoding (for a verbatim member, its stored size)
};

// Lets the member map be probed with a string_view, without a copy.
struct ArcNameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// One mounted archive.
class CArcFile {
public:
    std::string m_strPath;    // as passed to Mount
    std::string m_strPrefix;  // folder prefix, upper case
    // upper-case name -> entry
    std::unordered_map<std::string, ARC_ENTRY, ArcNameHash, std::equal_to<>> m_entries;
    uint64_t m_nLength = 0;  // archive file length in bytes
};

class CArcFileSystem {
public:
    // Mounts an archive (a data path) under a folder prefix ("" for none).
    // false when the file is missing, is not an ARC2 archive, or is damaged
    // (its table cut short by the end of the file, an entry past its end).
    bool Mount(const std::string& archivePath, const std::string& prefix);

    // The decoded member, exactly size bytes; nullptr when no mounted archive
    // holds the path (or its entry is damaged).
    std::unique_ptr<uint8_t[]> Extract(std::string_view path, int& size);
    // The member, else the whole loose file; nullptr when neither exists.
    std::unique_ptr<uint8_t[]> LoadFile(std::string_view path, int& size);
    // A memory stream over the member, else the loose file opened for
    // reading; nullptr when neither.
    std::unique_ptr<CFile> OpenStream(std::string_view path);
    // An open file ("rb") positioned at the member's stored bytes with size =
    // the entry's size, no decoding; else the loose file at its start with
    // size = its length; nullptr when neither.  The caller closes it.
    FILE* OpenRawFile(std::string_view path, int& size);
    // The path names a member of a mounted archive or a readable loose file.
    bool Exists(std::string_view path);
    // Writes the archive list to the log.
    void LogArchives();

    const std::vector<std::unique_ptr<CArcFile>>& GetArchives() const { return m_archives; }
    // Forgets every archive (tests; the engine never unmounts).
    void UnmountAll() { m_archives.clear(); }

private:
    // The first archive (from index start on) holding the path.
    const ARC_ENTRY* Find(const std::string& upperPath, size_t start, size_t& index) const;

    std::vector<std::unique_ptr<CArcFile>> m_archives;
};

// The process-wide archive file system, created on first use.
CArcFileSystem* GetArcFileSystem();

// LZSS decoding: 4096-byte ring (all zero, write position 0xFEE), flag bytes
// read least significant bit first, a 1 bit a complemented literal, a 0 bit
// a (position, length 3-18) copy out of the ring.  Decodes src into dst until
// size bytes are produced or src ends; returns the bytes produced (the rest
// of dst is left as it was).
size_t LzssDecode(const uint8_t* src, size_t srcLen, uint8_t* dst, size_t size);
// The most source bytes a stream producing size bytes can use.
size_t LzssMaxSourceBytes(size_t size);
