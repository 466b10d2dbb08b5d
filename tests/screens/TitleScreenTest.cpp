// The title menu over the demo with settings and a layout of its own (an
// archive "system_extension.dat", read before the demo's): its items and its
// Web addresses as a table, the title-voice rows and their bits (also 40 rows,
// bit k mod 32), a missing title layout; the logos before it: several with
// their voices and fades, and a missing logo layout.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "media/ArcWriter.h"
#include "platform/Audio.h"
#include "screens/TitleScreen.h"
#include "support/DemoCopy.h"
#include "support/MissingFiles.h"
#include "support/SettingsGlobals.h"
#include "support/TempGameFolder.h"
#include "support/TestHarness.h"

namespace {

// Every title item, one 20-pixel row each from y 100, x 100..300.
std::string AllItemsLayout() {
    std::string scn = "SIZE 800 600\r\n";
    for (int i = 0; i < kTitleItemCount; ++i) {
        const int y = 100 + i * 20;
        scn += "CONTROL\r\nNAME " + std::string(TITLE_ITEMS[i]) + "\r\nPOS 100 " + std::to_string(y) + " 300 " +
               std::to_string(y + 20) + "\r\nCONTROL END\r\n";
    }
    return scn;
}

class Title : public testing::Test {
protected:
    Title() {
        plat::SetAudio(&audio);
        testsupport::CopyDemoGame(folder.Path());
        ResetTitleState();
        g_dwTitleVoicePlayed = 0;
    }
    ~Title() override { plat::SetAudio(nullptr); }

