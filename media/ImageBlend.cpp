#include "media/ImageBlend.h"

#include <algorithm>
#include <cstring>

#include "media/BlendLanes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#define ENGINE_BLEND_SSE2 1
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define ENGINE_BLEND_AVX2 1
#endif

namespace blend {

namespace {

SimdLevel g_level = BestSimdLevel();

inline int TintedByte(uint32_t pixel, int shift, uint32_t t) {
    return static_cast<int>(((pixel >> shift) & 0xFF) * t >> 7);
}

#if ENGINE_BLEND_SSE2
// Four pixels at a time: the weights are the high words of 32 x 32-bit
// products, the byte arithmetic runs in 16-bit lanes (every intermediate value
// fits: |s - d| x W <= 255 x 128).  A group whose pixels all weigh nothing is
// skipped; one whose pixels all weigh 128 in the blend mode is the (tinted)
// source with alpha 255, which the arithmetic would give too.
void BlendSpanSse2(uint32_t* dst, const uint32_t* src, int n, uint32_t e, Tint tint, bool additive) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i ev = _mm_set1_epi32(static_cast<int>(e));
    const __m128i alphaFull = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i full = _mm_set1_epi32(128);
    const bool tinted = !tint.IsIdentity();
    const __m128i tintv =
        _mm_set_epi16(128, static_cast<short>(tint.r), static_cast<short>(tint.g), static_cast<short>(tint.b), 128,
                      static_cast<short>(tint.r), static_cast<short>(tint.g), static_cast<short>(tint.b));
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        // Pixels whose alpha is below 8 weigh nothing.
        const __m128i visible = lanes::Visible4(p);
        if (_mm_movemask_epi8(visible) == 0) continue;
        const __m128i w = lanes::Weights4(p, ev, visible);
        const __m128i s = _mm_or_si128(p, alphaFull);
        __m128i* dp = reinterpret_cast<__m128i*>(dst + i);
        const bool opaque = !additive && _mm_movemask_epi8(_mm_cmpeq_epi32(w, full)) == 0xFFFF;
        if (opaque && !tinted) {
            _mm_storeu_si128(dp, s);
            continue;
        }
        __m128i slo = _mm_unpacklo_epi8(s, zero);
        __m128i shi = _mm_unpackhi_epi8(s, zero);
        if (tinted) {
            slo = _mm_srli_epi16(_mm_mullo_epi16(slo, tintv), 7);
            shi = _mm_srli_epi16(_mm_mullo_epi16(shi, tintv), 7);
            if (opaque) {
                _mm_storeu_si128(dp, _mm_packus_epi16(slo, shi));
                continue;
            }
        }
        const __m128i d = _mm_loadu_si128(dp);
        if (!additive) {
            _mm_storeu_si128(dp, lanes::Toward4(d, slo, shi, w));
            continue;
        }
        __m128i wlo, whi;
        lanes::Spread4(w, wlo, whi);
        const __m128i dlo = _mm_unpacklo_epi8(d, zero);
        const __m128i dhi = _mm_unpackhi_epi8(d, zero);
        const __m128i rlo = _mm_add_epi16(dlo, _mm_srli_epi16(_mm_mullo_epi16(slo, wlo), 7));
        const __m128i rhi = _mm_add_epi16(dhi, _mm_srli_epi16(_mm_mullo_epi16(shi, whi), 7));
        _mm_storeu_si128(dp, _mm_packus_epi16(rlo, rhi));
    }
    if (i < n) {
        // The last one to three pixels go through the same lanes; the padding
        // texels are 0, which weigh nothing.
        // (Copied one by one: a loop here becomes two calls of memcpy, which
        // cost more than the pixels on the short spans of turned pictures.)
        uint32_t d4[4] = {dst[i], 0, 0, 0}, s4[4] = {src[i], 0, 0, 0};
        const int rest = n - i;
        if (rest > 1) d4[1] = dst[i + 1], s4[1] = src[i + 1];
        if (rest > 2) d4[2] = dst[i + 2], s4[2] = src[i + 2];
        BlendSpanSse2(d4, s4, 4, e, tint, additive);
        dst[i] = d4[0];
        if (rest > 1) dst[i + 1] = d4[1];
        if (rest > 2) dst[i + 2] = d4[2];
    }
}

