/*
 * Each draw advances one shared state; after seed 1 the first draw is 41.
 */
#include "base/Random.h"

namespace rnd {
namespace {
uint32_t g_state = 1;
}

void Seed(uint32_t seed) { g_state = seed; }

int Rand() {
    g_state = g_state * 214013u + 2531011u;
    return static_cast<int>((g_state >> 16) & 0x7FFF);
}

uint32_t State() { return g_state; }

}  // namespace rnd
