#include "media/BlendSpans.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "media/BlendLanes.h"
#include "media/ImageBlend.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define ENGINE_MIX_AVX2 1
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

// B, G, R = (a x wa + b x wb) >> shift per channel, for wa + wb = 2^shift
// and shift <= 8; the alpha byte stays that of a.  Blue and red go through
// one multiplication each side: neither can carry into the other.
inline uint32_t MixBgr(uint32_t a, uint32_t wa, uint32_t b, uint32_t wb, int shift) {
    const uint32_t rb = (((a & 0xFF00FFu) * wa + (b & 0xFF00FFu) * wb) >> shift) & 0xFF00FFu;
    const uint32_t g = (((a & 0xFF00u) * wa + (b & 0xFF00u) * wb) >> shift) & 0xFF00u;
    return (a & 0xFF000000u) | rb | g;
}

inline void RulePixel(uint32_t& back, uint32_t src, uint32_t h) {
    if (h > 252)
        back = src;
    else if (h >= 4)
        back = MixBgr(back, 256 - h, src, h, 8);
}

}  // namespace

void MixSpanToRef(uint32_t* out, const uint32_t* back, const uint32_t* other, int count, uint32_t w) {
    for (int i = 0; i < count; ++i) out[i] = MixBgr(back[i], w, other[i], 128 - w, 7);
}
void MixSpanRef(uint32_t* back, const uint32_t* other, int count, uint32_t w) {
    MixSpanToRef(back, back, other, count, w);
}

void RuleSpanRef(uint32_t* back, const uint32_t* src, const uint8_t* h, int count) {
    for (int i = 0; i < count; ++i) RulePixel(back[i], src[i], h[i]);
}

namespace {

// The brightness a rule weight reads: a pixel's alpha byte, or that byte alone.
inline int Brightness(uint32_t pixel) { return static_cast<int>(pixel >> 24); }
inline int Brightness(uint8_t alpha) { return alpha; }

template <class T>
void RuleWeightsOf(uint8_t* h, const T* rule, int count, int low, int high) {
    for (int i = 0; i < count; ++i) {
        const int r = Brightness(rule[i]);
        int v;
        if (high == low)
            v = r >= low ? 255 : 0;  // an edge without width
        else
            v = static_cast<int>(int64_t{255} * (r - low) / (high - low));
        h[i] = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
    }
}

}  // namespace

void RuleWeightsRef(uint8_t* h, const uint32_t* rule, int count, int low, int high) {
    RuleWeightsOf(h, rule, count, low, high);
}
void RuleWeightsRef(uint8_t* h, const uint8_t* rule, int count, int low, int high) {
    RuleWeightsOf(h, rule, count, low, high);
}

namespace {

// A side's pixel over back at index i.
inline uint32_t SidePixel(const SideRow& side, uint32_t back, int i) {
    if (!side.pixels) return back;
    if (side.copy) return side.pixels[i];
    return BlendPixelRef(back, side.pixels[i], side.e, Tint{});
}

}  // namespace

void FadeSidesRef(uint32_t* back, SideRow in, SideRow out, int count, uint32_t w) {
    for (int i = 0; i < count; ++i)
        back[i] = MixBgr(SidePixel(in, back[i], i), w, SidePixel(out, back[i], i), 128 - w, 7);
}

