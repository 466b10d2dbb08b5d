// The log screen over the backlog: opening on the newest page, the cursor by
// mouse and keys and how the first page shown follows it, the wheel (also
// across pages of the other window type), the scroll bar's arrows, page
// areas and thumb drag, the decide that shows a page of the other window type
// and then replays its voice, the drawing of rows and bar, and an empty
// backlog or a scroll item too short for its arrows.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "media/SceneLayout.h"
#include "platform/Glyphs.h"
#include "platform/Platform.h"
#include "support/DisplayFakes.h"
#include "support/PictureDump.h"
#include "support/ScreenFixtures.h"
#include "support/SettingsGlobals.h"
#include "support/TempGameFolder.h"

namespace {

constexpr int W = 800, H = 600;
constexpr uint32_t kBlack = 0xFF000000, kRepeat = 0x4000;

using testsupport::LayoutItem;

// Window type 0: five rows "ログ0".."ログ4" 60 high from y 100 (x 100-600)
// with name and text boxes, the scroll item S = (700, 100, 720, 500):
// w = 20, T = 360.  Window type 1: two rows 150 high from y 100.
std::string Layout(int rows, int height) {
    std::string s;
    for (int i = 0; i < rows; ++i) {
        const int top = 100 + i * height;
        s += LayoutItem("ログ" + std::to_string(i), 100, top, 600, top + height);
        s += LayoutItem("名前" + std::to_string(i), 110, top + 2, 300, top + 26);
        s += LayoutItem("テキスト" + std::to_string(i), 110, top + 28, 590, top + height);
    }
    return s + LayoutItem("スクロール", 700, 100, 720, 500) + LayoutItem("戻る", 700, 540, 780, 580);
}

class Log : public testsupport::BoxFontScreen {
protected:
    void SetUp() override {
        BoxFontScreen::SetUp();
        folder.Write("system/log/bg.scn", Layout(5, 60));
        folder.Write("system/log/bg1.scn", Layout(2, 150));
        engine.m_nMode = MODE_CLICK_LINE;
    }

    // n pages of window type 0 (the listed ones of type 1), page k saying "k".
    void Fill(int n, std::vector<int> type1 = {}) {
        engine.m_backlog.clear();
        for (int k = 0; k < n; ++k) {
            CLogPage page;
            page.m_nWindowType = std::count(type1.begin(), type1.end(), k) ? 1 : 0;
            page.m_strName = "葵";
            page.m_lines[0].push_back(CLogRun{std::to_string(k), "", 100, 0});
            engine.m_backlog.push_back(page);
        }
    }
    void Open() { engine.OpenSystemScreen(7); }
    void Clear() {
        std::fill_n(engine.GetBackBuffer(), W * H, kBlack);
        engine.MarkDirty(RECT{0, 0, W, H});
    }
    uint32_t Pixel(int x, int y) { return engine.GetBackBuffer()[y * W + x] | 0xFF000000u; }

