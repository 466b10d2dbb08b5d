// The inner loops of the solid primitives: one run of back-buffer pixels
// (bytes B, G, R, A) blended with a solid colour or a shaded span.  Each loop
// has a plain reference form and a four-bytes-at-once form (SSE2 on x86-64,
// the plain form elsewhere) that gives the same bytes; blend::SimdAvailable
// (media/ImageBlend.h) says which this build has.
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

}  // namespace blend
