#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "base/Random.h"
#include "media/Animation.h"
#include "media/Complemented.h"
#include "media/Display.h"
#include "media/File.h"
#include "media/HostPath.h"
#include "media/ImageBuffer.h"
#include "support/DisplayFakes.h"
#include "support/ImageFixtures.h"
#include "support/PictureDump.h"
#include "support/TempGameFolder.h"

namespace {

constexpr uint32_t Bgra(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255) { return a << 24 | r << 16 | g << 8 | b; }
constexpr uint32_t ColorRef(uint32_t bgra) { return ((bgra >> 16) & 0xFF) | (bgra & 0xFF00) | ((bgra & 0xFF) << 16); }

// A display that records every picture handed to the per-picture hook and
// every mask colour picked; by default the hook still draws.
class RecordingDisplay : public CDisplay {
public:
    struct Call {
        CImageBuffer* image;
        int layer;
        float x0, y0, x1, y1;
        int sx0, sy0, sx1, sy1;
        ARGB color;
        bool tag;
    };
    std::vector<Call> calls;
    std::vector<std::pair<uint32_t, int>> picks;
    bool draw = true;

    void DrawLayerEffect(CImageBuffer* image, CAnimation* animation, int layer, float x0, float y0, float x1, float y1,
                         int sx0, int sy0, int sx1, int sy1, ARGB color, bool tag) override {
        calls.push_back({image, layer, x0, y0, x1, y1, sx0, sy0, sx1, sy1, color, tag});
        if (draw) CDisplay::DrawLayerEffect(image, animation, layer, x0, y0, x1, y1, sx0, sy0, sx1, sy1, color, tag);
    }
    void PickRegionByColor(uint32_t color, int layer) override { picks.push_back({color, layer}); }
};

struct AnimationTest : ::testing::Test {
    TempGameFolder folder;
    test::DisplayFakes fakes;
    RecordingDisplay display;
    static constexpr int W = 64, H = 48;

    void SetUp() override {
        ASSERT_TRUE(fakes.Create(display, W, H));
        rnd::Seed(20240601);
        g_nBlinkPattern = 0;
    }
    void TearDown() override {
        if (HasFailure())
            testsupport::DumpPng(::testing::UnitTest::GetInstance()->current_test_info()->name(), display);
        g_nBlinkPattern = 0;
    }

    uint32_t At(int x, int y) const { return display.m_pBits[y * W + x]; }
    void ClearScreen() {
        std::fill(display.m_pBits, display.m_pBits + W * H, 0u);
        display.MarkDirty(RECT{0, 0, W, H});
    }
    // The dirty span of a row, as [left, right) (empty when clean).
    std::pair<int, int> Span(int row) const {
        const DIRTY_SPAN s = display.m_pDirtySpans[row];
        return s.right <= s.left ? std::pair<int, int>{0, 0} : std::pair<int, int>{s.left, s.right};
    }
    void Png(const std::string& rel, int w, int h, const std::vector<uint32_t>& px) {
        folder.Write(rel, testsupport::BuildPngRgba(w, h, px));
    }
    // A 24-bit top-down BMP of the given pixels (alpha ignored).
    void Bmp(const std::string& rel, int w, int h, const std::vector<uint32_t>& px) {
        testsupport::BmpSpec spec;
        spec.width = w;
        spec.height = -h;
        for (int y = 0; y < h; ++y) {
            std::vector<uint8_t> row;
            for (int x = 0; x < w; ++x) {
                const uint32_t p = px[y * w + x];
                row.insert(row.end(), {uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16)});
            }
            spec.rows.push_back(row);
        }
        folder.Write(rel, testsupport::BuildBmp(spec));
    }
    // Opaque, distinct per pixel: red = 10 + x, green = 10 + y.
    static std::vector<uint32_t> Gradient(int w, int h) {
        std::vector<uint32_t> px;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) px.push_back(Bgra(10 + x, 10 + y, 99));
        return px;
    }
};

// ---- frames and their times ----

TEST_F(AnimationTest, FrameTimelineWithAndWithoutLoop) {
    folder.Write("a/loop.anm",
                 "FRAME\nTIME 10\nFRAME END\n"
                 "FRAME\nTIME 10\nLOOP\nFRAME END\n"
                 "FRAME\nTIME 10\nFRAME END\n");
    folder.Write("a/once.anm", "FRAME\nTIME 10\nFRAME END\nFRAME\nTIME 10\nFRAME END\nFRAME\nTIME 10\nFRAME END\n");
    CAnimation loop(&display, 1, "a\\loop.anm", "", 0);
    CAnimation once(&display, 1, "a\\once.anm", "", 0);
    ASSERT_EQ(loop.m_frames.size(), 3u);
    EXPECT_EQ(loop.m_nTotalTime, 30);
    EXPECT_EQ(loop.m_nLoopStart, 10);
    EXPECT_EQ(once.m_nLoopStart, -1);
    // The size defaults to the screen's.
    EXPECT_EQ(loop.m_nWidth, W);
    EXPECT_EQ(loop.m_nHeight, H);

    auto index = [](const CAnimation& a, int t) { return int(a.FindFrame(t) - a.m_frames.data()); };
    // After the third frame the third frame stays for the loop start's 10
    // ticks more, then the loop section repeats: 40-49 second, 50-69 third.
    const struct {
        int from, to, frame;
    } spans[] = {{0, 9, 0}, {10, 19, 1}, {20, 39, 2}, {40, 49, 1}, {50, 69, 2}, {70, 79, 1}, {80, 99, 2}};
    for (const auto& s : spans)
        for (int t = s.from; t <= s.to; ++t) EXPECT_EQ(index(loop, t), s.frame) << "t=" << t;
    for (int t : {0, 9, 10, 19, 20, 29, 30, 1000}) EXPECT_EQ(index(once, t), t < 10 ? 0 : t < 20 ? 1 : 2);

    // Advance moves the time; a frame change is seen by FindFrame.
    for (int i = 0; i < 45; ++i) loop.Advance(1);
    EXPECT_EQ(loop.m_nTime, 45);
    EXPECT_EQ(index(loop, loop.m_nTime), 1);
}

