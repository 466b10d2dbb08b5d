#include "media/BlendSpans.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace blend {

namespace {

inline uint32_t ShadeByte(uint32_t dst, int source, int alpha) {
    const int d = static_cast<int>(dst);
    int r = d + (((source - d) * alpha) >> 15);
    if (r < 0) r = 0;
    if (r > 255) r = 255;
    return static_cast<uint32_t>(r);
}

}  // namespace

void SolidSpanScalar(uint32_t* dst, int count, uint32_t argb, int d) {
    const uint32_t inv = static_cast<uint32_t>(256 - d);
    const uint32_t ud = static_cast<uint32_t>(d);
    const uint32_t sb = (argb & 0xFF) * ud;
    const uint32_t sg = ((argb >> 8) & 0xFF) * ud;
    const uint32_t sr = ((argb >> 16) & 0xFF) * ud;
    const uint32_t sa = 255 * ud;
    for (int i = 0; i < count; ++i) {
        const uint32_t p = dst[i];
        const uint32_t b = ((p & 0xFF) * inv + sb) >> 8;
        const uint32_t g = (((p >> 8) & 0xFF) * inv + sg) >> 8;
        const uint32_t r = (((p >> 16) & 0xFF) * inv + sr) >> 8;
        const uint32_t a = ((p >> 24) * inv + sa) >> 8;
        dst[i] = b | (g << 8) | (r << 16) | (a << 24);
    }
}

void ShadeSpanScalar(uint32_t* dst, int count, const ShadeSpan& span) {
    int16_t v[4] = {span.value[0], span.value[1], span.value[2], span.value[3]};
    for (int i = 0; i < count; ++i) {
        const uint32_t p = dst[i];
        const int a = v[3];
        const uint32_t b = ShadeByte(p & 0xFF, v[0] >> 7, a);
        const uint32_t g = ShadeByte((p >> 8) & 0xFF, v[1] >> 7, a);
        const uint32_t r = ShadeByte((p >> 16) & 0xFF, v[2] >> 7, a);
        const uint32_t al = ShadeByte(p >> 24, 255, a);
        dst[i] = b | (g << 8) | (r << 16) | (al << 24);
        for (int k = 0; k < 4; ++k) v[k] = Wrap16(v[k] + span.step[k]);
    }
}

#if defined(__SSE2__)

namespace {

// (dst x inv + src) >> 8 on eight 16-bit lanes.  The sum never exceeds
// 255 x 256, so unsigned 16-bit lanes hold it exactly.
inline __m128i SolidLanes(__m128i d, __m128i inv, __m128i src) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(d, inv), src), 8);
}

// d + floor((s - d) x a / 32768): doubling the difference (at most 511 in
// size, so it stays in 16 bits) lets the high half of the product be the
// quotient.
inline __m128i ShadeLanes(__m128i d, __m128i colour, __m128i alpha) {
    __m128i diff = _mm_sub_epi16(_mm_srai_epi16(colour, 7), d);
    diff = _mm_add_epi16(diff, diff);
    return _mm_add_epi16(d, _mm_mulhi_epi16(diff, alpha));
}

}  // namespace

void SolidSpanFast(uint32_t* dst, int count, uint32_t argb, int d) {
    const uint32_t ud = static_cast<uint32_t>(d);
    const short sb = static_cast<short>((argb & 0xFF) * ud);
    const short sg = static_cast<short>(((argb >> 8) & 0xFF) * ud);
    const short sr = static_cast<short>(((argb >> 16) & 0xFF) * ud);
    const short sa = static_cast<short>(255 * ud);
    const __m128i src = _mm_set_epi16(sa, sr, sg, sb, sa, sr, sg, sb);
    const __m128i inv = _mm_set1_epi16(static_cast<short>(256 - d));
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i lo = SolidLanes(_mm_unpacklo_epi8(px, zero), inv, src);
        const __m128i hi = SolidLanes(_mm_unpackhi_epi8(px, zero), inv, src);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
    }
    for (; i < count; ++i) {
        const __m128i px = _mm_cvtsi32_si128(static_cast<int>(dst[i]));
        const __m128i lo = SolidLanes(_mm_unpacklo_epi8(px, zero), inv, src);
        dst[i] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(lo, lo)));
    }
}

void ShadeSpanFast(uint32_t* dst, int count, const ShadeSpan& span) {
    // Two pixels per register: lanes B, G, R and a fourth colour lane fixed at
    // 255 x 128 (which gives the alpha-byte rule), the alpha in all four lanes.
    const int16_t* v = span.value;
    const int16_t* s = span.step;
    auto next = [](int16_t x, int16_t step, int n) { return Wrap16(x + step * n); };
    const short kFixed = 255 * 128;
    __m128i colour0 = _mm_set_epi16(kFixed, next(v[2], s[2], 1), next(v[1], s[1], 1), next(v[0], s[0], 1),
                                    kFixed, v[2], v[1], v[0]);
    __m128i colour1 = _mm_set_epi16(kFixed, next(v[2], s[2], 3), next(v[1], s[1], 3), next(v[0], s[0], 3),
                                    kFixed, next(v[2], s[2], 2), next(v[1], s[1], 2), next(v[0], s[0], 2));
    const short a1 = next(v[3], s[3], 1), a2 = next(v[3], s[3], 2), a3 = next(v[3], s[3], 3);
    __m128i alpha0 = _mm_set_epi16(a1, a1, a1, a1, v[3], v[3], v[3], v[3]);
    __m128i alpha1 = _mm_set_epi16(a3, a3, a3, a3, a2, a2, a2, a2);
    const __m128i colourStep = _mm_set_epi16(0, Wrap16(s[2] * 4), Wrap16(s[1] * 4), Wrap16(s[0] * 4),
                                             0, Wrap16(s[2] * 4), Wrap16(s[1] * 4), Wrap16(s[0] * 4));
    const __m128i alphaStep = _mm_set1_epi16(Wrap16(s[3] * 4));
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i lo = ShadeLanes(_mm_unpacklo_epi8(px, zero), colour0, alpha0);
        const __m128i hi = ShadeLanes(_mm_unpackhi_epi8(px, zero), colour1, alpha1);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
        colour0 = _mm_add_epi16(colour0, colourStep);
        colour1 = _mm_add_epi16(colour1, colourStep);
        alpha0 = _mm_add_epi16(alpha0, alphaStep);
        alpha1 = _mm_add_epi16(alpha1, alphaStep);
    }
    // The last one to three pixels: pixel i + k sits in half (k & 1) of register k / 2.
    const __m128i colours[2] = {colour0, colour1};
    const __m128i alphas[2] = {alpha0, alpha1};
    for (int k = 0; i < count; ++i, ++k) {
        __m128i c = colours[k >> 1];
        __m128i a = alphas[k >> 1];
        if (k & 1) {
            c = _mm_srli_si128(c, 8);
            a = _mm_srli_si128(a, 8);
        }
        const __m128i px = _mm_cvtsi32_si128(static_cast<int>(dst[i]));
        const __m128i lo = ShadeLanes(_mm_unpacklo_epi8(px, zero), c, a);
        dst[i] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(lo, lo)));
    }
}

#else

void SolidSpanFast(uint32_t* dst, int count, uint32_t argb, int d) { SolidSpanScalar(dst, count, argb, d); }
void ShadeSpanFast(uint32_t* dst, int count, const ShadeSpan& span) { ShadeSpanScalar(dst, count, span); }

#endif

}  // namespace blend
