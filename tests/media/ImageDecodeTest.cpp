/*
 * Feeds built PNG, TIM2 and BMP files to the decoders and ready-made pixels to CImageBuffer, and
 * compares what comes out with known pixels. In the decoder tests a spec becomes file bytes in a
 * builder, a decoder turns those into a DecodedImage, and the pixels are compared as 32-bit values
 * with alpha in the top byte. The damage tests first require the untouched file to decode, then
 * cut or patch copies of it and expect false with an emptied image. The buffer tests leave the
 * file formats out: they wrap pixels directly and check the data derived from them, such as row
 * spans, box, opacity, zoomed size and alpha plane. A last test throws truncated and randomly
 * changed files at all three decoders.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "media/ImageBuffer.h"
#include "media/ImageDecode.h"
#include "media/PngWrite.h"
#include "support/ImageFixtures.h"

using testsupport::BmpSpec;
using testsupport::BuildTim2;
using testsupport::Tim2Spec;

// The largest single request to operator new since the last reset
// (AllocationProbe.cpp): a decoder that trusts a header's size shows up
// there even when it fails.
size_t LargestAllocation();
// The figure covers every request since this call, the test's own included, so reset right before
// the decode being measured.
void ResetLargestAllocation();

namespace {

// Arguments are not masked: a value above 255 would spill into the next channel, so callers keep
// each one within a byte.
constexpr uint32_t Bgra(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return a << 24 | r << 16 | g << 8 | b; }

// The parameter type matters for DecodePng, which also accepts a byte source: it selects the form
// taking memory and a size.
std::vector<uint32_t> DecodeAs(bool (*decode)(const uint8_t*, size_t, DecodedImage&), const std::vector<uint8_t>& f,
                               int& w, int& h) {
    // The decoder's result is dropped here. Callers notice a failure by the pixels or the size
    // instead, so tests about refusal call the decoder themselves.
    DecodedImage img;
    decode(f.data(), f.size(), img);
    w = img.width;
    h = img.height;
    return img.pixels;
}

// ---- PNG ----

struct PngCase {
    // Passed to SCOPED_TRACE, so a failure inside the loop tells which case it belongs to.
    const char* name;
    int colorType, bitDepth, width;
    std::vector<uint8_t> row;  // one stored row
    // The palette is R, G, B triples. trnsAlpha gives one alpha per entry from entry 0 on, and
    // entries it does not reach stay opaque: {64} in pal8-trns makes index 0 alpha 64 and leaves
    // index 2 at 255.
    std::vector<uint8_t> palette, trnsAlpha;
    // The transparent colour is given at the file's own bit depth: in grey2-trns the sample 1 is
    // meant, which comes out as grey 85 with alpha 0.
    std::vector<uint16_t> trnsColor;
    // Pixels of one row only; the test repeats them because it stores the row twice.
    std::vector<uint32_t> expected;
};

TEST(PngDecode, EveryColourTypeAndBitDepth) {
    // Samples are packed from the high bits down: grey2's 0b00011011 is 0, 1, 2, 3, each times 255
    // / 3 = 85, and pal4's 0x10 is index 1, then index 0. Sixteen-bit samples keep their high byte
    // and are not rounded: 0x10FF gives 0x10, where rounding to 8 bits would give 0x11.
    const std::vector<PngCase> cases = {
        {"grey1",
         0,
         1,
         4,
         {0b10100000},
         {},
         {},
         {},
         {Bgra(255, 255, 255, 255), Bgra(0, 0, 0, 255), Bgra(255, 255, 255, 255), Bgra(0, 0, 0, 255)}},
        {"grey2",
         0,
         2,
         4,
         {0b00011011},
         {},
         {},
         {},
         {Bgra(0, 0, 0, 255), Bgra(85, 85, 85, 255), Bgra(170, 170, 170, 255), Bgra(255, 255, 255, 255)}},
        {"grey4", 0, 4, 2, {0x1E}, {}, {}, {}, {Bgra(17, 17, 17, 255), Bgra(238, 238, 238, 255)}},
        {"grey8", 0, 8, 2, {7, 200}, {}, {}, {}, {Bgra(7, 7, 7, 255), Bgra(200, 200, 200, 255)}},
        {"grey16",
         0,
         16,
         2,
         {0x12, 0x34, 0xAB, 0xCD},
         {},
         {},
         {},
         {Bgra(0x12, 0x12, 0x12, 255), Bgra(0xAB, 0xAB, 0xAB, 255)}},
        // Grey below 8 bits is expanded, which turns its tRNS into alpha.
        {"grey2-trns", 0, 2, 2, {0b01100000}, {}, {}, {1}, {Bgra(85, 85, 85, 0), Bgra(170, 170, 170, 255)}},
        {"rgb8", 2, 8, 2, {1, 2, 3, 250, 251, 252}, {}, {}, {}, {Bgra(1, 2, 3, 255), Bgra(250, 251, 252, 255)}},
        {"rgb16", 2, 16, 1, {0x10, 0xFF, 0x20, 0xFF, 0x30, 0xFF}, {}, {}, {}, {Bgra(0x10, 0x20, 0x30, 255)}},
        {"pal1",
         3,
         1,
         3,
         {0b01000000},
         {10, 20, 30, 40, 50, 60},
         {},
         {},
         {Bgra(10, 20, 30, 255), Bgra(40, 50, 60, 255), Bgra(10, 20, 30, 255)}},
        {"pal2",
         3,
         2,
         2,
         {0b11010000},
         {0, 0, 0, 1, 1, 1, 2, 2, 2, 9, 8, 7},
         {},
         {},
         {Bgra(9, 8, 7, 255), Bgra(1, 1, 1, 255)}},
        {"pal4-trns", 3, 4, 2, {0x10}, {5, 6, 7, 8, 9, 10}, {128, 0}, {}, {Bgra(8, 9, 10, 0), Bgra(5, 6, 7, 128)}},
        {"pal8-trns", 3, 8, 2, {2, 0}, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {64}, {}, {Bgra(7, 8, 9, 255), Bgra(1, 2, 3, 64)}},
        {"greyalpha8", 4, 8, 2, {100, 50, 200, 255}, {}, {}, {}, {Bgra(100, 100, 100, 50), Bgra(200, 200, 200, 255)}},
        {"greyalpha16", 4, 16, 1, {0x80, 0x01, 0x40, 0x02}, {}, {}, {}, {Bgra(0x80, 0x80, 0x80, 0x40)}},
        {"rgba8", 6, 8, 2, {1, 2, 3, 4, 5, 6, 7, 8}, {}, {}, {}, {Bgra(1, 2, 3, 4), Bgra(5, 6, 7, 8)}},
        {"rgba16", 6, 16, 1, {1, 0, 2, 0, 3, 0, 4, 0}, {}, {}, {}, {Bgra(1, 2, 3, 4)}},
    };
    for (const PngCase& c : cases) {
        SCOPED_TRACE(c.name);
        PngWriteSpec spec;
        spec.width = c.width;
        spec.height = 2;
        spec.colorType = c.colorType;
        spec.bitDepth = c.bitDepth;
        spec.rows = c.row;
        // The second row shows that each row starts on a fresh byte: grey1 uses only 4 bits of its
        // byte, and row two must not begin in the other 4.
        spec.rows.insert(spec.rows.end(), c.row.begin(), c.row.end());
        spec.palette = c.palette;
        spec.trnsAlpha = c.trnsAlpha;
        spec.trnsColor = c.trnsColor;
        std::vector<uint8_t> file;
        ASSERT_TRUE(EncodePng(spec, file));
        int w = 0, h = 0;
        std::vector<uint32_t> px = DecodeAs(DecodePng, file, w, h);
        ASSERT_EQ(w, c.width);
        ASSERT_EQ(h, 2);
        std::vector<uint32_t> expected = c.expected;
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(px, expected);
    }
}

// Nine by seven is no multiple of the 8 x 8 interlace pattern, so the passes have uneven sizes:
// the first one holds just columns 0 and 8 of row 0. Red is the pixel's number, so a pixel put in
// the wrong place shows.
TEST(PngDecode, InterlacedPictureComesOutWhole) {
    std::vector<uint32_t> pixels;
    for (int i = 0; i < 9 * 7; ++i) pixels.push_back(Bgra(i, 255 - i, i * 3 & 255, 255));
    const std::vector<uint8_t> file = testsupport::BuildPngRgba(9, 7, pixels, true);
    int w = 0, h = 0;
    EXPECT_EQ(DecodeAs(DecodePng, file, w, h), pixels);
}

// The CRC-32 that PNG chunks carry, taken bit by bit with the reflected polynomial. The tests need
// it to change a header and still leave its checksum valid.
uint32_t Crc32(const uint8_t* p, size_t n) {
    uint32_t c = 0xFFFFFFFF;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        // 0 - (c & 1) is all ones when the low bit is set and 0 otherwise, so the polynomial is
        // applied only for a set bit, without a branch.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

TEST(PngDecode, DamagedFilesGiveNothing) {
    const std::vector<uint8_t> good = testsupport::BuildPngRgba(4, 4, std::vector<uint32_t>(16, 0xFF112233));
    int w = 0, h = 0;
    // Without this, a fixture that never decoded would make every refusal below pass for the wrong
    // reason.
    ASSERT_EQ(DecodeAs(DecodePng, good, w, h).size(), 16u);

    std::vector<std::pair<std::string, std::vector<uint8_t>>> bad;
    bad.push_back({"empty", {}});
    bad.push_back({"signature only", std::vector<uint8_t>(good.begin(), good.begin() + 8)});
    std::vector<uint8_t> sig = good;
    sig[1] = 'X';
    bad.push_back({"bad signature", sig});
    // 20 lies inside the header chunk, 33 is exactly its end (8 signature + 4 length + 4 type + 13
    // data + 4 CRC), and 50 lies beyond it.
    for (size_t cut : {20u, 33u, 50u})
        bad.push_back({"cut at " + std::to_string(cut), std::vector<uint8_t>(good.begin(), good.begin() + cut)});
    // The end chunk is 12 bytes long, so 13 also takes the last CRC byte of the chunk before it.
    bad.push_back({"cut before end", std::vector<uint8_t>(good.begin(), good.end() - 13)});
    std::vector<uint8_t> crc = good;
    crc[40] ^= 0x55;  // inside the image data: its CRC no longer matches
    bad.push_back({"bad crc", crc});
    // Absurd sizes in the header, with a correct header CRC.
    for (uint32_t side : {100000u, 0u, 0x7FFFFFFFu}) {
        std::vector<uint8_t> f = good;
        // The width is the big-endian word at offset 16, after 8 signature, 4 length and 4 type
        // bytes. 100000 is written as 00 01 86 A0; the height at offset 20 stays 4.
        for (int k = 0; k < 4; ++k) f[16 + k] = static_cast<uint8_t>(side >> (24 - 8 * k));
        // A chunk's CRC covers its type and data but not its length: 4 + 13 = 17 bytes from offset
        // 12, stored at 29. With a matching CRC the file cannot be refused for its checksum, so
        // the size itself has to be the reason.
        const uint32_t c = Crc32(f.data() + 12, 17);
        for (int k = 0; k < 4; ++k) f[29 + k] = static_cast<uint8_t>(c >> (24 - 8 * k));
        bad.push_back({"width " + std::to_string(side), f});
    }
    // A 41-byte file whose header claims 8192 x 8192 (its data cut off
    // after the header): refused before any picture-sized memory is taken.
    std::vector<uint8_t> huge = good;
    // Offsets 16 and 20 are width and height, so both sides claim 8192.
    for (int at : {16, 20})
        for (int k = 0; k < 4; ++k) huge[at + k] = static_cast<uint8_t>(8192u >> (24 - 8 * k));
    const uint32_t hugeCrc = Crc32(huge.data() + 12, 17);
    for (int k = 0; k < 4; ++k) huge[29 + k] = static_cast<uint8_t>(hugeCrc >> (24 - 8 * k));
    // 33 bytes of signature and header chunk remain, plus the 8 bytes of length and type that open
    // the next chunk.
    huge.resize(41);
    {
        DecodedImage img;
        // Not reset again before the second decode, so the later check covers both calls.
        ResetLargestAllocation();
        EXPECT_FALSE(DecodePng(huge.data(), huge.size(), img));
        // The limit is 1 MiB, while the claimed picture would need 8192 x 8192 x 4 bytes = 256
        // MiB.
        EXPECT_LT(LargestAllocation(), size_t{1} << 20);
        EXPECT_FALSE(DecodePng(
            [&, pos = size_t{0}](void* b, size_t n) mutable {
                // Hands out at most what is left and returns that count, so a request at the end
                // gets 0. pos lives in the lambda, which is why it is mutable.
                n = std::min(n, huge.size() - pos);
                std::memcpy(b, huge.data() + pos, n);
                pos += n;
                return n;
            },
            img));
        EXPECT_LT(LargestAllocation(), size_t{1} << 20) << "through a byte source too";
    }
    bad.push_back({"41 bytes claiming 8192 x 8192", huge});
    for (const auto& [name, file] : bad) {
        SCOPED_TRACE(name);
        DecodedImage img;
        img.width = 3;  // stale state must go
        EXPECT_FALSE(DecodePng(file.data(), file.size(), img));
        EXPECT_EQ(img.width, 0);
        EXPECT_EQ(img.height, 0);
        EXPECT_TRUE(img.pixels.empty());
    }
}

// ---- TIM2 ----

TEST(Tim2Decode, DirectPixelTypes) {
    // A spec lists image type, CLUT type, width, height, a CLUT colour count (-1 where the test
    // sets none), the pixel bytes and the CLUT bytes.
    int w = 0, h = 0;
    // 16-bit: bit 15 is transparent black; else 5-5-5 shifted by 3.
    Tim2Spec s16{1, 0, 2, 1, -1, {0x1F, 0x7C, 0xFF, 0xFF}, {}};
    // The bytes are little-endian. 0x7C1F has 31 in its low five bits (red), 0 in the middle
    // (green) and 31 above (blue), and 31 << 3 = 0xF8. 0xFFFF has bit 15 set and becomes 0, colour
    // included, unlike a 16-bit CLUT entry, which keeps its colour.
    EXPECT_EQ(DecodeAs(DecodeTim2, BuildTim2(s16), w, h), (std::vector<uint32_t>{Bgra(0xF8, 0x00, 0xF8, 255), 0}));
    // Bytes are stored R, G, B, the reverse of a 24-bit BMP.
    Tim2Spec s24{2, 0, 2, 1, -1, {1, 2, 3, 4, 5, 6}, {}};
    EXPECT_EQ(DecodeAs(DecodeTim2, BuildTim2(s24), w, h),
              (std::vector<uint32_t>{Bgra(1, 2, 3, 255), Bgra(4, 5, 6, 255)}));
    // 32-bit alphas are 0-128: 128 is opaque, 64 gives 127, above 128 saturates.
    Tim2Spec s32{3, 0, 4, 1, -1, {1, 2, 3, 128, 4, 5, 6, 64, 7, 8, 9, 0, 1, 1, 1, 200}, {}};
    // Alpha is scaled by 255 / 128 and rounded down: 64 gives 127.5, so 127, and 200 would give
    // 398, so it is held at 255.
    EXPECT_EQ(DecodeAs(DecodeTim2, BuildTim2(s32), w, h),
              (std::vector<uint32_t>{Bgra(1, 2, 3, 255), Bgra(4, 5, 6, 127), Bgra(7, 8, 9, 0), Bgra(1, 1, 1, 255)}));
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 1);
    // Unknown image types leave the picture transparent black (their data
    // must still hold the smallest picture of that size, 4 bits a pixel).
    Tim2Spec s0{7, 0, 2, 2, -1, {0, 0}, {}};
    // Four pixels at 4 bits need exactly the 2 bytes given. The damage test has the other side of
    // this limit: 4 x 4 needs 8 bytes, has 7 and is refused.
    EXPECT_EQ(DecodeAs(DecodeTim2, BuildTim2(s0), w, h), std::vector<uint32_t>(4, 0));
}

TEST(Tim2Decode, IndexedPicturesAndTheirCluts) {
    int w = 0, h = 0;
    // 4-bit, width 16: pixel 0 is the low nibble of the row's first byte.
    std::vector<uint8_t> image(8);
    // Byte i holds pixel 2i in its low nibble and 2i + 1 in its high one, so byte 1 is 0x32 and
    // pixel n has index n.
    for (int i = 0; i < 8; ++i) image[i] = static_cast<uint8_t>((2 * i) | ((2 * i + 1) << 4));
    std::vector<uint8_t> clut32;
    // Entry i is recognisable by its colour (10i, i, 0), and the stored alpha 128 comes out as
    // 255. The largest red, 150, still fits a byte.
    for (int i = 0; i < 16; ++i) clut32.insert(clut32.end(), {uint8_t(i * 10), uint8_t(i), 0, 128});
    std::vector<uint32_t> px = DecodeAs(DecodeTim2, BuildTim2({4, 3, 16, 1, -1, image, clut32}), w, h);
    ASSERT_EQ(px.size(), 16u);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(px[i], Bgra(i * 10, i, 0, 255)) << i;

    // The nibbles are packed across row ends: at width 3 the second row
    // begins in the high nibble of byte 1, and no pixel is read twice.
    px = DecodeAs(DecodeTim2, BuildTim2({4, 3, 3, 2, -1, {0x10, 0x32, 0x54}, clut32}), w, h);
    ASSERT_EQ(px.size(), 6u);
    // Pixel 3, the first of row two, is the high nibble of 0x32, which is 3. If rows started on a
    // new byte it would be read from 0x54 and give 4.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(px[i], Bgra(i * 10, i, 0, 255)) << i;

    // 16-bit CLUT: entries with bit 15 keep their colour but are transparent.
    px = DecodeAs(DecodeTim2, BuildTim2({4, 1, 2, 1, -1, {0x10}, {0x1F, 0x80, 0xE0, 0x03}}), w, h);
    // Pixel byte 0x10 is index 0, then index 1. Entry 0 is 0x801F: red 31 gives 0xF8 and bit 15
    // gives alpha 0. Entry 1 is 0x03E0: green 31, opaque.
    EXPECT_EQ(px, (std::vector<uint32_t>{Bgra(0xF8, 0, 0, 0), Bgra(0, 0xF8, 0, 255)}));

    // 8-bit: CLUT position with bits 3 and 4 of the index exchanged, unless
    // the CLUT type says linear order (0x80 in its top bits).
    std::vector<uint8_t> clut24;
    for (int i = 0; i < 32; ++i) clut24.insert(clut24.end(), {uint8_t(i), uint8_t(100 + i), 7});
    // 0x08 and 0x10 trade places when bits 3 and 4 are exchanged. 0x18 has both bits and 0x07
    // neither, so these two stay the same in either order.
    const std::vector<uint8_t> indices = {0x08, 0x10, 0x18, 0x07};
    px = DecodeAs(DecodeTim2, BuildTim2({5, 2, 4, 1, -1, indices, clut24}), w, h);
    EXPECT_EQ(px, (std::vector<uint32_t>{Bgra(0x10, 116, 7, 255), Bgra(0x08, 108, 7, 255), Bgra(0x18, 124, 7, 255),
                                         Bgra(0x07, 107, 7, 255)}));
    px = DecodeAs(DecodeTim2, BuildTim2({5, 0x82, 4, 1, -1, indices, clut24}), w, h);
    EXPECT_EQ(px, (std::vector<uint32_t>{Bgra(0x08, 108, 7, 255), Bgra(0x10, 116, 7, 255), Bgra(0x18, 124, 7, 255),
                                         Bgra(0x07, 107, 7, 255)}));
    px = DecodeAs(DecodeTim2, BuildTim2({5, 0x42, 4, 1, -1, indices, clut24}), w, h);
    EXPECT_EQ(px[0], Bgra(0x10, 116, 7, 255));  // 0x40 alone still swizzles

    // Indices beyond the CLUT's colours are transparent black.
    px = DecodeAs(DecodeTim2, BuildTim2({5, 2, 2, 1, 2, {1, 2}, clut24}), w, h);
    // The colour count of 2 decides, not the bytes present: index 2 is transparent although the
    // CLUT data holds 32 entries.
    EXPECT_EQ(px, (std::vector<uint32_t>{Bgra(1, 101, 7, 255), 0}));
}

TEST(Tim2Decode, DamagedFilesGiveNothing) {
    const Tim2Spec good{3, 0, 2, 2, -1, std::vector<uint8_t>(16, 0x40), {}};
    const std::vector<uint8_t> f = BuildTim2(good);
    int w = 0, h = 0;
    ASSERT_EQ(DecodeAs(DecodeTim2, f, w, h).size(), 4u);
    // Overwrites bytes in a copy without changing the length, so at plus the number of bytes must
    // stay within the file.
    auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> g = f;
        std::copy(bytes.begin(), bytes.end(), g.begin() + at);
        return g;
    };
    // The fields patched are little-endian: the 32-bit image size at 24, then 16-bit width and
    // height at 36 and 38. {200, 0, 200, 0} claims 200 x 200 pixels of 4 bytes, 160000 in all,
    // where the file holds 16.
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> bad = {
        {"short", std::vector<uint8_t>(f.begin(), f.begin() + 40)},
        {"no magic", patched(0, {'T', 'I', 'M', '3'})},
        {"image size past the end", patched(24, {0xFF, 0xFF, 0, 0})},
        {"image size huge", patched(24, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"pixels past the image size", patched(36, {200, 0, 200, 0})},
        {"width zero", patched(36, {0, 0})},
        {"cut pixel data", std::vector<uint8_t>(f.begin(), f.end() - 1)},
        {"indexed with clut past the end", BuildTim2({5, 3, 2, 1, -1, {0, 1}, {}})},
        // A header claiming 8192 x 8192 with no pixel data at all, of an
        // unknown type: refused, not a 256 MiB transparent picture.
        {"huge picture of an unknown type without pixels", BuildTim2({0, 0, 8192, 8192, -1, {}, {}})},
        {"unknown type with too few pixels", BuildTim2({7, 0, 4, 4, -1, {0, 0, 0, 0, 0, 0, 0}, {}})},
    };
    for (const auto& [name, file] : bad) {
        SCOPED_TRACE(name);
        std::vector<uint8_t> data = file;
        // The spec has no CLUT bytes, so the size is raised afterwards in a copy: a claim of 255
        // bytes or more runs past the end of the file.
        if (std::string(name) == "indexed with clut past the end") data[20] = 0xFF;  // CLUT size
        DecodedImage img;
        EXPECT_FALSE(DecodeTim2(data.data(), data.size(), img));
        EXPECT_EQ(img.width, 0);
        EXPECT_TRUE(img.pixels.empty());
    }
}

// ---- BMP ----

TEST(BmpDecode, EveryVariant) {
    const std::vector<uint8_t> pal = {10, 20, 30, 0, 40, 50, 60, 0, 70, 80, 90, 0};  // B, G, R, 0
    // The palette is stored blue first, so the bytes 10, 20, 30 are red 30, green 20, blue 10.
    const uint32_t c0 = Bgra(30, 20, 10, 255), c1 = Bgra(60, 50, 40, 255), c2 = Bgra(90, 80, 70, 255);
    struct Case {
        const char* name;
        BmpSpec spec;
        std::vector<uint32_t> expected;  // top-down
    };
    // Rows are passed in the order they are stored in the file. A negative h marks a top-down
    // picture, and masks come as red, green, blue.
    auto spec = [](int header, int w, int h, int bits, std::vector<uint8_t> palette,
                   std::vector<std::vector<uint8_t>> rows, int compression = 0, std::vector<uint32_t> masks = {}) {
        BmpSpec s;
        s.headerSize = header;
        s.width = w;
        s.height = h;
        s.bitCount = bits;
        s.palette = std::move(palette);
        s.rows = std::move(rows);
        s.compression = compression;
        for (size_t i = 0; i < masks.size() && i < 3; ++i) s.masks[i] = masks[i];
        return s;
    };
    // States how many colours the palette has. Otherwise an 8-bit picture is taken to have 256
    // entries, and these three-colour palettes would be too short.
    auto colors = [](BmpSpec s, int n) {
        s.colorsUsed = n;
        return s;
    };
    // In 4-bit rows the high nibble comes first, unlike TIM2: 0x21 0x00 is 2, 1, 0. The 12-byte
    // core header has palette entries of 3 bytes instead of 4. In the 555 case 0x7C00 is red 31,
    // widened to the full 255, and 0x0210 is green 16 and blue 16, each giving 132. The 32-bit
    // fields pixel reads as 0x44332211, so the mask 0xFF picks red 0x11.
    const std::vector<Case> cases = {
        // Bottom-up: the first stored row is the bottom row.
        {"1-bit", spec(40, 3, 2, 1, pal, {{0b10100000}, {0b01000000}}), {c0, c1, c0, c1, c0, c1}},
        {"4-bit", colors(spec(40, 3, 1, 4, pal, {{0x21, 0x00}}), 3), {c2, c1, c0}},
        {"8-bit", colors(spec(40, 2, 2, 8, pal, {{2, 2}, {0, 1}}), 3), {c0, c1, c2, c2}},
        {"8-bit top-down", colors(spec(40, 2, -2, 8, pal, {{2, 2}, {0, 1}}), 3), {c2, c2, c0, c1}},
        {"8-bit index past the palette", colors(spec(40, 2, 1, 8, pal, {{1, 5}}), 3), {c1, Bgra(0, 0, 0, 255)}},
        {"core 1-bit", spec(12, 2, 1, 1, {10, 20, 30, 40, 50, 60}, {{0b10000000}}), {c1, c0}},
        {"16-bit 555",
         spec(40, 2, 1, 16, {}, {{0x00, 0x7C, 0x10, 0x02}}),
         {Bgra(255, 0, 0, 255), Bgra(0, 132, 132, 255)}},
        {"16-bit 565 fields",
         spec(40, 1, 1, 16, {}, {{0xE0, 0x07}}, 3, {0xF800, 0x07E0, 0x001F}),
         {Bgra(0, 255, 0, 255)}},
        {"24-bit", spec(40, 2, 1, 24, {}, {{1, 2, 3, 4, 5, 6}}), {Bgra(3, 2, 1, 255), Bgra(6, 5, 4, 255)}},
        {"32-bit drops alpha", spec(40, 1, 1, 32, {}, {{1, 2, 3, 0}}), {Bgra(3, 2, 1, 255)}},
        {"32-bit fields",
         spec(40, 1, 1, 32, {}, {{0x11, 0x22, 0x33, 0x44}}, 3, {0xFF, 0xFF00, 0xFF0000}),
         {Bgra(0x11, 0x22, 0x33, 255)}},
        {"V4 24-bit", spec(108, 1, 1, 24, {}, {{9, 8, 7}}), {Bgra(7, 8, 9, 255)}},
        {"V5 16-bit fields",
         spec(124, 1, 1, 16, {}, {{0x1F, 0x00}}, 3, {0x7C00, 0x03E0, 0x001F}),
         {Bgra(0, 0, 255, 255)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int w = 0, h = 0;
        std::vector<uint32_t> px = DecodeAs(DecodeBmp, testsupport::BuildBmp(c.spec), w, h);
        EXPECT_EQ(w, c.spec.width);
        // The sign of the height only tells the row order; the decoded height is positive.
        EXPECT_EQ(h, c.spec.height < 0 ? -c.spec.height : c.spec.height);
        EXPECT_EQ(px, c.expected);
    }
}

TEST(BmpDecode, DamagedFilesGiveNothing) {
    BmpSpec s;
    s.width = 4;
    s.height = 4;
    s.bitCount = 24;
    // 4 pixels of 3 bytes make 12, already a multiple of 4, so the rows have no padding and
    // cutting the last byte of the file really cuts a pixel.
    s.rows.assign(4, std::vector<uint8_t>(12, 0x80));
    const std::vector<uint8_t> f = testsupport::BuildBmp(s);
    int w = 0, h = 0;
    ASSERT_EQ(DecodeAs(DecodeBmp, f, w, h).size(), 16u);
    auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> g = f;
        std::copy(bytes.begin(), bytes.end(), g.begin() + at);
        return g;
    };
    BmpSpec pal;
    pal.width = 2;
    pal.height = 1;
    pal.bitCount = 8;
    pal.rows = {{0, 1}};
    pal.palette = {1, 2, 3, 0};  // 256 entries expected, one given; the pixels land in the palette's place
    // Little-endian fields are hit at 10 (pixel offset), 14 (header size), 18 (width), 22
    // (height), 28 (bit count) and 30 (compression). FC FF FF FF is -4: a negative width is
    // refused, whereas a negative height is valid.
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> bad = {
        {"no magic", patched(0, {'M', 'B'})},
        {"cut pixels", std::vector<uint8_t>(f.begin(), f.end() - 1)},
        {"pixel offset past the end", patched(10, {0xFF, 0xFF, 0xFF, 0x7F})},
        {"header size past the end", patched(14, {0xFF, 0, 0, 0})},
        {"huge width", patched(18, {0xFF, 0xFF, 0xFF, 0x7F})},
        {"negative width", patched(18, {0xFC, 0xFF, 0xFF, 0xFF})},
        {"zero height", patched(22, {0, 0, 0, 0})},
        {"bad bit count", patched(28, {7, 0})},
        {"run-length", patched(30, {1, 0, 0, 0})},
        {"palette past the end", testsupport::BuildBmp(pal)},
        {"header only", std::vector<uint8_t>(f.begin(), f.begin() + 20)},
    };
    for (const auto& [name, file] : bad) {
        SCOPED_TRACE(name);
        DecodedImage img;
        EXPECT_FALSE(DecodeBmp(file.data(), file.size(), img));
        EXPECT_EQ(img.width, 0);
        EXPECT_TRUE(img.pixels.empty());
    }
}

// ---- spans, box, opacity, zoom, whole-picture operations ----

CImageBuffer FromPixels(int w, int h, std::vector<uint32_t> px, float zoom = 1.0f) {
    // The pixel count is not compared with w x h here, so callers must pass exactly that many.
    DecodedImage d;
    d.width = w;
    d.height = h;
    d.pixels = std::move(px);
    return CImageBuffer(nullptr, std::move(d), zoom);
}

TEST(ImageBuffer, SpansBoxAndOpacity) {
    // Alpha above 3 is visible; 252 or more everywhere is opaque.
    CImageBuffer img = FromPixels(4, 3,
                                  {0, 0x04000000, 0x03000000, 0,  //
                                   0, 0, 0, 0,                    //
                                   0xFF000000, 0, 0, 0x10FFFFFF});
    EXPECT_FALSE(img.m_bOpaque);
    ASSERT_EQ(img.m_pRowSpans.size(), 3u);
    // end is one past the last visible pixel. In row 0 only x = 1 counts, since alpha 4 is visible
    // and alpha 3 is not, which gives 1 to 2.
    EXPECT_EQ(img.m_pRowSpans[0].first, 1);
    EXPECT_EQ(img.m_pRowSpans[0].end, 2);
    // A row with nothing visible has the empty span 0 to 0.
    EXPECT_EQ(img.m_pRowSpans[1].first, 0);
    EXPECT_EQ(img.m_pRowSpans[1].end, 0);
    // A span is one range from the first to the last visible pixel, so the two clear pixels
    // between x = 0 and x = 3 are inside it.
    EXPECT_EQ(img.m_pRowSpans[2].first, 0);
    EXPECT_EQ(img.m_pRowSpans[2].end, 4);
    // The box takes in all visible pixels, right and bottom exclusive; the empty row 1 in the
    // middle does not shorten it.
    EXPECT_EQ(img.m_rcOpaque, (RECT{0, 0, 4, 3}));

    CImageBuffer opaque = FromPixels(2, 1, {0xFCFFFFFF, 0xFF000000});
    EXPECT_TRUE(opaque.m_bOpaque);
    // 0xFB is 251, one below the limit, and a single such pixel makes the whole picture not
    // opaque.
    CImageBuffer almost = FromPixels(2, 1, {0xFBFFFFFF, 0xFF000000});
    EXPECT_FALSE(almost.m_bOpaque);

    CImageBuffer empty = FromPixels(0, 0, {});
    EXPECT_FALSE(empty.HasPixels());
    // With no pixels there is none below the limit, so an empty picture counts as opaque;
    // HasPixels() has to be asked separately.
    EXPECT_TRUE(empty.m_bOpaque);
    EXPECT_EQ(empty.m_rcOpaque, RECT{});

    // A blank canvas is all transparent, yet its box and spans cover it fully, unlike a decoded
    // row without visible pixels, whose span is empty.
    CImageBuffer canvas(nullptr, 5, 2);
    EXPECT_FALSE(canvas.m_bOpaque);
    EXPECT_EQ(canvas.m_rcOpaque, (RECT{0, 0, 5, 2}));
    EXPECT_EQ(canvas.m_pRowSpans[1].end, 5);
    EXPECT_EQ(canvas.PixelAt(4, 1), 0u);
    const uint32_t block[4] = {1, 2, 3, 4};
    // The arguments are x, y, width, height and a block read row by row, so (3, 0) gets 1 and (4,
    // 1) gets 4.
    canvas.SetPixels(3, 0, 2, 2, block);
    EXPECT_EQ(canvas.PixelAt(3, 0), 1u);
    EXPECT_EQ(canvas.PixelAt(4, 1), 4u);
    canvas.SetPixels(4, 1, 2, 2, block);  // runs off the canvas: only the part inside lands
    EXPECT_EQ(canvas.PixelAt(4, 1), 1u);
}

TEST(ImageBuffer, LoadTimeZoom) {
    // Sizes: 5 clamps to 2, 0.05 to 0.1, rounded to nearest; 1 is not resampled.
    std::vector<uint32_t> px(30 * 20, 0xFF808080);
    EXPECT_EQ(FromPixels(30, 20, px, 5.0f).m_nWidth, 60);
    // The factor is raised to 0.1, so 30 x 20 becomes 3 x 2, while the original size stays
    // available beside it.
    CImageBuffer small = FromPixels(30, 20, px, 0.05f);
    EXPECT_EQ(small.m_nWidth, 3);
    EXPECT_EQ(small.m_nHeight, 2);
    EXPECT_EQ(small.m_nOrigWidth, 30);
    EXPECT_EQ(small.m_pRowSpans.size(), 20u);  // spans stay unzoomed
    EXPECT_FLOAT_EQ(small.m_fZoom, 0.1f);
    EXPECT_EQ(FromPixels(30, 20, px, 1.0f).m_nWidth, 30);

    // 2 x 1 -> 4 x 2: t = 32768; p = 16384 + 32768 + 32768 k.
    // k=0: p>>16 = 0, f = 192 on column 0 (c0 = c1 = 0): source 0.
    // k=1: p = 81920: c1 = 1, c0 = 0, f = 64: (100 x 192 + 200 x 64) >> 8 = 125.
    // k=2: p = 114688: c1 = 1, c0 = 0, f = 192: (100 x 64 + 200 x 192) >> 8 = 175.
    // k=3: p = 147456: c1 = min(2, 1) = 1, c0 = 1: 200.
    CImageBuffer big = FromPixels(2, 1, {Bgra(0, 0, 100, 255), Bgra(0, 0, 200, 255)}, 2.0f);
    ASSERT_EQ(big.m_nWidth, 4);
    ASSERT_EQ(big.m_nHeight, 2);
    // Both output rows come from the single source row, so mixing downwards changes nothing and
    // the rows must be equal.
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(big.PixelAt(0, y), Bgra(0, 0, 100, 255));
        EXPECT_EQ(big.PixelAt(1, y), Bgra(0, 0, 125, 255));
        EXPECT_EQ(big.PixelAt(2, y), Bgra(0, 0, 175, 255));
        EXPECT_EQ(big.PixelAt(3, y), Bgra(0, 0, 200, 255));
    }
}

TEST(ImageBuffer, ColourFiltersAndAlphaFromBrightness) {
    struct Case {
        int filter;
        uint32_t in, out;
    };
    // Filter 3 inverts the colours (255 - 10 = 245) and keeps the alpha. Filters 1 and 2 are held
    // to exact bytes: white becomes 254 in each channel under 1 and (255, 247, 223) under 2. 0 and
    // the numbers outside 1 to 3 leave the pixel alone.
    const std::vector<Case> cases = {
        {3, Bgra(10, 20, 30, 77), Bgra(245, 235, 225, 77)},
        {1, Bgra(255, 255, 255, 255), Bgra(254, 254, 254, 255)},
        {2, Bgra(255, 255, 255, 255), Bgra(255, 247, 223, 255)},
        {0, Bgra(1, 2, 3, 4), Bgra(1, 2, 3, 4)},
        {4, Bgra(1, 2, 3, 4), Bgra(1, 2, 3, 4)},
        {-1, Bgra(1, 2, 3, 4), Bgra(1, 2, 3, 4)},
    };
    for (const Case& c : cases) {
        CImageBuffer img = FromPixels(1, 1, {c.in});
        img.ApplyColorFilter(c.filter);
        EXPECT_EQ(img.PixelAt(0, 0), c.out) << c.filter;
    }
    // The new alpha is the mean of the three colours, rounded down: 61 / 3 gives 20 and 764 / 3
    // gives 254. The old alphas 0 and 9 play no part.
    CImageBuffer img = FromPixels(2, 1, {Bgra(10, 20, 31, 0), Bgra(255, 255, 254, 9)});
    img.AlphaFromBrightness();
    EXPECT_EQ(img.PixelAt(0, 0), Bgra(10, 20, 31, 20));
    EXPECT_EQ(img.PixelAt(1, 0), Bgra(255, 255, 254, 254));
}

// The alpha plane is every pixel's alpha byte, built on first use and
// following the pixels through every writer (a stale plane would make a rule
// transition reveal through the picture's old pixels).
TEST(ImageBuffer, AlphaPlaneFollowsEveryWriterOfThePixels) {
    // The expected plane, read straight from the pixel vector so that it cannot be stale itself.
    auto alphas = [](const CImageBuffer& img) {
        std::vector<uint8_t> a;
        for (uint32_t p : img.m_pPixels) a.push_back(static_cast<uint8_t>(p >> 24));
        return a;
    };
    auto plane = [](const CImageBuffer& img) {
        // AlphaPlane() is called twice, in no fixed order, so the range holds only if the second
        // call returns the same storage as the first.
        return std::vector<uint8_t>(img.AlphaPlane(), img.AlphaPlane() + img.m_pPixels.size());
    };
    const uint32_t block[4] = {Bgra(1, 2, 3, 10), Bgra(4, 5, 6, 20), Bgra(7, 8, 9, 30), Bgra(0, 0, 0, 40)};
    struct Writer {
        const char* name;
        void (*write)(CImageBuffer&, const uint32_t*);
    };
    // The block put at (4, -1) touches the 5 x 3 picture only at (4, 0), with its third value, so
    // alpha 68 becomes 30 there. With Pixels() the write comes after the call has returned, so the
    // plane cannot be brought up to date inside that call. The last writer doubles the vector, and
    // the plane must grow from 15 to 30 bytes.
    const Writer writers[] = {
        {"SetPixels", [](CImageBuffer& img, const uint32_t* b) { img.SetPixels(1, 1, 2, 2, b); }},
        {"SetPixels off the edge", [](CImageBuffer& img, const uint32_t* b) { img.SetPixels(4, -1, 2, 2, b); }},
        {"Pixels() for writing", [](CImageBuffer& img, const uint32_t*) { img.Pixels()[6] = Bgra(9, 9, 9, 99); }},
        // Colours changed behind its back, then the alpha made from them.
        {"AlphaFromBrightness",
         [](CImageBuffer& img, const uint32_t*) {
             img.m_pPixels[2] = Bgra(90, 90, 90, 0);
             img.AlphaFromBrightness();
         }},
        {"ApplyColorFilter", [](CImageBuffer& img, const uint32_t*) { img.ApplyColorFilter(3); }},
        {"pixels resized from outside",
         [](CImageBuffer& img, const uint32_t*) { img.m_pPixels.assign(img.m_pPixels.size() * 2, 0x7F000000u); }},
    };
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.name);
        std::vector<uint32_t> px;
        for (uint32_t i = 0; i < 15; ++i) px.push_back(Bgra(i, 2 * i, 3 * i, 17 * i));
        CImageBuffer img = FromPixels(5, 3, px);
        // The plane has to exist before the write: a plane first built afterwards would be right
        // even if no writer ever marked it as out of date.
        EXPECT_EQ(plane(img), alphas(img));  // built on first use
        w.write(img, block);
        EXPECT_EQ(plane(img), alphas(img));
        EXPECT_EQ(plane(img), alphas(img));  // and kept while nothing changes
    }
    // Zoomed at load: the plane is the zoomed pixels'.
    std::vector<uint32_t> px(6 * 4);
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint32_t>(i * 11) << 24;
    // 6 x 4 at 1.5 is 9 x 6, so the plane must have 54 bytes, not the 24 of the source.
    const CImageBuffer zoomed = FromPixels(6, 4, px, 1.5f);
    EXPECT_EQ(plane(zoomed), alphas(zoomed));
}

}  // namespace

namespace {

// Every truncation and a few hundred random byte changes of a valid file of
// each format: a decoder either gives a whole picture or nothing, and never
// reads outside its input (the sanitizer build checks that).
TEST(ImageDecode, SurvivesTruncationAndCorruption) {
    std::vector<uint32_t> px;
    for (int i = 0; i < 48; ++i) px.push_back(0x10203040u * i);
    BmpSpec bmp;
    bmp.width = 5;
    bmp.height = 3;
    bmp.bitCount = 8;
    bmp.colorsUsed = 4;
    bmp.palette = std::vector<uint8_t>(16, 0x7F);
    bmp.rows = {{0, 1, 2, 3, 0}, {1, 2, 3, 0, 1}, {2, 3, 0, 1, 2}};
    std::vector<uint8_t> clut(64);
    for (size_t i = 0; i < clut.size(); ++i) clut[i] = static_cast<uint8_t>(i * 7);
    // All three decoders share one signature, so a single loop serves them.
    const struct {
        const char* name;
        bool (*decode)(const uint8_t*, size_t, DecodedImage&);
        std::vector<uint8_t> file;
    } formats[] = {
        {"png", DecodePng, testsupport::BuildPngRgba(8, 6, px)},
        {"tim2", DecodeTim2, BuildTim2({5, 3, 4, 4, -1, std::vector<uint8_t>(16, 3), clut})},
        {"bmp", DecodeBmp, testsupport::BuildBmp(bmp)},
    };
    // A fixed seed makes every run use the same changes, so a failure can be repeated. The low 8
    // bits are shifted out because in such a generator they repeat after short periods.
    uint32_t seed = 1;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
    for (const auto& f : formats) {
        SCOPED_TRACE(f.name);
        DecodedImage img;
        // img is kept for all decodes of this format, so later calls start with a filled image and
        // a refusal has to clear it.
        ASSERT_TRUE(f.decode(f.file.data(), f.file.size(), img));
        for (size_t cut = 0; cut < f.file.size(); ++cut) {
            std::vector<uint8_t> part(f.file.begin(), f.file.begin() + cut);  // its own allocation
            // A cut file is allowed to decode, for the lost bytes may not matter to the picture;
            // only then must the pixel count match the size.
            if (f.decode(part.data(), part.size(), img)) {
                EXPECT_EQ(img.pixels.size(), static_cast<size_t>(img.width) * img.height);
            }
        }
        for (int round = 0; round < 300; ++round) {
            std::vector<uint8_t> bad = f.file;
            // The limit is drawn anew at each check: k = 0 always passes and k = 4 never does, so
            // one to four writes are made. They may hit the same byte or write the value already
            // there, so a good result is allowed too.
            for (int k = 0; k < 1 + static_cast<int>(next() % 4); ++k)
                bad[next() % bad.size()] = static_cast<uint8_t>(next());
            if (f.decode(bad.data(), bad.size(), img)) {
                EXPECT_EQ(img.pixels.size(), static_cast<size_t>(img.width) * img.height);
            } else {
                EXPECT_TRUE(img.pixels.empty());
            }
        }
    }
}

}  // namespace
