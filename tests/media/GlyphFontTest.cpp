#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "media/Display.h"
#include "media/GlyphFont.h"
#include "media/ImageBlend.h"
#include "media/ImageDecode.h"
#include "platform/Glyphs.h"
#include "support/DisplayFakes.h"
#include "support/PictureDump.h"

namespace {

constexpr uint32_t Bgra(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return a << 24 | r << 16 | g << 8 | b; }

// The box font in place of the real faces, the effect globals reset.
struct GlyphFontTest : ::testing::Test {
    test::DisplayFakes fakes;
    CDisplay display;
    std::unique_ptr<plat::IGlyphs> box = plat::CreateBoxGlyphs();
    int W = 64, H = 32;

    void SetUp() override {
        plat::SetGlyphs(box.get());
        ASSERT_TRUE(fakes.Create(display, W, H));
    }
    void TearDown() override {
        if (HasFailure())
            testsupport::DumpPng(::testing::UnitTest::GetInstance()->current_test_info()->name(), display);
        plat::SetGlyphs(nullptr);
        g_nFontEffect = 0;
        g_crFontEffect = 0;
        g_pExtCharImage = nullptr;
    }
    uint32_t At(int x, int y) const { return display.m_pBits[y * W + x]; }
    std::vector<uint32_t> Screen() const { return {display.m_pBits, display.m_pBits + W * H}; }
    void Clear() { std::fill(display.m_pBits, display.m_pBits + W * H, 0); }
};

// n distinct double-byte characters: 0x889F onwards (kanji rows).
std::string Kanji(int index) {
    const int lead = 0x88 + index / 94, trail = 0x9F + index % 94;
    std::string s;
    s += static_cast<char>(lead);
    s += static_cast<char>(trail <= 0xFC ? trail : 0x40 + (trail - 0xFD));
    return s;
}

TEST_F(GlyphFontTest, MeasuresByCharacterKind) {
    struct Case {
        int size;
        std::string text;
        int width;
    };
    const std::vector<Case> cases = {
        {24, "abc", 36},
        {24, "あ", 24},
        {25, "a", 12},
        {25, "aあ", 37},
        {24, "\x82", 12},  // a lead byte at the end is a single byte
        {24, "a\x82", 24},
        {24, "\xB1\xB2", 24},                // half-width katakana are single bytes
        {24, std::string("ab\0cd", 5), 24},  // the text ends at a NUL
        {24, "", 0},
    };
    for (const Case& c : cases) {
        CGlyphFont font(&display, "ＭＳ ゴシック", c.size);
        const SIZE s = font.MeasureText(c.text);
        EXPECT_EQ(s.cx, c.width) << c.text;
        EXPECT_EQ(s.cy, c.size);
    }
}

TEST_F(GlyphFontTest, SizesOutsideTheCacheAreClamped) {
    CGlyphFont tiny(&display, "x", 0), huge(&display, "x", 300), one(&display, "x", 1);
    EXPECT_EQ(tiny.GetSize(), 1);
    EXPECT_EQ(huge.GetSize(), 256);
    EXPECT_EQ(huge.CellCount(), 1);
    // Size 1 has 65536 cells: every index must still chain.
    EXPECT_EQ(one.CellCount(), 65536);
    EXPECT_EQ(one.LruTail(), 65535);
    one.DrawString(0, 0, "ab", 0xFFFFFFFF);
    EXPECT_EQ(one.LruTail(), 65533);
    EXPECT_EQ(one.Cell(one.LruHead()).code, 'b');
    huge.DrawString(0, 0, "あい", 0xFFFFFFFF);  // one cell, reused for each character
    EXPECT_EQ(huge.RenderCount(), 2);
}

TEST_F(GlyphFontTest, CacheReplacesTheLeastRecentlyUsed) {
    CGlyphFont font(&display, "ＭＳ ゴシック", 24);
    ASSERT_EQ(font.CellsPerRow(), 10);
    ASSERT_EQ(font.CellCount(), 100);
    const int first = font.GetGlyphCell(0x41);
    EXPECT_EQ(first, 99);  // the tail of a fresh cache is the last cell
    for (int i = 0; i < 99; ++i) font.GetGlyphCell(static_cast<uint16_t>(0x100 + i));
    EXPECT_EQ(font.RenderCount(), 100);
    font.GetGlyphCell(0x41);  // a hit: no render, now the most recent
    EXPECT_EQ(font.RenderCount(), 100);
    EXPECT_EQ(font.LruHead(), first);
    font.GetGlyphCell(0x42);  // evicts the oldest, 0x100
    EXPECT_EQ(font.RenderCount(), 101);
    font.GetGlyphCell(0x100);  // rendered again
    EXPECT_EQ(font.RenderCount(), 102);
    EXPECT_EQ(font.GetGlyphCell(0x41), first);

    // 101 different characters drawn: the first one is rendered again next time.
    CGlyphFont fresh(&display, "ＭＳ ゴシック", 24);
    std::string text;
    for (int i = 0; i < 101; ++i) text += Kanji(i);
    fresh.DrawString(0, 0, text, 0xFFFFFFFF);
    EXPECT_EQ(fresh.RenderCount(), 101);
    fresh.DrawString(0, 0, Kanji(0), 0xFFFFFFFF);
    EXPECT_EQ(fresh.RenderCount(), 102);
    fresh.DrawString(0, 0, Kanji(100), 0xFFFFFFFF);
    EXPECT_EQ(fresh.RenderCount(), 102);
}

TEST_F(GlyphFontTest, BoxFilterAveragesSixteenCoverageSamples) {
    // Size 6: em 24, the box font inks [3, 9) x [3, 21) for a single byte.
    CGlyphFont font(&display, "box", 6);
    const int cell = font.GetGlyphCell('A');
    const int cx = (cell % font.CellsPerRow()) * 6, cy = (cell / font.CellsPerRow()) * 6;
    auto alpha = [&](int j, int i) { return font.CachePicture().PixelAt(cx + j, cy + i) >> 24; };
    EXPECT_EQ(alpha(0, 0), 255u * 1 >> 4);  // one of 16 samples inked
    EXPECT_EQ(alpha(0, 1), 255u * 4 >> 4);  // one column of four
    EXPECT_EQ(alpha(1, 1), 255u);
    EXPECT_EQ(alpha(2, 1), 255u * 4 >> 4);
    EXPECT_EQ(alpha(1, 5), 255u * 4 >> 4);  // one row of four
    EXPECT_EQ(alpha(3, 3), 0u);
    EXPECT_EQ(font.CachePicture().PixelAt(cx + 1, cy + 1) & 0xFFFFFF, 0xFFFFFFu);  // white
}

TEST_F(GlyphFontTest, EffectPassesAndOffsets) {
    // Size 8: em 32, a single byte inks cell columns 1-2, rows 1-6, fully.
    CGlyphFont font(&display, "box", 8);
    const uint32_t blue = Bgra(0, 0, 255, 255), white = 0xFFFFFFFF;
    g_crFontEffect = 0x000000FF;  // its alpha is not used: the text colour's is

    g_nFontEffect = 2;  // outline: four copies at (2,2) (0,2) (2,0) (0,0), the face at (1,1)
    font.DrawString(0, 0, "A", white);
    EXPECT_EQ(At(1, 1), blue);
    EXPECT_EQ(At(2, 2), white);
    EXPECT_EQ(At(3, 7), white);
    EXPECT_EQ(At(4, 1), blue);
    EXPECT_EQ(At(4, 8), blue);
    EXPECT_EQ(At(1, 8), blue);
    EXPECT_EQ(At(5, 5), 0u);
    EXPECT_EQ(At(0, 0), 0u);

    Clear();
    g_nFontEffect = 1;  // shadow at (1,0) (0,1) (1,1) under the face at (0,0)
    font.DrawString(0, 0, "A", white);
    EXPECT_EQ(At(1, 1), white);
    EXPECT_EQ(At(3, 7), blue);
    EXPECT_EQ(At(3, 1), blue);
    EXPECT_EQ(At(1, 7), blue);
    EXPECT_EQ(At(0, 1), 0u);

    Clear();
    g_nFontEffect = 6;  // outline with the effect pass left out: the face alone, at (1,1)
    font.DrawString(0, 0, "A", white);
    EXPECT_EQ(At(1, 1), 0u);
    EXPECT_EQ(At(2, 2), white);
    const std::vector<uint32_t> faceOnly = Screen();
    EXPECT_EQ(std::count(faceOnly.begin(), faceOnly.end(), white), 2 * 6);
    EXPECT_EQ(std::count(faceOnly.begin(), faceOnly.end(), blue), 0);

    Clear();
    g_nFontEffect = 10;  // the effect pass alone, in the text colour's alpha
    font.DrawString(0, 0, "A", 0x80FFFFFF);
    EXPECT_EQ(At(2, 2) & 0xFFFF00, 0u);
    EXPECT_GT(At(2, 2) & 0xFF, 0u);
    EXPECT_LT(At(2, 2) & 0xFF, 255u);

    // Each pass starts at x; characters advance by size / 2 and size.
    Clear();
    g_nFontEffect = 0;
    font.DrawString(10, 0, "Aあ", white);
    EXPECT_EQ(At(11, 1), white);
    EXPECT_EQ(At(14, 1), 0u);
    EXPECT_EQ(At(15, 1), white);  // "あ" starts at 14, inks columns 1-6
    EXPECT_EQ(At(20, 1), white);
    EXPECT_EQ(At(21, 1), 0u);
}

TEST_F(GlyphFontTest, TextFarOffTheScreenDrawsNothing) {
    // Positions near the ends of the integer range: the pen and the effect
    // offsets are carried wide, so nothing overflows and nothing lands on screen.
    CGlyphFont font(&display, "box", 8);
    g_nFontEffect = 2;
    for (int x : {INT32_MAX - 3, INT32_MIN}) {
        for (int y : {INT32_MAX - 1, INT32_MIN, 0}) {
            font.DrawString(x, y, "aあa", 0xFFFFFFFF);
            font.DrawString(x, y, "aあa", 0x80FF0000);
        }
    }
    EXPECT_EQ(Screen(), std::vector<uint32_t>(W * H, 0));
}

TEST_F(GlyphFontTest, WhiteAndColouredTextBlendTheCoverage) {
    CGlyphFont font(&display, "box", 6);
    font.DrawString(0, 0, "A", 0xFFFFFFFF);  // a blit of the cell
    EXPECT_EQ(At(1, 1), 0xFFFFFFFFu);
    EXPECT_EQ(At(0, 1), Bgra(63, 63, 63, 63));  // coverage 63: W = 32
    font.DrawString(0, 8, "A", 0xFFFF0000);     // tinted: through the triangles
    EXPECT_EQ(At(1, 9), Bgra(255, 0, 0, 255));
    EXPECT_EQ(At(0, 9), Bgra(63, 0, 0, 63));
}

TEST_F(GlyphFontTest, ExternalCharactersComeFromTheFontPicture) {
    // Cells of 8 x 8; cell n has red = n x 10, green = x, blue = y.
    DecodedImage d;
    d.width = 8 * 8;
    d.height = 8;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < d.width; ++x) d.pixels.push_back(Bgra((x / 8) * 10, (x % 8) * 8, y * 8, 200));
    CImageBuffer picture(&display, std::move(d));
    g_pExtCharImage = &picture;