// Four pixels at a time in two halves of two; the weights are widened from
// bytes to one 16-bit lane per colour byte.
void StepTowards8Sse2(uint32_t* dst, uint32_t solid, const uint8_t* w, int steps) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i s16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(solid)), zero);
    for (int half = 0; half < 2; ++half) {
        __m128i* dp = reinterpret_cast<__m128i*>(dst + 4 * half);
        const __m128i d = _mm_loadu_si128(dp);
        __m128i dlo = _mm_unpacklo_epi8(d, zero), dhi = _mm_unpackhi_epi8(d, zero);
        for (int k = 0; k < steps; ++k) {
            int bytes;
            std::memcpy(&bytes, w + 8 * k + 4 * half, 4);
            const __m128i w16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), zero);
            const __m128i pairs = _mm_unpacklo_epi16(w16, w16);
            const __m128i wlo = _mm_unpacklo_epi32(pairs, pairs), whi = _mm_unpackhi_epi32(pairs, pairs);
            dlo = _mm_add_epi16(dlo, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(s16, dlo), wlo), 7));
            dhi = _mm_add_epi16(dhi, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(s16, dhi), whi), 7));
        }
        _mm_storeu_si128(dp, _mm_packus_epi16(dlo, dhi));
    }
}
#endif

#if ENGINE_BLEND_AVX2
// The same arithmetic on eight pixels at a time.  The 256-bit unpacks and
// packs work within each 128-bit half, so pixels 0, 1, 4, 5 meet the low
// halves' weights and 2, 3, 6, 7 the high ones, and the pack puts every
// pixel back in its place.
// The constants of one span.
struct Avx2Blend {
    __m256i zero, ev, alphaFull, full, tintv;
    bool tinted, additive;
};

// One group of eight; the last one to seven pixels of a span (kTail) go
// through masked loads and stores: the lanes past the end read as 0, which
// weighs nothing, and are never written.
template <bool kTail>
__attribute__((target("avx2"), always_inline)) inline void Blend8Avx2(uint32_t* dst, const uint32_t* src, __m256i mask,
                                                                      const Avx2Blend& k) {
    __m256i* dp = reinterpret_cast<__m256i*>(dst);
    auto store = [ dp, mask ](__m256i v) __attribute__((target("avx2"), always_inline)) {
        if constexpr (kTail)
            _mm256_maskstore_epi32(reinterpret_cast<int*>(dp), mask, v);
        else
            _mm256_storeu_si256(dp, v);
    };
    const __m256i p = kTail ? _mm256_maskload_epi32(reinterpret_cast<const int*>(src), mask)
                            : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src));
    const __m256i visible = lanes::Visible8(p);
    if (_mm256_testz_si256(visible, visible)) return;
    const __m256i w = lanes::Weights8(p, k.ev, visible);
    const __m256i s = _mm256_or_si256(p, k.alphaFull);
    const bool opaque = !k.additive && _mm256_movemask_epi8(_mm256_cmpeq_epi32(w, k.full)) == -1;
    if (opaque && !k.tinted) {
        store(s);
        return;
    }
    __m256i slo = _mm256_unpacklo_epi8(s, k.zero);
    __m256i shi = _mm256_unpackhi_epi8(s, k.zero);
    if (k.tinted) {
        slo = _mm256_srli_epi16(_mm256_mullo_epi16(slo, k.tintv), 7);
        shi = _mm256_srli_epi16(_mm256_mullo_epi16(shi, k.tintv), 7);
        if (opaque) {
            store(_mm256_packus_epi16(slo, shi));
            return;
        }
    }
    const __m256i d = kTail ? _mm256_maskload_epi32(reinterpret_cast<const int*>(dp), mask) : _mm256_loadu_si256(dp);
    if (!k.additive) {
        store(lanes::Toward8(d, slo, shi, w));
        return;
    }
    __m256i wlo, whi;
    lanes::Spread8(w, wlo, whi);
    const __m256i dlo = _mm256_unpacklo_epi8(d, k.zero);
    const __m256i dhi = _mm256_unpackhi_epi8(d, k.zero);
    const __m256i rlo = _mm256_add_epi16(dlo, _mm256_srli_epi16(_mm256_mullo_epi16(slo, wlo), 7));
    const __m256i rhi = _mm256_add_epi16(dhi, _mm256_srli_epi16(_mm256_mullo_epi16(shi, whi), 7));
    store(_mm256_packus_epi16(rlo, rhi));
}

__attribute__((target("avx2"))) void BlendSpanAvx2(uint32_t* dst, const uint32_t* src, int n, uint32_t e, Tint tint,
                                                   bool additive) {
    const short tb = static_cast<short>(tint.b), tg = static_cast<short>(tint.g), tr = static_cast<short>(tint.r);
    const Avx2Blend k{_mm256_setzero_si256(),
                      _mm256_set1_epi32(static_cast<int>(e)),
                      _mm256_set1_epi32(static_cast<int>(0xFF000000u)),
                      _mm256_set1_epi32(128),
                      _mm256_set_epi16(128, tr, tg, tb, 128, tr, tg, tb, 128, tr, tg, tb, 128, tr, tg, tb),
                      !tint.IsIdentity(),
                      additive};
    int i = 0;
    for (; i + 8 <= n; i += 8) Blend8Avx2<false>(dst + i, src + i, k.zero, k);
    if (i < n) {
        const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        Blend8Avx2<true>(dst + i, src + i, mask, k);
    }
}