TEST_F(AnimationTest, MalformedAnmFilesLoadWithoutHarm) {
    Png("a/cell.png", 4, 4, Gradient(4, 4));
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        // LOOP with no frame time: total 0, nothing to wrap, nothing drawn.
        {"loop without time", "FRAME\nLOOP\nSPRITE\nFILE cell.png\nSIZE 4 4\nSPRITE END\nFRAME END\n"},
        // A sprite without FILE has no picture: skipped when drawn.
        {"no file line", "FRAME\nTIME 5\nSPRITE\nSIZE 4 4\nTYPE EYE\nID 3\nSPRITE END\nFRAME END\n"},
        // Blocks left open at the end still count.
        {"open blocks", "SIZE 8 8\nFRAME\nTIME 7\nSPRITE\nFILE cell.png\nSIZE 4 4"},
        // Absurd sizes and numbers saturate.
        {"absurd sizes",
         "SIZE 2000000000 2000000000\nFRAME\nTIME 99999999999\nSPRITE\nFILE cell.png\nDEST -2000000000 2000000000\n"
         "SIZE 2147483647 2147483647\nOFFSET 2147483647 -2147483648\nALPHA 99999999999\nTYPE MOUTH\nSPRITE END\n"
         "FRAME END\n"},
        // Negative times adding to 0 with a loop.
        {"negative times", "FRAME\nTIME 5\nLOOP\nFRAME END\nFRAME\nTIME -5\nFRAME END\n"},
        {"binary junk", std::string("FRAME\0\xFF\xFE SPRITE\n", 15)},
        {"unknown keys", "FOO 1 2\nFRAME\nBAR\nTIME\nSPRITE\nDEST 1\nBAZ 3 4\nSPRITE END\nFRAME END\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Write("a/bad.anm", c.text);
        CAnimation a(&display, 2, "a\\bad.anm", "", 0);
        a.SetPosition(3, 4, 1.0f, 0);
        for (int i = 0; i < 30; ++i) {
            a.Advance(1);
            a.Draw(0, 0, 0xFFFFFFFF, 1, 0, 0, false);
            a.MarkDirty();
            a.HitTest(5, 5);
        }
        (void)a.GetBounds();
        a.SetPosition(0, 0, 1.0f, ANM_FLAG_TILE | ANM_FLAG_MIRROR);
        a.Draw(0, 0, 0xFFFFFFFF, 1, 0, 0, false);
        a.Advance(1);
    }
    EXPECT_TRUE(fakes.messageBox.shown.empty());

    folder.Write("a/open.anm", cases[2].text);
    CAnimation open(&display, 2, "a\\open.anm", "", 0);
    ASSERT_EQ(open.m_frames.size(), 1u);
    EXPECT_EQ(open.m_nTotalTime, 7);
    EXPECT_EQ(open.m_frames[0].m_sprites.size(), 1u);

    folder.Write("a/nofile.anm", cases[1].text);
    CAnimation nofile(&display, 2, "a\\nofile.anm", "", 0);
    display.calls.clear();
    nofile.Draw(0, 0, 0xFFFFFFFF, 0, 0, 0, false);
    EXPECT_TRUE(display.calls.empty());
}

TEST_F(AnimationTest, SpriteKeysAndTheOpaqueCut) {
    // 8 x 8 picture opaque only in x 2..5, y 1..6.
    std::vector<uint32_t> px(64, 0);
    for (int y = 1; y < 7; ++y)
        for (int x = 2; x < 6; ++x) px[y * 8 + x] = Bgra(200, 100, 50);
    Png("b/pic.png", 8, 8, px);
    folder.Write("b/s.anm",
                 "SIZE 40 30\nFRAME\nTIME 3\n"
                 // NORMAL: cut to the opaque part.
                 "SPRITE\nFILE pic.png\nDEST 10 20\nSRC 0 0\nSIZE 8 8\nSPRITE END\n"
                 // Over a fully transparent area: 0 x 0.
                 "SPRITE\nFILE \"pic.png\"\nDEST 5 5\nSRC 6 0\nSIZE 2 8\nSPRITE END\n"
                 // EYE: not cut; every key read.
                 "SPRITE\nFILE pic.png\nDEST 1 2\nSRC 3 4\nSIZE 5 6\nOFFSET 7 8\nALPHA 50\nTYPE EYE\nID 9\nSPRITE END\n"
                 "SPRITE\nTYPE eye\nALPHA 150\nSPRITE END\n"
                 "FRAME END\n");
    CAnimation a(&display, 0, "b\\s.anm", "", 0);
    EXPECT_EQ(a.m_nWidth, 40);
    EXPECT_EQ(a.m_nHeight, 30);
    EXPECT_EQ(a.m_nCenterX, 20);
    EXPECT_EQ(a.m_nCenterY, 15);
    EXPECT_EQ(a.m_imageCache.size(), 1u);  // one picture however often it is named
    EXPECT_EQ(a.m_imageCache.count("b\\pic.png"), 1u);
    // and in whatever letter case: data paths ignore it.
    folder.Write("b/cases.anm",
                 "SIZE 8 8\nFRAME\nTIME 3\n"
                 "SPRITE\nFILE pic.png\nSIZE 8 8\nSPRITE END\n"
                 "SPRITE\nFILE PIC.PNG\nSIZE 8 8\nSPRITE END\n"
                 "SPRITE\nFILE Pic.png\nSIZE 8 8\nSPRITE END\n"
                 "FRAME END\n");
    CAnimation cases(&display, 0, "b\\cases.anm", "", 0);
    EXPECT_EQ(cases.m_imageCache.size(), 1u);
    ASSERT_EQ(a.m_frames.size(), 1u);
    const auto& s = a.m_frames[0].m_sprites;
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(
        (std::vector<int>{s[0].m_nDestX, s[0].m_nDestY, s[0].m_nSrcX, s[0].m_nSrcY, s[0].m_nWidth, s[0].m_nHeight}),
        (std::vector<int>{12, 21, 2, 1, 4, 6}));
    EXPECT_EQ(s[1].m_nWidth, 0);
    EXPECT_EQ(s[1].m_nHeight, 0);
    EXPECT_EQ((std::vector<int>{s[2].m_nDestX, s[2].m_nDestY, s[2].m_nSrcX, s[2].m_nSrcY, s[2].m_nWidth, s[2].m_nHeight,
                                s[2].m_nOffsetX, s[2].m_nOffsetY, s[2].m_nAlpha, s[2].m_nType, s[2].m_nId}),
              (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 128, ANM_SPRITE_EYE, 9}));
    // Names compare exactly; ALPHA above 100 % is held at opaque.
    EXPECT_EQ(s[3].m_nType, ANM_SPRITE_NORMAL);
    EXPECT_EQ(s[3].m_nAlpha, 256);
    EXPECT_EQ(s[3].m_pImage, nullptr);

    // The sprite's alpha scales the colour's alpha.
    display.draw = false;
    a.SetPosition(0, 0, 1.0f, 0);
    a.m_nBlinkTimers[9 & 15] = 100;
    a.Draw(0, 0, 0xFF808080, 0, 0, 0, false);
    ASSERT_EQ(display.calls.size(), 3u);  // the sprite without a picture is skipped
    EXPECT_EQ(display.calls[0].color, 0xFF808080u);
    EXPECT_EQ(display.calls[2].color, 0x7F808080u);
}

