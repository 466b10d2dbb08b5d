// PNG decoding through libpng with a read function over our own byte source.
//
// libpng reports errors by longjmp.  The jump lands in DecodePngRows, whose
// locals are all plain values set before setjmp; the pixel storage and the row
// table live in the caller's objects, reached through a pointer, so nothing
// with a destructor is jumped over and nothing is left half-owned.
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "media/ImageDecode.h"

namespace {

struct PngContext {
    const ByteReader* read = nullptr;
    DecodedImage* out = nullptr;
    std::vector<png_bytep> rows;
    std::size_t inputBytes = 0;  // the whole file's size
};

// Deflate expands at most about 1032 to 1: a picture whose filtered rows
// need more than that of the file is damaged (its header lies), and is
// refused before picture-sized memory is taken.
constexpr uint64_t kMaxInflateRatio = 1032;
constexpr uint64_t kInflateSlack = 4096;

void PngReadCallback(png_structp png, png_bytep data, png_size_t length) {
    auto* ctx = static_cast<PngContext*>(png_get_io_ptr(png));
    std::size_t got = (*ctx->read)(data, length);
    if (got != length) png_error(png, "truncated");
}

void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

// Returns false on any libpng error; the caller clears the output then.
bool DecodePngRows(png_structp png, png_infop info, PngContext* ctx) {
    if (setjmp(png_jmpbuf(png))) return false;

    png_set_read_fn(png, ctx, PngReadCallback);
    png_set_sig_bytes(png, 8);
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
    if (width == 0 || height == 0 || std::size_t(width) * height > kMaxImagePixels) return false;
    // The rows as stored: a filter byte and the packed samples each (an
    // interlaced picture stores a little more, never less).
    const uint64_t storedRows = uint64_t(height) * (uint64_t(png_get_rowbytes(png, info)) + 1);
    if (storedRows > kMaxInflateRatio * ctx->inputBytes + kInflateSlack) return false;

    if (bitDepth < 8) png_set_packing(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE || (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)) png_set_expand(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    // 16-bit channels would otherwise come out as eight bytes per pixel.
    if (bitDepth == 16) png_set_strip_16(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != std::size_t(width) * 4) return false;

    DecodedImage& out = *ctx->out;
    out.pixels.assign(std::size_t(width) * height, 0);
    ctx->rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        ctx->rows[y] = reinterpret_cast<png_bytep>(out.pixels.data() + std::size_t(y) * width);
    png_read_image(png, ctx->rows.data());
    png_read_end(png, nullptr);
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    return true;
}

bool DecodePngBytes(const uint8_t* data, std::size_t size, DecodedImage& out) {
    out.Clear();
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0) return false;
    std::size_t pos = 8;
    ByteReader read = [&](void* buffer, std::size_t count) {
        std::size_t n = count < size - pos ? count : size - pos;
        if (n) std::memcpy(buffer, data + pos, n);
        pos += n;
        return n;
    };

    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    PngContext ctx;
    ctx.read = &read;
    ctx.out = &out;
    ctx.inputBytes = size;
    bool ok = DecodePngRows(png, info, &ctx);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) {
        out.Clear();
        return false;
    }
    // R, G, B, A in memory -> B, G, R, A.
    for (uint32_t& p : out.pixels) {
        uint32_t r = p & 0xFF, b = (p >> 16) & 0xFF;
        p = (p & 0xFF00FF00u) | (r << 16) | b;
    }
    return true;
}

}  // namespace

bool DecodePng(const uint8_t* data, std::size_t size, DecodedImage& out) { return DecodePngBytes(data, size, out); }

bool DecodePng(const ByteReader& read, DecodedImage& out) {
    out.Clear();
    // The whole file first: its size bounds what its rows can decode to.
    std::vector<uint8_t> bytes;
    constexpr std::size_t kChunk = 65536, kMaxFileBytes = std::size_t(1) << 30;
    for (;;) {
        const std::size_t at = bytes.size();
        if (at > kMaxFileBytes) return false;
        bytes.resize(at + kChunk);
        const std::size_t got = read(bytes.data() + at, kChunk);
        bytes.resize(at + std::min(got, kChunk));
        if (got < kChunk) break;
    }
    return DecodePngBytes(bytes.data(), bytes.size(), out);
}

namespace {

struct MemorySource {
    const uint8_t* data;
    std::size_t size, pos;
};

void MemoryRead(png_structp png, png_bytep out, png_size_t length) {
    auto* src = static_cast<MemorySource*>(png_get_io_ptr(png));
    if (length > src->size - src->pos) png_error(png, "truncated");
    std::memcpy(out, src->data + src->pos, length);
    src->pos += length;
}

bool BaselineRows(png_structp png, png_infop info, MemorySource* src, std::vector<uint8_t>* rgba,
                  std::vector<png_bytep>* rows, int* width, int* height) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, src, MemoryRead);
    png_read_info(png, info);
    png_set_expand(png);
    png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_strip_16(png);
    png_read_update_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    rgba->resize(rowBytes * h);
    rows->resize(h);
    for (png_uint_32 y = 0; y < h; ++y) (*rows)[y] = rgba->data() + rowBytes * y;
    png_read_image(png, rows->data());
    png_read_end(png, nullptr);
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

}  // namespace

bool DecodePngBaseline(const uint8_t* data, std::size_t size, std::vector<uint8_t>& rgba, int& width, int& height) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    MemorySource src{data, size, 0};
    std::vector<png_bytep> rows;
    const bool ok = info && BaselineRows(png, info, &src, &rgba, &rows, &width, &height);
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return ok;
}
