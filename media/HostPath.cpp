/*
 * Each data path is split and normalised into components, every component is looked up on disk
 * from the base folder downwards, and the host path so built goes to plain POSIX or stdio calls.
 * One process-wide state holds the game folder, the trusted roots and cached folder listings,
 * guarded by a single mutex. Normalise and the helpers ending in Locked need that mutex held by
 * their caller; it is not recursive, so they must not call the public functions that take it.
 * Opening, renaming and removing happen after the lock is released, so the disk may have changed
 * since the mapping.
 */
#include "media/HostPath.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "base/Sjis.h"
#include "platform/TextCodec.h"

namespace hostpath {
namespace {

// A snapshot of one folder, good for as long as the folder's own modification time equals mtime to
// the nanosecond.
struct FolderListing {
    struct timespec mtime {};
    std::vector<std::string> names;  // sorted, so a choice between case variants is stable
};

struct State {
    std::mutex lock;
    std::string gameFolder;
    std::vector<std::string> trustedRoots;
    // Keyed by the folder's host path. Map nodes stay put, so a pointer to one listing survives
    // the insertion of others, but not a rescan of that folder or a clear.
    std::map<std::string, FolderListing> listings;
};

State& GetState() {
    static State state;
    return state;
}

std::string CurrentDir() {
    char buf[PATH_MAX];
    if (getcwd(buf, sizeof buf)) return buf;
    return ".";
}

// realpath resolves links and dots but needs an existing path. A missing folder keeps its text and
// only gains the current directory: "save" under "/srv" becomes "/srv/save".
std::string MakeAbsolute(const std::string& dir) {
    char buf[PATH_MAX];
    if (realpath(dir.c_str(), buf)) return buf;
    if (!dir.empty() && dir[0] == '/') return dir;
    return CurrentDir() + "/" + dir;
}

// Host path of the game folder, with the lock held.
const std::string& GameFolderLocked(State& s) {
    // Empty means not set yet. The result is kept, so a later change of the current directory does
    // not move the game folder.
    if (s.gameFolder.empty()) s.gameFolder = MakeAbsolute(CurrentDir());
    return s.gameFolder;
}

std::string Join(const std::string& dir, const std::string& name) {
    if (dir.empty() || dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

// lstat does not follow links, so a link whose target is gone still counts as an entry under its
// own name.
bool LStatExists(const std::string& path, struct stat* st = nullptr) {
    struct stat tmp;
    return lstat(path.c_str(), st ? st : &tmp) == 0;
}

// ASCII-only case-insensitive byte comparison (safe on UTF-8, whose
// multi-byte sequences hold no ASCII bytes).
bool EqualsAsciiNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x -= 32;
        if (y >= 'a' && y <= 'z') y -= 32;
        if (x != y) return false;
    }
    return true;
}

// The UTF-8 form of a CP932 component, or empty when it does not convert
// exactly (a lone lead byte, a code with no mapping).
std::string Utf8Form(const std::string& cp932) {
    bool ascii = std::all_of(cp932.begin(), cp932.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // ASCII bytes are the same in both encodings, so no conversion is needed.
    if (ascii) return cp932;
    std::string utf8 = codec::Cp932ToUtf8(cp932);
    // CP932 has several codes for some characters. One that comes back as a different code fails
    // this round trip, and its name is then handled as raw bytes.
    if (utf8.empty() || codec::Utf8ToCp932(utf8) != cp932) return std::string();
    return utf8;
}

// The name a new entry gets on disk.
std::string NewName(const std::string& cp932) {
    std::string utf8 = Utf8Form(cp932);
    return utf8.empty() ? cp932 : utf8;
}

// Gives the sorted names of a folder, or null when it is not a folder or cannot be read. The
// pointer leads into the cache, so use it only while the lock is held.
const std::vector<std::string>* ListingLocked(State& s, const std::string& dir) {
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
    auto it = s.listings.find(dir);
    // Creating, deleting or renaming an entry changes the folder's modification time, which is
    // what makes a cached listing stale.
    if (it != s.listings.end() && it->second.mtime.tv_sec == st.st_mtim.tv_sec &&
        it->second.mtime.tv_nsec == st.st_mtim.tv_nsec)
        return &it->second.names;
    DIR* d = opendir(dir.c_str());
    if (!d) return nullptr;
    FolderListing listing;
    // This time was taken before the entries are read. If the folder changes during the scan, the
    // stored time is already old and the next call reads it again.
    listing.mtime = st.st_mtim;
    while (struct dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        listing.names.emplace_back(e->d_name);
    }
    closedir(d);
    std::sort(listing.names.begin(), listing.names.end());
    auto& slot = s.listings[dir];
    slot = std::move(listing);
    return &slot.names;
}

// Finds the entry of dir that the CP932 component names; the name on disk.
bool FindEntryLocked(State& s, const std::string& dir, const std::string& comp, std::string& found) {
    std::string utf8 = Utf8Form(comp);
    // Exact spellings are tried before the scan, so they win over case variants and usually spare
    // reading the folder.
    if (!utf8.empty() && LStatExists(Join(dir, utf8))) {
        found = utf8;
        return true;
    }
    // For an ASCII component both forms are equal, and a second lstat would only repeat the first.
    if (utf8 != comp && LStatExists(Join(dir, comp))) {
        found = comp;
        return true;
    }
    const std::vector<std::string>* names = ListingLocked(s, dir);
    if (!names) return false;
    std::string upperComp = sjis::UpperAscii(comp);
    for (const std::string& name : *names) {
        // The first match in byte order wins: with "A.TXT" and "a.txt" on disk, a request for
        // "A.txt" gets "A.TXT".
        if ((!utf8.empty() && EqualsAsciiNoCase(name, utf8)) || sjis::UpperAscii(name) == upperComp) {
            found = name;
            return true;
        }
    }
    return false;
}

// Splits a data path into components and normalises "." and "..".  The host
// folder the components are below is set in base.  false when the path is
// refused (leaves its root, drive letter, absolute outside a trusted root).
bool Normalise(State& s, std::string_view dataPath, std::string& base, std::vector<std::string>& comps) {
    std::vector<std::string> raw;
    bool absolute = false;
    std::string cur;
    bool first = true;
    for (size_t i = 0; i < dataPath.size();) {
        // Stepping by whole characters keeps a trail byte of 0x5C from being taken for a
        // separator: the pair 0x83 0x5C stays inside its component.
        size_t n = sjis::CharLength(dataPath, i);
        char c = dataPath[i];
        if (n == 1 && (c == '\\' || c == '/')) {
            if (first && cur.empty() && raw.empty()) absolute = true;
            raw.push_back(cur);
            cur.clear();
        } else {
            // Host calls take C strings and would stop at a NUL, naming a different file from the
            // one asked for.
            if (n == 1 && c == '\0') return false;
            cur.append(dataPath.substr(i, n));
        }
        first = false;
        i += n;
    }
    // The last piece is added even when empty, so raw is never empty. An empty path gives one
    // empty piece, which is dropped below and leaves the base folder itself.
    raw.push_back(cur);

    // A drive letter ("C:") is never inside the game folder.
    if (!raw.empty() && raw[0].size() >= 2 && raw[0][1] == ':') return false;

    size_t start = 0;
    if (absolute) {
        // Only an absolute path inside a trusted root; the root's own
        // components are compared exactly.
        bool matched = false;
        // For the root "/srv/save" and the path "\srv\save\a.dat", raw is "", "srv", "save",
        // "a.dat". The loop over k takes two pieces and stops at 3, so start is 3 and only "a.dat"
        // is left to map. Dots are not resolved in this prefix, and the first root that matches
        // decides.
        for (const std::string& root : s.trustedRoots) {
            std::vector<std::string> rootComps;
            size_t a = 1;
            while (a <= root.size()) {
                size_t b = root.find('/', a);
                if (b == std::string::npos) b = root.size();
                if (b > a) rootComps.push_back(root.substr(a, b - a));
                a = b + 1;
            }
            std::vector<std::string> dataComps;
            size_t k = 1;  // raw[0] is the empty piece before the leading separator
            for (; k < raw.size() && dataComps.size() < rootComps.size(); ++k)
                if (!raw[k].empty()) dataComps.push_back(raw[k]);
            if (dataComps.size() != rootComps.size()) continue;
            bool same = true;
            for (size_t j = 0; j < rootComps.size() && same; ++j)
                same = dataComps[j] == rootComps[j] || Utf8Form(dataComps[j]) == rootComps[j];
            if (same) {
                base = root;
                start = k;
                matched = true;
                break;
            }
        }
        if (!matched) return false;
    } else {
        base = GameFolderLocked(s);
    }

    comps.clear();
    for (size_t k = start; k < raw.size(); ++k) {
        const std::string& c = raw[k];
        if (c.empty() || c == ".") continue;
        if (c == "..") {
            // ".." is resolved on the text alone, before any disk lookup: "x\..\a.txt" becomes
            // "a.txt" even if x does not exist, while "x\..\..\a.txt" is refused here.
            if (comps.empty()) return false;  // would climb out of the root
            comps.pop_back();
            continue;
        }
        comps.push_back(c);
    }
    return true;
}

// The name found for one component becomes part of the folder searched for the next. hostPath is
// set only on success.
bool MapLocked(State& s, std::string_view dataPath, bool forWrite, std::string& hostPath) {
    std::string base;
    std::vector<std::string> comps;
    if (!Normalise(s, dataPath, base, comps)) return false;
    std::string path = base;
    for (size_t i = 0; i < comps.size(); ++i) {
        std::string name;
        if (!FindEntryLocked(s, path, comps[i], name)) {
            // Only the last component may be missing, and only for writing; a missing folder in
            // the middle fails in both modes.
            if (!forWrite || i + 1 != comps.size()) return false;
            struct stat st;
            // The lookup also fails when path is a plain file, so the parent must be shown to be a
            // folder before a new name is put below it.
            if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
            name = NewName(comps[i]);
        }
        path = Join(path, name);
    }
    if (forWrite && comps.empty()) return false;  // the root itself is not a file
    hostPath = path;
    return true;
}

// write may take fewer bytes than asked, so the loop goes on from where it stopped. With n at 0 it
// succeeds without touching p.
bool WriteAll(int fd, const uint8_t* p, size_t n) {
    while (n > 0) {
        ssize_t k = ::write(fd, p, n);
        if (k < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // No progress and no error would otherwise repeat forever.
        if (k == 0) return false;
        p += k;
        n -= static_cast<size_t>(k);
    }
    return true;
}

// "/a/b" gives "/a", "/a" gives "/", and a bare "a" gives ".".
std::string ParentOf(const std::string& hostPath) {
    size_t slash = hostPath.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return hostPath.substr(0, slash);
}

}  // namespace

// Cached listings are dropped along with the old folder; trusted roots stay.
void SetGameFolder(const std::string& hostDir) {
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    s.gameFolder = MakeAbsolute(hostDir);
    s.listings.clear();
}

const std::string& GetGameFolder() {
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    return GameFolderLocked(s);
}

// Trailing slashes go before the duplicate check, so "/srv/save" and "/srv/save/" count as one
// root even while the folder does not exist and realpath cannot tidy it.
void AddTrustedRoot(const std::string& hostDir) {
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    std::string root = MakeAbsolute(hostDir);
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    if (std::find(s.trustedRoots.begin(), s.trustedRoots.end(), root) == s.trustedRoots.end())
        s.trustedRoots.push_back(root);
}

void ClearTrustedRoots() {
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    s.trustedRoots.clear();
}

bool MapExisting(std::string_view dataPath, std::string& hostPath) {
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    return MapLocked(s, dataPath, false, hostPath);
}

bool MapForWrite(std::string_view dataPath, std::string& hostPath) {
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    return MapLocked(s, dataPath, true, hostPath);
}

FILE* OpenRead(std::string_view dataPath) {
    std::string host;
    if (!MapExisting(dataPath, host)) return nullptr;
    FILE* f = std::fopen(host.c_str(), "rb");
    if (!f) return nullptr;
    struct stat st;
    // On Linux, fopen with "rb" succeeds on a folder and only the reads fail. The check uses the
    // open handle, so it concerns the very file that is returned.
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fclose(f);
        return nullptr;
    }
    return f;
}

FILE* OpenWrite(std::string_view dataPath, const char* mode) {
    std::string host;
    if (!MapForWrite(dataPath, host)) return nullptr;
    struct stat st;
    if (stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return nullptr;
    return std::fopen(host.c_str(), mode);
}

bool IsFile(std::string_view dataPath) {
    std::string host;
    struct stat st;
    return MapExisting(dataPath, host) && stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsFolder(std::string_view dataPath) {
    std::string host;
    struct stat st;
    return MapExisting(dataPath, host) && stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Walks the components as MapLocked does, but creates the missing ones. Folders made before a
// failure are left in place.
bool MakeFolder(std::string_view dataPath) {
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    std::string base;
    std::vector<std::string> comps;
    if (!Normalise(s, dataPath, base, comps)) return false;
    std::string path = base;
    for (const std::string& comp : comps) {
        std::string name;
        if (!FindEntryLocked(s, path, comp, name)) {
            name = NewName(comp);
            // EEXIST is accepted because another process may have created the entry since the
            // lookup; the stat below decides whether it is a folder.
            if (mkdir(Join(path, name).c_str(), 0777) != 0 && errno != EEXIST) return false;
        }
        path = Join(path, name);
        struct stat st;
        if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    }
    return true;
}

// Folders have a time here too, whereas GetFileSize accepts regular files only. On failure the
// output is left untouched.
bool GetFileTime(std::string_view dataPath, std::time_t& seconds) {
    std::string host;
    struct stat st;
    if (!MapExisting(dataPath, host) || stat(host.c_str(), &st) != 0) return false;
    seconds = st.st_mtime;
    return true;
}

bool GetFileSize(std::string_view dataPath, uint64_t& size) {
    std::string host;
    struct stat st;
    if (!MapExisting(dataPath, host) || stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    size = static_cast<uint64_t>(st.st_size);
    return true;
}

bool ReadWholeFile(std::string_view dataPath, std::vector<uint8_t>& out, uint64_t maxSize, std::time_t* mtime) {
    out.clear();
    FILE* f = OpenRead(dataPath);
    if (!f) return false;
    struct stat st;
    // The size limit is checked before memory is reserved. SIZE_MAX matters where size_t is
    // narrower than the file size.
    bool ok = fstat(fileno(f), &st) == 0 && static_cast<uint64_t>(st.st_size) <= maxSize &&
              static_cast<uint64_t>(st.st_size) <= SIZE_MAX;
    if (ok) {
        out.resize(static_cast<size_t>(st.st_size));
        // An empty file succeeds without a read. A file that shrank since fstat gives a short
        // count and fails; bytes appended since then are not read.
        ok = out.empty() || std::fread(out.data(), 1, out.size(), f) == out.size();
    }
    std::fclose(f);
    if (!ok) out.clear();
    if (ok && mtime) *mtime = st.st_mtime;
    return ok;
}

namespace {

// Temporaries of earlier writes of target that a killed process left behind
// ("<name>.XXXXXX" beside it) are removed, so they pile up nowhere.
void RemoveStaleTemporaries(const std::string& target) {
    const std::string folder = ParentOf(target);
    const std::string prefix = target.substr(target.find_last_of('/') + 1) + ".";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    // Names are gathered first and deleted after the scan, since POSIX leaves open what readdir
    // returns for entries removed during it.
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // Six is the length of the part mkstemp fills in: for "a.dat", "a.dat.x1Y2z3" fits and
        // "a.dat.bak" does not.
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
        if (std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                        [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
            stale.push_back(folder + "/" + name);
    }
    ::closedir(dir);
    for (const std::string& path : stale) ::unlink(path.c_str());
}

}  // namespace

bool WriteFileAtomic(std::string_view dataPath, const void* data, size_t size) {
    std::string target;
    if (!MapForWrite(dataPath, target)) return false;
    struct stat st;
    if (stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return false;
    RemoveStaleTemporaries(target);

    // The temporary must be in the target's folder because rename cannot cross file systems.
    // mkstemp overwrites the six X in place, so temp then holds the real name.
    std::string temp = target + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) return false;
    bool ok = WriteAll(fd, static_cast<const uint8_t*>(data), size);
    // mkstemp creates the file readable by its owner only; fchmod sets the usual mode regardless
    // of the umask.
    ok = ok && fchmod(fd, 0644) == 0;
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // incomplete contents.
    ok = ok && fsync(fd) == 0;
    // close stands first so that it runs even after an earlier failure, and its own error still
    // counts.
    ok = (::close(fd) == 0) && ok;
    ok = ok && std::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable; a failure here loses nothing.
    int dir = ::open(ParentOf(target).c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        fsync(dir);
        ::close(dir);
    }
    return true;
}

bool Rename(std::string_view fromDataPath, std::string_view toDataPath) {
    std::string from, to;
    // The target is matched without regard to case, so renaming to "SAVE.DAT" where "save.dat"
    // exists replaces that file and keeps its spelling on disk.
    if (!MapExisting(fromDataPath, from) || !MapForWrite(toDataPath, to)) return false;
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool Remove(std::string_view dataPath) {
    std::string host;
    if (!MapExisting(dataPath, host)) return false;
    // std::remove deletes a file or an empty folder; a folder with entries fails.
    return std::remove(host.c_str()) == 0;
}

std::vector<std::string> ListFolder(std::string_view dataPath) {
    std::vector<std::string> out;
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    std::string host;
    if (!MapLocked(s, dataPath, false, host)) return out;
    // names points into the cache, so the lock is held until the last name is converted. The order
    // is that of the bytes on disk, not of the converted names.
    const std::vector<std::string>* names = ListingLocked(s, host);
    if (!names) return out;
    for (const std::string& name : *names) {
        std::string cp932 = codec::Utf8ToCp932(name);
        // A name stored as raw CP932 is normally not valid UTF-8 and fails the round trip, so its
        // bytes, already in the wanted encoding, are returned unchanged.
        out.push_back(codec::Cp932ToUtf8(cp932) == name ? cp932 : name);
    }
    return out;
}

}  // namespace hostpath