TEST_F(AnimationTest, MissingFilesGiveEmptyAnimations) {
    CAnimation anm(&display, 1, "none\\x.anm", "", 0);
    CAnimation png(&display, 1, "none\\x.png", "", 0);
    CAnimation empty(&display, 1, "", "", 0);
    for (CAnimation* a : {&anm, &png, &empty}) {
        EXPECT_TRUE(a->IsEmpty());
        display.calls.clear();
        a->Draw(0, 0, 0xFFFFFFFF, 0, 0, 0, false);
        EXPECT_TRUE(display.calls.empty());
    }
    EXPECT_TRUE(fakes.messageBox.shown.empty());

    // A missing mask shows the message and the picture goes on without one.
    Png("p.png", 4, 4, Gradient(4, 4));
    CAnimation masked(&display, 1, "p.png", "masks\\gone.bmp", 0);
    ASSERT_EQ(fakes.messageBox.shown.size(), 1u);
    EXPECT_EQ(fakes.messageBox.shown[0].text, "masks\\gone.bmp ファイルが開けません");
    EXPECT_EQ(fakes.messageBox.shown[0].caption, "error");
    EXPECT_FALSE(masked.m_mask.HasBitmap());
    EXPECT_EQ(masked.m_nWidth, 4);
    // A mask that is not a BMP is ignored without a message.
    folder.Write("masks/text.bmp", "not a bitmap");
    CAnimation ignored(&display, 1, "p.png", "masks\\text.bmp", 0);
    EXPECT_EQ(fakes.messageBox.shown.size(), 1u);
    EXPECT_FALSE(ignored.m_mask.HasBitmap());
}

// ---- blink and lip cells ----

struct BlinkFixture : AnimationTest {
    std::unique_ptr<CAnimation> anim;
    void SetUp() override {
        AnimationTest::SetUp();
        Png("c/cells.png", 16, 8, Gradient(16, 8));
        folder.Write("c/face.anm",
                     "SIZE 16 8\nFRAME\nTIME 100\n"
                     "SPRITE\nFILE cells.png\nSIZE 4 4\nOFFSET 4 0\nTYPE EYE\nID 2\nSPRITE END\n"
                     "SPRITE\nFILE cells.png\nSRC 0 4\nDEST 0 4\nSIZE 4 4\nOFFSET 4 0\nTYPE MOUTH\nID 5\nSPRITE END\n"
                     "SPRITE\nFILE cells.png\nSIZE 4 4\nOFFSET 4 0\nTYPE EYE\nID 16\nSPRITE END\n"
                     "FRAME END\n");
        anim = std::make_unique<CAnimation>(&display, 3, "c\\face.anm", "", 0);
        display.draw = false;
    }
    // The cells drawn for the eye, mouth and out-of-range eye sprites.
    std::vector<int> Cells(ARGB color, int mouthCell, int speaker, bool noBlink) {
        display.calls.clear();
        anim->Draw(0, 0, color, mouthCell, speaker, 0, noBlink);
        std::vector<int> cells;
        for (const auto& c : display.calls) cells.push_back(c.sx0 / 4);
        return cells;
    }
};

TEST_F(BlinkFixture, TimersComeFromTheSeededGenerator) {
    rnd::Seed(77);
    CAnimation a(&display, 3, "c\\face.anm", "", 0);
    rnd::Seed(77);
    for (int i = 0; i < kBlinkTimers; ++i) {
        const int expected = rnd::Rand() * 300 / 32767 + 20;
        EXPECT_EQ(a.m_nBlinkTimers[i], expected);
        EXPECT_GE(expected, 20);
        EXPECT_LE(expected, 320);
    }
}

