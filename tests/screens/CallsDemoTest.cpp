// The special calls' screens in the whole program over the demo's data: a
// script of the SYSTEM command reaches the timer choice (decided by keys,
// then left to time out), the date screen, the icon screen, the riddle grid
// and word entry through the input method, and the script goes on after
// each, as the window shows; a quick save while the icons are chosen and its
// quick load rebuild the icon screen.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/Audio.h"
#include "screens/IconSelectScreen.h"
#include "support/DemoCopy.h"
#include "support/SettingsGlobals.h"
#include "support/TempGameFolder.h"
#include "support/TestHarness.h"

namespace {

class CallsDemo : public testing::Test {
protected:
    CallsDemo() {
        plat::SetAudio(&audio);
        testsupport::CopyDemoGame(folder.Path());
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

// The investigation screens by keys and text typed through the input
// method: a verb and its second target, a riddle spelt on the grid, a word.
TEST_F(CallsDemo, IconsRiddleAndWordByKeysAndTheInputMethod) {
    CEngine& e = StartWith(
        "<SYSTEM COMMAND=\"lan_sen 見る 話す\">\r\n"
        "<SYSTEM COMMAND=\"lan_sen1 <A-100-100-200-200> <A-400-100-500-200>\">\r\n"
        "<SYSTEM COMMAND=\"lan_sen2 <A-300-300-400-400>\">\r\n"
        "<SYSTEM COMMAND=\"adv_select\">\r\n"
        "<EXP EXP=\"first=V*10+N\">\r\n"
        "<SYSTEM COMMAND=\"riddle きり\">\r\n"
        "<EXP EXP=\"second=V+10\">\r\n"
        "<SYSTEM COMMAND=\"riddle2\">\r\n"
        "<SYSTEM COMMAND=\"word_equal サヨ third=1 third=2\">\r\n"
        "<WAIT TIME=600>\r\n");
    auto screenNamed = [&](const char* name) {
        return [&e, name] { return e.m_pScreen && std::string(e.m_pScreen->GetName()) == name; };
    };
    auto key = [&](uint32_t vk) {
        h.Key(vk);
        h.RunFrames(1);
    };
    ASSERT_TRUE(RunUntil(screenNamed("IconSelect")));
    h.RunFrames(12);
    key(plat::VK_RIGHT);
    key(plat::VK_LEFT);
    key(plat::VK_RETURN);
    h.RunFrames(12);
    key(plat::VK_RIGHT);
    h.RunFrames(12);
    key(plat::VK_RETURN);
    ASSERT_TRUE(RunUntil([&] { return e.GetVariable("first") != 0; }, 10));
    EXPECT_EQ(e.GetVariable("first"), 12);

    // き is row 1, column 15; り row 1, column 8; then 決定 on the button row.
    ASSERT_TRUE(RunUntil([&] { return e.m_pScreen != nullptr && e.m_nMode == MODE_TIMED_WAIT; }, 10));
    for (uint32_t vk : {plat::VK_RIGHT, plat::VK_DOWN, plat::VK_LEFT, plat::VK_RETURN}) key(vk);
    for (int i = 0; i < 7; ++i) key(plat::VK_LEFT);
    key(plat::VK_RETURN);
    for (int i = 0; i < 4; ++i) key(plat::VK_DOWN);
    key(plat::VK_RIGHT);
    key(plat::VK_RIGHT);
    key(plat::VK_RETURN);
    ASSERT_TRUE(RunUntil([&] { return e.GetVariable("second") != 0; }, 10));
    EXPECT_EQ(e.GetVariable("second"), 11);

    ASSERT_TRUE(RunUntil(screenNamed("Riddle2"), 10));
    h.RunFrames(2);
    EXPECT_TRUE(h.platform.textInput.active);
    h.platform.textInput.Type(u8"さよ");
    h.RunFrames(2);
    EXPECT_EQ(g_strWordInput, "サヨ");
    key(plat::VK_RETURN);
    ASSERT_TRUE(RunUntil([&] { return e.GetVariable("third") != 0; }, 10));
    EXPECT_EQ(e.GetVariable("third"), 1);
    EXPECT_FALSE(h.platform.textInput.active);
    EXPECT_EQ(g_astrWordHistory.front(), "サヨ");
    g_astrWordHistory.clear();
}

// The hot keys S and L while the icons are up: the quick save stores the
// icon table; the player then picks a verb and is choosing its target when
// the quick load comes.  The loaded game has the icon screen again, from its
// icons, with the same table, and its own "V" and "N" (the screen left
// behind writes nothing into it); it plays on to the script's next row.
TEST_F(CallsDemo, AQuickSaveAndLoadRebuildTheIconScreen) {
    CEngine& e = StartWith(
        "<EXP EXP=\"V=7\">\r\n"
        "<SYSTEM COMMAND=\"lan_sen 見る 話す\">\r\n"
        "<SYSTEM COMMAND=\"lan_sen1 <A-100-100-200-200> <A-400-100-500-200>\">\r\n"
        "<SYSTEM COMMAND=\"lan_sen2 <A-300-300-400-400>\">\r\n"
        "<SYSTEM COMMAND=\"adv_select\">\r\n"
        "<EXP EXP=\"first=V*10+N\">\r\n"
        "<WAIT TIME=600>\r\n");
    auto icons = [&]() -> CIconSelectScreen* {
        auto* screen = dynamic_cast<CIconSelectScreen*>(e.m_pScreen.get());
        return screen && std::string(screen->GetName()) == "IconSelect" ? screen : nullptr;
    };
    auto key = [&](uint32_t vk) {
        h.Key(vk);
        h.RunFrames(1);
    };
    auto answerYes = [&] {
        h.RunFrames(40);
        ASSERT_NE(e.m_pszPrompt, nullptr);
        key(plat::VK_LEFT);
        key(plat::VK_RETURN);
        EXPECT_EQ(e.m_pszPrompt, nullptr);
    };
    auto tableBytes = [] {
        std::vector<uint8_t> bytes(sizeof g_IconTable + sizeof g_ptRiddleTarget);
        std::memcpy(bytes.data(), g_IconTable, sizeof g_IconTable);
        std::memcpy(bytes.data() + sizeof g_IconTable, g_ptRiddleTarget, sizeof g_ptRiddleTarget);
        return bytes;
    };
    ASSERT_TRUE(RunUntil([&] { return icons() && icons()->m_nMode == 1; }));
    const std::vector<uint8_t> table = tableBytes();
    EXPECT_NE(g_IconTable[0].m_dwMask, 0u);
    key('S');
    answerYes();
    ASSERT_TRUE(e.m_bQuickSaveExists);
    ASSERT_NE(icons(), nullptr) << "the icons stay after the save";

    // 見る: its two targets; the first is framed when the load comes.
    key(plat::VK_RIGHT);
    key(plat::VK_LEFT);
    key(plat::VK_RETURN);
    ASSERT_TRUE(RunUntil([&] { return icons() && icons()->m_nMode == 2; }, 30));
    key('L');
    answerYes();
    ASSERT_TRUE(RunUntil([&] { return icons() && icons()->m_nMode == 1; }, 30));
    EXPECT_EQ(tableBytes(), table);
    EXPECT_EQ(icons()->m_nTargetCount, 0) << "from its icons";
    EXPECT_EQ(e.GetVariable("V"), 7);
    EXPECT_EQ(e.GetVariable("first"), 0);

    // The rebuilt screen plays: 話す (one target) and the script goes on.
    h.RunFrames(12);
    key(plat::VK_RIGHT);  // the first verb
    key(plat::VK_RIGHT);
    ASSERT_EQ(icons()->m_nIcon, 1);
    key(plat::VK_RETURN);
    h.RunFrames(12);
    key(plat::VK_RETURN);
    ASSERT_TRUE(RunUntil([&] { return e.GetVariable("first") != 0; }, 60));
    EXPECT_EQ(e.GetVariable("first"), 21);
}

}  // namespace
