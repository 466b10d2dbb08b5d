/*
 * Mixes rows of captured pixels into destination rows, and builds the lookup tables for remapping
 * bytes and for mosaic blocks. The blur functions only pair a tap count with its shift for two
 * shared templates; the fast ones ask blend::SimdEnabled on each call, and the SSE2 loop leaves
 * its last pixels to the scalar one. No state is kept between calls, so a byte table must be
 * filled before MapBytes uses it. A change to one template's arithmetic must be matched in the
 * other, or their bytes differ.
 */
#include "scene/EffectKernels.h"

#include <algorithm>

#include "media/ImageBlend.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace fx {

namespace {

// The reference: one channel at a time.
template <int N, int Shift>
void BlurScalar(uint32_t* dst, int left, int right, const BlurTap (&taps)[N], int w) {
    // The weights add up to N x 256 = 1 << Shift, so a result cannot pass 255 and needs no clamp.
    // With two taps of 100 and 50, dst 200 and w 64: (150 x 64 + 200 x 384) >> 9 = 168.
    const uint32_t keep = static_cast<uint32_t>(N * (256 - w));
    const uint32_t weight = static_cast<uint32_t>(w);
    for (int x = left; x < right; ++x) {
        uint32_t sum[3] = {0, 0, 0};
        for (const BlurTap& tap : taps) {
            const uint32_t p = tap.row[tap.column[x]];
            for (int c = 0; c < 3; ++c) sum[c] += (p >> (8 * c)) & 0xFF;
        }
        const uint32_t d = dst[x];
        uint32_t out = d & 0xFF000000u;
        for (int c = 0; c < 3; ++c) {
            const uint32_t v = (sum[c] * weight + ((d >> (8 * c)) & 0xFF) * keep) >> Shift;
            out |= v << (8 * c);
        }
        dst[x] = out;
    }
}

#if defined(__SSE2__)
// Four pixels per step: each pixel's tap sum S and its own bytes times N lie
// side by side as 16-bit pairs, and one multiply-add per pixel gives
// S x w + N x dst x (256 - w) in 32-bit lanes.
template <int N, int Shift>
void BlurSse2(uint32_t* dst, int left, int right, const BlurTap (&taps)[N], int w) {
    const __m128i zero = _mm_setzero_si128();
    // The low half holds w and the high half 256 - w, matching the order in which the unpacks
    // below pair S with N x dst.
    const __m128i weights =
        _mm_set1_epi32(static_cast<int>((static_cast<uint32_t>(256 - w) << 16) | static_cast<uint32_t>(w)));
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    int x = left;
    for (; x + 4 <= right; x += 4) {
        __m128i lo = zero, hi = zero;  // tap sums of pixels 0, 1 and 2, 3 in 16-bit lanes
        for (const BlurTap& tap : taps) {
            const __m128i p = _mm_set_epi32(
                static_cast<int>(tap.row[tap.column[x + 3]]), static_cast<int>(tap.row[tap.column[x + 2]]),
                static_cast<int>(tap.row[tap.column[x + 1]]), static_cast<int>(tap.row[tap.column[x]]));
            // Four taps sum to at most 1020, which stays positive in the signed 16-bit lanes the
            // multiply-add reads.
            lo = _mm_add_epi16(lo, _mm_unpacklo_epi8(p, zero));
            hi = _mm_add_epi16(hi, _mm_unpackhi_epi8(p, zero));
        }
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + x));
        // N x dst: 2 or 4 is a left shift by 1 or 2.
        const int nShift = N == 2 ? 1 : 2;
        const __m128i dlo = _mm_slli_epi16(_mm_unpacklo_epi8(d, zero), nShift);
        const __m128i dhi = _mm_slli_epi16(_mm_unpackhi_epi8(d, zero), nShift);
        const __m128i r0 = _mm_srli_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(lo, dlo), weights), Shift);
        const __m128i r1 = _mm_srli_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(lo, dlo), weights), Shift);
        const __m128i r2 = _mm_srli_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(hi, dhi), weights), Shift);
        const __m128i r3 = _mm_srli_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(hi, dhi), weights), Shift);
        // The lanes are already within 0..255, so the saturating packs only narrow them.
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(r0, r1), _mm_packs_epi32(r2, r3));
        const __m128i out = _mm_or_si128(_mm_andnot_si128(alphaMask, bytes), _mm_and_si128(alphaMask, d));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), out);
    }
    // Finishes the 0 to 3 pixels left over, or the whole run when it is shorter than four.
    BlurScalar<N, Shift>(dst, x, right, taps, w);
}
#endif

}  // namespace

void BlurTwoScalar(uint32_t* dst, int left, int right, const BlurTap (&taps)[2], int w) {
    BlurScalar<2, 9>(dst, left, right, taps, w);
}
void BlurFourScalar(uint32_t* dst, int left, int right, const BlurTap (&taps)[4], int w) {
    BlurScalar<4, 10>(dst, left, right, taps, w);
}

void BlurTwoFast(uint32_t* dst, int left, int right, const BlurTap (&taps)[2], int w) {
#if defined(__SSE2__)
    if (blend::SimdEnabled()) {
        BlurSse2<2, 9>(dst, left, right, taps, w);
        return;
    }
#endif
    BlurScalar<2, 9>(dst, left, right, taps, w);
}
void BlurFourFast(uint32_t* dst, int left, int right, const BlurTap (&taps)[4], int w) {
#if defined(__SSE2__)
    if (blend::SimdEnabled()) {
        BlurSse2<4, 10>(dst, left, right, taps, w);
        return;
    }
#endif
    BlurScalar<4, 10>(dst, left, right, taps, w);
}

void MapBytes(uint32_t* dst, int left, int right, const uint8_t (&table)[256]) {
    for (int x = left; x < right; ++x) {
        const uint32_t p = dst[x];
        dst[x] = (p & 0xFF000000u) | uint32_t{table[(p >> 16) & 0xFF]} << 16 | uint32_t{table[(p >> 8) & 0xFF]} << 8 |
                 table[p & 0xFF];
    }
}

// The cap at 255.0 comes before the cast, so a large q cannot overflow the int. With q = 0.5, 100
// becomes 150 and 200 becomes 255.
void FlashTable(double q, uint8_t (&table)[256]) {
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<uint8_t>(std::clamp(static_cast<int>(std::min(i * (1.0 + q), 255.0)), 0, 255));
}

// At q = 1 an entry is 255 - i; at q = 0.5 all entries meet at 127.
void NegativeTable(double q, uint8_t (&table)[256]) {
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<uint8_t>(std::clamp(static_cast<int>(i + q * (255 - 2 * i)), 0, 255));
}

// The divisions must truncate in this order: first the block number, then that block's starting
// pixel. With size 10 and n 4, index 5 gives block 2 and source 5, while index 4 gives block 1 and
// source 2.
void MosaicTable(int size, int n, int* table) {
    for (int i = 0; i < size; ++i) table[i] = static_cast<int>(int64_t{i} * n / size * size / n);
}

}  // namespace fx