TEST_F(BlinkFixture, BlinkCellsByPatternAndTimer) {
    const int expect[2][20] = {
        // timer 0..19
        {1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1},
        {1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (int pattern = 0; pattern < 2; ++pattern) {
        g_nBlinkPattern = pattern;
        for (int t = 0; t <= 25; ++t) {
            anim->m_nBlinkTimers[2] = t;
            EXPECT_EQ(Cells(0xFFFFFFFF, 0, -1, false)[0], t <= 19 ? expect[pattern][t] : 0)
                << "pattern " << pattern << " timer " << t;
        }
    }
}

TEST_F(BlinkFixture, EyeClosesWhenItsTimerRunsOutAndReopens) {
    rnd::Seed(5);
    anim = std::make_unique<CAnimation>(&display, 3, "c\\face.anm", "", 0);
    const int first = anim->m_nBlinkTimers[2];
    std::vector<int> seen;
    for (int frame = 1; frame <= first + 5; ++frame) {
        anim->Advance(1);
        seen.push_back(Cells(0xFFFFFFFF, 0, -1, false)[0]);
    }
    // Open until the timer reaches 19, then cells 1, 2, 1 for 5, 10 and 5
    // ticks, then open again with a new timer of 20 or more.
    std::vector<int> expected;
    for (int frame = 1; frame <= first + 5; ++frame) {
        const int t = first - frame;
        expected.push_back(t < 0 || t > 19 ? 0 : BLINK_TABLE[0][t / 5]);
    }
    EXPECT_EQ(seen, expected);
    EXPECT_GE(anim->m_nBlinkTimers[2], 20 - 5);
}

TEST_F(BlinkFixture, TranslucentOrNoBlinkShowsCellZeroAndCutsTheBlink) {
    anim->m_nBlinkTimers[2] = 12;
    EXPECT_EQ(Cells(0x80FFFFFF, 3, 5, false), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(anim->m_nBlinkTimers[2], 0);
    anim->m_nBlinkTimers[2] = 12;
    EXPECT_EQ(Cells(0xFFFFFFFF, 3, 5, true), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(anim->m_nBlinkTimers[2], 0);
    // A timer above 19 is not cut.
    anim->m_nBlinkTimers[2] = 40;
    Cells(0x80FFFFFF, 0, 0, false);
    EXPECT_EQ(anim->m_nBlinkTimers[2], 40);
}

TEST_F(BlinkFixture, MouthCellOnlyForTheSpeaker) {
    anim->m_nBlinkTimers[2] = 100;
    EXPECT_EQ(Cells(0xFFFFFFFF, 3, 5, false)[1], 3);
    EXPECT_EQ(Cells(0xFFFFFFFF, 3, 4, false)[1], 0);
    // An EYE ID outside 0..15 has no timer and stays open.
    for (int& t : anim->m_nBlinkTimers) t = 10;
    EXPECT_EQ(Cells(0xFFFFFFFF, 0, 5, false), (std::vector<int>{2, 0, 0}));
}

// ---- motion ----

TEST_F(AnimationTest, MotionTimingEndsOneTickEarly) {
    CAnimation a(&display, 1, "", "", 0);
    auto run = [&](int ticks) {
        std::vector<int> xs;
        a.m_nCenterX = 0;
        a.StartMotion(100, 0, 0, 0, 0, 10, false);
        EXPECT_EQ(a.m_nMotionElapsed, 2);
        while (a.m_nMotionDuration != 0 && xs.size() < 20) {
            a.Advance(ticks);
            xs.push_back(a.m_nCenterX);
        }
        return xs;
    };
    // One tick a frame: the snap comes on the frame where elapsed reaches 9.
    EXPECT_EQ(run(1), (std::vector<int>{30, 40, 50, 60, 70, 80, 100}));
    EXPECT_EQ(run(2), (std::vector<int>{40, 60, 100}));
    EXPECT_EQ(a.m_nMotionElapsed, 0);
}

TEST_F(AnimationTest, MotionChainsJumpsLoopsAndInterpolates) {
    CAnimation a(&display, 1, "", "", 0);
    a.StartMotion(100, 0, 0, 0, 0, 10, false);
    a.Advance(1);
    EXPECT_EQ(a.m_nCenterX, 30);
    // A new motion heads for the old end plus the new deltas.
    a.StartMotion(50, 10, 0, 0, 0, 10, false);
    EXPECT_EQ(a.m_nMotionStartX, 30);
    EXPECT_EQ(a.m_nMotionEndX, 150);
    EXPECT_EQ(a.m_nMotionEndY, 10);
    // 0 ticks jumps to that end plus the deltas at once.
    a.StartMotion(-50, 0, 0.5f, 0, 30, 0, false);
    EXPECT_EQ(a.m_nCenterX, 100);
    EXPECT_EQ(a.m_nCenterY, 10);
    EXPECT_FLOAT_EQ(a.m_fZoomX, 1.5f);
    EXPECT_EQ(a.m_nAngle, 30);
    EXPECT_EQ(a.m_nMotionDuration, 0);

    // Zoom, angle and negative ends, truncated toward zero.
    CAnimation b(&display, 1, "", "", 0);
    b.StartMotion(-7, 0, 1.0f, -0.5f, 90, 10, false);
    b.Advance(1);
    EXPECT_EQ(b.m_nCenterX, -2);
    EXPECT_EQ(b.m_nAngle, 27);
    EXPECT_FLOAT_EQ(b.m_fZoomX, 1.3f);
    EXPECT_FLOAT_EQ(b.m_fZoomY, 0.85f);

    // A looping motion takes elapsed modulo its length and never ends.
    CAnimation c(&display, 1, "", "", 0);
    c.StartMotion(100, 0, 0, 0, 0, 10, true);
    c.Advance(9);
    EXPECT_EQ(c.m_nMotionElapsed, 1);
    EXPECT_EQ(c.m_nCenterX, 10);
    for (int i = 0; i < 100; ++i) c.Advance(3);
    EXPECT_EQ(c.m_nMotionDuration, 10);
    // During a looping motion a new one starts from the current values.
    c.StartMotion(5, 0, 0, 0, 0, 4, false);
    EXPECT_EQ(c.m_nMotionEndX, c.m_nCenterX + 5);

    // Long motions over far coordinates do not overflow.
    CAnimation d(&display, 1, "", "", 0);
    d.m_nCenterX = 1000000;
    d.StartMotion(1000000, 0, 0, 0, 0, 2000000, false);
    d.Advance(999998);
    EXPECT_EQ(d.m_nCenterX, 1500000);
}

// ---- drawing ----

TEST_F(AnimationTest, RotationTurnsClockwiseAboutTheCentreInBothWindings) {
    Png("r/p.png", 4, 2, Gradient(4, 2));
    for (bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored ? "mirrored" : "plain");
        CAnimation a(&display, 1, "r\\p.png", "", 0);
        a.SetPosition(10, 10, 1.0f, mirrored ? ANM_FLAG_MIRROR : 0);  // centre (12, 11)
        a.m_nAngle = 90;
        ClearScreen();
        a.Draw(0, 0, 0xFFFFFFFF, 0, 0, 0, false);
        // Picture pixel (u, v) lands at (12 - v, 9 + u); mirrored, column u
        // is first turned into 3 - u.
        int drawn = 0;
        for (int v = 0; v < 2; ++v)
            for (int u = 0; u < 4; ++u) {
                const int su = mirrored ? 3 - u : u;
                EXPECT_EQ(At(12 - v, 9 + su), Bgra(10 + u, 10 + v, 99)) << u << "," << v;
                drawn += At(12 - v, 9 + su) != 0;
            }
        EXPECT_EQ(drawn, 8);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (x < 11 || x > 12 || y < 9 || y > 12) {
                    ASSERT_EQ(At(x, y), 0u) << x << "," << y;
                }
    }
}

TEST_F(AnimationTest, MirroredPicturesAndSprites) {
    // Opaque in columns 1..3 of 6: at zoom 1 the opaque part flips in place,
    // zoomed the whole picture flips.
    std::vector<uint32_t> px(6 * 2, 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 1; x < 4; ++x) px[y * 6 + x] = Bgra(10 + x, 10 + y, 99);
    Png("m/p.png", 6, 2, px);
    CAnimation a(&display, 1, "m\\p.png", "", 0);
    a.SetPosition(20, 5, 1.0f, ANM_FLAG_MIRROR);
    ClearScreen();
    a.Draw(0, 0, 0xFFFFFFFF, 0, 0, 0, false);
    EXPECT_EQ(At(21, 5), Bgra(13, 10, 99));
    EXPECT_EQ(At(23, 5), Bgra(11, 10, 99));
    EXPECT_EQ(At(24, 5), 0u);

    a.SetPosition(20, 5, 2.0f, ANM_FLAG_MIRROR);
    ClearScreen();
    display.ClearDirty();
    a.MarkDirty();
    // Columns 1..3 mirrored about the whole width 6 are 2..4: x 24..30 at zoom 2.
    EXPECT_EQ(Span(5), (std::pair<int, int>{24, 30}));
    EXPECT_EQ(a.GetBounds(), (RECT{24, 5, 30, 9}));
    display.MarkDirty(RECT{0, 0, W, H});
    a.Draw(0, 0, 0xFFFFFFFF, 0, 0, 0, false);
    for (int x = 0; x < W; ++x) {
        const bool inside = x >= 24 && x < 30;
        EXPECT_EQ(At(x, 6) != 0, inside) << x;
    }
    EXPECT_EQ(At(24, 6), Bgra(13, 10, 99));
    EXPECT_EQ(At(29, 6), Bgra(11, 10, 99));

    // An ANM sprite mirrors about the animation's width.
    Png("m/cell.png", 4, 4, Gradient(4, 4));
    folder.Write("m/s.anm",
                 "SIZE 20 10\nFRAME\nTIME 1\nSPRITE\nFILE cell.png\nDEST 2 3\nSIZE 4 4\nSPRITE END\nFRAME END\n");
    CAnimation s(&display, 1, "m\\s.anm", "", 0);
    s.SetPosition(0, 0, 1.0f, ANM_FLAG_MIRROR);
    display.draw = false;
    display.calls.clear();
    s.Draw(0, 0, 0xFFFFFFFF, 0, 0, 0, false);
    ASSERT_EQ(display.calls.size(), 1u);
    EXPECT_EQ(display.calls[0].x0, 18.0f);
    EXPECT_EQ(display.calls[0].x1, 14.0f);
    EXPECT_EQ(s.GetBounds(), (RECT{14, 3, 18, 7}));
}

TEST_F(AnimationTest, TilingCoversTheScreenAndRefusesTinyTiles) {
    Png("t/p.png", 10, 10, Gradient(10, 10));
    CAnimation a(&display, 0, "t\\p.png", "", 0);
    display.draw = false;
    a.SetPosition(3, -4, 1.0f, ANM_FLAG_TILE);
    a.Draw(0, 0, 0xFFFFFFFF, 0, 0, 0, false);
    // Rows from fmod(-4, 10) - 10 = -14 while below 48, columns from -7 while left of 64.
    EXPECT_EQ(display.calls.size(), 7u * 8u);
    EXPECT_EQ(display.calls[0].x0, -7.0f);
    EXPECT_EQ(display.calls[0].y0, -14.0f);
    EXPECT_EQ(a.GetBounds(), (RECT{0, 0, W, H}));

    const float absurd[] = {
        1e-6f, 0.05f, 0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
        1e30f};
    for (float z : absurd) {
        display.calls.clear();
        a.SetPosition(0, 0, z, ANM_FLAG_TILE | ANM_FLAG_MIRROR);
        const std::clock_t start = std::clock();
        a.Draw(0, 0, 0xFFFFFFFF, 0, 0, 0, false);
        a.Advance(1);
        a.HitTest(1, 1);
        EXPECT_LT(std::clock() - start, CLOCKS_PER_SEC) << z;
        EXPECT_LE(display.calls.size(), 4u) << z;
    }
}

TEST_F(AnimationTest, DirtyMarkingFollowsFramesAndEyes) {
    Png("d/cell.png", 4, 4, Gradient(4, 4));
    folder.Write("d/d.anm",
                 "SIZE 40 10\n"
                 "FRAME\nTIME 5\nSPRITE\nFILE cell.png\nDEST 0 0\nSIZE 4 4\nSPRITE END\n"
                 "SPRITE\nFILE cell.png\nDEST 8 0\nSIZE 4 4\nTYPE EYE\nSPRITE END\nFRAME END\n"
                 "FRAME\nTIME 5\nSPRITE\nFILE cell.png\nDEST 16 0\nSIZE 4 4\nSPRITE END\nFRAME END\n");
    CAnimation a(&display, 1, "d\\d.anm", "", 0);
    a.SetPosition(10, 10, 1.0f, 0);
    display.ClearDirty();
    a.Advance(1);  // same frame: only the eye
    EXPECT_EQ(Span(10), (std::pair<int, int>{18, 22}));
    EXPECT_EQ(Span(14), (std::pair<int, int>{0, 0}));
    // A turned animation marks the whole screen, also for its eyes.
    display.ClearDirty();
    a.m_nAngle = 5;
    a.Advance(1);
    EXPECT_EQ(Span(0), (std::pair<int, int>{0, W}));
    a.m_nAngle = 0;

    display.ClearDirty();
    a.Advance(3);  // frame change: the NORMAL sprites of both frames
    EXPECT_EQ(Span(10), (std::pair<int, int>{10, 30}));
    EXPECT_EQ(a.GetBounds(), (RECT{26, 10, 30, 14}));

    // A motion marks where the picture was and where it goes.
    a.StartMotion(20, 0, 0, 0, 0, 0, false);
    display.ClearDirty();
    a.StartMotion(-20, 0, 0, 0, 0, 0, false);
    EXPECT_EQ(Span(10), (std::pair<int, int>{26, 50}));
}

// ---- hit test ----

TEST_F(AnimationTest, HitTestReportsMaskColoursExactlyWhenMirrored) {
    // The picture and its mask have the same colours, so the colour reported
    // at a point must be the colour drawn there.
    const int w = 7, h = 3;
    const std::vector<uint32_t> px = Gradient(w, h);
    Bmp("h/p.bmp", w, h, px);
    for (float zoom : {1.0f, 2.0f}) {
        for (bool mirrored : {false, true}) {
            SCOPED_TRACE(testing::Message() << "zoom " << zoom << (mirrored ? " mirrored" : ""));
            CAnimation a(&display, 4, "h\\p.bmp", "h\\p.bmp", 0);
            a.SetPosition(20, 10, zoom, mirrored ? ANM_FLAG_MIRROR : 0);
            ClearScreen();
            a.Draw(0, 0, 0xFFFFFFFF, 0, 0, 0, false);
            const int right = 20 + int(w * zoom);
            for (int x = 18; x < right + 2; ++x) {
                display.picks.clear();
                a.HitTest(x, 11);
                ASSERT_EQ(display.picks.size(), 1u);
                EXPECT_EQ(display.picks[0].second, 4);
                const uint32_t expected = x >= 20 && x < right ? ColorRef(At(x, 11)) : CLR_INVALID;
                EXPECT_EQ(display.picks[0].first, expected) << "x=" << x;
            }
        }
    }

    // The same for a picture whose opaque part is flipped in place, and for a
    // mirrored ANM.
    std::vector<uint32_t> part = px;
    for (int y = 0; y < h; ++y) part[y * w] = part[y * w + 1] = 0;
    Png("h/part.png", w, h, part);
    folder.Write("h/a.anm", "SIZE 7 3\nFRAME\nTIME 1\nSPRITE\nFILE p.bmp\nSIZE 7 3\nSPRITE END\nFRAME END\n");
    for (const char* path : {"h\\part.png", "h\\a.anm"}) {
        SCOPED_TRACE(path);
        CAnimation a(&display, 4, path, "h\\p.bmp", 0);
        a.SetPosition(20, 10, 1.0f, ANM_FLAG_MIRROR);
        ClearScreen();
        a.Draw(0, 0, 0xFFFFFFFF, 0, 0, 0, false);
        int drawn = 0;
        for (int x = 0; x < W; ++x) {
            if (At(x, 11) == 0) continue;
            ++drawn;
            display.picks.clear();
            a.HitTest(x, 11);
            EXPECT_EQ(display.picks.at(0).first, ColorRef(At(x, 11))) << "x=" << x;
        }
        EXPECT_GE(drawn, 5);
    }
}

TEST_F(AnimationTest, HitTestByteOrderSmallMasksAndNoMask) {
    Png("k/p.png", 8, 8, Gradient(8, 8));
    std::vector<uint32_t> mask(4, Bgra(255, 0, 0));
    mask[1] = Bgra(0, 0, 255);
    Bmp("k/m.bmp", 2, 2, mask);
    CAnimation a(&display, 2, "k\\p.png", "k\\m.bmp", 0);
    a.SetPosition(0, 0, 1.0f, 0);
    a.HitTest(0, 0);
    a.HitTest(1, 0);
    a.HitTest(5, 5);  // inside the picture, outside the smaller mask
    ASSERT_EQ(display.picks.size(), 3u);
    EXPECT_EQ(display.picks[0].first, 0x000000FFu);  // red as COLORREF
    EXPECT_EQ(display.picks[1].first, 0x00FF0000u);  // blue
    EXPECT_EQ(display.picks[2].first, CLR_INVALID);

    CAnimation none(&display, 2, "k\\p.png", "", 0);
    display.picks.clear();
    none.HitTest(1, 1);
    EXPECT_TRUE(display.picks.empty());
}

// ---- colour filter ----

TEST_F(AnimationTest, ColorFilterChangesThePicturesInPlace) {
    Png("f/p.png", 2, 1, {Bgra(10, 20, 30), Bgra(255, 255, 255)});
    folder.Write("f/a.anm", "FRAME\nTIME 1\nSPRITE\nFILE p.png\nSIZE 2 1\nSPRITE END\nFRAME END\n");
    CAnimation still(&display, 1, "f\\p.png", "", 0);
    CAnimation anm(&display, 1, "f\\a.anm", "", 0);
    for (CAnimation* a : {&still, &anm}) {
        CImageBuffer* pic = a->m_pStillImage ? a->m_pStillImage.get() : a->m_imageCache.begin()->second.get();
        a->SetColorFilter(0);
        EXPECT_EQ(pic->PixelAt(0, 0), Bgra(10, 20, 30));
        a->SetColorFilter(3);
        EXPECT_EQ(pic->PixelAt(0, 0), Bgra(245, 235, 225));
        // Indices outside the table are kept but change nothing.
        for (int bad : {4, -1, 1000000}) {
            a->SetColorFilter(bad);
            EXPECT_EQ(a->m_nColorFilter, bad);
            EXPECT_EQ(pic->PixelAt(0, 0), Bgra(245, 235, 225));
        }
    }
}

// ---- save record ----

struct RecordBuilder {
    std::vector<uint8_t> plain;
    RecordBuilder& Str(const std::string& s) {
        plain.push_back(uint8_t(s.size()));
        plain.insert(plain.end(), s.begin(), s.end());
        return *this;
    }
    RecordBuilder& I32(int32_t v) {
        for (int i = 0; i < 4; ++i) plain.push_back(uint8_t(uint32_t(v) >> (8 * i)));
        return *this;
    }
    RecordBuilder& F32(float f) {
        int32_t v;
        std::memcpy(&v, &f, 4);
        return I32(v);
    }
    std::vector<uint8_t> Stored() const {
        std::vector<uint8_t> out = plain;
        for (uint8_t& b : out) b = uint8_t(~b);
        return out;
    }
};

std::vector<uint8_t> SaveBytes(const CAnimation& a) {
    CMemFile file;
    EXPECT_TRUE(a.Save(file));
    return file.GetBuffer();
}

TEST_F(AnimationTest, SaveRecordLayoutAndRoundTrip) {
    Png("s/p.png", 6, 4, Gradient(6, 4));
    Bmp("s/m.bmp", 6, 4, Gradient(6, 4));
    CAnimation a(&display, 2, "s\\p.png", "s\\m.bmp", 1);
    a.SetPosition(5, 6, 1.5f, ANM_FLAG_MIRROR);
    a.SetColorFilter(2);

    // Without a motion: no motion block, then three reserved words.
    RecordBuilder still;
    still.Str("s\\p.png").Str("s\\m.bmp").I32(9).I32(9).F32(1.5f).F32(1.5f).I32(1).I32(1).I32(2).I32(0);
    still.I32(0).I32(0).I32(0);
    EXPECT_EQ(SaveBytes(a), still.Stored());
    const std::vector<uint8_t> tail(12, 0xFF);
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), SaveBytes(a).end() - 12));

    // With a running motion.
    a.StartMotion(100, -50, 0.5f, 0.25f, 90, 20, true);
    a.Advance(3);
    RecordBuilder moving;
    moving.Str("s\\p.png").Str("s\\m.bmp").I32(a.m_nCenterX).I32(a.m_nCenterY).F32(a.m_fZoomX).F32(a.m_fZoomY);
    moving.I32(1).I32(1).I32(2).I32(20).I32(9).I32(9).I32(109).I32(-41);
    moving.F32(1.5f).F32(1.5f).F32(2.0f).F32(1.75f).I32(0).I32(90).I32(5).I32(1).I32(0).I32(0).I32(0);
    const std::vector<uint8_t> bytes = SaveBytes(a);
    EXPECT_EQ(bytes, moving.Stored());

    // Restored into a fresh layer picture, it writes the same bytes, has
    // the filter applied, and its motion goes on from its elapsed tick.
    CAnimation b(&display, 2, "", "", 0);
    CMemFile in(bytes, false);
    ASSERT_TRUE(b.Restore(in));
    EXPECT_EQ(in.GetPosition(), bytes.size() - 12);  // the reserved words are not read
    EXPECT_EQ(SaveBytes(b), bytes);
    EXPECT_EQ(b.m_nWidth, 6);
    EXPECT_TRUE(b.m_mask.HasBitmap());
    CImageBuffer plain(&display, std::string("s\\p.png"));
    plain.ApplyColorFilter(2);
    EXPECT_EQ(b.m_pStillImage->m_pPixels, plain.m_pPixels);
    EXPECT_EQ(b.m_nAngle, 0);  // not in the record
    for (int i = 0; i < 7; ++i) {
        a.Advance(1);
        b.Advance(1);
    }
    EXPECT_EQ(b.m_nCenterX, a.m_nCenterX);
    EXPECT_EQ(b.m_nAngle, a.m_nAngle);
    EXPECT_FLOAT_EQ(b.m_fZoomY, a.m_fZoomY);

    // A finished rotation comes back unturned.
    CAnimation c(&display, 2, "s\\p.png", "", 0);
    c.StartMotion(0, 0, 0, 0, 45, 0, false);
    CMemFile cf;
    ASSERT_TRUE(c.Save(cf));
    CAnimation d(&display, 2, "", "", 0);
    CMemFile din(cf.GetBuffer(), false);
    ASSERT_TRUE(d.Restore(din));
    EXPECT_EQ(d.m_nAngle, 0);
    EXPECT_EQ(d.m_nMotionDuration, 0);
}

