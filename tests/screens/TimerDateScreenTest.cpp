// The timer choice and the date screen on a bare engine: the stages, the
// cursor and the result of the timer as tables of scripted input, its mouse,
// and the date screen's frames with the iris, by frame.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "support/DisplayFakes.h"
#include "support/ImageFixtures.h"
#include "support/TempGameFolder.h"

namespace {

constexpr int W = 800, H = 600;

class Screens : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fakes.Create(engine, W, H));
        engine.CreateLayerArrays();
    }
    uint32_t Pixel(int x, int y) const { return engine.m_hBackBitmap[static_cast<size_t>(y) * W + x]; }

    TempGameFolder folder;
    test::DisplayFakes fakes;
    CEngine engine;
};

// One step of a scripted timer run: a key (0 none) then an update of ticks.
struct TimerStep {
    uint32_t key;
    int ticks;
};

TEST_F(Screens, TimerStagesCursorAndResult) {
    struct Case {
        const char* words;
        std::vector<TimerStep> steps;
        int endsAfter;  // updates until Update returns 0; -1: still running
        int result;     // TIMER_SELECT when it ended
    };
    const uint32_t kEnter = plat::VK_RETURN, kDown = plat::VK_DOWN, kUp = plat::VK_UP;
    const Case cases[] = {
        {"TimerSelect A B 300 C 180", {{kEnter, 1}}, 1, 0},
        {"TimerSelect A B 300 C 180", {{kDown, 1}, {kEnter, 1}}, 2, 1},
        {"TimerSelect A B 300 C 180", {{kUp, 1}, {kEnter, 1}}, 2, 1},
        // After stage 0 the only option of stage 1 counts after A and B.
        {"TimerSelect A B 300 C 180", {{0, 60}, {0, 60}, {0, 60}, {0, 60}, {kDown, 60}, {kEnter, 1}}, 6, 2},
        {"TimerSelect A B 300 C 180", {{0, 60}, {0, 60}, {0, 60}, {0, 60}, {0, 60}, {0, 60}, {0, 60}, {0, 60}}, 8, -1},
        // Numbers only: no stage, it ends at once with 0.
        {"TimerSelect 100 200", {{0, 1}}, 1, 0},
        // A number before any option is ignored.
        {"TimerSelect 100 A 60", {{0, 30}, {0, 30}}, 2, -1},
        // Without numbers there is no time limit.
        {"TimerSelect A B C", {{0, 60}, {0, 60}, {0, 60}, {kDown, 60}, {kDown, 60}, {kDown, 60}, {kEnter, 1}}, 7, 0},
        // A stage closed by 0 is over before it is shown.
        {"TimerSelect A 0 B 300", {{0, 1}, {kEnter, 1}}, 2, 1},
        // A stage no number closes is never shown.
        {"TimerSelect A 60 B", {{0, 59}, {0, 1}}, 2, -1},
        // The cursor on the third of three options moves to the last of two.
        {"TimerSelect A B C 60 D E 60", {{kDown, 1}, {kDown, 1}, {0, 58}, {kEnter, 1}}, 4, 4},
        // A twenty-digit number is held to the largest time, without overflow.
        {"TimerSelect A 99999999999999999999 B 60", {{0, 60}, {0, 60}, {kEnter, 1}}, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        engine.SetVariable("TIMER_SELECT", 99);
        std::unique_ptr<CScreen> screen(CreateTimerSelectScreen(&engine, SplitCallWords(c.words)));
        int ended = -1;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            if (c.steps[i].key) {
                EXPECT_EQ(screen->OnKeyDown(c.steps[i].key, 1, 0), 0);
            }
            if (screen->Update(c.steps[i].ticks, 0, 0) == 0) {
                ended = static_cast<int>(i) + 1;
                break;
            }
        }
        EXPECT_EQ(ended, c.endsAfter);
        if (ended > 0) {
            EXPECT_EQ(engine.GetVariable("TIMER_SELECT"), c.result);
        }
    }
}

