/*
 * Tests a display that draws in software into a 32-bit pixel buffer and keeps one dirty span of
 * columns per row. Marking widens the spans, drawing is clipped to them, and presenting copies
 * them to the window and clears them on success. Fakes stand in for the window, clock and message
 * box and record what reaches them, so the tests can check copies, sleeps, mode switches and
 * messages. Drawing results are compared with exact pixel values worked out from the blend
 * formulas, and the fast span blenders with their scalar forms.
 */
#include "media/Display.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "media/BlendSpans.h"
#include "media/ImageBlend.h"
#include "media/Log.h"
#include "support/DisplayFakes.h"

namespace {

// Packs blue into the lowest byte and alpha into the highest, the order of an ARGB literal: Px(10,
// 20, 30, 40) is 0x281E140A.
constexpr uint32_t Px(uint32_t b, uint32_t g, uint32_t r, uint32_t a) { return b | (g << 8) | (r << 16) | (a << 24); }
constexpr int W = 16, H = 12;

// Each test starts with a created 16 x 12 display whose pixels are zero and whose rows are all
// dirty, so drawing shows up without marking anything first.
struct DisplayTest : ::testing::Test {
    // Members are destroyed in reverse order, so with the fakes declared first the display goes
    // while the fakes it was created with still exist.
    test::DisplayFakes fakes;
    CDisplay display;