void RuleSidesRef(uint32_t* back, SideRow in, SideRow out, const uint8_t* h, int count) {
    for (int i = 0; i < count; ++i) {
        uint32_t a = SidePixel(in, back[i], i);
        RulePixel(a, SidePixel(out, back[i], i), h[i]);
        back[i] = a;
    }
}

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
    __m128i colour0 =
        _mm_set_epi16(kFixed, next(v[2], s[2], 1), next(v[1], s[1], 1), next(v[0], s[0], 1), kFixed, v[2], v[1], v[0]);
    __m128i colour1 = _mm_set_epi16(kFixed, next(v[2], s[2], 3), next(v[1], s[1], 3), next(v[0], s[0], 3), kFixed,
                                    next(v[2], s[2], 2), next(v[1], s[1], 2), next(v[0], s[0], 2));
    const short a1 = next(v[3], s[3], 1), a2 = next(v[3], s[3], 2), a3 = next(v[3], s[3], 3);
    __m128i alpha0 = _mm_set_epi16(a1, a1, a1, a1, v[3], v[3], v[3], v[3]);
    __m128i alpha1 = _mm_set_epi16(a3, a3, a3, a3, a2, a2, a2, a2);
    const __m128i colourStep = _mm_set_epi16(0, Wrap16(s[2] * 4), Wrap16(s[1] * 4), Wrap16(s[0] * 4), 0,
                                             Wrap16(s[2] * 4), Wrap16(s[1] * 4), Wrap16(s[0] * 4));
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

// ---- the transition mixes ----

namespace {

// What a side is over a run: nothing (what lies below shows), its pixels
// copied, or its pixels blended.
enum class Kind { kNone, kCopy, kBlend };

Kind KindOf(const SideRow& side) { return !side.pixels ? Kind::kNone : side.copy ? Kind::kCopy : Kind::kBlend; }

// The side from pixel i on.
SideRow From(SideRow side, int i) {
    if (side.pixels) side.pixels += i;
    return side;
}

// Calls f with the two sides' kinds as compile-time constants.
template <class F>
void WithKinds(const SideRow& in, const SideRow& out, F&& f) {
    using None = std::integral_constant<Kind, Kind::kNone>;
    using Copy = std::integral_constant<Kind, Kind::kCopy>;
    using Blend = std::integral_constant<Kind, Kind::kBlend>;
    auto withOut = [&](auto inKind) {
        switch (KindOf(out)) {
        case Kind::kNone: f(inKind, None{}); return;
        case Kind::kCopy: f(inKind, Copy{}); return;
        default: f(inKind, Blend{}); return;
        }
    };
    switch (KindOf(in)) {
    case Kind::kNone: withOut(None{}); return;
    case Kind::kCopy: withOut(Copy{}); return;
    default: withOut(Blend{}); return;
    }
}

#if defined(__SSE2__)
// Four pixels: (a x wa + b x wb) >> shift in 16-bit lanes (at most 255 x 256),
// alpha from a.
inline __m128i MixLanes(__m128i a, __m128i b, __m128i walo, __m128i wahi, __m128i wblo, __m128i wbhi, int shift) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), walo),
                                     _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), wblo));
    const __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), wahi),
                                     _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), wbhi));
    const __m128i shifted =
        _mm_packus_epi16(_mm_srl_epi16(lo, _mm_cvtsi32_si128(shift)), _mm_srl_epi16(hi, _mm_cvtsi32_si128(shift)));
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    return _mm_or_si128(_mm_andnot_si128(alpha, shifted), _mm_and_si128(alpha, a));
}

void MixSpanSse2(uint32_t* out, const uint32_t* back, const uint32_t* other, int count, uint32_t w) {
    const __m128i wa = _mm_set1_epi16(static_cast<short>(w)), wb = _mm_set1_epi16(static_cast<short>(128 - w));
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(back + i));
        const __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i*>(other + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), MixLanes(b, o, wa, wa, wb, wb, 7));
    }
    MixSpanToRef(out + i, back + i, other + i, count - i, w);
}

using lanes::Spread4;

