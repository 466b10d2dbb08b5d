/*
 * Joins, shortens and splits data paths as text; only SetCurrentDirToModule touches the host's
 * directories. Separators are looked up through the sjis helpers, since a backslash byte may be
 * the second half of a double-byte character. SetBaseFolder leaves g_strBaseFolder empty or ending
 * in a backslash, which lets ResolvePath and MakeRelativePath join by plain concatenation.
 */
#include "media/Paths.h"

#include <unistd.h>

#include "base/Sjis.h"
#include "media/HostPath.h"

std::string g_strBaseFolder;

namespace {

// s cut after its last backslash (empty when it has none).
std::string CutAfterLastSeparator(std::string_view s) {
    size_t slash = sjis::FindLastSeparator(s);
    return slash == std::string::npos ? std::string() : std::string(s.substr(0, slash + 1));
}

// Removes the last character of s (a double-byte character whole).
void DropLastChar(std::string& s) {
    // Walks from the front, because a byte viewed from the end does not show whether it is a trail
    // byte.
    size_t last = 0;
    bool any = false;
    sjis::ForEachChar(s, [&](size_t i, size_t) {
        last = i;
        any = true;
    });
    if (any) s.erase(last);
}

}  // namespace

std::string SetBaseFolder(std::string_view path) {
    std::string previous = g_strBaseFolder;
    g_strBaseFolder = CutAfterLastSeparator(path);
    return previous;
}

std::string GetRootFolder() { return std::string(); }

std::string ResolvePath(std::string_view path) {
    if (g_strBaseFolder.empty() || path.empty()) return std::string(path);
    std::string b = g_strBaseFolder;
    while (path.size() >= 3 && path.substr(0, 3) == "..\\") {
        if (!b.empty() && b.back() == '\\' && sjis::FindLastSeparator(b) == b.size() - 1) b.pop_back();
        b = CutAfterLastSeparator(b);
        path.remove_prefix(3);
    }
    return b + std::string(path);
}

std::string MakeRelativePath(std::string_view path) {
    if (g_strBaseFolder.empty() || path.empty()) return std::string(path);
    std::string p = ResolvePath(path);
    std::string upperP = sjis::UpperAscii(p);
    std::string s = g_strBaseFolder;
    std::string up;
    while (!s.empty()) {
        if (upperP.size() >= s.size() && upperP.compare(0, s.size(), sjis::UpperAscii(s)) == 0)
            return up + p.substr(s.size());
        DropLastChar(s);
        s = CutAfterLastSeparator(s);
        up += "..\\";
    }
    return p;
}

std::string GetFileExtension(std::string_view path) {
    size_t dot = sjis::FindLastChar(path, '.');
    if (dot == std::string::npos) return std::string();
    size_t slash = sjis::FindLastSeparator(path);
    if (slash != std::string::npos && dot < slash) return std::string();
    return sjis::UpperAscii(path.substr(dot + 1));
}

bool SetCurrentDirToModule(const std::string& gameFolder) {
    if (gameFolder.empty() || chdir(gameFolder.c_str()) != 0) return false;
    // The process is already inside the folder, so a relative gameFolder would be applied twice if
    // passed on here.
    hostpath::SetGameFolder(".");
    return true;
}

bool DataPathLess::operator()(const std::string& a, const std::string& b) const {
    return sjis::UpperAscii(a) < sjis::UpperAscii(b);
}