    CGlyphFont same(&display, "box", 8);   // one sample column per picture column
    int cell = same.GetGlyphCell(0x45F0);  // F0 45: cell 5
    int cx = (cell % same.CellsPerRow()) * 8, cy = (cell / same.CellsPerRow()) * 8;
    EXPECT_EQ(same.CachePicture().PixelAt(cx + 3, cy + 6), Bgra(50, 24, 48, 200));

    CGlyphFont half(&display, "box", 4);  // each pixel averages a 2 x 2 block
    cell = half.GetGlyphCell(0x45F0);
    cx = (cell % half.CellsPerRow()) * 4, cy = (cell / half.CellsPerRow()) * 4;
    EXPECT_EQ(half.CachePicture().PixelAt(cx + 1, cy + 2), Bgra(50, (16 + 24) / 2, (32 + 40) / 2, 200));

    // Drawn in the picture's colours tinted by the text colour.
    // Pixel (50, 20, 36, alpha 200): tint 64 halves the colour to (25, 10, 18),
    // W = floor(0xC8321424 x 129 / 2^32) = 100.
    half.DrawString(0, 0, "\xF0\x45", 0xFF808080);
    EXPECT_EQ(At(1, 2), Bgra(19, 7, 14, 199));

    // Trail bytes below 0x40 and a missing picture go to the font.
    // (F0 3F is no character, so the font leaves it blank: white at alpha 0.)
    const int low = half.GetGlyphCell(0x3FF0);
    EXPECT_EQ(half.CachePicture().PixelAt((low % half.CellsPerRow()) * 4 + 1, (low / half.CellsPerRow()) * 4 + 1),
              0x00FFFFFFu);
    g_pExtCharImage = nullptr;
    CGlyphFont none(&display, "box", 8);
    cell = none.GetGlyphCell(0x45F0);
    EXPECT_EQ(none.CachePicture().PixelAt((cell % none.CellsPerRow()) * 8 + 2, (cell / none.CellsPerRow()) * 8 + 2),
              0xFFFFFFFFu);
}