TEST_F(AnimationTest, SavePathsRoundTripUnderAnotherBaseFolder) {
    Png("chara/p.png", 2, 2, Gradient(2, 2));
    CAnimation a(&display, 1, "chara\\p.png", "", 0);
    const std::string old = SetBaseFolder("chara\\x.adv");
    const std::vector<uint8_t> bytes = SaveBytes(a);
    EXPECT_EQ(uint8_t(~bytes[0]), 11);
    CAnimation b(&display, 1, "", "", 0);
    CMemFile in(bytes, false);
    ASSERT_TRUE(b.Restore(in));
    SetBaseFolder(old);
    EXPECT_EQ(b.m_strAnmPath, "chara\\p.png");
    EXPECT_EQ(b.m_nWidth, 2);
}

TEST_F(AnimationTest, DamagedSaveRecords) {
    Png("s/p.png", 4, 4, Gradient(4, 4));
    CAnimation a(&display, 1, "s\\p.png", "", 0);
    a.StartMotion(10, 0, 0, 0, 0, 30, false);
    const std::vector<uint8_t> good = SaveBytes(a);

    // Cut anywhere: false, no crash, no half-run motion.
    for (size_t cut = 0; cut + 12 < good.size(); ++cut) {
        CAnimation b(&display, 1, "", "", 0);
        CMemFile in(std::vector<uint8_t>(good.begin(), good.begin() + cut), false);
        EXPECT_FALSE(b.Restore(in)) << cut;
        EXPECT_TRUE(b.m_nMotionDuration == 0 || cut >= good.size() - 12) << cut;
    }

    // A length byte longer than what follows.
    RecordBuilder longName;
    longName.plain = {200, 'a', 'b'};
    CAnimation c(&display, 1, "", "", 0);
    CMemFile cin(longName.Stored(), false);
    EXPECT_FALSE(c.Restore(cin));
    EXPECT_TRUE(c.IsEmpty());

    // A filter index outside the table is kept as read and applies nothing.
    RecordBuilder badFilter;
    badFilter.Str("s\\p.png").Str("").I32(2).I32(2).F32(1).F32(1).I32(0).I32(0).I32(77).I32(0).I32(0).I32(0).I32(0);
    CAnimation d(&display, 1, "", "", 0);
    CMemFile din(badFilter.Stored(), false);
    ASSERT_TRUE(d.Restore(din));
    EXPECT_EQ(d.m_nColorFilter, 77);
    EXPECT_EQ(d.m_pStillImage->PixelAt(1, 1), Bgra(11, 11, 99));
    EXPECT_EQ(SaveBytes(d), badFilter.Stored());

    // A path longer than the length byte holds is cut at 255 bytes on a
    // character boundary ("ア" is two bytes).
    std::string path = "x\\";
    while (path.size() < 300) path += "ア";
    CAnimation e(&display, 1, path, "", 0);
    const std::vector<uint8_t> eb = SaveBytes(e);
    const uint8_t length = uint8_t(~eb[0]);
    EXPECT_EQ(length, 254);
    CAnimation f(&display, 1, "", "", 0);
    CMemFile fin(eb, false);
    EXPECT_TRUE(f.Restore(fin));
    EXPECT_EQ(f.m_strAnmPath, path.substr(0, 254));
}

