// The host-path layer: every loose-file access of the engine goes through it.
//
// Game data names files with Windows-style paths: CP932 bytes, '\' between
// folders, any letter case, relative to the game folder.  Here such a data
// path is mapped onto the Linux file system:
//   - '\' (outside double-byte characters) and '/' both separate components;
//     empty and "." components are skipped, ".." climbs one folder;
//   - each component is matched against the names on disk without regard to
//     ASCII letter case; a name on disk may be UTF-8 (the usual case) or the
//     raw CP932 bytes;
//   - the path never leaves the game folder: an absolute path, a drive letter
//     or a ".." above the game folder makes the file "missing".  The one
//     exception is an absolute path inside a trusted root added by the engine
//     itself (the per-user save folder), which is confined to that root.
// New files and folders get UTF-8 names (the raw bytes when the name does not
// convert).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace hostpath {

// The game folder (a host path, made absolute).  Until it is set, the current
// directory at first use is the game folder.
void SetGameFolder(const std::string& hostDir);
const std::string& GetGameFolder();

// A host folder outside the game folder that data paths may name by its
// absolute path (for example the per-user save folder).  Paths below it are
// confined to it the same way.
void AddTrustedRoot(const std::string& hostDir);
void ClearTrustedRoots();

// Maps a data path to the host path of an existing file or folder.
// false when it does not exist or is refused.
bool MapExisting(std::string_view dataPath, std::string& hostPath);
// Maps a data path for creating or replacing it: every folder above it must
// exist; the last component is matched if it exists, else named in UTF-8.
bool MapForWrite(std::string_view dataPath, std::string& hostPath);

// Opens an existing file for reading ("rb"); nullptr when missing or refused.
FILE* OpenRead(std::string_view dataPath);
// Opens a file for writing with the given stdio mode ("w", "wb", "ab"); the
// folder must exist.  nullptr when refused or when it cannot be created.
FILE* OpenWrite(std::string_view dataPath, const char* mode);

bool IsFile(std::string_view dataPath);
bool IsFolder(std::string_view dataPath);
// Makes sure the folder exists, creating missing parents first.  A trailing
// separator is allowed.  false when it could not be made (or is refused).
bool MakeFolder(std::string_view dataPath);
// Last-write time in whole seconds since the epoch (local time is the
// caller's conversion); false when missing.
bool GetFileTime(std::string_view dataPath, std::time_t& seconds);
bool GetFileSize(std::string_view dataPath, uint64_t& size);

// Reads a whole file; false when missing, unreadable or larger than maxSize.
// mtime, when given, receives the last-write time of the file read.
bool ReadWholeFile(std::string_view dataPath, std::vector<uint8_t>& out, uint64_t maxSize = UINT64_MAX,
                   std::time_t* mtime = nullptr);
// Writes a whole file atomically: a temporary file in the same folder is
// written, flushed to disk and renamed over the target.  On any failure the
// temporary file is removed, the old file stays as it was, and false.
bool WriteFileAtomic(std::string_view dataPath, const void* data, size_t size);
// Renames an existing file or folder (both data paths); replaces the target.
bool Rename(std::string_view fromDataPath, std::string_view toDataPath);
bool Remove(std::string_view dataPath);

// Names of the entries of a folder, converted to CP932 (entries whose names
// do not convert are given as their raw bytes).  Empty when missing.
std::vector<std::string> ListFolder(std::string_view dataPath);

}  // namespace hostpath