// Characters of scattered ink: a few blocks and dots at random 4x-sample
// places, seeded by the character, so the box filter leaves every kind of
// partial coverage and neighbouring copies of the outline overlap softly.
class SpeckleGlyphs : public plat::IGlyphs {
    class Face : public plat::IGlyphFace {
    public:
        explicit Face(int em) : m_em(em) {}
        int Render(std::string_view c, uint8_t* coverage, int width, int height, int stride) override {
            uint32_t seed = 2166136261u;
            for (char ch : c) seed = (seed ^ static_cast<uint8_t>(ch)) * 16777619u;
            auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
            const int advance = c.size() == 2 ? m_em : m_em / 2;
            for (int n = 0; n < 6; ++n) {
                const int x0 = static_cast<int>(next() % advance), y0 = static_cast<int>(next() % m_em);
                const int w = n < 3 ? 1 + static_cast<int>(next() % (m_em / 2 + 1)) : 1 + static_cast<int>(next() % 3);
                const int h = n < 3 ? 1 + static_cast<int>(next() % (m_em / 2 + 1)) : 1 + static_cast<int>(next() % 3);
                for (int y = y0; y < std::min(y0 + h, height); ++y)
                    for (int x = x0; x < std::min({x0 + w, width, advance}); ++x) coverage[y * stride + x] = 255;
            }
            return advance;
        }
        std::string FamilyName() const override { return "Speckle"; }

