// Path operations on data paths (CP932, '\' between folders).
//
// Scripts, animations and layouts name files relative to the file being read:
// its loader makes that file's folder the base folder while it reads and
// restores the previous one afterwards.  Engine files are named from the game
// folder, the base folder's root (the empty string).
#pragma once

#include <string>
#include <string_view>

// The base folder: empty or ending in a backslash.
extern std::string g_strBaseFolder;

// Sets the base folder to path up to and including its last backslash (a
// trail byte 0x5C of a double-byte character is not one); empty when path
// has none.  Returns the previous base folder.
std::string SetBaseFolder(std::string_view path);
// The base folder's reset value: the empty string.
std::string GetRootFolder();
// The path as the program opens it: the base folder joined with the path,
// each leading "..\" climbing one folder of the base.  Unchanged when the base
// or the path is empty.
std::string ResolvePath(std::string_view path);
// The path (taken relative to the base folder) in its shortest form relative
// to the base folder, or relative to the game folder when it leaves every
// ancestor of the base.  Unchanged when the base or the path is empty.
std::string MakeRelativePath(std::string_view path);
// The characters after the last dot, upper-cased; empty when there is no dot
// or the last dot lies before the last backslash.
std::string GetFileExtension(std::string_view path);
// Orders data paths ignoring ASCII letter case (trail bytes untouched), as
// the file system finds them: a map keyed by it holds one entry per file.
struct DataPathLess {
    bool operator()(const std::string& a, const std::string& b) const;
};
// Makes the game folder (a host path) the current directory and the root of
// every data path.  false when it cannot be entered.
bool SetCurrentDirToModule(const std::string& gameFolder);
