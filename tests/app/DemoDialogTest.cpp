// The demo game with the engine's own boxes and names: the quit question of
// Alt+F4 drawn over the game and answered by keys, and the hero's name (a
// string variable while "姓名入力" is off) in the name plate and the text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/Audio.h"
#include "support/DemoCopy.h"
#include "support/DemoStory.h"
#include "support/SettingsGlobals.h"
#include "support/TempGameFolder.h"
#include "support/TestHarness.h"

namespace {

class DemoDialog : public testing::Test {
protected:
    DemoDialog() {
        plat::SetAudio(&audio);
        testsupport::CopyDemoGame(folder.Path());
        test::MakeDemoStoryOpening(folder.Path());  // the story from start-up
        h.platform.messageBox.drawn = true;
    }
    ~DemoDialog() override { plat::SetAudio(nullptr); }
    void Start() {
        ASSERT_TRUE(h.Start(folder.Path()));
        ASSERT_TRUE(h.Turn());
        ASSERT_TRUE(h.Frame().m_bReady);
    }
    bool RunUntilWait(int limit = 900) {
        CEngine& e = h.Frame();
        for (int i = 0; i < limit && h.Running(); ++i) {
            if (e.m_nMode == MODE_CLICK_LINE || e.m_nMode == MODE_CLICK_PAGE) return true;
            h.RunFrames(1);
        }
        return false;
    }

    test::SettingsGlobals globals;
    plat::TestAudio audio;
    TempGameFolder folder;
    TestHarness h;
};

}  // namespace

TEST_F(DemoDialog, AltF4AsksInTheEnginesOwnBox) {
    Start();
    ASSERT_TRUE(RunUntilWait());
    const uint32_t before = h.platform.window.Pixel(400, 300);
    uint32_t during = before;
    bool asked = false;
    h.platform.events.onStarve = [&] {
        if (asked) return;
        asked = true;
        during = h.platform.window.Pixel(400, 300);
        h.Key('N');  // いいえ: the game goes on
    };
    h.Post({plat::WM_CLOSE, 0, 0});  // what Alt+F4 gives
    h.RunFrames(3);
    h.platform.events.onStarve = nullptr;
    EXPECT_TRUE(asked);
    EXPECT_NE(during, before) << h.DumpWindowImage("quit-box");
    EXPECT_TRUE(h.Running());
    EXPECT_TRUE(h.platform.messageBox.shown.empty());  // never the desktop's box
    // The game's picture is back once the box has gone.
    EXPECT_EQ(h.platform.window.Pixel(400, 300), before) << h.DumpWindowImage("after-quit-box");

    // はい closes the game.
    h.Post({plat::WM_CLOSE, 0, 0});
    h.Key(plat::VK_RETURN);
    h.RunFor(2000);
    EXPECT_FALSE(h.Running());
}

TEST_F(DemoDialog, TheHerosNameShowsInTheNamePlateAndTheText) {
    Start();
    CEngine& e = h.Frame();
    e.m_mapStrVars["主人公の名前"] = "楓";
    e.m_bOpeningScript = false;  // played as a game: clicks advance the text
    ASSERT_TRUE(RunUntilWait());
    EXPECT_EQ(e.m_strSpeakerName, "楓");
    // In the hall the heroine gives her full name.
    std::string page;
    for (int clicks = 0; clicks < 40 && page.find("霧島楓と申します") == std::string::npos; ++clicks) {
        h.Click(400, 60);
        h.RunFrames(1);
        ASSERT_TRUE(RunUntilWait());
        page.clear();
        for (const CLogLine& line : e.m_lines)
            for (const CLogRun& run : line) page += run.m_strText;
    }
    EXPECT_NE(page.find("霧島楓と申します"), std::string::npos);
    EXPECT_EQ(e.m_strSpeakerName, "楓");
}
