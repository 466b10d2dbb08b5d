// Numbers shared by the layer passes, the screen effects, the per-picture
// effects and the particles: the effect ids of the SCREEN command, the layer
// transition kinds, the strength level, the progress of the effect's wait and
// the bands of the blinds.
#pragma once

#include <algorithm>
#include <cstdint>

#include "base/Random.h"

namespace fx {

// Screen effect ids (the SCREEN command's EFFECT names in order).
enum : int {
    kNone = 0,
    kFade = 1,
    kWipeScrollUp = 2,
    kWipeScrollDown = 3,
    kWipeScrollLeft = 4,
    kWipeScrollRight = 5,
    kWipeBlindUp = 6,
    kWipeBlindDown = 7,
    kWipeBlindLeft = 8,
    kWipeBlindRight = 9,
    kWipeScaleUp = 10,
    kWipeScaleDown = 11,
    kWipeScaleLeft = 12,
    kWipeScaleRight = 13,
    kWipeSpot = 14,
    kMosaic = 15,
    kBlur = 16,
    kBlurZoom = 17,
    kBlurHorz = 18,
    kFlash = 19,
    kNegative = 20,
    kRaster = 21,
    kHaze = 22,
    kVibrationHorz = 23,
    kVibrationVert = 24,
    kVibrationRand = 25,
    kRotateLeft = 26,
    kRotateRight = 27,
    kWarpLeft = 28,
    kWarpRight = 29,
    kRipple = 30,
    kRain = 31,
    kSnow = 32,
    kSakura = 33,
};

// Layer transition kinds (the IMG command's EFFECT names in order). The
// scales and blinds are shaped per picture; the rest are drawn by the layer
// passes.
enum : int {
    kTransNone = 0,
    kTransFade = 1,
    kTransMoveLeft = 2,
    kTransMoveRight = 3,
    kTransTrailLeft = 4,
    kTransTrailRight = 5,
    kTransScaleUp = 6,
    kTransScaleDown = 7,
    kTransScaleLeft = 8,
    kTransScaleRight = 9,
    kTransScrollUp = 10,
    kTransScrollDown = 11,
    kTransScrollLeft = 12,
    kTransScrollRight = 13,
    kTransBlindUp = 14,
    kTransBlindDown = 15,
    kTransBlindLeft = 16,
    kTransBlindRight = 17,
    kTransMask = 18,
    kTransMaskNegative = 19,
};

constexpr int kRippleRecords = 20;
constexpr int kFallingRecords = 100;  // rain, snow, petals

constexpr bool IsBlur(int effect) { return effect >= kBlur && effect <= kBlurHorz; }
constexpr bool IsParticles(int effect) { return effect >= kRipple && effect <= kSakura; }

// A random whole number 0..range (range included once in kRandMax + 1 draws).
inline int RandomUpTo(int64_t range) { return static_cast<int>(int64_t{rnd::Rand()} * range / rnd::kRandMax); }

// The strength level as a shift: a level restored from a damaged save is
// held to LOW..HIGH.
constexpr int Level(int level) { return std::clamp(level, 0, 2); }

// Records in use at a level: rings 5, 10, 20; drops, flakes, petals 6, 25, 100.
constexpr int RecordsInUse(int effect, int level) {
    return effect == kRipple ? kRippleRecords >> (2 - Level(level)) : kFallingRecords >> (2 * (2 - Level(level)));
}

// Progress 0..1 of a timed transition elapsed frames into its duration: the
// first frame shows the start and the last one the end.
inline double Progress(int elapsed, int duration) {
    return std::clamp(static_cast<double>(std::max(elapsed - 1, 0)) / std::max(duration - 1, 1), 0.0, 1.0);
}

// count / frames of a wait, 1 for a wait without length.
inline double WaitRatio(int count, int frames) {
    return frames > 0 ? std::clamp(static_cast<double>(count) / frames, 0.0, 1.0) : 1.0;
}

// Half-open run [from, to) of rows or columns.
struct Span {
    int from;
    int to;
};

// Band i of the 32 bands of s lines at progress p: the part that has grown,
// [i s, i s + v) with v = clamp(trunc(2 s p) - i s / 32, 0, s), or the rest
// of the band; mirrored, every edge e becomes 32 s - e (the bands grow from
// the far end).
inline Span BlindBand(int i, int s, double p, bool grown, bool mirrored) {
    const int v = std::clamp(static_cast<int>(2.0 * s * p) - i * s / 32, 0, s);
    Span band = grown ? Span{i * s, i * s + v} : Span{i * s + v, (i + 1) * s};
    if (mirrored) band = Span{32 * s - band.to, 32 * s - band.from};
    return band;
}

}  // namespace fx
