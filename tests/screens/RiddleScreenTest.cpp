// The riddle grid on a bare engine: the cursor by keys and mouse, the text
// built on the grid and the buttons, "V" for a right answer, a wrong one and
// giving up, as tables of scripted input; the 72-byte limit, layouts without
// some buttons or without the input lines.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "support/DisplayFakes.h"
#include "support/ScreenFixtures.h"
#include "support/TempGameFolder.h"

namespace {

using testsupport::LayoutItem;

constexpr int W = 800, H = 600;
constexpr uint32_t L = plat::VK_LEFT, R = plat::VK_RIGHT, U = plat::VK_UP, D = plat::VK_DOWN, E = plat::VK_RETURN,
                   X = plat::VK_ESCAPE;

// The grid at (0, 100)-(340, 200): cells of 20 x 20; buttons below it.
std::string Layout(bool allButtons = true, bool lines = true) {
    std::string s = "SIZE 800 600\n" + LayoutItem("文字", 0, 100, 340, 200);
    if (lines) s += LayoutItem("入力0", 0, 20, 400, 44) + LayoutItem("入力1", 0, 50, 400, 74);
    s += LayoutItem("削除", 0, 220, 80, 250);
    if (allButtons) s += LayoutItem("クリア", 85, 220, 165, 250);
    if (allButtons) s += LayoutItem("キャンセル", 170, 220, 250, 250);
    s += LayoutItem("決定", 255, 220, 335, 250);
    return s;
}

class Riddle : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fakes.Create(engine, W, H));
        engine.CreateLayerArrays();
        folder.Write("system/riddle/bg.scn", Layout());
    }
    void Open(const std::string& answers) {
        engine.ExecuteCommand(("riddle " + answers).c_str());
        engine.SetVariable("V", -1);
        screen.reset(CreateRiddleScreen(&engine));
        engine.SetMode(MODE_RUN);
    }
    // Keys, each followed by an update of one tick; the updates run until
    // the screen ends.  Returns the updates that ran.
    int Keys(const std::vector<uint32_t>& keys) {
        int n = 0;
        for (uint32_t key : keys) {
            EXPECT_EQ(screen->OnKeyDown(key, 1, 0), 0) << "keys go on to the engine";
            ++n;
            if (screen->Update(1, 0, 0) == 0) {
                ended = true;
                return n;
            }
        }
        return n;
    }
    void Draw() { screen->Draw(0, 0); }

    TempGameFolder folder;
    test::DisplayFakes fakes;
    CEngine engine;
    std::unique_ptr<CScreen> screen;
    bool ended = false;
};

TEST_F(Riddle, AnswersByKeys) {
    struct Case {
        const char* what;
        std::string answers;
        std::vector<uint32_t> keys;
        int v;  // -1: the screen goes on
    };
    // The first arrow puts the cursor on あ (column 16, row 0); Down five
    // times reaches 決定 under column 16.
    const Case cases[] = {
        {"a right answer", "あか かあ", {R, E, L, E, D, D, D, D, D, E}, 1},
        {"the second answer", "あか かあ", {R, L, E, R, E, D, D, D, D, D, E}, 1},
        {"a wrong answer", "あか", {R, E, D, D, D, D, D, E}, 0},
        {"a full-width space after the answer is another text",
         "あ",
         {R, E, U, U, U, U, U, L, L, L, L, L, L, L, L, L, E, D, D, D, D, R, R, E},
         0},
        {"decide on an empty text does nothing", "あ", {R, D, D, D, D, D, E}, -1},
        {"Escape takes back a character and never leaves", "い", {R, E, D, E, X, X, X, E, D, D, D, D, E}, 1},
        {"キャンセル gives up", "あ", {R, U, L, E}, 2},
        {"削除 takes back the last character", "あ", {R, E, E, U, R, E, R, R, R, E}, 1},
        {"クリア empties the text",
         "う",
         {R, E, E, D, D, E, U, U, U, R, E, R, E, D, L, L, L, L, L, L, L, D, D, E, D, D, D, E},
         1},
        {"left from 削除 wraps to 決定", "あ", {R, E, U, R, L, E}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ended = false;
        Open(c.answers);
        Keys(c.keys);
        EXPECT_EQ(ended, c.v != -1);
        if (ended) {
            EXPECT_EQ(engine.GetVariable("V"), c.v);
        }
        Draw();
    }
}

// 36 double-byte characters fill both lines; the 37th is refused.
TEST_F(Riddle, SeventyTwoBytesAtMost) {
    std::string answer;
    for (int i = 0; i < 36; ++i) answer += "あ";
    Open(answer);
    std::vector<uint32_t> keys = {R};
    for (int i = 0; i < 37; ++i) keys.push_back(E);
    for (int i = 0; i < 5; ++i) keys.push_back(D);
    keys.push_back(E);
    Keys(keys);
    ASSERT_TRUE(ended);
    EXPECT_EQ(engine.GetVariable("V"), 1);
}

// Buttons missing from the layout are skipped by the arrows; Down from a
// column without a button below goes back to row 0.
TEST_F(Riddle, MissingButtonsAreSkipped) {
    folder.Write("system/riddle/bg.scn", Layout(false));
    Open("あ");
    // Column 16 (決定) -> left: キャンセル and クリア are absent, so 削除.
    Keys({R, E, U, L, R, E});
    ASSERT_TRUE(ended);
    EXPECT_EQ(engine.GetVariable("V"), 1);
    ended = false;
    Open("あ");
    // Column 9 (under キャンセル, absent): Down from row 4 wraps to row 0.
    Keys({R, L, L, L, L, L, L, L, U, D, E, R, R, R, R, R, R, R, D, D, D, D, D, E});
    EXPECT_TRUE(ended);
}

TEST_F(Riddle, TheMouseMovesTheCursorAndClicksAct) {
    Open("き");
    // Column (x / 20) from the right end: き is row 1, column 15.
    screen->OnMouseMove(0, 15 * 20 + 5, 120 + 5);
    screen->OnLButtonDown(0, 15 * 20 + 5, 120 + 5);
    EXPECT_EQ(screen->Update(1, 0, 0), 1);
    // Off the grid and the buttons: no cursor; a click does nothing.
    screen->OnMouseMove(0, 600, 500);
    screen->OnLButtonDown(0, 600, 500);
    EXPECT_EQ(screen->Update(1, 0, 0), 1);
    screen->OnMouseMove(0, 300, 230);
    screen->OnLButtonDown(0, 300, 230);
    EXPECT_EQ(screen->Update(1, 0, 0), 0);
    EXPECT_EQ(engine.GetVariable("V"), 1);
    EXPECT_EQ(screen->OnCancel(), 1);
}

// Without "入力0" the font's size is held to what the glyph cache takes.
TEST_F(Riddle, ALayoutWithoutInputLines) {
    folder.Write("system/riddle/bg.scn", Layout(true, false));
    Open("あ");
    Keys({R, E});
    Draw();
    Keys({D, D, D, D, D, E});
    EXPECT_TRUE(ended);
}

}  // namespace
