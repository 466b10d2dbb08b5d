// The real platform: SDL2 for the window, presentation, events, cursor and key
// state and the fallback message box; the host's tick counter; a lock file and
// a local socket for the single instance.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/Platform.h"

namespace plat {

// nullptr when SDL's video cannot start (the reason goes to stderr).
std::unique_ptr<IPlatform> CreateSdlPlatform();

// The virtual key the real backend reports for the key SDL names so ("Return",
// "Keypad Enter", "A", "F10", "Left Shift"); 0 for a key without a code.
uint32_t VirtualKeyForKeyName(const char* name);

}  // namespace plat