TEST_F(AnimationTest, NastyMotionRecordsStayDefined) {
    // Motion fields far outside anything StartMotion makes: the motion runs
    // on with defined, saturated values (the sanitizer build checks that no
    // product overflows).
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min(), kMax = std::numeric_limits<int32_t>::max();
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        int32_t duration, startX, endX, elapsed, loop;
        float zoom;
        int expectedX;  // the centre after one tick
    } cases[] = {
        {"elapsed far before the start", kMax, kMin, kMax, kMin, 0, 1.0f, kMin},
        {"elapsed far before, ends swapped", kMax, kMax, kMin, kMin, 0, 1.0f, kMax},
        {"loop over the widest span", kMin, kMin, kMax, kMax, 1, 1.0f, kMin},
        {"duration -1 loops to 0", -1, 5, 7, 9, 1, 1.0f, 5},
        {"negative duration ends at once", -10, 0, 40, 2, 0, 1.0f, 40},
        {"infinite zoom", 10, 0, 100, 2, 0, inf, 30},
        {"NaN zoom", 10, 0, 100, 2, 1, nan, 30},
    };
    Png("s/p.png", 4, 4, Gradient(4, 4));
    Bmp("s/m.bmp", 4, 4, Gradient(4, 4));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordBuilder r;
        r.Str("s\\p.png").Str("s\\m.bmp").I32(kMax).I32(kMin).F32(c.zoom).F32(c.zoom).I32(0).I32(ANM_FLAG_MIRROR);
        r.I32(0).I32(c.duration).I32(c.startX).I32(0).I32(c.endX).I32(0);
        r.F32(c.zoom).F32(c.zoom).F32(c.zoom).F32(c.zoom).I32(kMin).I32(kMax).I32(c.elapsed).I32(c.loop);
        r.I32(0).I32(0).I32(0);
        CAnimation a(&display, 1, "", "", 0);
        CMemFile in(r.Stored(), false);
        ASSERT_TRUE(a.Restore(in));
        a.Advance(1);
        EXPECT_EQ(a.m_nCenterX, c.expectedX);
        for (int i = 0; i < 3; ++i) {
            a.Advance(60);
            a.Draw(0, 0, 0xFFFFFFFF, 0, 0, 0, false);
            a.MarkDirty();
            (void)a.GetBounds();
            a.HitTest(1, 1);
        }
    }
}

