#include "platform/Platform.h"

#include <cstdio>
#include <cstdlib>

namespace plat {

namespace {
IPlatform* g_platform = nullptr;
}

IPlatform& Get() {
    if (!g_platform) {
        std::fputs("platform used before it was set\n", stderr);
        std::abort();
    }
    return *g_platform;
}

void Set(IPlatform* platform) { g_platform = platform; }

}  // namespace plat
