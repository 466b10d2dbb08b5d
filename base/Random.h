// The engine's one random generator.  Formulas in the game assume rand() gives
// 0..32767, so this is the classic linear congruential generator with that
// range rather than the C library's.  Seeded once from the time at start-up;
// tests seed it to get fixed sequences.
#pragma once

#include <cstdint>

namespace rnd {

constexpr int kRandMax = 32767;

void Seed(uint32_t seed);
// 0..32767: state = state * 214013 + 2531011 (mod 2^32); (state >> 16) & 0x7FFF.
int Rand();
uint32_t State();

}  // namespace rnd