// All eight in one register: its low 128-bit half holds pixels 0-3, the high
// one 4-7, and the byte unpacks pair pixels 0, 1, 4, 5 and 2, 3, 6, 7, so the
// weights are spread to match with one byte shuffle each.
__attribute__((target("avx2"))) void StepTowards8Avx2(uint32_t* dst, uint32_t solid, const uint8_t* w, int steps) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i s16 = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(solid)), zero);
    const __m256i lowPixels = _mm256_setr_epi8(0, -1, 0, -1, 0, -1, 0, -1, 1, -1, 1, -1, 1, -1, 1, -1,  //
                                               4, -1, 4, -1, 4, -1, 4, -1, 5, -1, 5, -1, 5, -1, 5, -1);
    const __m256i highPixels = _mm256_setr_epi8(2, -1, 2, -1, 2, -1, 2, -1, 3, -1, 3, -1, 3, -1, 3, -1,  //
                                                6, -1, 6, -1, 6, -1, 6, -1, 7, -1, 7, -1, 7, -1, 7, -1);
    __m256i* dp = reinterpret_cast<__m256i*>(dst);
    const __m256i d = _mm256_loadu_si256(dp);
    __m256i dlo = _mm256_unpacklo_epi8(d, zero), dhi = _mm256_unpackhi_epi8(d, zero);
    for (int k = 0; k < steps; ++k) {
        long long bytes;
        std::memcpy(&bytes, w + 8 * k, 8);
        const __m256i wb = _mm256_set1_epi64x(bytes);
        const __m256i wlo = _mm256_shuffle_epi8(wb, lowPixels), whi = _mm256_shuffle_epi8(wb, highPixels);
        dlo = _mm256_add_epi16(dlo, _mm256_srai_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(s16, dlo), wlo), 7));
        dhi = _mm256_add_epi16(dhi, _mm256_srai_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(s16, dhi), whi), 7));
    }
    _mm256_storeu_si256(dp, _mm256_packus_epi16(dlo, dhi));
}

bool CpuHasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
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
    switch (g_level) {
#if ENGINE_BLEND_AVX2
    case SimdLevel::kAvx2: BlendSpanAvx2(dst, src, n, e, tint, additive); return;
#endif
#if ENGINE_BLEND_SSE2
    case SimdLevel::kSse2: BlendSpanSse2(dst, src, n, e, tint, additive); return;
#endif
    default: BlendSpanRef(dst, src, n, e, tint, additive); return;
    }
}

void StepTowards8Ref(uint32_t* dst, uint32_t solid, const uint8_t* w, int steps) {
    for (int i = 0; i < 8; ++i) {
        uint32_t out = 0;
        for (int b = 0; b < 4; ++b) {
            const int s = static_cast<int>((solid >> (8 * b)) & 0xFF);
            int d = static_cast<int>((dst[i] >> (8 * b)) & 0xFF);
            for (int k = 0; k < steps; ++k) d += ((s - d) * w[8 * k + i]) >> 7;  // >> floors
            out |= static_cast<uint32_t>(d) << (8 * b);
        }
        dst[i] = out;
    }
}
void StepTowards8(uint32_t* dst, uint32_t solid, const uint8_t* w, int steps) {
    switch (g_level) {
#if ENGINE_BLEND_AVX2
    case SimdLevel::kAvx2: StepTowards8Avx2(dst, solid, w, steps); return;
#endif
#if ENGINE_BLEND_SSE2
    case SimdLevel::kSse2: StepTowards8Sse2(dst, solid, w, steps); return;
#endif
    default: StepTowards8Ref(dst, solid, w, steps); return;
    }
}

SimdLevel BestSimdLevel() {
#if ENGINE_BLEND_AVX2
    if (CpuHasAvx2()) return SimdLevel::kAvx2;
#endif
#if ENGINE_BLEND_SSE2
    return SimdLevel::kSse2;
#else
    return SimdLevel::kNone;
#endif
}

SimdLevel CurrentSimdLevel() { return g_level; }
void SetSimdLevel(SimdLevel level) { g_level = std::min(level, BestSimdLevel()); }

bool SimdAvailable() { return BestSimdLevel() != SimdLevel::kNone; }
bool SimdEnabled() { return g_level != SimdLevel::kNone; }
void SetSimdEnabled(bool on) { g_level = on ? BestSimdLevel() : SimdLevel::kNone; }

}  // namespace blend