// ---- the demo game's character ----

TEST_F(AnimationTest, DemoCharacterBlinksAndMovesHerLips) {
    hostpath::SetGameFolder(DEMO_GAME_DIR);  // TempGameFolder puts the game folder back
    CAnimation girl(&display, 1, "chara\\girl.anm", "", 0);
    ASSERT_EQ(girl.m_nWidth, 240);
    ASSERT_EQ(girl.m_frames.size(), 2u);
    EXPECT_EQ(girl.m_nTotalTime, 80);
    EXPECT_EQ(girl.m_nLoopStart, 0);
    for (const CAnimFrame& f : girl.m_frames) {
        ASSERT_EQ(f.m_sprites.size(), 3u);
        for (const CAnimSprite& sp : f.m_sprites) ASSERT_NE(sp.m_pImage, nullptr);
        EXPECT_EQ(f.m_sprites[1].m_nType, ANM_SPRITE_EYE);
        EXPECT_EQ(f.m_sprites[2].m_nType, ANM_SPRITE_MOUTH);
        EXPECT_EQ(f.m_sprites[2].m_nId, 1);
    }
    // Drawn with eyes open, half shut and shut, and the mouth in its three
    // cells: each cell changes the picture.
    girl.SetPosition(-88, -96, 1.0f, 0);  // the face on the small test screen
    std::vector<std::vector<uint32_t>> shots;
    for (int cell = 0; cell < 3; ++cell) {
        girl.m_nBlinkTimers[0] = cell == 0 ? 100 : cell == 1 ? 0 : 10;
        ClearScreen();
        girl.Draw(0, 0, 0xFFFFFFFF, cell, 1, 0, false);
        shots.emplace_back(display.m_pBits, display.m_pBits + W * H);
    }
    EXPECT_NE(shots[0], shots[1]);
    EXPECT_NE(shots[1], shots[2]);
    EXPECT_NE(shots[0], shots[2]);
}

}  // namespace