    // A fatal failure here makes the test framework skip the test body, so no test runs on a
    // display without a buffer.
    void SetUp() override { ASSERT_TRUE(fakes.Create(display, W, H)); }
    // Goes through m_pBits, so it follows the current drawing target, and it does no range check:
    // x must be below W and y below H.
    uint32_t& At(int x, int y) { return display.m_pBits[y * W + x]; }
    void Fill(uint32_t value) { std::fill(display.m_pBits, display.m_pBits + W * H, value); }
    // Leaves only rect dirty.
    void OnlyDirty(RECT rect) {
        // Marking can only widen a span. After creation every row is already 0 to W, so without
        // this clear the mark would change nothing.
        display.ClearDirty();
        display.MarkDirty(rect);
    }
    std::vector<uint32_t> Pixels() const { return std::vector<uint32_t>(display.m_pBits, display.m_pBits + W * H); }
};

// ---------------------------------------------------------------- dirty spans

TEST(DisplayBeforeCreate, NothingIsMarkedOrDrawn) {
    test::DisplayFakes fakes;
    CDisplay display;
    EXPECT_EQ(display.m_pBits, nullptr);
    EXPECT_TRUE(display.m_bWindowed);
    EXPECT_FALSE(display.m_bReady);
    // No span exists yet, so marking has to notice that before it touches row 0; the drawing calls
    // likewise meet a null pixel pointer.
    display.MarkDirty(RECT{0, 0, 10, 10});
    display.FillColorRect(RECT{0, 0, 10, 10}, 0xFFFFFFFF);
    display.FillTriangle(0, 0, 10, 0, 10, 10, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
    display.ClearDirtyPixels();
    display.Present();
    int l = 0, r = 10;
    display.ClipToDirtySpan(0, l, r);
    // A range with left >= right is how clipping reports that there is nothing to draw on the row.
    EXPECT_GE(l, r);
    EXPECT_TRUE(display.m_pDirtySpans.empty());
    // Alt+Enter before the display exists switches nothing and shows nothing.
    display.ToggleScreenMode();
    EXPECT_TRUE(display.m_bWindowed);
    EXPECT_EQ(display.m_pDirectDraw, nullptr);
    EXPECT_TRUE(fakes.messageBox.shown.empty());
    EXPECT_EQ(fakes.window.fullscreenCalls, 0);
}

TEST_F(DisplayTest, CreateMarksTheWholeScreenAndClearsTheBuffer) {
    for (const DIRTY_SPAN& s : display.m_pDirtySpans) {
        EXPECT_EQ(s.left, 0);
        EXPECT_EQ(s.right, W);
    }
    EXPECT_EQ(display.m_nWidth, W);
    EXPECT_EQ(display.m_nHeight, H);
    for (uint32_t p : Pixels()) EXPECT_EQ(p, 0u);
    display.ClearDirty();
    for (const DIRTY_SPAN& s : display.m_pDirtySpans) {
        // A clean row is stored inverted, left = W and right = 0, so a hull taken by minimum and
        // maximum needs no special first case: marking 4 to 9 gives min(16, 4) = 4 and max(0, 9) =
        // 9.
        EXPECT_EQ(s.left, W);
        EXPECT_EQ(s.right, 0);
    }
}

TEST_F(DisplayTest, MarkDirtyClipsToTheScreenAndKeepsTheHullPerRow) {
    struct Case {
        const char* name;
        std::vector<RECT> marks;
        // Expected span per row; rows not listed are clean.
        std::vector<std::tuple<int, int, int>> rows;  // row, left, right
    };
    // Right and bottom are exclusive. The rectangle -4,-3 to 3,2 therefore covers rows 0 and 1 and
    // columns 0 to 2. In the two-run case row 4 becomes 2 to 11 although columns 4 to 8 were not
    // marked, because a row holds a single span.
    const std::vector<Case> cases = {
        {"left of the screen", {{-10, 2, 0, 5}}, {}},
        {"right of the screen", {{W, 2, W + 5, 5}}, {}},
        {"above the screen", {{2, -8, 6, 0}}, {}},
        {"below the screen", {{2, H, 6, H + 3}}, {}},
        {"inverted", {{6, 2, 2, 5}}, {}},
        {"empty", {{3, 3, 3, 9}}, {}},
        {"straddling the top-left corner", {{-4, -3, 3, 2}}, {{0, 0, 3}, {1, 0, 3}}},
        {"straddling the bottom-right corner", {{14, 10, 40, 30}}, {{10, 14, W}, {11, 14, W}}},
        {"hull of two runs on one row", {{2, 4, 4, 5}, {9, 4, 11, 6}}, {{4, 2, 11}, {5, 9, 11}}},
        {"inside an earlier span", {{2, 1, 12, 2}, {5, 1, 7, 2}}, {{1, 2, 12}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        display.ClearDirty();
        for (const RECT& r : c.marks) display.MarkDirty(r);
        for (int row = 0; row < H; ++row) {
            const DIRTY_SPAN s = display.m_pDirtySpans[row];
            bool listed = false;
            for (auto [rr, l, r] : c.rows) {
                if (rr != row) continue;
                listed = true;
                EXPECT_EQ(s.left, l) << "row " << row;
                EXPECT_EQ(s.right, r) << "row " << row;
            }
            if (!listed) {
                // Any span with right <= left counts as clean, so the exact values left in an
                // unmarked row are not tested here.
                EXPECT_LE(s.right, s.left) << "row " << row << " should be clean";
            }
        }
    }
}

TEST_F(DisplayTest, ClipToDirtySpanNarrowsToTheRowSpan) {
    OnlyDirty(RECT{4, 3, 9, 4});
    int l = 0, r = W;
    display.ClipToDirtySpan(3, l, r);
    EXPECT_EQ(l, 4);
    EXPECT_EQ(r, 9);
    // The result is the intersection with the span: from 6 to 20 against 4 to 9, the larger left
    // and the smaller right give 6 to 9.
    l = 6, r = 20;
    display.ClipToDirtySpan(3, l, r);
    EXPECT_EQ(l, 6);
    EXPECT_EQ(r, 9);
    l = 0, r = W;
    display.ClipToDirtySpan(5, l, r);  // clean row
    EXPECT_GE(l, r);
    l = 0, r = W;
    // A row outside the screen yields an empty range just as a clean row does, instead of reading
    // past either end of the span list.
    display.ClipToDirtySpan(-1, l, r);  // not a row
    EXPECT_GE(l, r);
    l = 0, r = W;
    display.ClipToDirtySpan(H, l, r);
    EXPECT_GE(l, r);
}

TEST_F(DisplayTest, ClearDirtyPixelsZeroesExactlyTheDirtyPixels) {
    // The non-zero fill makes a cleared pixel distinguishable from one that was left alone.
    Fill(0x11223344);
    display.ClearDirty();
    display.MarkDirty(RECT{2, 1, 5, 3});
    display.MarkDirty(RECT{10, 2, 13, 4});  // row 2 becomes the hull 2..13
    display.ClearDirtyPixels();
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Columns 5 to 9 of row 2 lie in neither rectangle but are zeroed all the same,
            // because clearing works on the row's hull.
            const bool dirty =
                (y == 1 && x >= 2 && x < 5) || (y == 2 && x >= 2 && x < 13) || (y == 3 && x >= 10 && x < 13);
            EXPECT_EQ(At(x, y), dirty ? 0u : 0x11223344u) << x << "," << y;
        }
}

// ---------------------------------------------------------------- presentation

TEST_F(DisplayTest, PresentWithNoDirtyRowCopiesNothing) {
    display.ClearDirty();
    fakes.window.ResetRecord();
    display.Present();
    EXPECT_TRUE(fakes.window.copies.empty());
    EXPECT_EQ(fakes.window.flips, 0);
}

TEST(DisplayPresent, SixHundredEqualRowsGoOutAsOneCopy) {
    test::DisplayFakes fakes;
    CDisplay display;
    ASSERT_TRUE(fakes.Create(display, 800, 600));
    display.ClearDirty();
    display.MarkDirty(RECT{100, 0, 700, 600});
    fakes.window.ResetRecord();
    display.Present();
    ASSERT_EQ(fakes.window.copies.size(), 1u);
    // One rectangle for all 600 rows shows that equal neighbouring spans are merged before
    // copying; the flip happens once per Present, not once per row.
    EXPECT_EQ(fakes.window.copies[0], (plat::Rect{100, 0, 700, 600}));
    EXPECT_EQ(fakes.window.flips, 1);
    for (const DIRTY_SPAN& s : display.m_pDirtySpans) EXPECT_LE(s.right, s.left);  // cleared
}

TEST_F(DisplayTest, PresentMergesOnlyEqualConsecutiveSpans) {
    display.ClearDirty();
    display.MarkDirty(RECT{2, 0, 8, 3});  // rows 0-2
    display.MarkDirty(RECT{2, 3, 9, 4});  // row 3: another span
    display.MarkDirty(RECT{2, 4, 8, 5});  // row 4: the first span again
    display.MarkDirty(RECT{0, 7, W, 9});  // rows 7-8 after clean rows 5-6
    // Lies inside the first expected rectangle, so the check on the window image proves that pixel
    // contents are moved and not just that rectangles are listed.
    At(3, 1) = 0xAABBCCDD;
    fakes.window.ResetRecord();
    display.Present();
    // Row 4 has the same span as rows 0 to 2 but gets its own copy, since row 3 comes between them
    // and reaches column 9. Merging across it would copy the wrong columns of row 3. The clean
    // rows 5 and 6 end a run in the same way.
    const std::vector<plat::Rect> expected = {{2, 0, 8, 3}, {2, 3, 9, 4}, {2, 4, 8, 5}, {0, 7, W, 9}};
    EXPECT_EQ(fakes.window.copies, expected);
    EXPECT_EQ(fakes.window.image[1 * W + 3], 0xAABBCCDDu);
}

// The spans are the record of what the window still lacks, so they may be dropped only when the
// copy went out. Busy and Failed keep them for the next Present, and Busy also sleeps once. Lost
// marks every row, since the whole picture has to be sent again.
TEST_F(DisplayTest, PresentStateDecidesWhatHappensToTheSpans) {
    struct Case {
        plat::PresentState state;
        bool spansKept;
        bool wholeScreenMarked;
        std::vector<uint32_t> sleeps;
    };
    const Case cases[] = {
        {plat::PresentState::Ok, false, false, {}},
        {plat::PresentState::Busy, true, false, {10}},
        {plat::PresentState::Failed, true, false, {}},
        {plat::PresentState::Lost, true, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        // Marked anew for each case, because the previous state may have cleared the spans or
        // widened them to the whole screen.
        OnlyDirty(RECT{3, 2, 6, 4});
        fakes.clock.sleeps.clear();
        fakes.window.presentStates = {c.state};
        display.Present();
        EXPECT_EQ(fakes.clock.sleeps, c.sleeps);
        for (int row = 0; row < H; ++row) {
            const DIRTY_SPAN s = display.m_pDirtySpans[row];
            if (c.wholeScreenMarked) {
                EXPECT_EQ(s.left, 0);
                EXPECT_EQ(s.right, W);
            } else if (c.spansKept && (row == 2 || row == 3)) {
                EXPECT_EQ(s.left, 3);
                EXPECT_EQ(s.right, 6);
            } else {
                EXPECT_LE(s.right, s.left) << row;
            }
        }
        // Whatever the state, Present ends with a set-up in place; after Lost this means that a
        // new one was made successfully.
        EXPECT_NE(display.m_pDirectDraw, nullptr);
        EXPECT_NE(display.m_pPrimary, nullptr);
    }
}

TEST_F(DisplayTest, LostFullScreenIsSetUpAgainInFullScreen) {
    display.ToggleScreenMode();
    ASSERT_TRUE(fakes.window.fullscreen);
    fakes.window.presentStates = {plat::PresentState::Lost};
    display.Present();
    EXPECT_TRUE(fakes.window.fullscreen);
    // Recovery repeats the set-up in the mode that was active and does not fall back to a window.
    EXPECT_FALSE(display.m_bWindowed);
    EXPECT_NE(display.m_pDirectDraw, nullptr);
}

// ---------------------------------------------------------------- modes and failures

TEST_F(DisplayTest, ToggleSwitchesModesAndMarksTheWholeScreen) {
    EXPECT_FALSE(fakes.window.fullscreen);
    // Clears the spans left by creation, so the full-width rows found below can come only from the
    // toggle.
    display.ClearDirty();
    display.ToggleScreenMode();
    EXPECT_FALSE(display.m_bWindowed);
    EXPECT_TRUE(fakes.window.fullscreen);
    for (const DIRTY_SPAN& s : display.m_pDirtySpans) EXPECT_EQ(s.right - s.left, W);
    display.ToggleScreenMode();
    EXPECT_TRUE(display.m_bWindowed);
    EXPECT_FALSE(fakes.window.fullscreen);
    EXPECT_NE(display.m_pDirectDraw, nullptr);
}

TEST_F(DisplayTest, FailedToggleFallsBackToTheOldMode) {
    // The full-screen try fails, and the toggle then sets up the windowed mode again, so the
    // display stays usable and the mode flag ends where it began.
    fakes.window.failEnterFullscreen = true;
    display.ToggleScreenMode();
    EXPECT_TRUE(display.m_bWindowed);
    EXPECT_FALSE(fakes.window.fullscreen);
    EXPECT_NE(display.m_pDirectDraw, nullptr);
    EXPECT_NE(display.m_pPrimary, nullptr);
    EXPECT_TRUE(fakes.messageBox.shown.empty());  // a mode failure shows no message
}

TEST_F(DisplayTest, PresentWithoutASetUpKeepsTheSpans) {
    // Both tries of a toggle failed: the window has no set-up at all.
    fakes.window.exists = false;
    display.ToggleScreenMode();
    ASSERT_EQ(display.m_pDirectDraw, nullptr);
    OnlyDirty(RECT{1, 1, 4, 2});
    // With no set-up nothing can be copied, so the spans have to survive until a later Present can
    // send them.
    display.Present();
    EXPECT_EQ(display.m_pDirtySpans[1].left, 1);
    EXPECT_EQ(display.m_pDirtySpans[1].right, 4);
}

TEST(DisplayFailure, AMissingDisplayShowsTheMessageAndLeavesTheDisplayNotReady) {
    test::DisplayFakes fakes;
    fakes.window.exists = false;
    CDisplay display;
    EXPECT_FALSE(fakes.Create(display, W, H));
    ASSERT_EQ(fakes.messageBox.shown.size(), 1u);
    EXPECT_EQ(fakes.messageBox.shown[0].text,
              "このゲームを遊ぶにはDirectX8.1以上が必要です。\nDirectX8.1以上をインストールして下さい。");
    EXPECT_EQ(fakes.messageBox.shown[0].caption, "error");
    EXPECT_EQ(fakes.messageBox.shown[0].type, plat::MB_OK);
    EXPECT_FALSE(display.m_bReady);
    EXPECT_FALSE(display.m_bVisible);
    EXPECT_EQ(display.m_pDirectDraw, nullptr);
    display.Present();           // harmless
    display.ToggleScreenMode();  // nothing to switch: no second message
    EXPECT_EQ(fakes.messageBox.shown.size(), 1u);
    EXPECT_TRUE(display.m_bWindowed);
    // Destroying has to cope with a display whose creation failed and which holds no set-up.
    display.DestroyDisplay();
}

TEST(DisplayFailure, AFullScreenThatCannotBeSetFailsWithoutAMessage) {
    test::DisplayFakes fakes;
    fakes.window.failEnterFullscreen = true;
    CDisplay display;
    // The last argument asks for full screen. Unlike a toggle there is no earlier mode to return
    // to, so creation fails as a whole and leaves no set-up behind.
    EXPECT_FALSE(fakes.Create(display, W, H, false));
    EXPECT_TRUE(fakes.messageBox.shown.empty());
    EXPECT_FALSE(display.m_bReady);
    EXPECT_EQ(display.m_pDirectDraw, nullptr);
}

TEST(DisplayFailure, AnUnusableScreenSizeIsRefused) {
    // Covers a zero width, a zero height, a negative width and an excessive height. Four bytes for
    // each of 800 x 100000 pixels make 320000000, which still fits a 32-bit int, so a check for
    // overflow alone would let the last one through.
    for (auto [w, h] : {std::pair{0, 600}, {800, 0}, {-5, 600}, {800, 100000}}) {
        test::DisplayFakes fakes;
        CDisplay display;
        EXPECT_FALSE(fakes.Create(display, w, h));
        EXPECT_FALSE(display.m_bReady);
        // A refused size must leave no buffer, since the drawing calls take a null pointer to mean
        // that there is no display.
        EXPECT_EQ(display.m_pBits, nullptr);
        EXPECT_EQ(fakes.messageBox.shown.size(), 1u);
    }
}

TEST_F(DisplayTest, DestroyReleasesEverything) {
    // Goes to full screen first, so that destroying has a desktop to give back.
    display.ToggleScreenMode();
    display.DestroyDisplay();
    EXPECT_FALSE(display.m_bReady);
    EXPECT_FALSE(display.m_bVisible);
    EXPECT_EQ(display.m_pBits, nullptr);
    EXPECT_EQ(display.m_pDirectDraw, nullptr);
    EXPECT_EQ(display.m_pPrimary, nullptr);
    EXPECT_TRUE(display.m_pDirtySpans.empty());
    EXPECT_FALSE(fakes.window.fullscreen);  // the desktop is given back
    // The span list is empty by now, so a late mark has to be ignored, not written to a row.
    display.MarkDirty(RECT{0, 0, 4, 4});
    display.Present();
    // Shutting down, a late Alt+Enter takes no window back to full screen.
    const bool windowed = display.m_bWindowed;
    // The flag is compared with its value just before the call, so the test does not depend on
    // which mode destruction leaves in it.
    display.ToggleScreenMode();
    EXPECT_EQ(display.m_bWindowed, windowed);
    EXPECT_FALSE(fakes.window.fullscreen);
    EXPECT_TRUE(fakes.messageBox.shown.empty());
}

TEST_F(DisplayTest, ErrorBoxFormatsIntoAtMost259BytesWithoutASplitCharacter) {
    display.ErrorBox("%s ファイルが開けません", "a.png");
    ASSERT_EQ(fakes.messageBox.shown.size(), 1u);
    EXPECT_EQ(fakes.messageBox.shown[0].text, "a.png ファイルが開けません");
    EXPECT_EQ(fakes.messageBox.shown[0].caption, "error");

    // 258 single bytes then a double-byte character: the cut at 259 would
    // leave its lead byte alone, so it goes.
    const std::string name(258, 'x');
    display.ErrorBox("%s表", name.c_str());
    // The full text would be 258 + 2 = 260 bytes. Cutting at 259 splits the last character, and
    // removing its lead byte leaves 258.
    EXPECT_EQ(fakes.messageBox.shown[1].text, name);
    const std::string longer(300, 'y');
    display.ErrorBox("%s", longer.c_str());
    // With single-byte characters nothing is split, so exactly 259 of the 300 bytes remain.
    EXPECT_EQ(fakes.messageBox.shown[2].text, std::string(259, 'y'));
}

TEST(DisplayLog, ProcessorSystemAndDriverFactsAreLoggedInOrder) {
    const std::string path = "display-log.txt";  // the log is named inside the game folder (the current one)
    test::DisplayFakes fakes;
    fakes.window.driver.name = "testvideo";
    fakes.window.driver.description = "recording";
    fakes.window.driver.version[0] = 2;
    fakes.window.driver.version[1] = 26;
    fakes.window.driver.version[2] = 5;
    // The fourth version number and the other ids are not set here; the log is expected to show
    // them as 0.
    fakes.window.driver.deviceId = 7;
    // The log has to be open before Create, which writes the facts, and closed before the file is
    // read, so that buffered text has reached it.
    OpenLog(path);
    CDisplay display;
    ASSERT_TRUE(fakes.Create(display, W, H));
    CloseLog();
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string log = ss.str();
    const char* expected[] = {"\nCPU\n",
                              "CPUID           0x",
                              "MMX             ",
                              "ベンダーID      ",
                              "\nOS\n",
                              "dwMajorVersion  ",
                              "dwMinorVersion  ",
                              "dwBuildNumber   ",
                              "dwPlatformId    ",
                              "szCSDVersion    ",
                              "\nDirectDraw\n",
                              "ドライバの名前  testvideo\n",
                              "ドライバの記述  recording\n",
                              "liDriverVersion 2 26 5 0\n",
                              "dwVendorId      0\n",
                              "dwDeviceId      7\n",
                              "dwSubSysId      0\n",
                              "dwRevision      0\n"};
    size_t at = 0;
    for (const char* e : expected) {
        // Searching from the previous match means that a label standing too early in the log is
        // not found, which turns a wrong order into a failure.
        const size_t found = log.find(e, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << e << "\n" << log;
        at = found;
    }
#if defined(__x86_64__)
    // MMX is part of every x86-64 processor, so the result is known there; on other builds just
    // the label is checked.
    EXPECT_NE(log.find("MMX             対応\n"), std::string::npos);
    EXPECT_TRUE(display.m_bMMX);
#endif
    std::remove(path.c_str());
}

// ---------------------------------------------------------------- FillColorRect

TEST_F(DisplayTest, FillColorRectBlendsWithTheAlphaFactor) {
    struct Case {
        uint32_t dst;
        ARGB colour;
        uint32_t expected;
    };
    // d = floor(A x 256 / 255); byte = (dst x (256 - d) + src x d) >> 8, src alpha 255.
    const Case cases[] = {
        {Px(10, 20, 30, 40), 0x00FFFFFF, Px(10, 20, 30, 40)},         // alpha 0: unchanged
        {Px(10, 20, 30, 40), 0xFF123456, Px(0x56, 0x34, 0x12, 255)},  // alpha 255: exact
        {Px(0, 0, 0, 0), 0x80FFFFFF, Px(127, 127, 127, 127)},         // d = 128
        {Px(255, 255, 255, 255), 0x80000000, Px(127, 127, 127, 255)},
        {Px(200, 100, 50, 0), 0x40102030, Px(162, 83, 41, 63)},  // d = 64
        {Px(1, 2, 3, 4), 0x01FFFFFF, Px(1, 2, 3, 4)},            // d = 1: (b*255 + 255)>>8
        {Px(0, 0, 0, 0), 0xFEFFFFFF, Px(253, 253, 253, 253)},    // d = 254
    };
    for (const Case& c : cases) {
        Fill(c.dst);
        display.FillColorRect(RECT{0, 0, W, H}, c.colour);
        EXPECT_EQ(At(5, 5), c.expected) << std::hex << c.dst << " " << c.colour;
        // The last column and row are still inside, as right and bottom are exclusive; this also
        // checks the end of a span and not just its middle.
        EXPECT_EQ(At(W - 1, H - 1), c.expected);
    }
}

TEST_F(DisplayTest, FillColorRectClipsToTheScreenAndTheDirtySpans) {
    display.ClearDirty();
    display.MarkDirty(RECT{4, 2, 10, 5});
    display.MarkDirty(RECT{0, 8, W, 9});
    display.FillColorRect(RECT{-20, -20, 7, 100}, 0xFFFFFFFF);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // The rectangle is cut at column 7, so rows 2 to 4 keep columns 4 to 6 and row 8 keeps
            // 0 to 6. Row 8 starts at 0 although the rectangle starts at -20.
            const bool drawn = (y >= 2 && y < 5 && x >= 4 && x < 7) || (y == 8 && x < 7);
            EXPECT_EQ(At(x, y), drawn ? 0xFFFFFFFFu : 0u) << x << "," << y;
        }
}

// ---------------------------------------------------------------- FillTriangle

TEST_F(DisplayTest, OpaqueWhiteTriangleOverBlackGives254) {
    display.FillTriangle(0, 0, W, 0, W, H, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
    // Triangles weigh with alpha x 128 out of 32768, so even alpha 255 falls short of one: 255 x
    // 32640 / 32768 is just over 254 and is floored. FillColorRect reaches 255 with the same
    // colour.
    EXPECT_EQ(At(W - 1, 0), Px(254, 254, 254, 254));
    EXPECT_EQ(At(W - 1, H - 1), Px(254, 254, 254, 254));
    EXPECT_EQ(At(0, H - 1), 0u);  // below the diagonal
}

TEST_F(DisplayTest, TriangleBlendFloorsNegativeDifferences) {
    // Black at alpha 128 over white: 255 + floor(-255 x 16384 / 32768) = 127.
    Fill(Px(255, 255, 255, 255));
    display.FillTriangle(0, 0, W, 0, W, H, 0x80000000, 0x80000000, 0x80000000);
    // The exact product is -127.5. Flooring gives -128 and so 127, while rounding towards zero
    // would give 128. Alpha stays 255 because its difference is zero.
    EXPECT_EQ(At(W - 1, 0), Px(127, 127, 127, 255));
    // White at alpha 128 over black: floor(255 x 16384 / 32768) = 127, alpha 127.
    Fill(0);
    display.FillTriangle(0, 0, W, 0, W, H, 0x80FFFFFF, 0x80FFFFFF, 0x80FFFFFF);
    EXPECT_EQ(At(W - 1, 0), Px(127, 127, 127, 127));
}

TEST_F(DisplayTest, TriangleWindingAndDegenerateCases) {
    const ARGB c = 0xFFFFFFFF;
    // The sign of (x1 - x0)(y2 - y0) - (x2 - x0)(y1 - y0) decides. Here it is 16 x 0 - 16 x 12 =
    // -192, and a result that is not positive draws nothing; points on one line give 0.
    display.FillTriangle(0, 0, W, H, W, 0, c, c, c);  // counter-clockwise on screen
    display.FillTriangle(0, 5, 8, 5, W, 5, c, c, c);  // three equal y
    display.FillTriangle(0, 0, 4, 4, 8, 8, c, c, c);  // collinear
    display.FillTriangle(3, 3, 3, 3, 3, 3, c, c, c);  // one point
    for (uint32_t p : Pixels()) EXPECT_EQ(p, 0u);
    // Now the same expression is (-16) x (-12) - 0 x (-12) = 192, so the triangle is drawn.
    display.FillTriangle(W, H, 0, 0, W, 0, c, c, c);  // the same points clockwise
    EXPECT_NE(At(W - 1, 0), 0u);
}

TEST_F(DisplayTest, TriangleCoverageFollowsPixelCentres) {
    // Right triangle (0,0)-(8,0)-(8,8): a pixel is drawn when its centre lies
    // right of the left edge and not right of the right edge; on row y the
    // diagonal is at y + 0.5, so x runs from y + 1 to 7.
    display.FillTriangle(0, 0, 8, 0, 8, 8, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // On row 2 the diagonal is at 2.5. Pixel 2 has its centre exactly there and is left
            // out; pixel 3, with its centre at 3.5, is the first one drawn. This rule lets two
            // triangles share an edge without drawing a pixel twice.
            const bool inside = y < 8 && x < 8 && x > y;
            EXPECT_EQ(At(x, y) != 0, inside) << x << "," << y;
        }
}

TEST_F(DisplayTest, TriangleAboveAndLeftOfTheScreenStartsAtRowAndColumnZero) {
    // At the centre of row 0 the edges are at -6 and about 22.4, so the whole screen row lies
    // inside. The bottom edge at y = 6 takes in row 5, whose centre is 5.5, but not row 6.
    display.FillTriangle(-6, -20, 30, 6, -6, 6, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
    EXPECT_EQ(At(0, 0), Px(254, 254, 254, 254));
    EXPECT_EQ(At(0, 5), Px(254, 254, 254, 254));
    EXPECT_EQ(At(0, 6), 0u);
}

TEST_F(DisplayTest, ShadedTriangleFollowsTheColourPlaneInFixedPoint) {
    // Blue from 0 at x = 0 to 128 at x = 16: 8 per pixel; the pixel centre
    // x + 0.5 has 8x + 4, carried as 128 (8x + 4), drawn opaque over black
    // as floor((8x + 4) x 32640 / 32768).
    display.FillGradientRect(0, 0, W, H, 0xFF000000, 0xFF000080, 0xFF000080, 0xFF000000);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // The factor 32640 is alpha 255 x 128. Column 0 has 4 and floors to 3; column 15 has
            // 124 and floors to 123. Each row gives the same values because the colours differ
            // only from left to right.
            const uint32_t blue = (8 * x + 4) * 32640 / 32768;
            EXPECT_EQ(At(x, y), Px(blue, 0, 0, 254)) << x << "," << y;
        }
}

TEST_F(DisplayTest, GradientRectCornersAndNoSeam) {
    // The corner colours go clockwise from the top left. A corner pixel's centre lies half a pixel
    // inside the rectangle, so the checks use bounds instead of the pure colours.
    display.FillGradientRect(0, 0, W, H, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF);
    auto r = [&](int x, int y) { return (At(x, y) >> 16) & 0xFF; };
    auto g = [&](int x, int y) { return (At(x, y) >> 8) & 0xFF; };
    auto b = [&](int x, int y) { return At(x, y) & 0xFF; };
    EXPECT_GT(r(0, 0), 200u);          // top-left red
    EXPECT_GT(g(W - 1, 0), 200u);      // top-right green
    EXPECT_GT(b(W - 1, H - 1), 200u);  // bottom-right blue
    EXPECT_LT(g(W - 1, H - 1), 40u);
    EXPECT_GT(r(0, H - 1), 200u);  // bottom-left white
    EXPECT_GT(g(0, H - 1), 200u);
    EXPECT_GT(b(0, H - 1), 200u);

    // Half-transparent single colour: a pixel blended twice or skipped along
    // the diagonal would differ from the rest.
    Fill(0);
    display.FillGradientRect(1, 1, W - 1, H - 1, 0x80FFFFFF, 0x80FFFFFF, 0x80FFFFFF, 0x80FFFFFF);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const bool inside = x >= 1 && x < W - 1 && y >= 1 && y < H - 1;
            // A pixel drawn twice would come out as 127 + floor(128 x 16384 / 32768) = 191, and a
            // skipped one would stay 0.
            EXPECT_EQ(At(x, y), inside ? Px(127, 127, 127, 127) : 0u) << x << "," << y;
        }
}

TEST_F(DisplayTest, MeshCellsDrawOnceAndMirroredCellsNotAtAll) {
    // Nine vertices in row order make 2 x 2 cells of 6 x 5 pixels, covering columns 0 to 11 and
    // rows 0 to 9. Neighbouring cells share their edge vertices, so a seam would show as 0 or 191
    // instead of 127.
    MESH_VERTEX grid[9];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) grid[r * 3 + c] = {c * 6.0f, r * 5.0f, 0x80FFFFFF};
    display.FillMesh(grid, 3, 3);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            EXPECT_EQ(At(x, y), (x < 12 && y < 10) ? Px(127, 127, 127, 127) : 0u) << x << "," << y;

    Fill(0);
    // Running the columns from right to left turns each cell counter-clockwise, so its triangles
    // are dropped by the winding rule.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) grid[r * 3 + c] = {12 - c * 6.0f, r * 5.0f, 0xFFFFFFFF};  // mirrored
    display.FillMesh(grid, 3, 3);
    for (uint32_t p : Pixels()) EXPECT_EQ(p, 0u);
}

TEST_F(DisplayTest, TheLaterOfTwoTopVerticesIsTheOrigin) {
    // Vertices 0 and 1 share the smallest y.  The colour planes are taken at
    // the top vertex, and in float the two choices can round differently.
    // Search a case where they do, and check the drawing follows vertex 1.
    auto predict = [](float xa, float ya, float xb, float yb, float xc, float yc, int va, int vb, int vc, float px,
                      float py) {
        const float D = (xb - xa) * (yc - ya) - (xc - xa) * (yb - ya);
        const float dB = static_cast<float>(vb - va), dC = static_cast<float>(vc - va);
        const float gx = (dB * (yc - ya) - dC * (yb - ya)) / D;
        const float gy = (dC * (xb - xa) - dB * (xc - xa)) / D;
        const float c0 = static_cast<float>(va) - gx * xa - gy * ya;
        const int v = static_cast<int>(128.0f * (c0 + gx * px + gy * py));
        return (v >> 7) * 32640 / 32768;  // opaque over black, v >= 0 here
    };
    // Clipping every row to column 8 makes each row's start value the plane
    // at the pixel centre (8.5, row + 0.5); rows 1-4 lie inside every
    // triangle drawn here.
    OnlyDirty(RECT{8, 0, 9, H});
    // The fixed seed makes runs repeatable with one library. The distributions are not specified
    // bit for bit, so another library may find a different case.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_int_distribution<int> value(0, 255);
    for (int attempt = 0; attempt < 200000; ++attempt) {
        // These ranges keep x = 8.5 well inside: at the centre of row 4 the left edge is below
        // about 6 and the right edge above about 10.
        const float ytop = 0.05f + unit(rng) * 0.4f;
        const float x0 = unit(rng) * 2.0f, x1 = 12.0f + unit(rng) * 3.0f;
        const float x2 = 8.0f + unit(rng) * 2.0f, y2 = 9.0f + unit(rng) * 2.5f;
        const int v0 = value(rng), v1 = value(rng), v2 = value(rng);
        int row = 1;
        int fromOne = 0;
        for (; row <= 4; ++row) {
            const float fy = static_cast<float>(row) + 0.5f;
            // Passes the vertices as 1, 2, 0. This rotation keeps the winding, so the two
            // predictions differ only in the origin they use.
            fromOne = predict(x1, ytop, x2, y2, x0, ytop, v1, v2, v0, 8.5f, fy);
            if (fromOne != predict(x0, ytop, x1, ytop, x2, y2, v0, v1, v2, 8.5f, fy)) break;
        }
        // The loop ran to its end, so both origins round alike on rows 1 to 4 and this triangle
        // cannot tell them apart.
        if (row > 4) continue;
        Fill(0);
        const ARGB c0 = 0xFF000000u | static_cast<uint32_t>(v0), c1 = 0xFF000000u | static_cast<uint32_t>(v1),
                   c2 = 0xFF000000u | static_cast<uint32_t>(v2);
        display.FillTriangle(x0, ytop, x1, ytop, x2, y2, c0, c1, c2);
        EXPECT_EQ(static_cast<int>(At(8, row) & 0xFF), fromOne) << "attempt " << attempt << " row " << row;
        // One differing case is enough to show which vertex serves as the origin.
        return;
    }
    GTEST_SKIP() << "no case where the two choices round differently";
}

TEST_F(DisplayTest, PrimitivesNeverWriteOutsideTheScreenOrTheDirtySpans) {
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> coord(-40.0f, 56.0f);
    std::uniform_int_distribution<uint32_t> colour;
    const uint32_t sentinel = 0x5A5A5A5A;
    for (int round = 0; round < 300; ++round) {
        Fill(sentinel);
        display.ClearDirty();
        const int l = static_cast<int>(rng() % 8), t = static_cast<int>(rng() % 6);
        // The rectangle is 1 to 8 columns by 1 to 6 rows and ends at column 14 and row 10 at the
        // latest, so each round leaves clean pixels to check on all rows and columns beyond it.
        const RECT dirty{l, t, l + 1 + static_cast<int>(rng() % 8), t + 1 + static_cast<int>(rng() % 6)};
        display.MarkDirty(dirty);
        float v[6];
        for (float& f : v) f = coord(rng);
        if (round % 3 == 0) v[1] = v[3];  // flat tops too
        display.FillTriangle(v[0], v[1], v[2], v[3], v[4], v[5], colour(rng), colour(rng), colour(rng));
        // Reversing the vertex order reverses the winding, so unless the triangle is degenerate
        // one of the two calls has the orientation that draws.
        display.FillTriangle(v[4], v[5], v[2], v[3], v[0], v[1], colour(rng), colour(rng), colour(rng));
        display.FillColorRect(
            RECT{static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]), static_cast<int>(v[3])},
            colour(rng));
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const bool inside = x >= dirty.left && x < dirty.right && y >= dirty.top && y < dirty.bottom;
                // Pixels inside the dirty rectangle may hold anything; the test is about where
                // drawing happens, not what is drawn.
                if (!inside) {
                    ASSERT_EQ(At(x, y), sentinel) << "round " << round << " at " << x << "," << y;
                }
            }
    }
    // Huge and non-finite coordinates draw nothing wrong and do not crash.
    Fill(sentinel);
    OnlyDirty(RECT{2, 2, 6, 6});
    // Converting a NaN, an infinity or a float beyond the range of int to int is undefined in C++,
    // so such coordinates have to be limited or rejected before they become columns or rows.
    display.FillTriangle(-1e30f, -1e30f, 1e30f, 0, 0, 1e30f, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
    display.FillTriangle(NAN, 0, 10, 0, 10, 10, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
    display.FillTriangle(0, 0, INFINITY, 0, 10, INFINITY, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (!(x >= 2 && x < 6 && y >= 2 && y < 6)) {
                ASSERT_EQ(At(x, y), sentinel) << x << "," << y;
            }
}

TEST_F(DisplayTest, RowsWhoseEdgesOverflowToNanDrawNothing) {
    // Finite but huge coordinates: the orientation stays finite and positive,
    // while both edges' x at every row centre come out as inf - inf.
    Fill(0x5A5A5A5A);
    // The first two y values are one float step apart. The orientation is about 1e8 x 2e30 = 2e38,
    // below the float limit of about 3.4e38, so the winding test alone does not stop this
    // triangle.
    display.FillTriangle(-1e9f, -1e30f, -9e8f, std::nextafter(-1e30f, 0.0f), 1e9f, 1e30f, 0xFFFFFFFF, 0xFFFFFFFF,
                         0xFFFFFFFF);
    for (uint32_t p : Pixels()) ASSERT_EQ(p, 0x5A5A5A5Au);
}

// ---------------------------------------------------------------- drawing target

TEST_F(DisplayTest, DrawingCanBeRedirectedToAScratchBufferClippedToTheRealSpans) {
    // The target is passed as a bare pointer without a size, so the buffer needs the same W x H
    // layout as the back buffer.
    std::vector<uint32_t> scratch(W * H, 0);
    OnlyDirty(RECT{2, 2, 6, 4});
    {
        CDrawTargetScope scope(display, scratch.data());
        EXPECT_EQ(display.m_pBits, scratch.data());
        display.FillColorRect(RECT{0, 0, W, H}, 0xFF0000FF);
        display.FillTriangle(0, 0, W, 0, W, H, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
    }
    // Leaving the block ends the scope object, which points drawing back at the display's own
    // buffer.
    EXPECT_EQ(display.m_pBits, display.GetBackBuffer());
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const bool dirty = x >= 2 && x < 6 && y >= 2 && y < 4;
            // Clipping still uses the display's own spans although the pixels go elsewhere, so the
            // scratch changes only in the 4 x 2 dirty area.
            EXPECT_EQ(scratch[y * W + x] != 0, dirty) << x << "," << y;
            EXPECT_EQ(At(x, y), 0u);
        }
    // Present copies the back buffer, not the scratch.
    display.SetDrawTarget(scratch.data());
    display.Present();
    // The spans are still dirty and the scratch is non-zero at (2, 2), so a zero here shows that
    // the copy came from the back buffer.
    EXPECT_EQ(fakes.window.image[2 * W + 2], 0u);
    display.SetDrawTarget(nullptr);
    EXPECT_EQ(display.m_pBits, display.GetBackBuffer());
}

// ---------------------------------------------------------------- SIMD against the reference

TEST(BlendSpans, FastFormsGiveTheReferenceBytes) {
    if (!blend::SimdAvailable()) GTEST_SKIP() << "no SIMD form on this build";
    std::mt19937 rng(99);
    for (int round = 0; round < 4000; ++round) {
        // Lengths from 0 to 39 include empty spans and remainders too short to fill a vector
        // register.
        const int count = static_cast<int>(rng() % 40);
        // Two extra pixels leave one on each side of the span; comparing the whole vectors also
        // catches a write before or after it.
        std::vector<uint32_t> a(count + 2), b;
        for (uint32_t& p : a) p = rng();
        // Extreme pixels and colours now and then.
        if (round % 7 == 0)
            for (uint32_t& p : a) p = (rng() & 1) ? 0xFFFFFFFF : 0;
        b = a;
        const uint32_t colour = (round % 5 == 0) ? 0xFFFFFFFF : static_cast<uint32_t>(rng());
        // Ranges from 0 to 256, the same factor that FillColorRect is tested with.
        const int d = static_cast<int>((colour >> 24) * 256 / 255);
        blend::SolidSpanScalar(a.data() + 1, count, colour, d);
        blend::SolidSpanFast(b.data() + 1, count, colour, d);
        ASSERT_EQ(a, b) << "solid round " << round;

        blend::ShadeSpan span;
        for (int k = 0; k < 4; ++k) {
            span.value[k] = static_cast<int16_t>(rng());
            // Every third round takes any 16-bit step, so values can run past the 16-bit range
            // within a span and both forms have to agree on that too. Otherwise the step lies
            // between -1024 and 1023: the unsigned subtraction wraps, and the cast restores the
            // sign.
            span.step[k] = static_cast<int16_t>(round % 3 == 0 ? rng() : rng() % 2048 - 1024);
        }
        // A constant alpha of 255 x 128 = 32640 is the fully opaque case, which random values
        // would hardly ever produce.
        if (round % 4 == 0) span.value[3] = 255 * 128, span.step[3] = 0;  // opaque
        for (uint32_t& p : a) p = rng();
        // Both forms blend in place, so each needs its own copy of the same starting pixels.
        b = a;
        blend::ShadeSpanScalar(a.data() + 1, count, span);
        blend::ShadeSpanFast(b.data() + 1, count, span);
        ASSERT_EQ(a, b) << "shade round " << round << " count " << count;
    }
}

}  // namespace