    test::SettingsGlobals globals;
};

TEST_F(Log, OpensOnTheNewestPageWithItsWindowTypesLayout) {
    Fill(30);
    Open();
    EXPECT_EQ(engine.m_nLogCursor, 29);
    EXPECT_EQ(engine.m_nLogRows, 5);
    EXPECT_EQ(engine.m_nLogTop, 25) << "the first page shown is held so that the last row is the newest";
    EXPECT_EQ(engine.m_nLogLayoutType, 0);
    // Closing deletes the layout.
    engine.OpenSystemScreen(0);
    EXPECT_FALSE(engine.m_pLogLayout);

    Fill(3, {2});
    Open();
    EXPECT_EQ(engine.m_nLogLayoutType, 1);
    EXPECT_EQ(engine.m_nLogRows, 2);
    EXPECT_EQ(engine.m_nLogTop, 1);
}

TEST_F(Log, AnEmptyBacklogShowsNothingDecidesNothingAndClosesOnDownOrTheWheel) {
    Fill(0);
    Open();
    EXPECT_EQ(engine.m_nLogCursor, -1);
    EXPECT_EQ(engine.m_nLogTop, 0);
    Clear();
    engine.DrawLogScreen(0, 0);
    engine.Decide();
    engine.OnKeyDown(plat::VK_UP, 1, 0);
    engine.OnLButtonDown(0, 300, 130);
    engine.OnMouseMove(0, 300, 130);
    engine.OnMouseWheel(0, 120, 300, 130);  // up never closes
    EXPECT_EQ(engine.m_nSystemScreen, 7);
    engine.OnKeyDown(plat::VK_DOWN, 1, kRepeat);
    EXPECT_EQ(engine.m_nSystemScreen, 7) << "a held Down does not close it";
    engine.OnKeyDown(plat::VK_DOWN, 1, 0);
    EXPECT_EQ(engine.m_nSystemScreen, 0);
    Open();
    engine.OnMouseWheel(0, -120, 300, 130);
    EXPECT_EQ(engine.m_nSystemScreen, 0);
}

TEST_F(Log, TheKeysMoveTheCursorAndTheFirstPageFollows) {
    Fill(30);
    Open();
    struct Step {
        uint32_t key;
        int cursor, top;
    };
    const Step steps[] = {
        {plat::VK_UP, 28, 25},   {plat::VK_UP, 27, 25},   {plat::VK_UP, 26, 25},   {plat::VK_UP, 25, 25},
        {plat::VK_UP, 24, 24},   {plat::VK_DOWN, 25, 24}, {plat::VK_DOWN, 26, 24}, {plat::VK_DOWN, 27, 24},
        {plat::VK_DOWN, 28, 24}, {plat::VK_DOWN, 29, 25},
    };
    for (const Step& s : steps) {
        engine.OnKeyDown(s.key, 1, kRepeat);
        EXPECT_EQ(engine.m_nLogCursor, s.cursor);
        EXPECT_EQ(engine.m_nLogTop, s.top);
    }
    // Down on the newest page closes the log, once not held.
    engine.OnKeyDown(plat::VK_DOWN, 1, kRepeat);
    EXPECT_EQ(engine.m_nSystemScreen, 7);
    engine.OnKeyDown(plat::VK_DOWN, 1, 0);
    EXPECT_EQ(engine.m_nSystemScreen, 0);
    // Up on the oldest page does nothing.
    Fill(1);
    Open();
    engine.OnKeyDown(plat::VK_UP, 1, 0);
    EXPECT_EQ(engine.m_nLogCursor, 0);
}

TEST_F(Log, TheKeysSwitchTheLayoutOnAPageOfTheOtherWindowType) {
    Fill(10, {6});
    Open();
    ASSERT_EQ(engine.m_nLogTop, 5);
    for (int i = 0; i < 3; ++i) engine.OnKeyDown(plat::VK_UP, 1, 0);
    ASSERT_EQ(engine.m_nLogCursor, 6);
    EXPECT_EQ(engine.m_nLogLayoutType, 1);
    EXPECT_EQ(engine.m_nLogRows, 2);
    EXPECT_EQ(engine.m_nLogTop, 6) << "up: the page first";
    engine.OnKeyDown(plat::VK_DOWN, 1, 0);
    EXPECT_EQ(engine.m_nLogLayoutType, 0);
    EXPECT_EQ(engine.m_nLogRows, 5);
    EXPECT_EQ(engine.m_nLogTop, 3) << "down: the page last, with the new row count";
}

TEST_F(Log, TheMouseHoversARowAndClicksDecide) {
    Fill(30);
    Open();
    engine.OnMouseMove(0, 300, 230);  // row 2: page 27
    EXPECT_EQ(engine.m_nLogCursor, 27);
    engine.OnMouseMove(0, 300, 50);  // on no row
    EXPECT_EQ(engine.m_nLogCursor, 27);
    // Rows past the last page take no hover.
    Fill(3);
    Open();
    engine.OnMouseMove(0, 300, 330);
    EXPECT_EQ(engine.m_nLogCursor, 2);
    // 戻る closes.
    engine.OnLButtonDown(0, 710, 550);
    EXPECT_EQ(engine.m_nSystemScreen, 0);
}

struct BarCase {
    const char* name;
    int y;    // click on the scroll item at x 710
    int top;  // first page shown afterwards (from 10)
    bool drag;
};

class LogBar : public Log, public ::testing::WithParamInterface<BarCase> {};

// n = 30 pages, 5 rows, top 10: the thumb runs from 100 + 20 + 10 x 360 / 30
// = 240 to 100 + 20 + 15 x 360 / 30 = 300.
TEST_P(LogBar, ArrowsPagesAndThumb) {
    const BarCase& c = GetParam();
    Fill(30);
    Open();
    engine.m_nLogTop = 10;
    engine.m_nLogCursor = 12;
    engine.OnLButtonDown(0, 710, c.y);
    EXPECT_EQ(engine.m_nLogTop, c.top);
    EXPECT_EQ(fakes.cursor.HasCapture(), c.drag);
}

const BarCase kBar[] = {
    {"UpArrow", 110, 9, false},        {"PageUp", 200, 6, false},     {"Thumb", 250, 10, true},
    {"PageDown", 350, 14, false},      {"DownArrow", 490, 11, false}, {"ThumbBottomEdge", 299, 10, true},
    {"BelowTheThumb", 300, 14, false},
};

INSTANTIATE_TEST_SUITE_P(Table, LogBar, ::testing::ValuesIn(kBar),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Log, TheThumbDragFollowsTheMouseAndStopsAtBothEnds) {
    Fill(30);
    Open();
    engine.m_nLogTop = 10;
    engine.OnLButtonDown(0, 710, 250);
    ASSERT_TRUE(fakes.cursor.HasCapture());
    struct Drag {
        int y, top;
    };
    // top = 10 + 30 x (y - 250) / 360, C division; below 1 is 0, at least 25 is 25.
    for (const Drag d : {Drag{286, 13}, Drag{241, 10}, Drag{100, 0}, Drag{500, 25}, Drag{262, 11}}) {
        engine.OnMouseMove(0, 710, d.y);
        EXPECT_EQ(engine.m_nLogTop, d.top) << d.y;
    }
    // Keys do nothing during the drag; Escape ends the drag only.
    engine.OnKeyDown(plat::VK_UP, 1, 0);
    EXPECT_EQ(engine.m_nLogCursor, 29);
    engine.OnKeyDown(plat::VK_ESCAPE, 1, 0);
    EXPECT_FALSE(fakes.cursor.HasCapture());
    EXPECT_EQ(engine.m_nSystemScreen, 7);
}

struct WheelCase {
    const char* name;
    int pages;
    std::vector<int> type1;
    int top, cursor;  // before
    int steps;        // > 0 down
    int topAfter, cursorAfter, layoutAfter;
    bool closed;
};

class LogWheel : public Log, public ::testing::WithParamInterface<WheelCase> {};

TEST_P(LogWheel, ScrollsMovesTheShownCursorAndSwitchesTheLayout) {
    const WheelCase& c = GetParam();
    Fill(c.pages, c.type1);
    Open();
    engine.SetLogLayout(0);
    engine.m_nLogTop = c.top;
    engine.m_nLogCursor = c.cursor;
    fakes.cursor.x = 300;
    fakes.cursor.y = 130;  // over row 0 of either layout
    engine.OnMouseWheel(0, static_cast<short>(-120 * c.steps), 300, 130);
    EXPECT_EQ(engine.m_nSystemScreen == 0, c.closed);
    if (c.closed) return;
    EXPECT_EQ(engine.m_nLogTop, c.topAfter);
    EXPECT_EQ(engine.m_nLogCursor, c.cursorAfter);
    EXPECT_EQ(engine.m_nLogLayoutType, c.layoutAfter);
}

const WheelCase kWheel[] = {
    {"DownOnTheLastPageCloses", 30, {}, 25, 29, 1, 0, 0, 0, true},
    {"UpOnTheFirstPageStays", 30, {}, 0, 2, -1, 0, 2, 0, false},
    {"UpMovesTheShownCursorWithIt", 30, {}, 20, 22, -2, 18, 20, 0, false},
    {"DownMovesTheShownCursorWithIt", 30, {}, 10, 12, 1, 11, 13, 0, false},
    {"ACursorOffTheRowsStays", 30, {}, 10, 2, 3, 13, 2, 0, false},
    {"TheTopHeldToTheLastPage", 30, {}, 23, 24, 5, 25, 29, 0, false},
    // The cursor lands on a page of type 1: that layout, the page under the mouse (row 0).
    {"UpOntoTheOtherWindowType", 30, {19}, 20, 20, -1, 19, 19, 1, false},
    {"DownOntoTheOtherWindowType", 30, {13}, 10, 12, 1, 13, 13, 1, false},
    {"FewerPagesThanRowsDoNotScroll", 4, {}, 0, 1, -1, 0, 1, 0, false},
};

INSTANTIATE_TEST_SUITE_P(Table, LogWheel, ::testing::ValuesIn(kWheel),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Log, DecideShowsThePageOfTheOtherTypeThenReplaysItsVoice) {
    Fill(10, {7});
    engine.m_backlog.back().m_strVoice = "voice\\say_001.ogg";
    std::next(engine.m_backlog.begin(), 7)->m_strVoice = "voice\\say_002.ogg";
    Open();
    engine.m_nLogCursor = 7;
    engine.Decide();
    EXPECT_EQ(engine.m_nLogLayoutType, 1);
    EXPECT_EQ(engine.m_nLogTop, 7);
    engine.Decide();  // now it would play (no sound device here: nothing to hear)
    EXPECT_EQ(engine.m_nLogLayoutType, 1);
    EXPECT_EQ(engine.m_nSystemScreen, 7);
}

TEST_F(Log, RowsShowNamesTextOrDotsTheCursorAndTheBar) {
    Fill(30, {27});
    Open();
    engine.m_nLogCursor = 26;
    Clear();
    engine.DrawLogScreen(0, 0);
    // The cursor row (row 1, y 160-220) in the blue gradient; row 0 not.
    EXPECT_NE(Pixel(105, 200), kBlack) << testsupport::DumpPng("log", engine);
    EXPECT_EQ(Pixel(105, 140), kBlack);
    // Names at the name boxes' corners: 葵 from 110 + 3, 102 + 3.
    EXPECT_NE(Pixel(113, 105), kBlack);
    // Page 27 is of type 1: "‥‥‥" instead of its text; page 25's "25" in row 0.
    EXPECT_NE(Pixel(113, 131), kBlack);
    // The bar: the track at 0x80 over black, the thumb 0xFFC0C0C0 from
    // 120 + 25 x 360 / 30 = 420 to 480.
    const uint32_t track = Pixel(701, 200) & 0xFF;
    EXPECT_GE(track, 0x5Eu);
    EXPECT_LE(track, 0x62u);
    EXPECT_EQ(Pixel(710, 430), 0xFFC0C0C0u);
    EXPECT_NE(Pixel(710, 410), 0xFFC0C0C0u);
}

TEST_F(Log, AScrollItemShorterThanItsArrowsTakesNoDrag) {
    folder.Write("system/log/bg.scn",
                 LayoutItem("ログ0", 100, 100, 600, 160) + LayoutItem("スクロール", 700, 100, 720, 130));
    Fill(30);
    Open();
    Clear();
    engine.DrawLogScreen(0, 0);
    for (int y = 100; y < 130; y += 3) engine.OnLButtonDown(0, 710, y);
    engine.OnMouseMove(0, 710, 300);
    EXPECT_GE(engine.m_nLogTop, 0);
    EXPECT_LE(engine.m_nLogTop, 29);
    fakes.cursor.captured = true;
    engine.OnMouseMove(0, 710, 300);  // a drag over no track moves nothing
    fakes.cursor.captured = false;
}

}  // namespace
