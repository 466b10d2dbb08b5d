/*
 * Lets one process per user hold a key, using flock on a file and an abstract Unix socket. Acquire
 * either takes the lock and starts listening, or connects to the holder's socket and returns
 * false; the holder polls TakeFocusRequest to notice. Both names derive from the key alone, and
 * both end when the descriptors close, even if the process dies.
 */
#include "platform/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace plat {

namespace {

// FNV-1a. Separate processes must reach the same value, which std::hash does not promise.
uint64_t Fnv1a64(const std::string& s) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

std::string Name(const std::string& key) {
    char buf[64];
    // The user id keeps users apart in a shared folder. At most 37 characters result, which fits
    // both buf and sun_path.
    std::snprintf(buf, sizeof buf, "advplayer-%u-%016llx", static_cast<unsigned>(getuid()),
                  static_cast<unsigned long long>(Fnv1a64(key)));
    return buf;
}

// An abstract local socket address (no file on disk; it goes with the process).
socklen_t SocketAddress(const std::string& key, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    const std::string name = Name(key);
    // The zero byte left at the front marks the address as abstract. The returned length counts no
    // terminator, since every byte counts in such a name.
    std::memcpy(addr.sun_path + 1, name.data(), name.size());
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

}  // namespace

std::string InstanceLock::LockPath(const std::string& keyCp932) {
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    std::string folder = dir && *dir ? dir : "/tmp";
    return folder + "/" + Name(keyCp932) + ".lock";
}

InstanceLock::~InstanceLock() { Release(); }

bool InstanceLock::Acquire(const std::string& keyCp932) {
    Release();
    const int fd = open(LockPath(keyCp932).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return true;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        // Another program holds it: ask it for the focus.
        sockaddr_un addr;
        const socklen_t len = SocketAddress(keyCp932, addr);
        const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (s >= 0) {
            // The connection itself is the request; TakeFocusRequest does not read the byte. If it
            // fails, the answer is still false.
            if (connect(s, reinterpret_cast<sockaddr*>(&addr), len) == 0) {
                const char poke = 'F';
                (void)!write(s, &poke, 1);
            }
            close(s);
        }
        return false;
    }
    // The lock lasts as long as this descriptor stays open.
    m_lockFd = fd;
    sockaddr_un addr;
    const socklen_t len = SocketAddress(keyCp932, addr);
    m_socketFd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // Without a socket the lock still holds; only focus requests go unheard.
    if (m_socketFd >= 0 &&
        (bind(m_socketFd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(m_socketFd, 4) != 0)) {
        close(m_socketFd);
        m_socketFd = -1;
    }
    return true;
}

void InstanceLock::Release() {
    if (m_socketFd >= 0) close(m_socketFd);
    m_socketFd = -1;
    // The lock file stays: removing it could let two programs lock two files.
    if (m_lockFd >= 0) close(m_lockFd);
    m_lockFd = -1;
}

bool InstanceLock::TakeFocusRequest() {
    if (m_socketFd < 0) return false;
    bool asked = false;
    for (;;) {
        // The socket does not block, so an empty queue ends the loop. Several waiting requests
        // become one true.
        const int c = accept4(m_socketFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) break;
        asked = true;
        close(c);
    }
    return asked;
}

}  // namespace plat
