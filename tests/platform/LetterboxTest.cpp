// The real backend's full-screen maths: where the picture lies on the desktop
// and how mouse positions map to game pixels and warps back to the desktop.
#include <gtest/gtest.h>

#include <climits>

#include "platform/Letterbox.h"

using namespace plat;

// Checks the arithmetic that fits an 800x600 picture onto a surface and converts positions both
// ways. Fit takes the smaller of the two axis scales and centres the result; ToGame and ToSurface
// then work from that one box. The tests cover the fit itself, single positions, the round trip
// through both conversions, and values at the limits of int. Right and bottom edges of the picture
// are exclusive throughout.
TEST(Letterbox, ThePictureFitsWithItsShapeKeptAndCentred) {
    const struct {
        int sw, sh;
        Rect dest;
        const char* what;
    } cases[] = {
        {800, 600, {0, 0, 800, 600}, "the window itself"},
        {1920, 1080, {240, 0, 1680, 1080}, "wide desktop: bars at the sides"},
        {1365, 768, {170, 0, 1194, 768}, "an odd bar width: the extra pixel goes right"},
        {1280, 1024, {0, 32, 1280, 992}, "tall desktop: bars above and below"},
        {1024, 768, {0, 0, 1024, 768}, "same shape: no bars"},
        {640, 480, {0, 0, 640, 480}, "a smaller desktop shrinks the picture"},
        {0, 0, {0, 0, 800, 600}, "no surface yet: game pixels as they are"},
    };
    // For 1365x768 the height decides: 768 / 600 = 1.28, so the picture is 1024 wide and 341
    // columns remain, 170 to the left and 171 to the right.
    for (const auto& c : cases) EXPECT_EQ(Letterbox::Fit(c.sw, c.sh, 800, 600).dest, c.dest) << c.what;
}

TEST(Letterbox, MousePositionsMapToGamePixelsAndBarsLieOutside) {
    const Letterbox wide = Letterbox::Fit(1920, 1080, 800, 600);  // scale 1.8, picture at x 240..1679
    // The expected values fit dividing the surface pixel's centre by the scale and rounding down.
    // Row 500 gives 500.5 / 1.8 = 278.06, so 278; column 239 gives -0.5 / 1.8 = -0.28, so -1,
    // where rounding towards zero would report column 0.
    const struct {
        int sx, sy, gx, gy;
        const char* what;
    } cases[] = {
        {240, 0, 0, 0, "first pixel of the picture"},
        {1679, 1079, 799, 599, "last pixel of the picture"},
        {239, 500, -1, 278, "one pixel into the left bar is outside, not column 0"},
        {1680, 500, 800, 278, "one pixel into the right bar"},
        {0, 0, -134, 0, "far left"},
        {241, 1, 0, 0, "still the first game pixel (1.8 surface pixels each)"},
        {242, 2, 1, 1, "the next one"},
        {960, 540, 400, 300, "the middle"},
        {240, -1, 0, -1, "above the window while captured"},
    };
    for (const auto& c : cases) {
        int gx = 0, gy = 0;
        wide.ToGame(c.sx, c.sy, gx, gy);
        EXPECT_EQ(gx, c.gx) << c.what;
        EXPECT_EQ(gy, c.gy) << c.what;
    }
    // In a window the positions are the game pixels, outside ones included.
    const Letterbox window = Letterbox::Fit(800, 600, 800, 600);
    for (int v : {-5, 0, 1, 399, 799, 805}) {
        int gx = 0, gy = 0, sx = 0, sy = 0;
        window.ToGame(v, v, gx, gy);
        EXPECT_EQ(gx, v);
        EXPECT_EQ(gy, v);
        window.ToSurface(v, v, sx, sy);
        EXPECT_EQ(sx, v);
        EXPECT_EQ(sy, v);
    }
}

TEST(Letterbox, AWarpedPixelComesBackAsItselfWheneverThePictureIsNotShrunk) {
    // The scales here are 1 or more, so a game pixel covers at least one surface pixel and can be
    // found again.
    const struct {
        int sw, sh;
    } surfaces[] = {{800, 600}, {1920, 1080}, {1366, 768}, {1280, 1024}, {1024, 768}, {2560, 1440}, {801, 601}};
    for (const auto& s : surfaces) {
        const Letterbox box = Letterbox::Fit(s.sw, s.sh, 800, 600);
        for (int g = 0; g < 800; ++g) {
            int sx, sy, gx, gy;
            // The remainder keeps the row within 0 to 599 while the column runs to 799.
            box.ToSurface(g, g % 600, sx, sy);
            ASSERT_TRUE(sx >= box.dest.left && sx < box.dest.right) << s.sw << " " << g;
            ASSERT_TRUE(sy >= box.dest.top && sy < box.dest.bottom) << s.sh << " " << g;
            box.ToGame(sx, sy, gx, gy);
            ASSERT_EQ(gx, g) << s.sw << "x" << s.sh;
            ASSERT_EQ(gy, g % 600) << s.sw << "x" << s.sh;
        }
    }
    // Shrunk, every desktop pixel of the picture still lands on a game pixel,
    // in order, and a warp stays inside the picture.
    const Letterbox small = Letterbox::Fit(640, 480, 800, 600);
    // At scale 0.8, 640 columns stand for 800 game pixels, so some are skipped and a round trip
    // cannot hold; order and range are checked instead.
    int last = -1;
    for (int sx = 0; sx < 640; ++sx) {
        int gx, gy;
        small.ToGame(sx, 0, gx, gy);
        ASSERT_GE(gx, last);
        ASSERT_LT(gx, 800);
        last = gx;
    }
    int sx, sy;
    small.ToSurface(799, 599, sx, sy);
    EXPECT_EQ(sx, 639);
    EXPECT_EQ(sy, 479);
}

TEST(Letterbox, ExtremePositionsNeitherOverflowNorWrap) {
    const Letterbox box = Letterbox::Fit(1920, 1080, 800, 600);
    int gx, gy, sx, sy;
    box.ToGame(INT_MIN, INT_MAX, gx, gy);
    EXPECT_LT(gx, 0);
    EXPECT_GT(gy, 600);
    box.ToSurface(INT_MAX, INT_MIN, sx, sy);
    // INT_MAX times 1.8 does not fit an int, so the result has to stop at the limit.
    EXPECT_EQ(sx, INT_MAX);
    EXPECT_EQ(sy, INT_MIN);
    Letterbox::Fit(INT_MAX, 1, 1, INT_MAX).ToGame(5, 0, gx, gy);  // degenerate shapes keep going
}
