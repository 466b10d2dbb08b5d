// A modal screen in the running program: the demo game started through the
// whole start road, a screen installed, and the window's messages and frames
// reaching it (or not, under a system screen) through the real loop.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/DemoCopy.h"
#include "support/SettingsGlobals.h"
#include "support/TempGameFolder.h"
#include "support/TestHarness.h"

namespace {

using Trace = std::vector<std::string>;

class TraceScreen : public CScreen {
public:
    explicit TraceScreen(Trace* trace) : m_pTrace(trace) {}
    ~TraceScreen() override { m_pTrace->push_back("~"); }
    void OnWindowMessage(uint32_t message, uintptr_t wParam, intptr_t) override {
        if (message == plat::WM_CHAR) m_pTrace->push_back("char " + std::to_string(wParam));
    }
    int Update(int, int, int) override {
        ++updates;
        return keepGoing;
    }
    void OnLButtonDown(uint32_t, int x, int y) override {
        m_pTrace->push_back("down " + std::to_string(x) + "," + std::to_string(y));
    }
    void OnRButtonDown(uint32_t, int, int) override { m_pTrace->push_back("right"); }
    int OnKeyDown(uint32_t key, uint32_t, uint32_t) override {
        m_pTrace->push_back("key " + std::to_string(key));
        return 1;
    }
    int OnCancel() override {
        m_pTrace->push_back("cancel");
        return 1;
    }
    void Draw(int, int) override { ++draws; }

    int updates = 0;
    int draws = 0;
    int keepGoing = 1;

private:
    Trace* m_pTrace;
};

class ScreenLoop : public ::testing::Test {
protected:
    ScreenLoop() { testsupport::CopyDemoGame(folder.Path()); }
    void StartGame() {
        ASSERT_TRUE(h.Start(folder.Path()));
        ASSERT_TRUE(h.Turn());  // the first idle pass: Initialize
        ASSERT_TRUE(h.Frame().m_bReady);
    }

    test::SettingsGlobals globals;
    TempGameFolder folder;
    TestHarness h;
};

TEST_F(ScreenLoop, TheScreenGetsFramesInputAndCharacters) {
    StartGame();
    CEngine& engine = h.Frame();
    // The demo starts with its opening script; ended, it leaves the title and
    // no rows to run once the screen below ends.
    engine.EndGame();
    Trace trace;
    auto* screen = new TraceScreen(&trace);
    engine.SetMode(17);
    engine.SetScreen(screen);

    EXPECT_EQ(h.RunFrames(3), 3);
    EXPECT_EQ(screen->updates, 3);
    EXPECT_GE(screen->draws, 3);

    h.Click(30, 40);
    h.Post({plat::WM_CHAR, 0x41, 0});
    h.Key(plat::VK_RETURN);
    h.RightClick(5, 5);
    h.RunUntilIdle();
    EXPECT_EQ(trace, (Trace{"down 30,40", "char 65", "key 13", "right", "cancel"}));

    // Under the menu: no frame, no input, still drawn.
    trace.clear();
    engine.m_nSystemScreen = 1;
    const int updates = screen->updates;
    const int draws = screen->draws;
    h.Click(1, 1);
    h.Post({plat::WM_CHAR, 0x42, 0});
    h.RunFrames(2);
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(screen->updates, updates);
    EXPECT_GT(screen->draws, draws);

    // Back in the game it goes on; when it ends the engine runs rows again.
    engine.m_nSystemScreen = 0;
    screen->keepGoing = 0;
    h.RunFrames(1);
    EXPECT_EQ(trace, (Trace{"~"}));
    EXPECT_EQ(engine.m_pScreen, nullptr);
    EXPECT_EQ(engine.m_nMode, 0);

    // The close road ends the loop with everything released.
    h.Post({plat::WM_CLOSE, 0, 0});
    h.RunUntilIdle();
    EXPECT_FALSE(h.Running());
}

}  // namespace