// The mouse highlights the option under it; a click on the highlighted one
// decides, a click elsewhere does nothing.
TEST_F(Screens, TimerOptionsByMouse) {
    std::string layout = "SIZE 800 600\n";
    for (int i = 0; i < 3; ++i)
        layout += "CONTROL\nNAME 選択" + std::to_string(i) + "/3\nPOS 100 " + std::to_string(100 + 50 * i) + " 300 " +
                  std::to_string(140 + 50 * i) + "\nCONTROL END\n";
    folder.Write("system/TimerSelect/bg.scn", layout);
    std::unique_ptr<CScreen> screen(CreateTimerSelectScreen(&engine, SplitCallWords("TimerSelect A B C 600")));
    screen->OnLButtonDown(0, 150, 170);  // on B, which is not highlighted
    EXPECT_EQ(screen->Update(1, 150, 170), 1);
    screen->OnMouseMove(0, 150, 170);
    screen->OnLButtonDown(0, 150, 170);
    EXPECT_EQ(screen->Update(1, 150, 170), 0);
    EXPECT_EQ(engine.GetVariable("TIMER_SELECT"), 1);
}

// The whole frame is the background, the four pictures and the iris.
TEST_F(Screens, DateScreenByFrame) {
    constexpr uint32_t kBg = 0xFF2040C0, kMonth = 0xFFFF0000, kDay = 0xFF00FF00;
    folder.Write("bg.png", testsupport::SolidPng(W, H, kBg));
    folder.Write("system/date/day12.png", testsupport::SolidPng(128, 128, kMonth));
    folder.Write("system/date/day0.png", testsupport::SolidPng(128, 128, kDay));
    engine.m_nMonth = 12;
    engine.m_nDay = 0;
    std::unique_ptr<CScreen> screen(CreateDateScreen(&engine, "bg.png"));
    auto frame = [&](int ticks) {
        const int more = screen->Update(ticks, 0, 0);
        screen->Draw(0, 0);
        return more;
    };
    // The first frame: the iris is all but closed.
    EXPECT_EQ(frame(1), 1);
    EXPECT_EQ(Pixel(5, 5), 0xFF000000u);
    EXPECT_EQ(Pixel(W - 5, H - 5), 0xFF000000u);
    // Halfway open: the scene shows near the centre, the corners stay black.
    EXPECT_EQ(frame(29), 1);
    EXPECT_EQ(Pixel(W / 2, H / 2), kBg);
    EXPECT_EQ(Pixel(5, 5), 0xFF000000u);
    // Open: everything shows; the month number at x 32, the day number at x 288.
    EXPECT_EQ(frame(30), 1);
    EXPECT_EQ(Pixel(5, 5), kBg);
    EXPECT_EQ(Pixel(32 + 64, H - 160 + 64), kMonth);
    EXPECT_EQ(Pixel(288 + 64, H - 160 + 64), kDay);
    // The change to the hold costs one frame, the hold 120 frames.
    EXPECT_EQ(frame(1), 1);
    for (int k = 0; k < 119; ++k) ASSERT_EQ(frame(1), 1) << k;
    EXPECT_EQ(Pixel(5, 5), kBg);
    EXPECT_EQ(frame(1), 1);  // the hold's 120th frame begins the closing
    EXPECT_EQ(frame(40), 1);
    EXPECT_EQ(Pixel(5, 5), 0xFF000000u);
    EXPECT_EQ(frame(40), 1);  // closed at 60
    EXPECT_EQ(Pixel(W / 2 + 3, H / 2 + 2), 0xFF000000u);
    EXPECT_EQ(frame(1), 0);
}

// Several frames at once: at most two updates per state change.
TEST_F(Screens, DateScreenWithWholeSecondsOfTicks) {
    std::unique_ptr<CScreen> screen(CreateDateScreen(&engine, ""));
    std::vector<int> results;
    for (int k = 0; k < 8 && (results.empty() || results.back() != 0); ++k) results.push_back(screen->Update(60, 0, 0));
    EXPECT_EQ(results, (std::vector<int>{1, 1, 1, 1, 1, 0}));
}

// A date screen of month 13 and day 0 looks for those pictures and runs.
TEST_F(Screens, DateScreenOfAMonthAndDayOutOfRange) {
    engine.m_nMonth = 13;
    engine.m_nDay = 0;
    std::unique_ptr<CScreen> screen(CreateDateScreen(&engine, "nothing.png"));
    int updates = 0;
    while (screen->Update(1, 0, 0) != 0 && updates < 1000) {
        screen->Draw(0, 0);
        ++updates;
    }
    EXPECT_EQ(updates, 241);
}

}  // namespace