// Four pixels p blended over d as the blit blends them untinted at alpha
// factor e: weight W = floor(P x e / 2^32), none below alpha 8, then
// d + floor((s - d) x W / 128) per byte with the alpha byte of s counted as
// 255 (|s - d| x W stays within 16 bits).  A group that weighs nothing is d,
// one that weighs 128 throughout is s: the arithmetic gives the same.
inline __m128i BlendOver(__m128i d, __m128i p, __m128i e) {
    const __m128i visible = lanes::Visible4(p);
    if (_mm_movemask_epi8(visible) == 0) return d;
    const __m128i w = lanes::Weights4(p, e, visible);
    const __m128i s = _mm_or_si128(p, _mm_set1_epi32(static_cast<int>(0xFF000000u)));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(w, _mm_set1_epi32(128))) == 0xFFFF) return s;
    const __m128i zero = _mm_setzero_si128();
    return lanes::Toward4(d, _mm_unpacklo_epi8(s, zero), _mm_unpackhi_epi8(s, zero), w);
}

// A side's four pixels from pixel i over d.
template <Kind K>
inline __m128i Side4(__m128i d, const SideRow& side, int i, __m128i e) {
    if constexpr (K == Kind::kNone) {
        return d;
    } else {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(side.pixels + i));
        if constexpr (K == Kind::kCopy)
            return p;
        else
            return BlendOver(d, p, e);
    }
}

// The last one to three pixels of a run through the four-pixel form, padded
// with pixels that weigh nothing (and weights 0): their results are dropped.
template <class Group>
void PaddedGroup(uint32_t* back, SideRow in, SideRow out, const uint8_t* h, int rest, Group&& group) {
    uint32_t b4[4] = {}, i4[4] = {}, o4[4] = {};
    uint8_t h4[4] = {};
    for (int k = 0; k < rest; ++k) {
        b4[k] = back[k];
        if (in.pixels) i4[k] = in.pixels[k];
        if (out.pixels) o4[k] = out.pixels[k];
        if (h) h4[k] = h[k];
    }
    group(b4, SideRow{in.pixels ? i4 : nullptr, in.e, in.copy}, SideRow{out.pixels ? o4 : nullptr, out.e, out.copy},
          h4);
    for (int k = 0; k < rest; ++k) back[k] = b4[k];
}

template <Kind I, Kind O>
void FadeSidesSse2(uint32_t* back, SideRow in, SideRow out, int count, uint32_t w) {
    const __m128i wa = _mm_set1_epi16(static_cast<short>(w)), wb = _mm_set1_epi16(static_cast<short>(128 - w));
    const __m128i ei = _mm_set1_epi32(static_cast<int>(in.e)), eo = _mm_set1_epi32(static_cast<int>(out.e));
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128i* p = reinterpret_cast<__m128i*>(back + i);
        const __m128i d = _mm_loadu_si128(p);
        _mm_storeu_si128(p, MixLanes(Side4<I>(d, in, i, ei), Side4<O>(d, out, i, eo), wa, wa, wb, wb, 7));
    }
    if (i < count)
        PaddedGroup(back + i, From(in, i), From(out, i), nullptr, count - i,
                    [w](uint32_t* b, SideRow a, SideRow o, const uint8_t*) { FadeSidesSse2<I, O>(b, a, o, 4, w); });
}

