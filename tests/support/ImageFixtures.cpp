/*
 * Assembles TIM2 and BMP files in memory by appending little-endian fields, so the order of the
 * calls is the file layout. Sizes and offsets are worked out from the pixel and palette bytes of
 * the spec, while dimensions and formats are written as given and not checked against them, which
 * lets a test describe a mismatched file. PNGs take another path: the pixels are reordered and
 * handed to EncodePng.
 */
#include "support/ImageFixtures.h"

#include "media/PngWrite.h"

namespace testsupport {

namespace {

// Keeps the low 16 bits, low byte first: 0x1234 becomes 34 12, and a height of -2 becomes FE FF.
void Put16(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(x & 0xFF);
    v.push_back((x >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
    Put16(v, x & 0xFFFF);
    Put16(v, x >> 16);
}

}  // namespace

std::vector<uint8_t> BuildTim2(const Tim2Spec& spec) {
    std::vector<uint8_t> f = {'T', 'I', 'M', '2', 4, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const uint32_t imageSize = static_cast<uint32_t>(spec.image.size());
    // The outer remainder turns a full 16 into 0: 20 image bytes get 12 of padding, 32 get none.
    const uint32_t padding = (16 - imageSize % 16) % 16;
    const uint32_t clutSize = static_cast<uint32_t>(spec.clut.size());
    // Only the low five bits choose the entry size, so 0x83 counts as type 3 with 4 bytes. Type 0
    // also falls to 4, which avoids a division by zero.
    const int entryBytes = (spec.clutType & 0x1F) == 1 ? 2 : (spec.clutType & 0x1F) == 2 ? 3 : 4;
    const uint32_t colors = spec.clutColors >= 0 ? spec.clutColors : clutSize / entryBytes;
    // The total includes the padding, but the image size field below does not: 20 image and 64
    // CLUT bytes give 48 + 20 + 12 + 64 = 144.
    Put32(f, 48 + imageSize + padding + clutSize);  // total size
    Put32(f, clutSize);
    Put32(f, imageSize);
    Put16(f, 48);
    Put16(f, colors);
    f.push_back(0);  // picture format
    f.push_back(1);  // mipmaps
    f.push_back(static_cast<uint8_t>(spec.clutType));
    f.push_back(static_cast<uint8_t>(spec.imageType));
    Put16(f, spec.width);
    Put16(f, spec.height);
    // These 24 bytes bring the picture header to the 48 declared above.
    f.resize(f.size() + 24, 0);  // GS registers
    f.insert(f.end(), spec.image.begin(), spec.image.end());
    f.resize(f.size() + padding, 0);
    f.insert(f.end(), spec.clut.begin(), spec.clut.end());
    return f;
}

std::vector<uint8_t> BuildBmp(const BmpSpec& spec) {
    std::vector<uint8_t> header;
    Put32(header, spec.headerSize);
    if (spec.headerSize == 12) {
        Put16(header, spec.width);
        Put16(header, spec.height);
        Put16(header, 1);
        Put16(header, spec.bitCount);
    } else {
        Put32(header, static_cast<uint32_t>(spec.width));
        Put32(header, static_cast<uint32_t>(spec.height));
        Put16(header, 1);
        Put16(header, spec.bitCount);
        Put32(header, spec.compression);
        Put32(header, 0);  // image size
        Put32(header, 2835);
        Put32(header, 2835);
        Put32(header, spec.colorsUsed);
        Put32(header, 0);
        // From 52 bytes on, the masks are part of the header itself; the resize then fills the
        // rest with zeros.
        if (spec.headerSize >= 52) {
            for (uint32_t m : spec.masks) Put32(header, m);
        }
        header.resize(spec.headerSize, 0);
        // A 40-byte header has no room for masks, so they follow it. Being appended to header,
        // they also move the pixel offset: 14 + 40 + 12 = 66 without a palette.
        if (spec.headerSize == 40 && spec.compression == 3)
            for (uint32_t m : spec.masks) Put32(header, m);
    }
    // Rows end on a 4-byte boundary: 3 pixels of 24 bits are 72 bits, giving 12 bytes.
    const size_t stride = (static_cast<size_t>(spec.width) * spec.bitCount + 31) / 32 * 4;
    std::vector<uint8_t> pixels;
    for (const auto& row : spec.rows) {
        std::vector<uint8_t> r = row;
        // Pads a short row with zeros and cuts one longer than the stride.
        r.resize(stride, 0);
        pixels.insert(pixels.end(), r.begin(), r.end());
    }
    std::vector<uint8_t> f = {'B', 'M'};
    const uint32_t offset = static_cast<uint32_t>(14 + header.size() + spec.palette.size());
    Put32(f, static_cast<uint32_t>(offset + pixels.size()));
    Put32(f, 0);
    Put32(f, offset);
    f.insert(f.end(), header.begin(), header.end());
    f.insert(f.end(), spec.palette.begin(), spec.palette.end());
    f.insert(f.end(), pixels.begin(), pixels.end());
    return f;
}

std::vector<uint8_t> BuildPngRgba(int width, int height, const std::vector<uint32_t>& bgra, bool interlaced) {
    PngWriteSpec spec;
    spec.width = width;
    spec.height = height;
    spec.colorType = 6;
    spec.bitDepth = 8;
    spec.interlaced = interlaced;
    // Each pixel is an integer with alpha in the top byte: 0x80FF0000 is stored as FF 00 00 80.
    for (uint32_t p : bgra) {
        spec.rows.push_back((p >> 16) & 0xFF);
        spec.rows.push_back((p >> 8) & 0xFF);
        spec.rows.push_back(p & 0xFF);
        spec.rows.push_back(p >> 24);
    }
    std::vector<uint8_t> out;
    EncodePng(spec, out);
    return out;
}

}  // namespace testsupport