    private:
        int m_em;
    };

public:
    std::unique_ptr<plat::IGlyphFace> OpenFace(std::string_view, int em) override { return std::make_unique<Face>(em); }
    std::vector<plat::FaceInfo> ListJapaneseFaces() override { return {}; }
};

TEST(GlyphFontEffects, ShadowsAndOutlinesGiveTheReferenceBytes) {
    // The shadow and outline copies of a character are drawn together; with
    // the SIMD forms off every copy is drawn one by one, which is the
    // reference.  Sizes, colours (white, tinted, translucent), pens off every
    // edge, single- and double-byte neighbours, partial dirty areas, a cache
    // small enough to render cells again, and external characters in the line.
    test::DisplayFakes fakes;
    CDisplay display;
    const int W = 120, H = 48;
    ASSERT_TRUE(fakes.Create(display, W, H));
    SpeckleGlyphs speckle;
    plat::SetGlyphs(&speckle);
    DecodedImage ext;
    ext.width = 4 * 16;
    ext.height = 16;
    for (int i = 0; i < ext.width * ext.height; ++i) ext.pixels.push_back((i * 2654435761u) | 0x80000000u);
    CImageBuffer extPicture(&display, std::move(ext));
    g_pExtCharImage = &extPicture;

    uint32_t seed = 99;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
    const int sizes[] = {5, 8, 13, 24, 70};
    const ARGB colours[] = {0xFFFFFFFF, 0xFF20C0FF, 0xFF000000, 0x80FFFFFF, 0xFE102030};
    const ARGB effectColours[] = {0xFF000000, 0x00FFFFFF, 0x00FF4010};
    for (int round = 0; round < 240; ++round) {
        const int size = sizes[round % 5];
        g_nFontEffect = 1 + (round / 5) % 2;
        g_crFontEffect = effectColours[round % 3];
        const ARGB colour = colours[(round / 2) % 5];
        std::string text;
        for (int n = size > 60 ? 10 + static_cast<int>(next() % 6) : 1 + static_cast<int>(next() % 9); n > 0; --n) {
            switch (next() % 4) {
            case 0: text += static_cast<char>('A' + next() % 26); break;
            case 1: text += "\xF0" + std::string(1, static_cast<char>(0x40 + next() % 4)); break;
            default: text += static_cast<char>(0x88 + next() % 3); text += static_cast<char>(0x9F + next() % 90);
            }
        }
        const int x = static_cast<int>(next() % (W + 2 * size)) - 2 * size;
        const int y = static_cast<int>(next() % (H + size)) - size;
        const RECT dirty{static_cast<int>(next() % W), static_cast<int>(next() % H), W - static_cast<int>(next() % 20),
                         H - static_cast<int>(next() % 10)};
        std::vector<uint32_t> out[2];
        for (int pass = 0; pass < 2; ++pass) {
            blend::SetSimdEnabled(pass == 0);
            // A fresh font each time: the same cells, rendered in the same order.
            CGlyphFont font(&display, "speckle", size);
            for (int i = 0; i < W * H; ++i)
                display.m_pBits[i] = static_cast<uint32_t>(i) * 2246822519u ^ static_cast<uint32_t>(round);
            display.ClearDirty();
            display.MarkDirty(round % 3 ? RECT{0, 0, W, H} : dirty);
            font.DrawString(x, y, text, colour);
            font.DrawString(x + size / 3, y + 1, text, colour);  // again, over itself, from the cache
            out[pass] = std::vector<uint32_t>(display.m_pBits, display.m_pBits + W * H);
        }
        blend::SetSimdEnabled(true);
        ASSERT_EQ(out[0], out[1]) << "round " << round << " size " << size << " effect " << g_nFontEffect << " at " << x
                                  << "," << y;
    }
    plat::SetGlyphs(nullptr);
    g_pExtCharImage = nullptr;
    g_nFontEffect = 0;
    g_crFontEffect = 0;
}