// The rule's reveal of four pixels at a time; whole groups below 4 are the
// incoming side, whole groups above 252 the outgoing one.
template <Kind I, Kind O>
void RuleSidesSse2(uint32_t* back, SideRow in, SideRow out, const uint8_t* h, int count) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i three = _mm_set1_epi8(3), above = _mm_set1_epi8(static_cast<char>(253));
    const __m128i full = _mm_set1_epi16(256);
    const __m128i ei = _mm_set1_epi32(static_cast<int>(in.e)), eo = _mm_set1_epi32(static_cast<int>(out.e));
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        int32_t word;
        std::memcpy(&word, h + i, 4);
        const __m128i hb = _mm_cvtsi32_si128(word);
        const __m128i keepBytes = _mm_cmpeq_epi8(_mm_subs_epu8(hb, three), zero);
        const __m128i takeBytes = _mm_cmpeq_epi8(_mm_subs_epu8(above, hb), zero);
        const int keep = _mm_movemask_epi8(keepBytes) & 15, take = _mm_movemask_epi8(takeBytes) & 15;
        if (keep == 15 && I == Kind::kNone) continue;
        __m128i* p = reinterpret_cast<__m128i*>(back + i);
        const __m128i d = _mm_loadu_si128(p);
        if (keep == 15) {
            _mm_storeu_si128(p, Side4<I>(d, in, i, ei));
            continue;
        }
        const __m128i b = Side4<O>(d, out, i, eo);
        if (take == 15) {
            _mm_storeu_si128(p, b);
            continue;
        }
        const __m128i a = Side4<I>(d, in, i, ei);
        __m128i hlo, hhi;
        Spread4(_mm_unpacklo_epi16(_mm_unpacklo_epi8(hb, zero), zero), hlo, hhi);
        __m128i r = MixLanes(a, b, _mm_sub_epi16(full, hlo), _mm_sub_epi16(full, hhi), hlo, hhi, 8);
        // Per pixel: the byte masks spread to whole pixels.
        const __m128i keepMask =
            _mm_unpacklo_epi16(_mm_unpacklo_epi8(keepBytes, keepBytes), _mm_unpacklo_epi8(keepBytes, keepBytes));
        const __m128i takeMask =
            _mm_unpacklo_epi16(_mm_unpacklo_epi8(takeBytes, takeBytes), _mm_unpacklo_epi8(takeBytes, takeBytes));
        r = _mm_or_si128(_mm_andnot_si128(keepMask, r), _mm_and_si128(keepMask, a));
        r = _mm_or_si128(_mm_andnot_si128(takeMask, r), _mm_and_si128(takeMask, b));
        _mm_storeu_si128(p, r);
    }
    if (i < count)
        PaddedGroup(back + i, From(in, i), From(out, i), h + i, count - i,
                    [](uint32_t* b, SideRow a, SideRow o, const uint8_t* w) { RuleSidesSse2<I, O>(b, a, o, w, 4); });
}
#endif

#if ENGINE_MIX_AVX2
// Eight pixels; the unpacks work within each 128-bit half, the pack puts
// every pixel back in its place.
__attribute__((target("avx2"))) inline __m256i MixLanes8(__m256i a, __m256i b, __m256i walo, __m256i wahi, __m256i wblo,
                                                         __m256i wbhi, int shift) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(a, zero), walo),
                                        _mm256_mullo_epi16(_mm256_unpacklo_epi8(b, zero), wblo));
    const __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(a, zero), wahi),
                                        _mm256_mullo_epi16(_mm256_unpackhi_epi8(b, zero), wbhi));
    const __m256i shifted = _mm256_packus_epi16(_mm256_srl_epi16(lo, _mm_cvtsi32_si128(shift)),
                                                _mm256_srl_epi16(hi, _mm_cvtsi32_si128(shift)));
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    return _mm256_blendv_epi8(shifted, a, alpha);
}

__attribute__((target("avx2"))) void MixSpanAvx2(uint32_t* out, const uint32_t* back, const uint32_t* other, int count,
                                                 uint32_t w) {
    const __m256i wa = _mm256_set1_epi16(static_cast<short>(w)), wb = _mm256_set1_epi16(static_cast<short>(128 - w));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(back + i));
        const __m256i o = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(other + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), MixLanes8(b, o, wa, wa, wb, wb, 7));
    }
    if (i < count) MixSpanSse2(out + i, back + i, other + i, count - i, w);
}

using lanes::MulHigh8;
using lanes::Spread8;

