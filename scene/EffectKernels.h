// The per-pixel loops of the full-screen effects: the blur taps over the
// captured frame, the mosaic's block copy and the byte table of the flash and
// the negative.  Each blur loop has a plain form, the reference, and a
// four-pixels-at-once form (SSE2 on x86-64, the plain form elsewhere) that
// gives the same bytes; blend::SimdEnabled (media/ImageBlend.h) chooses.
//
// Pixels are B, G, R, A bytes; the loops change B, G and R and keep the
// destination's alpha byte.
#pragma once

#include <cstdint>

namespace fx {

// One source of a blur tap: a row of the capture and, per destination
// column, the column read in it (already clamped to the screen).
struct BlurTap {
    const uint32_t* row;
    const int* column;
};

// dst[x], x in [left, right), per channel B, G, R, with S the sum of the taps:
//   two taps:  (S x w + dst x 2 x (256 - w)) >> 9
//   four taps: (S x w + dst x 4 x (256 - w)) >> 10
// w is 0..256.
void BlurTwoScalar(uint32_t* dst, int left, int right, const BlurTap (&taps)[2], int w);
void BlurFourScalar(uint32_t* dst, int left, int right, const BlurTap (&taps)[4], int w);
void BlurTwoFast(uint32_t* dst, int left, int right, const BlurTap (&taps)[2], int w);
void BlurFourFast(uint32_t* dst, int left, int right, const BlurTap (&taps)[4], int w);

// B, G, R of every pixel of [left, right) through the table.
void MapBytes(uint32_t* dst, int left, int right, const uint8_t (&table)[256]);

// The byte tables of FLASH (every byte brightened by the factor 1 + q, up to
// white) and NEGATIVE (every byte moved towards its inverse by q).
void FlashTable(double q, uint8_t (&table)[256]);
void NegativeTable(double q, uint8_t (&table)[256]);

// The source index of every destination index of a mosaic of n blocks over
// size pixels: (i x n / size) x size / n.  n is at least 1.
void MosaicTable(int size, int n, int* table);

}  // namespace fx
