// Picture decoders: PNG (through libpng), TIM2 (first picture) and BMP.
//
// Each decoder produces a top-down picture of 32-bit pixels holding the bytes
// B, G, R, A (0xAARRGGBB as a little-endian word).  A file that is not of the
// format, is truncated, or whose header sizes run past its data decodes to
// nothing (false, an empty picture); no decoder reads past its input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // width x height, rows top-down

    void Clear() {
        width = height = 0;
        pixels.clear();
        pixels.shrink_to_fit();
    }
};

// Limits for dimensions read from file headers: anything larger is treated as
// a damaged file rather than an allocation of gigabytes.
constexpr int kMaxImageSide = 16384;
constexpr std::size_t kMaxImagePixels = std::size_t(1) << 26;

// PNG from a byte source: read(buffer, count) fills up to count bytes and
// returns how many it gave (fewer only at the end of the data).  The first 8
// bytes must be the PNG signature.  Palette and grey pictures are expanded,
// grey becomes RGB, pictures without alpha get 0xFF, 16-bit channels are cut
// to 8 bits, interlaced pictures are de-interlaced.  The source is read to
// its end first: a header whose size the data could never decode to (deflate
// expands about 1032 to 1 at most) is refused before the picture's memory is
// taken.
using ByteReader = std::function<std::size_t(void* buffer, std::size_t count)>;
bool DecodePng(const ByteReader& read, DecodedImage& out);
bool DecodePng(const uint8_t* data, std::size_t size, DecodedImage& out);
// The same transforms read straight from memory into a plain R, G, B, A
// buffer, without our stream, checks or byte order: the floor that
// benchmarks measure DecodePng's overhead against.
bool DecodePngBaseline(const uint8_t* data, std::size_t size, std::vector<uint8_t>& rgba, int& width, int& height);

// TIM2, little-endian: the first picture only; 16/24/32-bit direct and 4/8-bit
// indexed pixels with a 16/24/32-bit CLUT.  32-bit alphas are on the 0-128
// scale and are scaled to 0-255.
bool DecodeTim2(const uint8_t* data, std::size_t size, DecodedImage& out);

// BMP ("BM"): core, info, V4 and V5 headers; 1, 4, 8-bit palettes, 16, 24 and
// 32-bit pixels with or without bit-field masks; bottom-up or top-down.  The
// picture comes out opaque (alpha 255).  Run-length compression is refused.
bool DecodeBmp(const uint8_t* data, std::size_t size, DecodedImage& out);