// BlendOver on eight pixels.
__attribute__((target("avx2"))) inline __m256i BlendOver8(__m256i d, __m256i p, __m256i e) {
    const __m256i visible = lanes::Visible8(p);
    if (_mm256_testz_si256(visible, visible)) return d;
    const __m256i w = lanes::Weights8(p, e, visible);
    const __m256i s = _mm256_or_si256(p, _mm256_set1_epi32(static_cast<int>(0xFF000000u)));
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(w, _mm256_set1_epi32(128))) == -1) return s;
    const __m256i zero = _mm256_setzero_si256();
    return lanes::Toward8(d, _mm256_unpacklo_epi8(s, zero), _mm256_unpackhi_epi8(s, zero), w);
}

template <Kind K>
__attribute__((target("avx2"))) inline __m256i Side8(__m256i d, const SideRow& side, int i, __m256i e) {
    if constexpr (K == Kind::kNone) {
        return d;
    } else {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(side.pixels + i));
        if constexpr (K == Kind::kCopy)
            return p;
        else
            return BlendOver8(d, p, e);
    }
}

template <Kind I, Kind O>
__attribute__((target("avx2"))) void FadeSidesAvx2(uint32_t* back, SideRow in, SideRow out, int count, uint32_t w) {
    const __m256i wa = _mm256_set1_epi16(static_cast<short>(w)), wb = _mm256_set1_epi16(static_cast<short>(128 - w));
    const __m256i ei = _mm256_set1_epi32(static_cast<int>(in.e)), eo = _mm256_set1_epi32(static_cast<int>(out.e));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i* p = reinterpret_cast<__m256i*>(back + i);
        const __m256i d = _mm256_loadu_si256(p);
        _mm256_storeu_si256(p, MixLanes8(Side8<I>(d, in, i, ei), Side8<O>(d, out, i, eo), wa, wa, wb, wb, 7));
    }
    if (i < count) FadeSidesSse2<I, O>(back + i, From(in, i), From(out, i), count - i, w);
}

template <Kind I, Kind O>
__attribute__((target("avx2"))) void RuleSidesAvx2(uint32_t* back, SideRow in, SideRow out, const uint8_t* h,
                                                   int count) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i three = _mm_set1_epi8(3), above = _mm_set1_epi8(static_cast<char>(253));
    const __m256i full = _mm256_set1_epi16(256);
    const __m256i ei = _mm256_set1_epi32(static_cast<int>(in.e)), eo = _mm256_set1_epi32(static_cast<int>(out.e));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        int64_t word;
        std::memcpy(&word, h + i, 8);
        const __m128i hb = _mm_cvtsi64_si128(word);
        const __m128i keepBytes = _mm_cmpeq_epi8(_mm_subs_epu8(hb, three), zero);
        const __m128i takeBytes = _mm_cmpeq_epi8(_mm_subs_epu8(above, hb), zero);
        const int keep = _mm_movemask_epi8(keepBytes) & 255, take = _mm_movemask_epi8(takeBytes) & 255;
        if (keep == 255 && I == Kind::kNone) continue;
        __m256i* p = reinterpret_cast<__m256i*>(back + i);
        const __m256i d = _mm256_loadu_si256(p);
        if (keep == 255) {
            _mm256_storeu_si256(p, Side8<I>(d, in, i, ei));
            continue;
        }
        const __m256i b = Side8<O>(d, out, i, eo);
        if (take == 255) {
            _mm256_storeu_si256(p, b);
            continue;
        }
        const __m256i a = Side8<I>(d, in, i, ei);
        __m256i hlo, hhi;
        Spread8(_mm256_cvtepu8_epi32(hb), hlo, hhi);
        __m256i r = MixLanes8(a, b, _mm256_sub_epi16(full, hlo), _mm256_sub_epi16(full, hhi), hlo, hhi, 8);
        r = _mm256_blendv_epi8(r, a, _mm256_cvtepi8_epi32(keepBytes));
        r = _mm256_blendv_epi8(r, b, _mm256_cvtepi8_epi32(takeBytes));
        _mm256_storeu_si256(p, r);
    }
    if (i < count) RuleSidesSse2<I, O>(back + i, From(in, i), From(out, i), h + i, count - i);
}

