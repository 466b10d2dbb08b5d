#include "platform/Platform.h"

#include "platform/TestPlatform.h"

namespace plat {

namespace {
IPlatform* g_platform = nullptr;
}

IPlatform& Get() {
    if (!g_platform) {
        // Nothing set (a unit test of one part): a quiet test platform.
        static TestPlatform fallback;
        return fallback;
    }
    return *g_platform;
}

void Set(IPlatform* platform) { g_platform = platform; }

}  // namespace plat
