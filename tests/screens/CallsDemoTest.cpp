// The special calls' screens in the whole program over the demo's data: a
// script of the SYSTEM command reaches the timer choice (decided by keys,
// then left to time out) and the date screen, and the script goes on after
// each, as the window shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/Audio.h"
#include "support/SettingsGlobals.h"
#include "support/TempGameFolder.h"
#include "support/TestHarness.h"

namespace {

class CallsDemo : public testing::Test {
protected:
    CallsDemo() {
        plat::SetAudio(&audio);
        std::filesystem::copy(DEMO_GAME_DIR, folder.Path(),
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    }
    ~CallsDemo() override { plat::SetAudio(nullptr); }

    // Starts the demo and replaces its opening script with script.
    CEngine& StartWith(const std::string& script) {
        folder.Write("scenario/test.adv", script);
        EXPECT_TRUE(h.Start(folder.Path()));
        EXPECT_TRUE(h.Turn());
        h.RunFrames(2);
        CEngine& e = h.Frame();
        e.m_bOpeningScript = false;
        e.SetMode(MODE_RUN);
        EXPECT_TRUE(e.LoadScript("scenario\\test.adv", 0, false));
        return e;
    }
    bool RunUntil(const std::function<bool()>& done, int limit = 2000) {
        for (int i = 0; i < limit && h.Running(); ++i) {
            if (done()) return true;
            h.RunFrames(1);
        }
        return done();
    }

    test::SettingsGlobals globals;
    plat::TestAudio audio;
    TempGameFolder folder;
    TestHarness h;
};

TEST_F(CallsDemo, TimerChoicesAndTheDateScreenLetTheScriptGoOn) {
    CEngine& e = StartWith(
        "<SYSTEM COMMAND=\"TimerSelect 追う 呼ぶ 120 見送る 60\">\r\n"
        "<EXP EXP=\"first=TIMER_SELECT+10\">\r\n"
        "<SYSTEM COMMAND=\"TimerSelect 追う 呼ぶ 30\">\r\n"
        "<EXP EXP=\"second=TIMER_SELECT+10\">\r\n"
        "<DATE MONTH=10 DAY=14 SCREEN=TRUE BG=\"..\\system\\date\\bg.png\">\r\n"
        "<EXP EXP=\"third=1\">\r\n"
        "<WAIT TIME=600>\r\n");
    ASSERT_TRUE(RunUntil([&] { return e.m_nMode == MODE_TIMER_SELECT && e.m_pScreen; }));
    h.RunFrames(2);
    // The highlight of the first option (the layout's "選択0/2") shows.
    const uint32_t highlighted = h.platform.window.Pixel(222, 288);
    h.Key(plat::VK_DOWN);
    h.RunFrames(2);
    EXPECT_NE(h.platform.window.Pixel(222, 288), highlighted) << h.DumpWindowImage("timer-down");
    h.Key(plat::VK_RETURN);
    ASSERT_TRUE(RunUntil([&] { return e.GetVariable("first") != 0; }));
    EXPECT_EQ(e.GetVariable("first"), 11);
    // The second choice runs out of time.
    ASSERT_TRUE(RunUntil([&] { return e.GetVariable("second") != 0; }, 200));
    EXPECT_EQ(e.GetVariable("second"), 9);
    // The date screen: black at its start, the picture while it holds.
    ASSERT_TRUE(RunUntil([&] { return e.m_nMode == MODE_DATE && e.m_pScreen; }, 10));
    h.RunFrames(2);
    EXPECT_EQ(h.platform.window.Pixel(10, 10), 0xFF000000u) << h.DumpWindowImage("date-start");
    h.RunFrames(100);
    EXPECT_NE(h.platform.window.Pixel(10, 10), 0xFF000000u) << h.DumpWindowImage("date-hold");
    EXPECT_EQ(e.GetVariable("third"), 0);
    ASSERT_TRUE(RunUntil([&] { return e.GetVariable("third") == 1; }, 200));
    EXPECT_EQ(e.m_nMonth, 10);
    EXPECT_EQ(e.m_nDay, 14);
}

}  // namespace