// Eight values of 0..255, one per 32-bit lane, as bytes.
__attribute__((target("avx2"))) inline void StoreBytes8(uint8_t* h, __m256i v) {
    const __m128i v16 = _mm_packus_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(h), _mm_packus_epi16(v16, v16));
}

// Eight weights at a time in float: 255 (r - low) and high - low are exact,
// and the quotient, correctly rounded, never crosses a whole number below
// 256 (a quotient that is not whole lies at least 1 / |high - low| from one,
// far more than the rounding error there), so truncating it gives the
// integer quotient; above 255 both clamp.
//
// The edges the transitions make are at most 256 steps wide; there the
// quotient is a multiplication: with t the distance of r from low towards
// high, held to 0..D (D = |high - low|, 2..256), floor(255 t / D) is the high
// word of 255 t x (floor(2^32 / D) + 1), whose excess over 255 t / D is below
// 2^-16, less than the 1 / D by which a quotient that is not whole misses the
// next whole number.
__attribute__((target("avx2"))) void RuleWeightsAvx2(uint8_t* h, const uint32_t* rule, int count, int low, int high) {
    int i = 0;
    const int width = std::abs(high - low);
    if (width >= 2 && width <= 256 && std::abs(low) <= (1 << 20) && std::abs(high) <= (1 << 20)) {
        const __m256i lowv = _mm256_set1_epi32(low), widthv = _mm256_set1_epi32(width);
        const __m256i m = _mm256_set1_epi32(static_cast<int>(static_cast<uint32_t>((uint64_t{1} << 32) / width + 1)));
        const __m256i k255 = _mm256_set1_epi32(255), zero = _mm256_setzero_si256();
        for (; i + 8 <= count; i += 8) {
            const __m256i r = _mm256_srli_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(rule + i)), 24);
            __m256i t = high > low ? _mm256_sub_epi32(r, lowv) : _mm256_sub_epi32(lowv, r);
            t = _mm256_min_epi32(_mm256_max_epi32(t, zero), widthv);
            StoreBytes8(h + i, MulHigh8(_mm256_mullo_epi32(t, k255), m));
        }
    } else if (high != low && std::abs(low) <= (1 << 20) && std::abs(high) <= (1 << 20)) {
        const __m256 lowv = _mm256_set1_ps(static_cast<float>(low));
        const __m256 dv = _mm256_set1_ps(static_cast<float>(high - low));
        const __m256 k255 = _mm256_set1_ps(255.0f), zero = _mm256_setzero_ps();
        for (; i + 8 <= count; i += 8) {
            const __m256i r = _mm256_srli_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(rule + i)), 24);
            __m256 q = _mm256_div_ps(_mm256_mul_ps(_mm256_sub_ps(_mm256_cvtepi32_ps(r), lowv), k255), dv);
            q = _mm256_min_ps(_mm256_max_ps(q, zero), k255);
            StoreBytes8(h + i, _mm256_cvttps_epi32(q));
        }
    }
    RuleWeightsRef(h + i, rule + i, count - i, low, high);
}
#endif

// The weights from bytes on 16-bit lanes.  With t the distance of r from low
// towards high held to 0..D (D = |high - low|, 1..256), 255 t is below 2^16
// and floor(255 t / D) is the exact division by an invariant of 16-bit
// dividends: with l = ceil(log2 D) and m = floor(2^16 (2^l - D) / D) + 1
// (below 2^16), q = mulhi(x, m), floor(x / D) = (q + ((x - q) >> min(l, 1)))
// >> max(l - 1, 0).  The distance is (r ^ flip) - (low ^ flip), flip being
// -1 for a falling edge (which makes it low - r).
struct ByteEdge {
    bool fits = false;  // the lanes hold every value
    int16_t flip = 0, low = 0, width = 0;
    uint16_t m = 0;
    int shift1 = 0, shift2 = 0;

