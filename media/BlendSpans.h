// The inner loops of the solid primitives: one run of back-buffer pixels
// (bytes B, G, R, A) blended with a solid colour or a shaded span.  Each loop
// has a plain reference form and a four-bytes-at-once form (SSE2 on x86-64,
// the plain form elsewhere) that gives the same bytes; blend::SimdAvailable
// (media/ImageBlend.h) says which this build has.  The two transition mixes
// also have an AVX2 form, taken when blend::CurrentSimdLevel says so.
#pragma once

#include <cstdint>

namespace blend {

// The 16-bit wrap of the shaded lanes' values and steps.
inline int16_t Wrap16(int v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

// dst = (dst x (256 - d) + src x d) >> 8 per byte, where src is the colour's
// B, G, R and 255 for the alpha byte; d is 0..256.
void SolidSpanScalar(uint32_t* dst, int count, uint32_t argb, int d);
void SolidSpanFast(uint32_t* dst, int count, uint32_t argb, int d);

// A shaded span: lanes B, G, R and alpha as signed 16-bit values in units of
// 1/128, stepped per pixel with 16-bit wrap.  Per pixel, with a the alpha lane
// and s the colour (v >> 7, and 255 for the destination alpha byte):
// dst = clamp(dst + floor((s - dst) x a / 32768), 0, 255).
struct ShadeSpan {
    int16_t value[4];  // B, G, R, A at the first pixel
    int16_t step[4];   // per-pixel steps
};
void ShadeSpanScalar(uint32_t* dst, int count, const ShadeSpan& span);
void ShadeSpanFast(uint32_t* dst, int count, const ShadeSpan& span);

// The cross-fade of two pictures of one row: B, G, R of back become
// (back x w + other x (128 - w)) >> 7 for w in 0..128; back keeps its alpha.
void MixSpanRef(uint32_t* back, const uint32_t* other, int count, uint32_t w);
void MixSpan(uint32_t* back, const uint32_t* other, int count, uint32_t w);
// The same mix written to out (which may be back): out = mix(back, other).
void MixSpanToRef(uint32_t* out, const uint32_t* back, const uint32_t* other, int count, uint32_t w);
void MixSpanTo(uint32_t* out, const uint32_t* back, const uint32_t* other, int count, uint32_t w);

// The rule-mask reveal of one row, weight h (0..255) per pixel: above 252 the
// pixel of src, 4..252 B, G, R = (back x (256 - h) + src x h) >> 8 with
// back's alpha, below 4 back unchanged.  Returns without work for a row
// whose weights are all below 4; runs of 8 alike are copied or skipped.
void RuleSpanRef(uint32_t* back, const uint32_t* src, const uint8_t* h, int count);
void RuleSpan(uint32_t* back, const uint32_t* src, const uint8_t* h, int count);

// The weights of one row of a rule picture whose alpha is its brightness r:
// h = clamp(255 (r - low) / (high - low), 0, 255) in integers (the quotient
// truncated), or for high == low 255 where r >= low and 0 elsewhere.
void RuleWeightsRef(uint8_t* h, const uint32_t* rule, int count, int low, int high);
void RuleWeights(uint8_t* h, const uint32_t* rule, int count, int low, int high);

// One side of a transition over a row of what lies below it: the side's
// picture pixels for that row (nullptr where the side draws nothing there),
// copied as they are or blended as the blit blends them untinted at alpha
// factor e (media/ImageBlend.h).
struct SideRow {
    const uint32_t* pixels = nullptr;
    uint32_t e = 0;
    bool copy = false;
};
// back becomes the fade between the two sides each put over back, as
// MixSpanTo(back, in over back, out over back, count, w) gives it.
void FadeSidesRef(uint32_t* back, SideRow in, SideRow out, int count, uint32_t w);
void FadeSides(uint32_t* back, SideRow in, SideRow out, int count, uint32_t w);
// back becomes the outgoing side over back revealed through weights h over
// the incoming side over back, as RuleSpan gives it.
void RuleSidesRef(uint32_t* back, SideRow in, SideRow out, const uint8_t* h, int count);
void RuleSides(uint32_t* back, SideRow in, SideRow out, const uint8_t* h, int count);

}  // namespace blend
