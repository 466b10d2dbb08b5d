// libpng writing.  Errors longjmp back into the functions below, whose locals
// are plain values set before setjmp.
#include "media/PngWrite.h"

#include <png.h>

#include <cstdio>

namespace {

// One of out and file is set, and the write callback tries out first. The row pointers point into
// spec->rows, so the spec must outlive the sink. They are held here, not in WriteRows, so that a
// longjmp skips no destructor.
struct PngSink {
    std::vector<uint8_t>* out = nullptr;
    FILE* file = nullptr;
    const PngWriteSpec* spec = nullptr;
    std::vector<png_bytep> rows;
};

void PngWriteCallback(png_structp png, png_bytep data, png_size_t length) {
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    if (sink->out) {
        sink->out->insert(sink->out->end(), data, data + length);
    } else if (std::fwrite(data, 1, length, sink->file) != length) {
        // Does not return: png_error goes through PngError and lands at the setjmp in WriteRows.
        png_error(png, "write");
    }
}
// Given to libpng because a null flush function would select its default one, which takes the io
// pointer for a FILE, while here it is a PngSink.
void PngFlushCallback(png_structp) {}
void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

bool WriteRows(png_structp png, png_infop info, PngSink* sink) {
    // Set before the first libpng call here, so an error in any of them returns here a second time
    // with 1 and yields false. The structs stay with Write, which frees them.
    if (setjmp(png_jmpbuf(png))) return false;
    const PngWriteSpec& spec = *sink->spec;
    png_set_write_fn(png, sink, PngWriteCallback, PngFlushCallback);
    png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.colorType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (spec.colorType == PNG_COLOR_TYPE_PALETTE) {
        png_color palette[256];
        // Three bytes make an entry; an incomplete last one is ignored, and anything past 256
        // entries is cut to fit the array.
        const int entries = static_cast<int>(spec.palette.size() / 3);
        for (int i = 0; i < entries && i < 256; ++i)
            palette[i] = {spec.palette[i * 3], spec.palette[i * 3 + 1], spec.palette[i * 3 + 2]};
        png_set_PLTE(png, info, palette, entries < 256 ? entries : 256);
        if (!spec.trnsAlpha.empty())
            png_set_tRNS(png, info, spec.trnsAlpha.data(), static_cast<int>(spec.trnsAlpha.size()), nullptr);
    } else if (!spec.trnsColor.empty()) {
        // Without a palette, transparency is a single colour key: one sample for grey, three for
        // RGB.
        png_color_16 c{};
        if (spec.colorType == PNG_COLOR_TYPE_GRAY) {
            c.gray = spec.trnsColor[0];
        } else if (spec.trnsColor.size() >= 3) {
            c.red = spec.trnsColor[0];
            c.green = spec.trnsColor[1];
            c.blue = spec.trnsColor[2];
        }
        png_set_tRNS(png, info, nullptr, 0, &c);
    }
    png_write_info(png, info);
    // Runs all the passes itself when the picture is interlaced, which is why the table must hold
    // every row of the full picture.
    png_write_image(png, sink->rows.data());
    png_write_end(png, nullptr);
    return true;
}

bool Write(PngSink& sink) {
    const PngWriteSpec& spec = *sink.spec;
    const int rowBytes = spec.RowBytes();
    // Checked before libpng gets any pointer: the row table below trusts that rows holds height
    // full rows.
    if (spec.width <= 0 || spec.height <= 0 || rowBytes <= 0 ||
        spec.rows.size() < static_cast<size_t>(rowBytes) * spec.height)
        return false;
    sink.rows.resize(spec.height);
    // libpng's row type is not const, but writing only reads the rows.
    for (int y = 0; y < spec.height; ++y)
        sink.rows[y] = const_cast<png_bytep>(spec.rows.data() + static_cast<size_t>(y) * rowBytes);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    const bool ok = WriteRows(png, info, &sink);
    // Reached after success and error alike, since the jump ends inside WriteRows.
    png_destroy_write_struct(&png, &info);
    return ok;
}

}  // namespace

int PngWriteSpec::RowBytes() const {
    int channels = 0;
    switch (colorType) {
    case 0:
    case 3: channels = 1; break;
    case 2: channels = 3; break;
    case 4: channels = 2; break;
    case 6: channels = 4; break;
    default: return 0;
    }
    // Rounds up to whole bytes, as samples under 8 bits are packed: 10 pixels of one 1-bit channel
    // take (10 + 7) / 8 = 2 bytes. An unknown colour type gives 0 above, which Write refuses.
    return (width * channels * bitDepth + 7) / 8;
}

bool EncodePng(const PngWriteSpec& spec, std::vector<uint8_t>& out) {
    out.clear();
    PngSink sink;
    sink.out = &out;
    sink.spec = &spec;
    if (!Write(sink)) {
        // Drops whatever the callback appended before the error.
        out.clear();
        return false;
    }
    return true;
}

// The stride counts pixels, not bytes, and may exceed width; the padding at each row's end is not
// written.
bool SavePng(const std::string& hostPath, int width, int height, const uint32_t* bgra, int stride) {
    if (!bgra || width <= 0 || height <= 0 || stride < width) return false;
    PngWriteSpec spec;
    spec.width = width;
    spec.height = height;
    spec.colorType = 6;
    spec.bitDepth = 8;
    spec.rows.resize(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t p = bgra[static_cast<size_t>(y) * stride + x];
            uint8_t* o = spec.rows.data() + (static_cast<size_t>(y) * width + x) * 4;
            // Reorders to the R, G, B, A bytes PNG stores: 0x80112233 becomes 11 22 33 80.
            o[0] = (p >> 16) & 0xFF;
            o[1] = (p >> 8) & 0xFF;
            o[2] = p & 0xFF;
            o[3] = p >> 24;
        }
    }
    FILE* file = std::fopen(hostPath.c_str(), "wb");
    if (!file) return false;
    PngSink sink;
    sink.file = file;
    sink.spec = &spec;
    bool ok = Write(sink);
    // fclose stands first so the file is closed even when Write failed. Its own result counts too,
    // as buffered data may only fail to reach the disk at this point; either failure removes the
    // partial file.
    ok = (std::fclose(file) == 0) && ok;
    if (!ok) std::remove(hostPath.c_str());
    return ok;
}
