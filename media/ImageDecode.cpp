// TIM2 and BMP decoders.  Every offset and size taken from a header is checked
// against the data before it is used.
#include "media/ImageDecode.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "base/LittleEndian.h"

namespace {

int32_t ReadI32(const uint8_t* p) { return static_cast<int32_t>(le::GetU32(p)); }

constexpr uint32_t Bgra(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return a << 24 | r << 16 | g << 8 | b; }

bool SizeAllowed(uint64_t width, uint64_t height) {
    return width > 0 && height > 0 && width <= uint64_t(kMaxImageSide) && height <= uint64_t(kMaxImageSide) &&
           width * height <= kMaxImagePixels;
}

// ---- TIM2 ----

// A 32-bit alpha on the 0-128 scale; values above 128 saturate.
uint32_t Tim2Alpha(uint32_t a) { return std::min<uint32_t>(255, (a * 255) >> 7); }

uint32_t Tim2Color16(uint32_t v, bool directPixel) {
    if (v & 0x8000) {
        // A direct pixel with bit 15 is transparent black; a CLUT entry keeps its colour.
        if (directPixel) return 0;
        return Bgra((v & 0x1F) << 3, ((v >> 5) & 0x1F) << 3, ((v >> 10) & 0x1F) << 3, 0);
    }
    return Bgra((v & 0x1F) << 3, ((v >> 5) & 0x1F) << 3, ((v >> 10) & 0x1F) << 3, 255);
}

constexpr std::size_t kTim2FileHeader = 16;
constexpr std::size_t kTim2PictureHeader = 48;

}  // namespace

bool DecodeTim2(const uint8_t* data, std::size_t size, DecodedImage& out) {
    out.Clear();
    if (size < kTim2FileHeader + kTim2PictureHeader || std::memcmp(data, "TIM2", 4) != 0) return false;
    const uint8_t* h = data + kTim2FileHeader;
    const uint64_t clutSize = le::GetU32(h + 4);
    const uint64_t imageSize = le::GetU32(h + 8);
    const uint32_t clutColors = le::GetU16(h + 14);
    const uint32_t clutType = h[18];
    const uint32_t imageType = h[19];
    const uint32_t width = le::GetU16(h + 20);
    const uint32_t height = le::GetU16(h + 22);
    if (!SizeAllowed(width, height)) return false;

    const uint64_t imageStart = kTim2FileHeader + kTim2PictureHeader;
    if (imageStart + imageSize > size) return false;
    const uint64_t clutStart = imageStart + imageSize + ((16 - imageSize % 16) % 16);
    const uint8_t* pixels = data + imageStart;
    const uint64_t count = uint64_t(width) * height;

    // Bytes of pixel data the image type needs.
    uint64_t needed = 0;
    switch (imageType) {
    case 1: needed = count * 2; break;
    case 2: needed = count * 3; break;
    case 3: needed = count * 4; break;
    case 4: needed = (count + 1) / 2; break;
    case 5: needed = count; break;
    // Unknown types give a transparent picture, but their data must hold
    // the smallest picture of that size (4 bits a pixel): a short file
    // claiming a huge picture is damaged, not 256 MiB of nothing.
    default: needed = (count + 1) / 2; break;
    }
    if (needed > imageSize) return false;

    // The CLUT: at most 256 entries; entries the file does not hold stay
    // transparent black.
    uint32_t clut[256] = {};
    if (imageType == 4 || imageType == 5) {
        if (clutStart + clutSize > size) return false;
        const uint8_t* c = data + clutStart;
        const uint32_t entryBytes = (clutType & 0x1F) == 1   ? 2
                                    : (clutType & 0x1F) == 2 ? 3
                                    : (clutType & 0x1F) == 3 ? 4
                                                             : 0;
        if (entryBytes) {
            const uint64_t entries = std::min<uint64_t>({clutSize / entryBytes, clutColors, 256});
            for (uint32_t i = 0; i < entries; ++i) {
                const uint8_t* e = c + std::size_t(i) * entryBytes;
                switch (entryBytes) {
                case 2: clut[i] = Tim2Color16(le::GetU16(e), false); break;
                case 3: clut[i] = Bgra(e[0], e[1], e[2], 255); break;
                default: clut[i] = Bgra(e[0], e[1], e[2], Tim2Alpha(e[3])); break;
                }
            }
        }
    }
    // 8-bit pictures read the CLUT in its swizzled order (bits 3 and 4 of the
    // index exchanged) unless the CLUT type says it is stored linearly.
    const bool swizzled = imageType == 5 && (clutType & 0xC0) != 0x80;

    out.pixels.assign(count, 0);
    for (uint64_t i = 0; i < count; ++i) {
        uint32_t& o = out.pixels[i];
        switch (imageType) {
        case 1: o = Tim2Color16(le::GetU16(pixels + i * 2), true); break;
        case 2: o = Bgra(pixels[i * 3], pixels[i * 3 + 1], pixels[i * 3 + 2], 255); break;
        case 3: {
            const uint8_t* p = pixels + i * 4;
            o = Bgra(p[0], p[1], p[2], Tim2Alpha(p[3]));
            break;
        }
        case 4: {
            // The pixels are packed two to a byte across row ends, low
            // nibble first: the nibble goes by the pixel's place in the
            // whole picture, so a row of odd width begins in a high nibble
            // (going by the column alone would show one pixel twice and
            // drop another in every odd-width row).
            uint32_t b = pixels[i / 2];
            o = clut[(i & 1) ? (b >> 4) : (b & 0x0F)];
            break;
        }
        case 5: {
            uint32_t index = pixels[i];
            if (swizzled) index = (index & 0xE7) | ((index & 0x08) << 1) | ((index & 0x10) >> 1);
            o = clut[index];
            break;
        }
        default: break;
        }
    }
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    return true;
}