TEST(GlyphFontReal, JapaneseTextDrawsStably) {
    test::DisplayFakes fakes;
    CDisplay display;
    ASSERT_TRUE(fakes.Create(display, 240, 40));
    const std::string text = "日本語のテキスト、ＡＢＣ abc";
    CGlyphFont font(&display, "ＭＳ ゴシック", 24);
    font.DrawString(4, 4, text, 0xFFFFFFFF);
    const std::vector<uint32_t> first(display.m_pBits, display.m_pBits + 240 * 40);
    const auto inked = std::count_if(first.begin(), first.end(), [](uint32_t p) { return p != 0; });
    EXPECT_GT(inked, 600);
    // Some pixels are partly covered (the box filter), none outside the line.
    EXPECT_TRUE(std::any_of(first.begin(), first.end(), [](uint32_t p) { return p != 0 && p != 0xFFFFFFFF; }));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 240; ++x)
            if (y < 4 || y >= 28 || x < 4) {
                EXPECT_EQ(first[y * 240 + x], 0u) << x << "," << y;
            }
    // A second font of the same face draws the same bytes.
    std::fill(display.m_pBits, display.m_pBits + 240 * 40, 0);
    CGlyphFont again(&display, "ＭＳ ゴシック", 24);
    again.DrawString(4, 4, text, 0xFFFFFFFF);
    EXPECT_EQ(std::vector<uint32_t>(display.m_pBits, display.m_pBits + 240 * 40), first);
    if (HasFailure()) testsupport::DumpPng("GlyphFontReal", display);
}

}  // namespace