    ByteEdge(int lo, int hi) {
        const int d = std::abs(hi - lo);
        fits = d >= 1 && d <= 256 && std::abs(lo) <= (1 << 14);
        if (!fits) return;
        int l = 0;
        while ((1 << l) < d) ++l;
        flip = static_cast<int16_t>(hi > lo ? 0 : -1);
        low = static_cast<int16_t>(lo ^ flip);
        width = static_cast<int16_t>(d);
        m = static_cast<uint16_t>(((uint64_t{1} << 16) * static_cast<uint64_t>((1 << l) - d)) / d + 1);
        shift1 = std::min(l, 1);
        shift2 = std::max(l - 1, 0);
    }
};

#if defined(__SSE2__)
struct ByteEdgeLanes {
    __m128i flip, low, width, m, shift1, shift2, k255, zero;
    explicit ByteEdgeLanes(const ByteEdge& e)
        : flip(_mm_set1_epi16(e.flip)),
          low(_mm_set1_epi16(e.low)),
          width(_mm_set1_epi16(e.width)),
          m(_mm_set1_epi16(static_cast<int16_t>(e.m))),
          shift1(_mm_cvtsi32_si128(e.shift1)),
          shift2(_mm_cvtsi32_si128(e.shift2)),
          k255(_mm_set1_epi16(255)),
          zero(_mm_setzero_si128()) {}
    // Eight brightnesses (16-bit lanes) to their weights.
    __m128i Weights(__m128i r) const {
        __m128i t = _mm_sub_epi16(_mm_xor_si128(r, flip), low);
        t = _mm_min_epi16(_mm_max_epi16(t, zero), width);
        const __m128i x = _mm_mullo_epi16(t, k255);
        const __m128i q = _mm_mulhi_epu16(x, m);
        return _mm_srl_epi16(_mm_add_epi16(q, _mm_srl_epi16(_mm_sub_epi16(x, q), shift1)), shift2);
    }
};

// Sixteen weights at a time; returns how many it did.
int RuleWeightsBytesSse2(uint8_t* h, const uint8_t* rule, int count, const ByteEdge& edge) {
    const ByteEdgeLanes e(edge);
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rule + i));
        const __m128i lo = e.Weights(_mm_unpacklo_epi8(v, e.zero)), hi = e.Weights(_mm_unpackhi_epi8(v, e.zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(h + i), _mm_packus_epi16(lo, hi));
    }
    return i;
}
#endif

#if ENGINE_MIX_AVX2
// The same on sixteen lanes: thirty-two weights at a time.
__attribute__((target("avx2"))) int RuleWeightsBytesAvx2(uint8_t* h, const uint8_t* rule, int count,
                                                         const ByteEdge& edge) {
    const __m256i flip = _mm256_set1_epi16(edge.flip), low = _mm256_set1_epi16(edge.low);
    const __m256i width = _mm256_set1_epi16(edge.width), m = _mm256_set1_epi16(static_cast<int16_t>(edge.m));
    const __m128i shift1 = _mm_cvtsi32_si128(edge.shift1), shift2 = _mm_cvtsi32_si128(edge.shift2);
    const __m256i k255 = _mm256_set1_epi16(255), zero = _mm256_setzero_si256();
    auto weights = [&](__m128i bytes) __attribute__((target("avx2"))) {
        __m256i t = _mm256_sub_epi16(_mm256_xor_si256(_mm256_cvtepu8_epi16(bytes), flip), low);
        t = _mm256_min_epi16(_mm256_max_epi16(t, zero), width);
        const __m256i x = _mm256_mullo_epi16(t, k255);
        const __m256i q = _mm256_mulhi_epu16(x, m);
        return _mm256_srl_epi16(_mm256_add_epi16(q, _mm256_srl_epi16(_mm256_sub_epi16(x, q), shift1)), shift2);
    };
    int i = 0;
    for (; i + 32 <= count; i += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rule + i));
        const __m256i lo = weights(_mm256_castsi256_si128(v)), hi = weights(_mm256_extracti128_si256(v, 1));
        // packus interleaves the halves by 128-bit lane: put them back in order.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(h + i),
                            _mm256_permute4x64_epi64(_mm256_packus_epi16(lo, hi), 0xD8));
    }
    return i;
}
#endif

}  // namespace