// ---- BMP ----

namespace {

constexpr uint32_t kBiRgb = 0, kBiBitfields = 3, kBiAlphaBitfields = 6;

// One colour channel of a bit-field pixel, widened or narrowed to 8 bits.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;  // position of the lowest mask bit
    int bits = 0;   // number of mask bits (contiguous)

    explicit Channel(uint32_t m = 0) : mask(m) {
        if (!m) return;
        while (!((m >> shift) & 1)) ++shift;
        while (bits + shift < 32 && ((m >> (shift + bits)) & 1)) ++bits;
    }
    uint32_t Get(uint32_t pixel) const {
        if (!bits) return 0;
        uint32_t v = (pixel & mask) >> shift;
        if (bits >= 8) return (v >> (bits - 8)) & 0xFF;
        // Replicate the bits downwards: 5-bit 31 -> 255, 6-bit 63 -> 255.
        uint32_t r = 0;
        for (int have = 0; have < 8; have += bits) r = (r << bits) | v;
        return (r >> ((8 + bits - 1) / bits * bits - 8)) & 0xFF;
    }
};

}  // namespace

bool DecodeBmp(const uint8_t* data, std::size_t size, DecodedImage& out) {
    out.Clear();
    if (size < 14 + 12 || data[0] != 'B' || data[1] != 'M') return false;
    const uint64_t pixelOffset = le::GetU32(data + 10);
    const uint8_t* ih = data + 14;
    const uint64_t headerSize = le::GetU32(ih);
    if (headerSize < 12 || 14 + headerSize > size) return false;

    int64_t width = 0, height = 0;
    uint32_t bitCount = 0, compression = kBiRgb, colorsUsed = 0;
    uint32_t masks[3] = {0, 0, 0};
    uint64_t paletteStart = 14 + headerSize;
    uint32_t paletteEntryBytes = 4;
    if (headerSize == 12) {
        // Core header: 16-bit unsigned sizes, RGB triples in the palette.
        width = le::GetU16(ih + 4);
        height = le::GetU16(ih + 6);
        bitCount = le::GetU16(ih + 10);
        paletteEntryBytes = 3;
    } else {
        if (headerSize < 40) return false;
        width = ReadI32(ih + 4);
        height = ReadI32(ih + 8);
        bitCount = le::GetU16(ih + 14);
        compression = le::GetU32(ih + 16);
        colorsUsed = le::GetU32(ih + 32);
        if (compression == kBiBitfields || compression == kBiAlphaBitfields) {
            if (headerSize >= 52) {
                masks[0] = le::GetU32(ih + 40);
                masks[1] = le::GetU32(ih + 44);
                masks[2] = le::GetU32(ih + 48);
            } else {
                // The three masks follow a plain info header.
                const uint64_t extra = compression == kBiAlphaBitfields ? 16 : 12;
                if (paletteStart + extra > size) return false;
                masks[0] = le::GetU32(data + paletteStart);
                masks[1] = le::GetU32(data + paletteStart + 4);
                masks[2] = le::GetU32(data + paletteStart + 8);
                paletteStart += extra;
            }
        } else if (compression != kBiRgb) {
            return false;  // run-length and embedded formats
        }
    }
    const bool topDown = height < 0;
    if (topDown) height = -height;
    if (!SizeAllowed(uint64_t(width < 0 ? 0 : width), uint64_t(height))) return false;
    switch (bitCount) {
    case 1:
    case 4:
    case 8:
    case 24: break;
    case 16:
    case 32:
        if (compression == kBiRgb) {
            if (bitCount == 16)
                masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
            else
                masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
        }
        break;
    default: return false;
    }
    if ((compression == kBiBitfields || compression == kBiAlphaBitfields) && bitCount != 16 && bitCount != 32)
        return false;

    // Palette: colorsUsed entries (all 2^bits when 0), no more than 2^bits;
    // indices beyond it are black.
    uint32_t palette[256];
    std::fill(std::begin(palette), std::end(palette), 0xFF000000u);
    if (bitCount <= 8) {
        uint64_t entries = 1u << bitCount;
        if (colorsUsed && colorsUsed < entries) entries = colorsUsed;
        if (paletteStart + entries * paletteEntryBytes > size) return false;
        for (uint32_t i = 0; i < entries; ++i) {
            const uint8_t* e = data + paletteStart + std::size_t(i) * paletteEntryBytes;
            palette[i] = Bgra(e[2], e[1], e[0], 255);
        }
    }

    const uint64_t stride = (uint64_t(width) * bitCount + 31) / 32 * 4;
    if (pixelOffset + stride * uint64_t(height) > size) return false;
    const Channel red(masks[0]), green(masks[1]), blue(masks[2]);

    const int w = static_cast<int>(width), hgt = static_cast<int>(height);
    out.pixels.assign(std::size_t(w) * hgt, 0);
    for (int y = 0; y < hgt; ++y) {
        const uint8_t* row = data + pixelOffset + stride * uint64_t(topDown ? y : hgt - 1 - y);
        uint32_t* o = out.pixels.data() + std::size_t(y) * w;
        for (int x = 0; x < w; ++x) {
            switch (bitCount) {
            case 1: o[x] = palette[(row[x >> 3] >> (7 - (x & 7))) & 1]; break;
            case 4: o[x] = palette[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F]; break;
            case 8: o[x] = palette[row[x]]; break;
            case 24: o[x] = Bgra(row[x * 3 + 2], row[x * 3 + 1], row[x * 3], 255); break;
            case 16: {
                uint32_t v = le::GetU16(row + x * 2);
                o[x] = Bgra(red.Get(v), green.Get(v), blue.Get(v), 255);
                break;
            }
            default: {
                uint32_t v = le::GetU32(row + x * 4);
                o[x] = Bgra(red.Get(v), green.Get(v), blue.Get(v), 255);
                break;
            }
            }
        }
    }
    out.width = w;
    out.height = hgt;
    return true;
}
