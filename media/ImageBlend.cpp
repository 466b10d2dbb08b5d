#include "media/ImageBlend.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#define ENGINE_BLEND_SSE2 1
#endif

namespace blend {

namespace {

bool g_simdOn = SimdAvailable();

inline int TintedByte(uint32_t pixel, int shift, uint32_t t) { return static_cast<int>(((pixel >> shift) & 0xFF) * t >> 7); }

#if ENGINE_BLEND_SSE2
// Four pixels at a time: the weights are the high words of 32 x 32-bit
// products, the byte arithmetic runs in 16-bit lanes (every intermediate value
// fits: |s - d| x W <= 255 x 128).
void BlendSpanSse2(uint32_t* dst, const uint32_t* src, int n, uint32_t e, Tint tint, bool additive) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i ev = _mm_set1_epi32(static_cast<int>(e));
    const __m128i highMask = _mm_set_epi32(-1, 0, -1, 0);
    const __m128i alphaFull = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i seven = _mm_set1_epi32(7);
    const bool tinted = !tint.IsIdentity();
    const __m128i tintv = _mm_set_epi16(128, static_cast<short>(tint.r), static_cast<short>(tint.g),
                                        static_cast<short>(tint.b), 128, static_cast<short>(tint.r),
                                        static_cast<short>(tint.g), static_cast<short>(tint.b));
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        // Pixels whose alpha is below 8 weigh nothing.
        const __m128i visible = _mm_cmpgt_epi32(_mm_srli_epi32(p, 24), seven);
        if (_mm_movemask_epi8(visible) == 0) continue;
        const __m128i even = _mm_mul_epu32(p, ev);
        const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(p, 32), ev);
        __m128i w = _mm_or_si128(_mm_srli_epi64(even, 32), _mm_and_si128(odd, highMask));
        w = _mm_and_si128(w, visible);
        const __m128i w16 = _mm_packs_epi32(w, w);               // w0 w1 w2 w3 w0 w1 w2 w3
        const __m128i w16pairs = _mm_unpacklo_epi16(w16, w16);   // w0 w0 w1 w1 w2 w2 w3 w3
        const __m128i wlo = _mm_unpacklo_epi32(w16pairs, w16pairs);
        const __m128i whi = _mm_unpackhi_epi32(w16pairs, w16pairs);

        const __m128i s = _mm_or_si128(p, alphaFull);
        __m128i slo = _mm_unpacklo_epi8(s, zero);
        __m128i shi = _mm_unpackhi_epi8(s, zero);
        if (tinted) {
            slo = _mm_srli_epi16(_mm_mullo_epi16(slo, tintv), 7);
            shi = _mm_srli_epi16(_mm_mullo_epi16(shi, tintv), 7);
        }
        __m128i* dp = reinterpret_cast<__m128i*>(dst + i);
        const __m128i d = _mm_loadu_si128(dp);
        const __m128i dlo = _mm_unpacklo_epi8(d, zero);
        const __m128i dhi = _mm_unpackhi_epi8(d, zero);
        __m128i rlo, rhi;
        if (additive) {
            rlo = _mm_add_epi16(dlo, _mm_srli_epi16(_mm_mullo_epi16(slo, wlo), 7));
            rhi = _mm_add_epi16(dhi, _mm_srli_epi16(_mm_mullo_epi16(shi, whi), 7));
        } else {
            rlo = _mm_add_epi16(dlo, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(slo, dlo), wlo), 7));
            rhi = _mm_add_epi16(dhi, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(shi, dhi), whi), 7));
        }
        _mm_storeu_si128(dp, _mm_packus_epi16(rlo, rhi));
    }
    if (i < n) {
        // The last one to three pixels go through the same lanes; the padding
        // texels are 0, which weigh nothing.
        uint32_t d4[4] = {0, 0, 0, 0}, s4[4] = {0, 0, 0, 0};
        const int rest = n - i;
        for (int k = 0; k < rest; ++k) d4[k] = dst[i + k], s4[k] = src[i + k];
        BlendSpanSse2(d4, s4, 4, e, tint, additive);
        for (int k = 0; k < rest; ++k) dst[i + k] = d4[k];
    }
}
#endif

}  // namespace

namespace {

uint32_t PixelRef(uint32_t dst, uint32_t src, uint32_t e, Tint tint, bool additive) {
    const int w = PixelWeight(src, e);
    if (w == 0) return dst;
    const int s[4] = {TintedByte(src, 0, tint.b), TintedByte(src, 8, tint.g), TintedByte(src, 16, tint.r), 255};
    uint32_t out = 0;
    for (int k = 0; k < 4; ++k) {
        const int d = static_cast<int>((dst >> (8 * k)) & 0xFF);
        const int v = additive ? std::min(255, d + ((s[k] * w) >> 7))
                               : std::clamp(d + (((s[k] - d) * w) >> 7), 0, 255);  // >> floors
        out |= static_cast<uint32_t>(v) << (8 * k);
    }
    return out;
}

}  // namespace

uint32_t BlendPixelRef(uint32_t dst, uint32_t src, uint32_t e, Tint tint) { return PixelRef(dst, src, e, tint, false); }
uint32_t AddPixelRef(uint32_t dst, uint32_t src, uint32_t e, Tint tint) { return PixelRef(dst, src, e, tint, true); }

void BlendSpanRef(uint32_t* dst, const uint32_t* src, int n, uint32_t e, Tint tint, bool additive) {
    for (int i = 0; i < n; ++i) dst[i] = PixelRef(dst[i], src[i], e, tint, additive);
}
void BlendSpan(uint32_t* dst, const uint32_t* src, int n, uint32_t e, Tint tint, bool additive) {
    if (n <= 0 || e == 0) return;
#if ENGINE_BLEND_SSE2
    if (g_simdOn) {
        BlendSpanSse2(dst, src, n, e, tint, additive);
        return;
    }
#endif
    BlendSpanRef(dst, src, n, e, tint, additive);
}

bool SimdAvailable() {
#if ENGINE_BLEND_SSE2
    return true;
#else
    return false;
#endif
}

bool SimdEnabled() { return g_simdOn; }
void SetSimdEnabled(bool on) { g_simdOn = on && SimdAvailable(); }

}  // namespace blend
