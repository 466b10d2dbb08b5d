// One running program per game: a lock file held with flock, plus a local
// socket on which the holder hears a later start asking it to take the focus.
// Both are named from a hash of the key (window class and title), never from
// the title text itself, which comes from the game's settings.
#pragma once

#include <string>

#include "platform/Platform.h"

namespace plat {

class InstanceLock : public ISingleInstance {
public:
    InstanceLock() = default;
    ~InstanceLock() override;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // true: this program now holds the key (also when no lock can be made at
    // all: a missing lock never stops the game).  false: another program holds
    // it and has been asked to take the focus.
    bool Acquire(const std::string& keyCp932) override;
    void Release() override;
    // The holder's side: true when a later start asked for the focus since the
    // last call.
    bool TakeFocusRequest();

    // The lock file's path for a key (its folder: $XDG_RUNTIME_DIR, else /tmp).
    static std::string LockPath(const std::string& keyCp932);

private:
    int m_lockFd = -1;
    int m_socketFd = -1;
};

}  // namespace plat
