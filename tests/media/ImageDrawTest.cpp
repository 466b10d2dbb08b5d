/*
 * Draws small generated pictures onto a fake display and compares the resulting pixels with values
 * worked out by hand or with a second way of drawing the same thing. The fixture owns the display
 * and the pictures, and its helpers fill, read and snapshot the display's pixel memory, so a
 * typical test fills the background, draws, then checks single pixels or the whole screen. Some
 * tests use a slower or simpler path as the reference: triangles against blits and quads, or the
 * plain blend code against the SIMD code. The last test needs no display and checks loading from
 * files in a temporary folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "base/Random.h"
#include "media/Display.h"
#include "media/ImageBlend.h"
#include "media/ImageBuffer.h"
#include "media/ImageDecode.h"
#include "media/PngWrite.h"
#include "support/DisplayFakes.h"
#include "support/ImageFixtures.h"
#include "support/PictureDump.h"
#include "support/TempGameFolder.h"

namespace {

// Packs 0xAARRGGBB. Nothing is masked, so each argument must already lie in 0 to 255 or it spills
// into its neighbour; callers with larger formulas apply & 255 first.
constexpr uint32_t Bgra(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return a << 24 | r << 16 | g << 8 | b; }

struct ImageDrawTest : ::testing::Test {
    test::DisplayFakes fakes;
    CDisplay display;
    // At, Fill and Screen take the screen size from here, not from the display. A test that wants
    // another size must change W and H and call Create again with them, or the helpers address the
    // wrong pixels.
    int W = 32, H = 24;

    void SetUp() override { ASSERT_TRUE(fakes.Create(display, W, H)); }
    void TearDown() override {
        if (HasFailure())
            testsupport::DumpPng(::testing::UnitTest::GetInstance()->current_test_info()->name(), display);
        // The switch is global to the blend code, so it is turned back on here even when a failed
        // ASSERT leaves a test early with it off.
        blend::SetSimdEnabled(true);
    }
    // Rows lie W pixels apart with no padding, top row first. There is no bounds check.
    uint32_t At(int x, int y) const { return display.m_pBits[y * W + x]; }
    void Fill(uint32_t v) { std::fill(display.m_pBits, display.m_pBits + W * H, v); }
    std::vector<uint32_t> Screen() const { return {display.m_pBits, display.m_pBits + W * H}; }

    // A picture whose pixel (x, y) is f(x, y).
    template <class F>
    CImageBuffer* Picture(int w, int h, F f, float zoom = 1.0f) {
        // Pixels are appended row by row with x running fastest, which is the order the decoded
        // image is expected to have.
        DecodedImage d;
        d.width = w;
        d.height = h;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) d.pixels.push_back(f(x, y));
        // The fixture keeps ownership and hands out a plain pointer. It stays valid when the
        // vector grows, because only the unique_ptr moves, and it dies with the fixture.
        pictures.push_back(std::make_unique<CImageBuffer>(&display, std::move(d), zoom));
        return pictures.back().get();
    }
    // Opaque, every pixel distinct: red = x, green = y.
    CImageBuffer* Gradient(int w, int h) {
        // Distinct only up to 256 by 256, since x and y each go into one byte.
        return Picture(w, h, [](int x, int y) { return Bgra(x, y, 7, 255); });
    }
    // Declared after display so that it is destroyed first: the pictures were given a pointer to
    // the display.
    std::vector<std::unique_ptr<CImageBuffer>> pictures;
};

TEST_F(ImageDrawTest, OpaqueWhiteBlitCopiesEvenAlmostOpaqueAlphas) {
    CImageBuffer* img = Picture(2, 1, [](int x, int) { return x ? Bgra(1, 2, 3, 252) : Bgra(4, 5, 6, 254); });
    // Alphas 254 and 252 still count as opaque, so the blit copies the pixels, alpha byte
    // included, instead of blending them.
    ASSERT_TRUE(img->m_bOpaque);
    Fill(Bgra(100, 100, 100, 0));
    img->Blit(3, 4, 2, 1, 0, 0, 0xFFFFFFFF);
    EXPECT_EQ(At(3, 4), Bgra(4, 5, 6, 254));
    EXPECT_EQ(At(4, 4), Bgra(1, 2, 3, 252));
    EXPECT_EQ(At(5, 4), Bgra(100, 100, 100, 0));
}

TEST_F(ImageDrawTest, BlitBlendsTransparentPicturesWithTheWholePixelWeight) {
    CImageBuffer* img = Picture(4, 1, [](int x, int) {
        // Over an empty background each channel becomes floor(channel x W / 128), with the source
        // alpha taken as 255. W comes from the whole 32-bit pixel: floor(pixel x 129 / 2^32) at
        // full colour alpha. White at alpha 128 gives 65 and black gives 64, because the colour
        // bytes below the alpha tip the rounding.
        const uint32_t px[4] = {Bgra(200, 100, 50, 255), Bgra(255, 255, 255, 128), Bgra(0, 0, 0, 128),
                                Bgra(255, 255, 255, 7)};
        return px[x];
    });
    ASSERT_FALSE(img->m_bOpaque);
    Fill(Bgra(0, 0, 0, 0));
    img->Blit(0, 0, 4, 1, 0, 0, 0xFFFFFFFF);
    EXPECT_EQ(At(0, 0), Bgra(200, 100, 50, 255));   // opaque comes out exactly (W = 128)
    EXPECT_EQ(At(1, 0), Bgra(129, 129, 129, 129));  // W = 65 for white at alpha 128
    EXPECT_EQ(At(2, 0), Bgra(0, 0, 0, 127));        // W = 64 for black at alpha 128
    // If it were blended, this pixel would get W = 4 and leave 7 in every channel, so zero shows
    // that it was skipped.
    EXPECT_EQ(At(3, 0), 0u);                        // alpha below 8: skipped
    // The colour's alpha scales: E = floor(128 x 129 / 255) = 64, W = 63.
    Fill(Bgra(0, 0, 0, 0));
    img->Blit(0, 1, 1, 1, 0, 0, 0x80FFFFFF);
    // With W = 63: 200 x 63 / 128 = 98, 100 gives 49, 50 gives 24, and alpha 255 gives 125, all
    // rounded down.
    EXPECT_EQ(At(0, 1), Bgra(98, 49, 24, 125));
    // Alpha 0 draws nothing.
    img->Blit(0, 2, 4, 1, 0, 0, 0x00FFFFFF);
    EXPECT_EQ(At(0, 2), 0u);
}

TEST_F(ImageDrawTest, BlitClipsInTheSpecifiedOrder) {
    W = 200, H = 120;
    // The first checks below run without a Fill and rely on a newly created display being all
    // zero.
    ASSERT_TRUE(fakes.Create(display, W, H));
    CImageBuffer* img = Gradient(100, 100);
    // A negative source position moves the destination instead: srcX = -10
    // at x = 50 draws the picture's first 90 columns at x = 60.
    img->Blit(50, 0, 100, 100, -10, 0, 0xFFFFFFFF);
    EXPECT_EQ(At(59, 0), 0u);
    EXPECT_EQ(At(60, 5), Bgra(0, 5, 7, 255));
    EXPECT_EQ(At(149, 5), Bgra(89, 5, 7, 255));
    EXPECT_EQ(At(150, 5), 0u);

    Fill(0);
    img->Blit(-5, -3, 100, 100, 0, 0, 0xFFFFFFFF);  // negative destination moves the source
    // Source column 5 and row 3 land on the corner, which leaves 95 columns and 97 rows to draw.
    // Hence the last pixel is at (94, 96).
    EXPECT_EQ(At(0, 0), Bgra(5, 3, 7, 255));
    EXPECT_EQ(At(94, 96), Bgra(99, 99, 7, 255));
    EXPECT_EQ(At(95, 0), 0u);
    EXPECT_EQ(At(0, 97), 0u);

    Fill(0);
    img->Blit(150, 80, 100, 100, 0, 0, 0xFFFFFFFF);  // screen edges
    // 199 - 150 = 49 and 119 - 80 = 39 give the source pixel at the bottom right corner.
    EXPECT_EQ(At(199, 119), Bgra(49, 39, 7, 255));
    img->Blit(0, 0, 100, 100, 90, 95, 0xFFFFFFFF);  // source rows and columns past the picture
    // From column 90 and row 95 only 10 columns and 5 rows remain, so the last picture pixel lands
    // at (9, 4).
    EXPECT_EQ(At(9, 4), Bgra(99, 99, 7, 255));
    EXPECT_EQ(At(10, 4), 0u);
    EXPECT_EQ(At(9, 5), 0u);
    // Absurd positions draw nothing and do not overflow.
    Fill(0);
    img->Blit(INT32_MAX - 5, INT32_MIN + 5, 100, 100, INT32_MIN, INT32_MAX, 0xFFFFFFFF);
    img->Blit(0, 0, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, 0xFFFFFFFF);
    // Tinted blits go through the quad, whose source end is the start plus the size.
    img->Blit(INT32_MAX - 5, 0, INT32_MAX, 10, 5, 5, 0xFFFF0000);
    img->Blit(INT32_MIN + 5, 0, INT32_MIN, 10, -5, -5, 0xFFFF0000);
    // The source width here is 2^32 - 1, which does not fit in an int.
    img->DrawQuad(0, 0, 10, 10, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 0xFFFFFFFF, 0);
    EXPECT_EQ(Screen(), std::vector<uint32_t>(W * H, 0));
}

TEST_F(ImageDrawTest, EveryDrawStaysInsideTheDirtySpansAndThePictureSpans) {
    CImageBuffer* img = Picture(10, 10, [](int x, int) { return x >= 3 && x < 7 ? Bgra(9, 9, 9, 255) : 0u; });
    Fill(Bgra(1, 1, 1, 1));
    display.ClearDirty();
    // Right and bottom are exclusive, so only row 2 from x = 4 to 29 may change.
    display.MarkDirty(RECT{4, 2, 30, 3});
    img->Blit(0, 0, 10, 10, 0, 0, 0xFFFFFFFF);
    img->DrawQuad(0, 0, 10, 10, 0, 0, 10, 10, 0xFFFF0000, 0);
    // x0 > x1 mirrors the picture: column c lands at x = 19 - c, so the solid columns 3 to 6 cover
    // x = 16 down to 13.
    img->DrawQuad(20, 0, 10, 10, 0, 0, 10, 10, 0xFFFFFFFF, 0);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            // The unmirrored draws would cover x = 3 to 6, but the dirty area cuts off x = 3. The
            // mirrored one lies wholly inside it.
            const bool drawn = y == 2 && ((x >= 4 && x < 7) || (x >= 13 && x < 17));
            if (!drawn) {
                EXPECT_EQ(At(x, y), Bgra(1, 1, 1, 1)) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(At(4, 2), Bgra(9, 0, 0, 255));   // red tint over the copy
    EXPECT_EQ(At(16, 2), Bgra(9, 9, 9, 255));  // mirrored copy, column 3 at x = 16
}

TEST_F(ImageDrawTest, TrianglesMatchTheBlitAtOneToOne) {
    // Alpha runs from 40 to 227, so every pixel blends. A pixel drawn twice would come out
    // different, which opaque pixels would hide.
    CImageBuffer* img = Picture(12, 9, [](int x, int y) { return Bgra(x * 20, y * 25, 99, 40 + x * 17); });
    Fill(Bgra(10, 20, 30, 40));
    img->Blit(3, 2, 12, 9, 0, 0, 0xFFFFFFFF);
    const std::vector<uint32_t> viaBlit = Screen();
    Fill(Bgra(10, 20, 30, 40));
    // Vertices are x, y, u, v. Both triangles share the edge from tl to br, and the picture maps
    // one texel to one pixel.
    const TEX_VERTEX tl{3, 2, 0, 0}, tr{15, 2, 12, 0}, br{15, 11, 12, 9}, bl{3, 11, 0, 9};
    img->DrawTriangle(tl, tr, br, 0xFFFFFFFF, 0);
    img->DrawTriangle(tl, br, bl, 0xFFFFFFFF, 0);
    EXPECT_EQ(Screen(), viaBlit);  // no seam on the diagonal, no pixel twice
    // The other winding draws the same.
    Fill(Bgra(10, 20, 30, 40));
    img->DrawTriangle(tl, br, tr, 0xFFFFFFFF, 0);
    img->DrawTriangle(tl, bl, br, 0xFFFFFFFF, 0);
    EXPECT_EQ(Screen(), viaBlit);
}

TEST_F(ImageDrawTest, MirroredQuadsDrawMirrored) {
    CImageBuffer* img = Gradient(4, 3);
    // x0 > x1: columns reversed.
    img->DrawQuad(14, 0, 10, 3, 0, 0, 4, 3, 0xFFFFFFFF, 0);
    // The covered columns are still 10 to 13, as for an unmirrored quad from 10 to 14; only the
    // order of the texels changes.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(At(10 + x, y), Bgra(3 - x, y, 7, 255)) << x << "," << y;
    // y0 > y1: rows reversed.
    img->DrawQuad(0, 8, 4, 5, 0, 0, 4, 3, 0xFFFFFFFF, 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(At(x, 5 + y), Bgra(x, 2 - y, 7, 255)) << x << "," << y;
    // Both: turned by 180 degrees.
    img->DrawQuad(24, 13, 20, 10, 0, 0, 4, 3, 0xFFFFFFFF, 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(At(20 + x, 10 + y), Bgra(3 - x, 2 - y, 7, 255)) << x << "," << y;
}

TEST_F(ImageDrawTest, TintedAndAdditiveTriangles) {
    CImageBuffer* img = Picture(4, 4, [](int, int) { return Bgra(200, 100, 255, 255); });
    // Tint 0x80 gives t = 64: s = floor(byte x 64 / 128).
    Fill(0);
    img->DrawQuad(0, 0, 4, 4, 0, 0, 4, 4, 0xFF8080FF, 0);
    // 200 x 64 / 128 = 100 and 100 x 64 / 128 = 50, while the full blue tint leaves 255 unchanged.
    EXPECT_EQ(At(1, 1), Bgra(100, 50, 255, 255));
    // Additive white over white keeps 255.
    CImageBuffer* white = Picture(4, 4, [](int, int) { return 0xFFFFFFFF; });
    Fill(0xFFFFFFFF);
    white->DrawQuad(0, 0, 4, 4, 0, 0, 4, 4, 0xFFFFFFFF, 1);
    EXPECT_EQ(At(2, 2), 0xFFFFFFFFu);
    // Additive at half alpha: E = 64, W = floor(0xFFFFFFFF x 64 / 2^32) = 63.
    Fill(Bgra(10, 10, 10, 10));
    white->DrawQuad(0, 0, 4, 4, 0, 0, 4, 4, 0x80FFFFFF, 1);
    // Each channel, alpha included, gains floor(255 x 63 / 128) = 125 on top of the 10 already
    // there.
    EXPECT_EQ(At(2, 2), Bgra(135, 135, 135, 135));
    // Texels outside the picture are skipped.
    Fill(0);
    // The source is 8 texels wide but the picture only 4, so the right half of the quad has
    // nothing to draw. The colour is one blue step below white, which makes this a tinted draw.
    white->DrawQuad(0, 0, 8, 4, 0, 0, 8, 4, 0xFFFFFFFE, 0);
    EXPECT_NE(At(3, 0), 0u);
    EXPECT_EQ(At(4, 0), 0u);
}

TEST_F(ImageDrawTest, OneToOneQuadsGiveTheTrianglesBytes) {
    // Tinted and additive quads at whole pixels take the row path; the two
    // triangles they stand for are the reference: every position (off every
    // edge too), source offset (also outside the picture), colour and dirty
    // area must give the same bytes.
    CImageBuffer* img = Picture(13, 11, [](int x, int y) {
        // Mixes clear, fully opaque and in-between alphas in neighbouring pixels, so rows keep
        // switching between skipping, storing and blending.
        const uint32_t a = (x + y) % 5 == 0 ? 0 : (x * y) % 3 == 0 ? 255 : static_cast<uint32_t>(x * 19 + y * 7) & 255;
        return Bgra((x * 37) & 255, (y * 53) & 255, (x * y * 11) & 255, a);
    });
    // A fixed seed makes a failing round repeat exactly.
    rnd::Seed(31);
    for (int round = 0; round < 300; ++round) {
        const int x = rnd::Rand() % (W + 30) - 15, y = rnd::Rand() % (H + 24) - 12;
        const int w = 1 + rnd::Rand() % 18, h = 1 + rnd::Rand() % 15;
        // Offsets run from -4 to 15 and from -3 to 12 on a 13 by 11 picture, so the source can
        // start before it, inside it or past its far edge.
        const int sx = rnd::Rand() % 20 - 4, sy = rnd::Rand() % 16 - 3;
        // Every fourth round inverts the alpha bits, which brings in alphas the shifted random
        // values alone may seldom give.
        const ARGB color = static_cast<uint32_t>(rnd::Rand()) << 17 ^ static_cast<uint32_t>(rnd::Rand()) << 2 ^
                           static_cast<uint32_t>(round % 4 == 0 ? 0xFF000000u : 0);
        const int flags = round % 3 == 0 ? 1 : 0;
        // The left edge can exceed the right and the top the bottom, so some rounds have an empty
        // or inverted dirty area.
        const RECT dirty{rnd::Rand() % W, rnd::Rand() % H, W - rnd::Rand() % 8, H - rnd::Rand() % 6};
        std::vector<uint32_t> out[2];
        // All random values are drawn before this loop, so both passes get the same job. The
        // background is rebuilt in each pass because blending reads it.
        for (int pass = 0; pass < 2; ++pass) {
            for (int i = 0; i < W * H; ++i) display.m_pBits[i] = Bgra(i & 255, (i * 3) & 255, 77, (i * 5) & 255);
            display.ClearDirty();
            display.MarkDirty(round % 2 ? RECT{0, 0, W, H} : dirty);
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            const float fw = static_cast<float>(w), fh = static_cast<float>(h);
            const float u = static_cast<float>(sx), v = static_cast<float>(sy);
            if (pass == 0) {
                img->DrawQuad(fx, fy, fx + fw, fy + fh, sx, sy, sx + w, sy + h, color, flags);
            } else {
                const TEX_VERTEX tl{fx, fy, u, v}, tr{fx + fw, fy, u + fw, v}, br{fx + fw, fy + fh, u + fw, v + fh},
                    bl{fx, fy + fh, u, v + fh};
                img->DrawTriangle(tl, tr, br, color, flags);
                img->DrawTriangle(tl, br, bl, color, flags);
            }
            out[pass] = Screen();
        }
        // ASSERT ends the test at the first bad round, so the picture dumped by TearDown is the
        // triangle version of that round.
        ASSERT_EQ(out[0], out[1]) << "round " << round << " at " << x << "," << y << " size " << w << "x" << h
                                  << " source " << sx << "," << sy;
    }
}

TEST_F(ImageDrawTest, ZoomedPicturesDrawAtTheirUnzoomedSize) {
    CImageBuffer* img = Picture(
        2, 1, [](int x, int) { return Bgra(0, 0, x ? 200 : 100, 255); }, 2.0f);
    // The zoomed width is what is stored. Texel 1 has its centre at (1 + 0.5) / 2 - 0.5 = 0.25 of
    // the way from the first source pixel to the second: 100 + 0.25 x 100 = 125.
    ASSERT_EQ(img->m_nWidth, 4);  // 100, 125, 175, 200
    // Size and source position are given in unzoomed pixels; u is doubled to find the texel.
    img->Blit(0, 0, 2, 1, 0, 0, 0xFFFFFFFF);
    EXPECT_EQ(At(0, 0), Bgra(0, 0, 125, 255));  // centre u = 0.5 -> texel 1
    EXPECT_EQ(At(1, 0), Bgra(0, 0, 200, 255));  // centre u = 1.5 -> texel 3
    EXPECT_EQ(At(2, 0), 0u);
}

TEST_F(ImageDrawTest, EmptyPicturesDrawNothing) {
    // One picture is empty from the start and the other failed to load. Both must behave alike in
    // every kind of draw.
    CImageBuffer empty(&display, DecodedImage{}, 1.0f);
    CImageBuffer missing(&display, "no-such-file.png", 1.0f);
    for (CImageBuffer* img : {&empty, &missing}) {
        EXPECT_FALSE(img->HasPixels());
        EXPECT_EQ(img->m_nWidth, 0);
        img->Blit(0, 0, 10, 10, 0, 0, 0xFFFFFFFF);
        img->DrawQuad(0, 0, 10, 10, 0, 0, 10, 10, 0xFF123456, 0);
        img->DrawTriangle({0, 0, 0, 0}, {10, 0, 10, 0}, {10, 10, 10, 10}, 0xFFFFFFFF, 1);
    }
    EXPECT_EQ(Screen(), std::vector<uint32_t>(W * H, 0));
}

TEST_F(ImageDrawTest, SimdAndPlainFormsDrawTheSameBytes) {
    W = 96, H = 64;
    ASSERT_TRUE(fakes.Create(display, W, H));
    rnd::Seed(99);
    CImageBuffer* img = Picture(40, 30, [](int x, int y) {
        // About a fifth of the pixels get alpha 3, below the limit of 8, so skipped pixels sit
        // between blended ones.
        const uint32_t a = (x * 37 + y * 11) % 5 == 0 ? 3 : static_cast<uint32_t>((x * 13 + y * 29) & 255);
        return Bgra((x * 7) & 255, (y * 9) & 255, (x * y) & 255, a);
    });
    // Gives positions in steps of 1/16 from -10 to just under range - 10, so shapes start between
    // pixels and cross the screen edges.
    auto f = [](int range) { return static_cast<float>(rnd::Rand() % (range * 16)) / 16.0f - 10.0f; };
    std::vector<uint32_t> out[2];
    for (int pass = 0; pass < 2; ++pass) {
        blend::SetSimdEnabled(pass == 1);
        // Reseeding replays the same sequence of shapes and colours in both passes. The draw calls
        // must not depend on the pass, or the two would drift apart.
        rnd::Seed(7);
        Fill(Bgra(50, 60, 70, 80));
        for (int i = 0; i < 60; ++i) {
            display.MarkDirty(RECT{0, 0, W, H});
            const ARGB color = static_cast<uint32_t>(rnd::Rand()) << 17 ^ static_cast<uint32_t>(rnd::Rand()) << 2;
            switch (i % 3) {
            // Forcing the colour to white leaves only the alpha random, so this case covers the
            // untinted blit.
            case 0: img->Blit(static_cast<int>(f(100)), static_cast<int>(f(70)), 40, 30, 0, 0, color | 0xFFFFFF); break;
            case 1: img->DrawQuad(f(110), f(80), f(110), f(80), 0, 0, 40, 30, color, i & 4); break;
            default:
                img->DrawTriangle({f(110), f(80), f(40), f(30)}, {f(110), f(80), f(40), f(30)},
                                  {f(110), f(80), f(40), f(30)}, color, i & 8);
                break;
            }
        }
        out[pass] = Screen();
    }
    EXPECT_EQ(out[0], out[1]);
    // Equal screens alone would also pass if nothing had been drawn, so this counts the pixels
    // that still hold the background.
    const auto untouched = std::count(out[0].begin(), out[0].end(), Bgra(50, 60, 70, 80));
    EXPECT_LT(untouched, W * H / 2);  // the calls really drew
}

// Turned pictures drawn whole and untinted (the warp and rotation effects)
// store opaque texels and skip clear ones in the fast forms: a mesh of small
// turned triangles over a picture of every kind of alpha, clipped by dirty
// areas, must give the reference's bytes.
TEST_F(ImageDrawTest, TurnedMeshesGiveTheReferenceBytes) {
    W = 120, H = 90;
    ASSERT_TRUE(fakes.Create(display, W, H));
    // The values sit around the limits: 7 is skipped and 8 is the first alpha drawn; 251 still
    // blends while 252 already counts as opaque.
    const uint32_t alphas[] = {0, 3, 7, 8, 100, 251, 252, 254, 255, 255, 255};
    CImageBuffer* img = Picture(70, 50, [&](int x, int y) {
        // Dividing x by 3 gives runs of three pixels with the same alpha, and y x 5 shifts the
        // runs from row to row.
        return Bgra((x * 7) & 255, (y * 9) & 255, (x * y) & 255, alphas[(x / 3 + y * 5) % std::size(alphas)]);
    });
    std::vector<uint32_t> out[2];
    for (int pass = 0; pass < 2; ++pass) {
        blend::SetSimdEnabled(pass == 1);
        rnd::Seed(5);
        // Filled once per pass; the six frames draw over each other, so an early difference can
        // carry into later blends.
        for (int i = 0; i < W * H; ++i) display.m_pBits[i] = Bgra(i & 255, (i * 3) & 255, 77, (i * 5) & 255);
        for (int frame = 0; frame < 6; ++frame) {
            display.ClearDirty();
            display.MarkDirty(frame % 2 ? RECT{0, 0, W, H} : RECT{rnd::Rand() % 40, rnd::Rand() % 30, 100, 80});
            const double turn = 0.3 * frame + 0.1;
            // Depends only on c, r and the frame's turn, so neighbouring cells get identical
            // coordinates for a shared corner and their edges meet exactly.
            auto vertex = [&](int c, int r) {
                // Before turning, the mesh spans x = -5 to 125 and y = -4 to 95, slightly more
                // than the screen. The texture coordinates likewise run past the picture's edges.
                const float x = static_cast<float>(c * 10 - 5), y = static_cast<float>(r * 9 - 4);
                // The angle grows with c + r, up to 2.2 times the base turn, so the mesh is
                // twisted and the triangles differ in shape.
                const double a = turn * (1.0 + 0.05 * (c + r));
                const float dx = x - 60.0f, dy = y - 45.0f;
                return TEX_VERTEX{static_cast<float>(60 + dx * std::cos(a) - dy * std::sin(a)),
                                  static_cast<float>(45 + dx * std::sin(a) + dy * std::cos(a)),
                                  static_cast<float>(c * 7 - 4), static_cast<float>(r * 5 - 3)};
            };
            for (int r = 0; r < 11; ++r)
                for (int c = 0; c < 13; ++c) {
                    // The two triangles of a cell share the diagonal from its top right to its
                    // bottom left corner.
                    img->DrawTriangle(vertex(c, r), vertex(c + 1, r), vertex(c, r + 1), 0xFFFFFFFF, 0);
                    img->DrawTriangle(vertex(c + 1, r + 1), vertex(c, r + 1), vertex(c + 1, r), 0xFFFFFFFF, 0);
                }
        }
        out[pass] = Screen();
    }
    blend::SetSimdEnabled(true);
    EXPECT_EQ(out[0], out[1]);
}

TEST(ImageLoad, PicturesLoadFromFilesByExtension) {
    TempGameFolder folder;
    folder.Write("pic/a.png", testsupport::BuildPngRgba(2, 1, {Bgra(1, 2, 3, 255), Bgra(4, 5, 6, 0)}));
    testsupport::Tim2Spec tim{2, 0, 1, 1, -1, {7, 8, 9}, {}};
    folder.Write("pic/b.tm2", testsupport::BuildTim2(tim));
    testsupport::BmpSpec bmp;
    bmp.width = 1;
    bmp.height = 1;
    // Each row holds blue, green, red, so 3, 2, 1 is read back as red 1, green 2, blue 3.
    bmp.rows = {{3, 2, 1}};
    folder.Write("pic/c.bmp", testsupport::BuildBmp(bmp));
    folder.Write("pic/d.dat", testsupport::BuildBmp(bmp));  // any other extension is a BMP
    folder.Write("pic/e.png", testsupport::BuildBmp(bmp));  // not a PNG: empty

    // The file was written as pic/a.png, so the lookup has to accept backslashes and ignore case.
    // A null display is enough because nothing is drawn.
    CImageBuffer a(nullptr, "pic\\A.PNG");
    ASSERT_EQ(a.m_nWidth, 2);
    EXPECT_EQ(a.PixelAt(0, 0), Bgra(1, 2, 3, 255));
    // The second pixel has alpha 0, so the opaque area covers only the first; right and bottom are
    // exclusive.
    EXPECT_EQ(a.m_rcOpaque, (RECT{0, 0, 1, 1}));
    CImageBuffer b(nullptr, "pic\\b.tm2");
    ASSERT_EQ(b.m_nWidth, 1);
    EXPECT_EQ(b.PixelAt(0, 0), Bgra(7, 8, 9, 255));
    for (const char* name : {"pic\\c.bmp", "pic\\d.dat"}) {
        CImageBuffer c(nullptr, name);
        ASSERT_EQ(c.m_nWidth, 1) << name;
        EXPECT_EQ(c.PixelAt(0, 0), Bgra(1, 2, 3, 255));
    }
    // A failed load gives an empty picture with zero sizes and throws nothing, whether the file is
    // absent or its content does not match its extension.
    for (const char* name : {"pic\\e.png", "pic\\missing.png", "pic\\missing.bmp", "pic\\missing.tm2"}) {
        CImageBuffer e(nullptr, name);
        EXPECT_FALSE(e.HasPixels()) << name;
        EXPECT_EQ(e.m_nWidth, 0);
        EXPECT_EQ(e.m_nOrigHeight, 0);
    }
}

}  // namespace