void RuleWeights(uint8_t* h, const uint8_t* rule, int count, int low, int high) {
    if (count <= 0) return;
    const ByteEdge edge(low, high);
    int i = 0;
    if (edge.fits) {
        switch (CurrentSimdLevel()) {
#if ENGINE_MIX_AVX2
        case SimdLevel::kAvx2: i = RuleWeightsBytesAvx2(h, rule, count, edge); [[fallthrough]];
#endif
#if defined(__SSE2__)
        case SimdLevel::kSse2: i += RuleWeightsBytesSse2(h + i, rule + i, count - i, edge); break;
#endif
        default: break;
        }
    }
    RuleWeightsRef(h + i, rule + i, count - i, low, high);
}

void RuleWeights(uint8_t* h, const uint32_t* rule, int count, int low, int high) {
    if (count <= 0) return;
#if ENGINE_MIX_AVX2
    if (CurrentSimdLevel() == SimdLevel::kAvx2) {
        RuleWeightsAvx2(h, rule, count, low, high);
        return;
    }
#endif
    RuleWeightsRef(h, rule, count, low, high);
}

void MixSpanTo(uint32_t* out, const uint32_t* back, const uint32_t* other, int count, uint32_t w) {
    if (count <= 0) return;
    switch (CurrentSimdLevel()) {
#if ENGINE_MIX_AVX2
    case SimdLevel::kAvx2: MixSpanAvx2(out, back, other, count, w); return;
#endif
#if defined(__SSE2__)
    case SimdLevel::kSse2: MixSpanSse2(out, back, other, count, w); return;
#endif
    default: MixSpanToRef(out, back, other, count, w); return;
    }
}
void MixSpan(uint32_t* back, const uint32_t* other, int count, uint32_t w) { MixSpanTo(back, back, other, count, w); }

void FadeSides(uint32_t* back, SideRow in, SideRow out, int count, uint32_t w) {
    if (count <= 0) return;
    WithKinds(in, out, [&](auto i, auto o) {
        switch (CurrentSimdLevel()) {
#if ENGINE_MIX_AVX2
        case SimdLevel::kAvx2: FadeSidesAvx2<decltype(i)::value, decltype(o)::value>(back, in, out, count, w); return;
#endif
#if defined(__SSE2__)
        case SimdLevel::kSse2: FadeSidesSse2<decltype(i)::value, decltype(o)::value>(back, in, out, count, w); return;
#endif
        default: FadeSidesRef(back, in, out, count, w); return;
        }
    });
}

void RuleSides(uint32_t* back, SideRow in, SideRow out, const uint8_t* h, int count) {
    if (count <= 0) return;
    WithKinds(in, out, [&](auto i, auto o) {
        switch (CurrentSimdLevel()) {
#if ENGINE_MIX_AVX2
        case SimdLevel::kAvx2: RuleSidesAvx2<decltype(i)::value, decltype(o)::value>(back, in, out, h, count); return;
#endif
#if defined(__SSE2__)
        case SimdLevel::kSse2: RuleSidesSse2<decltype(i)::value, decltype(o)::value>(back, in, out, h, count); return;
#endif
        default: RuleSidesRef(back, in, out, h, count); return;
        }
    });
}

// The reveal of src over back is the rule between nothing (back itself)
// and a copied side.
void RuleSpan(uint32_t* back, const uint32_t* src, const uint8_t* h, int count) {
    RuleSides(back, SideRow{}, SideRow{src, 0, true}, h, count);
}

}  // namespace blend