    // The demo's settings with rows added, and the members given.
    void Extend(const std::string& rows, const std::vector<std::pair<std::string, std::string>>& members) {
        std::ifstream in(std::string(PROJECT_SOURCE_DIR) + "/demo/system/setting.csv", std::ios::binary);
        std::string table((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        CArcWriter arc;
        ASSERT_TRUE(arc.Add("system\\setting.csv", table + rows));
        for (const auto& [name, text] : members) ASSERT_TRUE(arc.Add(name, text));
        ASSERT_TRUE(arc.WriteHostFile(folder.Path() + "/system_extension.dat"));
    }
    void Start() {
        ASSERT_TRUE(h.Start(folder.Path()));
        ASSERT_TRUE(h.Turn());
        ASSERT_TRUE(h.app.m_bStarted);
    }
    CEngine& E() { return h.Frame(); }
    CLogoScreen* Logo() { return dynamic_cast<CLogoScreen*>(E().m_pScreen.get()); }
    CTitleScreen* Screen() { return dynamic_cast<CTitleScreen*>(E().m_pScreen.get()); }
    // A new title, up to its menu state.
    CTitleScreen* NewTitle() {
        g_nTitleMenu = 0;
        E().OpenSystemScreen(0);  // the screen the last item opened, closed
        E().SetMode(MODE_TITLE);
        for (int i = 0; i < 100 && Screen() && Screen()->m_nState != 1; ++i) h.RunFrames(1);
        return Screen();
    }
    std::string LastMessage() const {
        return h.platform.messageBox.shown.empty() ? "" : h.platform.messageBox.shown.back().text;
    }

    test::SettingsGlobals globals;
    plat::TestAudio audio;
    TempGameFolder folder;
    TestHarness h;
};

TEST_F(Title, ItemsAndWebAddresses) {
    Extend("Web1,file:///etc/passwd\r\nWeb2,/usr/bin/xterm\r\nWeb3,http://b.example/x\r\nWeb5,javascript:alert(1)\r\n",
           {{"system\\title\\bg.scn", AllItemsLayout()}});
    Start();
    ASSERT_NE(NewTitle(), nullptr);
    struct Case {
        int item;
        int state;              // the title's state after the decision
        const char* se;         // the last system sound ("" none)
        const char* requested;  // the address asked for (nullptr: none)
        bool opened;
        int screen = 0;  // the system screen opened over the title
    };
    const Case cases[] = {
        {TITLE_CONTINUE, 1, "決定SE", nullptr, false, 3},
        {TITLE_CONFIG, 1, "決定SE", nullptr, false, 4},
        {TITLE_EXTRAS, 1, "決定SE", nullptr, false},  // to the extras page
        {TITLE_WEB, 1, "", "https://example.org/", true},
        {TITLE_WEB + 1, 1, "", "file:///etc/passwd", false},
        {TITLE_WEB + 2, 1, "", "/usr/bin/xterm", false},
        {TITLE_WEB + 3, 1, "", "http://b.example/x", true},
        {TITLE_WEB + 4, 1, "", nullptr, false},  // empty: nothing asked
        {TITLE_WEB + 5, 1, "", "javascript:alert(1)", false},
        {TITLE_ALBUM, 2, "決定SE", nullptr, false},
        {TITLE_FLASHBACK, 2, "決定SE", nullptr, false},
        {TITLE_MUSIC, 2, "決定SE", nullptr, false},
        {TITLE_COSTUME, 2, "決定SE", nullptr, false},
        {TITLE_START, 2, "決定SE", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(TITLE_ITEMS[c.item]);
        ASSERT_NE(NewTitle(), nullptr);
        const int y = 100 + c.item * 20 + 10;
        // Hover: the item, its voice and "カーソルSE"; off every item: -1, silently.
        h.MoveMouse(200, y);
        h.RunFrames(1);
        EXPECT_EQ(g_nTitleItem, c.item);
        EXPECT_EQ(E().m_strLastSystemSE, "カーソルSE");
        E().m_strLastSystemSE.clear();
        h.MoveMouse(500, 500);
        h.RunFrames(1);
        EXPECT_EQ(g_nTitleItem, -1);
        EXPECT_EQ(E().m_strLastSystemSE, "");
        h.MoveMouse(200, y);
        h.RunFrames(1);
        EXPECT_EQ(E().m_strLastSystemSE, "カーソルSE") << "back onto the item: the sound again";
        E().m_strLastSystemSE.clear();
        const size_t requests = h.platform.urls.requests.size(), opened = h.platform.urls.opened.size();
        h.Click(200, y);
        h.RunFrames(1);
        EXPECT_EQ(Screen()->m_nState, c.state);
        EXPECT_EQ(E().m_strLastSystemSE, c.se);
        if (c.requested) {
            ASSERT_EQ(h.platform.urls.requests.size(), requests + 1);
            EXPECT_EQ(h.platform.urls.requests.back(), c.requested);
        } else {
            EXPECT_EQ(h.platform.urls.requests.size(), requests);
        }
        EXPECT_EQ(h.platform.urls.opened.size(), opened + (c.opened ? 1 : 0));
        EXPECT_EQ(E().m_nSystemScreen, c.screen);
    }
    // Keys: Down from no selection takes the first item in reading order,
    // Up from it wraps to the last; Enter with none does nothing.
    ASSERT_NE(NewTitle(), nullptr);
    h.MoveMouse(500, 500);
    h.Key(plat::VK_RETURN);
    h.RunFrames(1);
    EXPECT_EQ(Screen()->m_nState, 1);
    h.Key(plat::VK_DOWN);
    h.RunFrames(1);
    EXPECT_EQ(g_nTitleItem, 0);
    h.Key(plat::VK_UP);
    h.RunFrames(1);
    EXPECT_EQ(g_nTitleItem, TITLE_WEB + 5);
    // "終了" opens the quit question over the title (last: the question stays).
    ASSERT_NE(NewTitle(), nullptr);
    h.MoveMouse(200, 100 + TITLE_QUIT * 20 + 10);
    h.RunFrames(1);
    E().m_strLastSystemSE.clear();
    h.Click(200, 100 + TITLE_QUIT * 20 + 10);
    h.RunFrames(1);
    EXPECT_EQ(Screen()->m_nState, 1);
    EXPECT_EQ(E().m_strLastSystemSE, "決定SE");
    EXPECT_EQ(E().m_nSystemScreen, 6);
}

// With "姓名入力" on, "スタート" asks the hero's names first: cancelled, the
// title stays in its menu with its music; given, the new game begins.
TEST_F(Title, StartAsksTheHerosNames) {
    Extend("姓名入力,あり\r\n", {{"system\\title\\bg.scn", AllItemsLayout()}});
    Start();
    ASSERT_NE(NewTitle(), nullptr);
    const std::string music = E().m_mapLoopFiles[kSoundChannelMusic];
    ASSERT_FALSE(music.empty());
    const int y = 100 + TITLE_START * 20 + 10;
    h.MoveMouse(200, y);
    h.RunFrames(1);
    bool asked = false;
    h.platform.events.onStarve = [&] {
        if (asked) return;
        asked = true;
        h.Key(plat::VK_ESCAPE);
    };
    h.Click(200, y);
    h.RunFrames(2);
    EXPECT_TRUE(asked) << "the names were asked";
    EXPECT_EQ(Screen()->m_nState, 1);
    EXPECT_EQ(E().m_mapLoopFiles[kSoundChannelMusic], music);
    EXPECT_EQ(E().m_strHeroSurname, "");
    // Both names given (here from the string variables the dialog starts
    // from): Return takes them and the title fades out into the story.
    E().m_mapStrVars["主人公の苗字"] = "霧島";
    E().m_mapStrVars["主人公の名前"] = "葵";
    asked = false;
    h.platform.events.onStarve = [&] {
        if (asked) return;
        asked = true;
        h.Key(plat::VK_RETURN);
    };
    h.Click(200, y);
    h.RunFrames(2);
    h.platform.events.onStarve = nullptr;
    EXPECT_TRUE(asked);
    ASSERT_NE(Screen(), nullptr);
    EXPECT_EQ(Screen()->m_nState, 2);
    EXPECT_EQ(E().m_strHeroSurname, "霧島");
    EXPECT_EQ(E().m_strHeroGivenName, "葵");
}

TEST_F(Title, VoiceRowsAndTheirBits) {
    // Voice files that do not exist: the sound channel reports the one it was asked to play.
    Extend(
        "タイトルボイス,条件:1,v0.wav\r\nタイトルボイス,,v1.wav\r\nタイトルボイス,条件:1,v2.wav\r\n"
        "タイトルボイス,画像コンプリート,v3.wav\r\n",
        {});
    Start();
    const char* const expected[] = {"v0.wav", "v1.wav", "v1.wav"};
    for (const char* file : expected) {
        ASSERT_NE(NewTitle(), nullptr);
        EXPECT_EQ(LastMessage(), std::string(file) + " ファイルが開けません");
    }
    EXPECT_EQ(g_dwTitleVoicePlayed, 0b011u);
}

TEST_F(Title, FortyVoiceRowsUseBitKModulo32) {
    std::string rows;
    for (int k = 0; k < 40; ++k)
        rows += "タイトルボイス," + std::string(k < 32 ? "条件:0" : "条件:1") + ",r" + std::to_string(k) + ".wav\r\n";
    Extend(rows, {});
    Start();
    ASSERT_NE(NewTitle(), nullptr);
    EXPECT_EQ(LastMessage(), "r32.wav ファイルが開けません");
    EXPECT_EQ(g_dwTitleVoicePlayed, 1u);  // row 32: bit 0
    ASSERT_NE(NewTitle(), nullptr);
    EXPECT_EQ(LastMessage(), "r33.wav ファイルが開けません");
    g_dwTitleVoicePlayed = 0xFFFFFFFFu;
    const size_t shown = h.platform.messageBox.shown.size();
    ASSERT_NE(NewTitle(), nullptr);
    EXPECT_EQ(h.platform.messageBox.shown.size(), shown) << "every bit set: no row is chosen";
}

TEST_F(Title, AMissingLayoutOffersNoItem) {
    Extend("タイトル画面,system\\title\\none.scn,\r\n", {});
    Start();
    ASSERT_NE(NewTitle(), nullptr);
    EXPECT_EQ(LastMessage(), "system\\title\\none.scn ファイルが開けません");
    h.Key(plat::VK_DOWN);
    h.Key(plat::VK_RETURN);
    h.RunFrames(2);
    EXPECT_EQ(g_nTitleItem, -1);
    EXPECT_EQ(Screen()->m_nState, 1);
    // Cancel on the main page is taken: the menu does not open.
    h.RightClick(10, 10);
    h.RunFrames(1);
    EXPECT_EQ(E().m_nSystemScreen, 0);
}

// Three logos (the demo's pictures): each fades in from black over F ticks,
// holds, fades out by tick 180; its voice ("ロゴ", "ロゴ1", "ロゴ2") comes as
// its fade-in ends; a key skips to the next one; the title follows the last.
TEST_F(Title, SeveralLogosWithTheirVoicesAndFades) {
    std::string scn = "SIZE 800 600\r\n";
    for (int i = 0; i < 3; ++i)
        scn += "CONTROL\r\nNAME ロゴ" + std::to_string(i) + "\r\nPOS 0 0 800 600\r\nIMAGE logo" +
               std::to_string(i % 2) + ".png\r\nCONTROL END\r\n";
    Extend("システムボイス,ロゴ1,l1.wav\r\nシステムボイス,ロゴ2,l2.wav\r\n", {{"system\\logo\\bg.scn", scn}});
    Start();
    CLogoScreen* logo = Logo();
    ASSERT_NE(logo, nullptr);
    const int F = g_nFadeFrames;
    // Frames of one tick each, so the count after a frame is the count drawn.
    auto runTo = [&](int count) {
        while (logo->m_nCount < count) h.RunFrames(1);
        EXPECT_EQ(logo->m_nCount, count);
    };
    auto lit = [&] {
        int n = 0;
        for (int y = 0; y < 600; y += 25)
            for (int x = 0; x < 800; x += 25) n += (h.platform.window.Pixel(x, y) & 0xFFFFFFu) != 0;
        return n;
    };
    // The held logo has something to show; its pixels are the same from the
    // fade-in's end to the fade-out's start, black at both ends.
    runTo(90);
    ASSERT_GT(lit(), 0) << h.DumpWindowImage("logo-hold");
    std::vector<uint32_t> held;
    for (int y = 0; y < 600; y += 25)
        for (int x = 0; x < 800; x += 25) held.push_back(h.platform.window.Pixel(x, y));
    auto same = [&] {
        size_t k = 0;
        for (int y = 0; y < 600; y += 25)
            for (int x = 0; x < 800; x += 25)
                if (h.platform.window.Pixel(x, y) != held[k++]) return false;
        return true;
    };
    runTo(CLogoScreen::kLogoTicks - F);
    EXPECT_TRUE(same()) << "fully visible up to the fade-out";
    runTo(CLogoScreen::kLogoTicks);
    EXPECT_EQ(lit(), 0) << "black at the end";
    h.RunFrames(1);  // the second logo, from black
    ASSERT_EQ(logo->m_nLogo, 1);
    EXPECT_EQ(lit(), 0);
    const size_t before = h.platform.messageBox.shown.size();
    runTo(F - 1);
    EXPECT_EQ(h.platform.messageBox.shown.size(), before) << "no voice before the fade-in ends";
    runTo(F);
    EXPECT_NE(LastMessage().find("l1.wav"), std::string::npos) << "the voice of logo 1";
    // A key skips the rest of the second logo; the third comes with its voice.
    h.Key('A');
    h.RunFrames(2);
    ASSERT_EQ(logo->m_nLogo, 2);
    runTo(F);
    EXPECT_NE(LastMessage().find("l2.wav"), std::string::npos) << "the voice of logo 2";
    h.Click(400, 300);
    h.RunFrames(2);
    EXPECT_EQ(E().m_nMode, MODE_TITLE);
    EXPECT_NE(Screen(), nullptr);
}

// Without its layout the logo screen says so, shows its black for one
// logo's 180 ticks, and goes on to the title.
TEST_F(Title, AMissingLogoLayoutGoesOnToTheTitle) {
    ASSERT_TRUE(h.Start(folder.Path()));
    ASSERT_EQ(test::ForgetArchiveMember("system\\logo\\bg.scn"), 1u);
    ASSERT_TRUE(h.Turn());
    ASSERT_NE(Logo(), nullptr);
    EXPECT_EQ(LastMessage(), "system\\logo\\bg.scn ファイルが開けません");
    while (Logo() && Logo()->m_nCount < CLogoScreen::kLogoTicks) h.RunFrames(1);
    ASSERT_NE(Logo(), nullptr);
    EXPECT_EQ(Logo()->m_nLogo, 0);
    EXPECT_EQ(h.platform.window.Pixel(400, 300), 0xFF000000u);
    h.RunFrames(1);
    EXPECT_EQ(E().m_nMode, MODE_TITLE);
    EXPECT_NE(Screen(), nullptr);
}

}  // namespace
