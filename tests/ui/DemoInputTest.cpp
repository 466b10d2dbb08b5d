// The demo played by the whole program with the mouse and the keys: clicks
// and Enter advance its text to the choice, and a click on a row (or Down and
// Enter) takes it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "media/SceneLayout.h"
#include "platform/Audio.h"
#include "support/DemoCopy.h"
#include "support/DemoStory.h"
#include "support/SettingsGlobals.h"
#include "support/TempGameFolder.h"
#include "support/TestHarness.h"

namespace {

class DemoInput : public testing::Test {
protected:
    DemoInput() {
        plat::SetAudio(&audio);
        testsupport::CopyDemoGame(folder.Path());
        test::MakeDemoStoryOpening(folder.Path());  // the story from start-up
    }
    ~DemoInput() override { plat::SetAudio(nullptr); }

    void Start() {
        ASSERT_TRUE(h.Start(folder.Path()));
        ASSERT_TRUE(h.Turn());
        ASSERT_TRUE(h.app.m_bStarted);
        ASSERT_EQ(h.RunFrames(2), 2);
    }
    // Runs frames until the engine waits in one of the modes, at most limit frames.
    bool RunUntilMode(std::initializer_list<int> modes, int limit = 600) {
        for (int i = 0; i < limit && h.Running(); ++i) {
            for (int m : modes)
                if (h.Frame().m_nMode == m) return true;
            h.RunFrames(1);
        }
        return false;
    }

    test::SettingsGlobals globals;  // the demo's settings go with the test
    plat::TestAudio audio;
    TempGameFolder folder;
    TestHarness h;
};

// With its story as the opening script, the player's first
// click ends an opening script: the game goes to the title.
TEST_F(DemoInput, TheFirstClickEndsTheOpeningScript) {
    Start();
    CEngine& e = h.Frame();
    ASSERT_TRUE(e.m_bOpeningScript);
    ASSERT_TRUE(RunUntilMode({MODE_CLICK_LINE, MODE_CLICK_PAGE}));
    h.Click(400, 100);
    h.RunFrames(2);
    EXPECT_FALSE(e.m_bOpeningScript);
    EXPECT_EQ(e.m_nMode, MODE_TITLE);
    EXPECT_EQ(e.m_pScript, nullptr);
}

// Played as a game (the way a new game starts it), the scenario is clicked
// through to its choice and the choice taken.
class DemoChoice : public DemoInput, public testing::WithParamInterface<bool> {};

TEST_P(DemoChoice, ClicksOrKeysAdvanceTheTextAndTakeTheChoice) {
    const bool keys = GetParam();
    Start();
    CEngine& e = h.Frame();
    e.m_bOpeningScript = false;
    int waits = 0;
    while (RunUntilMode({MODE_CLICK_LINE, MODE_CLICK_PAGE, MODE_CHOICE}) && e.m_nMode != MODE_CHOICE) {
        ++waits;
        const int mode = e.m_nMode;
        if (keys) {
            h.Key(plat::VK_RETURN, true);  // held: nothing
            h.RunFrames(1);
            ASSERT_EQ(e.m_nMode, mode) << "a repeated Enter advanced the text";
            h.Key(plat::VK_RETURN);
        } else {
            h.Click(400, 60);
        }
        h.RunFrames(1);
        ASSERT_LT(waits, 100);
    }
    ASSERT_EQ(e.m_nMode, MODE_CHOICE);
    EXPECT_GE(waits, 4) << "the text before the choice waits for the player";
    ASSERT_EQ(e.m_choices.size(), 2u);
    ASSERT_NE(e.m_pChoiceLayout, nullptr);
    h.RunFrames(g_nWindowFadeFrames + 1);  // the list fades in

    if (keys) {
        h.Key(plat::VK_DOWN);  // lights the first row
        h.Key(plat::VK_RETURN);
    } else {
        // The second row of the list centred in "選択肢".
        const RECT r = e.m_pChoiceLayout->GetItemRect("選択肢");
        const int y0 = (r.top + r.bottom - 2 * e.m_nLinePitch) / 2;
        const int x = (r.left + r.right) / 2, y = y0 + e.m_nLinePitch + e.m_nLinePitch / 2;
        h.MoveMouse(x, y);
        h.RunFrames(1);
        EXPECT_EQ(e.m_nHover, 1);
        h.Click(x, y);
    }
    h.RunFrames(3);
    EXPECT_NE(e.m_nMode, MODE_CHOICE);
    // The body of the choice taken sets the route: 1 the study, 2 the garden.
    EXPECT_EQ(e.GetVariable("route"), keys ? 1 : 2);
    ASSERT_FALSE(e.m_backlog.empty());
    EXPECT_EQ(e.m_backlog.back().m_lines[0].front().m_strText, keys ? "書斎へ行く" : "庭へ出る");
}

INSTANTIATE_TEST_SUITE_P(ByMouseAndKeys, DemoChoice, testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Keys" : "Mouse"); });

}  // namespace
