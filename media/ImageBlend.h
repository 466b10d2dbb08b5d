// The blend arithmetic of picture drawing, in the four-bytes-at-once form: a
// weight W in 1/128 per source pixel, taken from the whole 32-bit pixel value,
// then every byte of the destination moved towards the source by W / 128.
//
// There is a plain reference version and SIMD versions (SSE2 on x86-64, AVX2
// where the processor has it, chosen at run time) that give the same bytes.
#pragma once

#include <cstdint>

namespace blend {

// Alpha factor of a drawing colour: floor(A x 129 / 255), 0..129.
constexpr uint32_t AlphaFactor(uint32_t argb) { return (argb >> 24) * 129 / 255; }

// Tint of one colour byte: floor(C x 128 / 255), 0..128 (128 leaves the byte as it is).
constexpr uint32_t TintFactor(uint32_t c) { return c * 128 / 255; }

// Weight of a source pixel (alpha in the top byte) at alpha factor e:
// floor(P x e / 2^32), 0..128; pixels whose alpha is below 8 weigh nothing.
constexpr int PixelWeight(uint32_t pixel, uint32_t e) {
    return (pixel >> 24) < 8 ? 0 : static_cast<int>((static_cast<uint64_t>(pixel) * e) >> 32);
}

struct Tint {
    uint16_t b = 128, g = 128, r = 128;
    static Tint FromColor(uint32_t argb) {
        return Tint{static_cast<uint16_t>(TintFactor(argb & 0xFF)),
                    static_cast<uint16_t>(TintFactor((argb >> 8) & 0xFF)),
                    static_cast<uint16_t>(TintFactor((argb >> 16) & 0xFF))};
    }
    bool IsIdentity() const { return b == 128 && g == 128 && r == 128; }
};

// Reference forms of one pixel.  The source colour bytes are tinted
// (floor(byte x t / 128)) and the source alpha byte counts as 255:
//   blend:    d + floor((s - d) x W / 128)
//   additive: min(255, d + floor(s x W / 128))
uint32_t BlendPixelRef(uint32_t dst, uint32_t src, uint32_t e, Tint tint);
uint32_t AddPixelRef(uint32_t dst, uint32_t src, uint32_t e, Tint tint);

// A run of n pixels: dst[i] against src[i] at alpha factor e.  Used by the
// blit (identity tint) and, with the texels gathered first, by the textured
// triangle (a texel outside the picture is passed as 0, which weighs nothing).
void BlendSpan(uint32_t* dst, const uint32_t* src, int n, uint32_t e, Tint tint, bool additive);
void BlendSpanRef(uint32_t* dst, const uint32_t* src, int n, uint32_t e, Tint tint, bool additive);

// Eight pixels moved towards one solid colour (bytes B, G, R, A) in a
// number of steps (0..4), step k with the pixels' own weights
// w[8 k .. 8 k + 7] (0..128): each byte d becomes d + floor((s - d) x w / 128),
// the blend's arithmetic.  This is what drawing several copies of a
// one-colour mask over the same pixels, one after the other, gives; a weight
// of 0 leaves the pixel as it is, 128 makes it the colour.
void StepTowards8(uint32_t* dst, uint32_t solid, const uint8_t* w, int steps);
void StepTowards8Ref(uint32_t* dst, uint32_t solid, const uint8_t* w, int steps);

// The widest form the processor and the build have; the solid primitives'
// spans (media/BlendSpans.h) have the four-byte one only.
enum class SimdLevel { kNone, kSse2, kAvx2 };
SimdLevel BestSimdLevel();
// The form the spans here use now; a level above the best is taken as the best.
SimdLevel CurrentSimdLevel();
void SetSimdLevel(SimdLevel level);

// Whether this build has the SIMD forms, of these spans and of the solid
// primitives' spans alike.
bool SimdAvailable();
// SIMD use for the spans here: on when available; tests and benchmarks turn
// it off to compare with the reference.
bool SimdEnabled();
void SetSimdEnabled(bool on);

}  // namespace blend
