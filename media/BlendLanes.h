// The blend's arithmetic in SIMD lanes, shared by the picture blend
// (ImageBlend.cpp) and the transitions' sides (BlendSpans.cpp): the weight of
// each source pixel and one step of the destination's bytes towards the
// source.  Four pixels in SSE2, eight in AVX2 (the AVX2 ones only from
// functions built for AVX2).
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace blend::lanes {

#if defined(__SSE2__)
// The pixels whose alpha is 8 or more (the others weigh nothing).
inline __m128i Visible4(__m128i p) { return _mm_cmpgt_epi32(_mm_srli_epi32(p, 24), _mm_set1_epi32(7)); }

// W = floor(P x e / 2^32) per pixel, 0 where not visible: the high words of
// 32 x 32-bit products.
inline __m128i Weights4(__m128i p, __m128i e, __m128i visible) {
    const __m128i even = _mm_srli_epi64(_mm_mul_epu32(p, e), 32);
    const __m128i odd = _mm_and_si128(_mm_mul_epu32(_mm_srli_epi64(p, 32), e), _mm_set_epi32(-1, 0, -1, 0));
    return _mm_and_si128(_mm_or_si128(even, odd), visible);
}

// Four values (each below 2^15), each in the four 16-bit lanes of its pixel
// in the byte unpacks' order.
inline void Spread4(__m128i v32, __m128i& lo, __m128i& hi) {
    const __m128i v16 = _mm_or_si128(v32, _mm_slli_epi32(v32, 16));
    lo = _mm_unpacklo_epi32(v16, v16);
    hi = _mm_unpackhi_epi32(v16, v16);
}

// d + floor((s - d) x W / 128) per byte, s given unpacked (|s - d| x W stays
// within 16 bits).
inline __m128i Toward4(__m128i d, __m128i slo, __m128i shi, __m128i w) {
    __m128i wlo, whi;
    Spread4(w, wlo, whi);
    const __m128i zero = _mm_setzero_si128();
    const __m128i dlo = _mm_unpacklo_epi8(d, zero), dhi = _mm_unpackhi_epi8(d, zero);
    return _mm_packus_epi16(_mm_add_epi16(dlo, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(slo, dlo), wlo), 7)),
                            _mm_add_epi16(dhi, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(shi, dhi), whi), 7)));
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) inline __m256i Visible8(__m256i p) {
    return _mm256_cmpgt_epi32(_mm256_srli_epi32(p, 24), _mm256_set1_epi32(7));
}

// Per 32-bit lane, the high word of the unsigned product a x b.
__attribute__((target("avx2"))) inline __m256i MulHigh8(__m256i a, __m256i b) {
    const __m256i even = _mm256_srli_epi64(_mm256_mul_epu32(a, b), 32);
    const __m256i odd = _mm256_mul_epu32(_mm256_srli_epi64(a, 32), b);
    return _mm256_or_si256(even, _mm256_and_si256(odd, _mm256_set_epi32(-1, 0, -1, 0, -1, 0, -1, 0)));
}

__attribute__((target("avx2"))) inline __m256i Weights8(__m256i p, __m256i e, __m256i visible) {
    return _mm256_and_si256(MulHigh8(p, e), visible);
}

// Eight values (each below 2^15), each in the four 16-bit lanes of its pixel
// in the byte unpacks' order: pixels 0, 1, 4, 5 in lo, 2, 3, 6, 7 in hi.
__attribute__((target("avx2"))) inline void Spread8(__m256i v32, __m256i& lo, __m256i& hi) {
    const __m256i v16 = _mm256_or_si256(v32, _mm256_slli_epi32(v32, 16));
    lo = _mm256_unpacklo_epi32(v16, v16);
    hi = _mm256_unpackhi_epi32(v16, v16);
}

__attribute__((target("avx2"))) inline __m256i Toward8(__m256i d, __m256i slo, __m256i shi, __m256i w) {
    __m256i wlo, whi;
    Spread8(w, wlo, whi);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i dlo = _mm256_unpacklo_epi8(d, zero), dhi = _mm256_unpackhi_epi8(d, zero);
    return _mm256_packus_epi16(
        _mm256_add_epi16(dlo, _mm256_srai_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(slo, dlo), wlo), 7)),
        _mm256_add_epi16(dhi, _mm256_srai_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(shi, dhi), whi), 7)));
}
#endif

}  // namespace blend::lanes
