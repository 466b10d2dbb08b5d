// The configuration and status screens in the whole program, on the demo
// game: the menu's "コンフィグ" item opens pages that have every item their
// rows need, its "ステータス" item opens the status pages, which show the
// cells their expressions choose, and
// settings changed on the screen come back from system.dat after a restart
// over the same folder, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/Settings.h"
#include "engine/Sound.h"
#include "media/SceneLayout.h"
#include "media/sound/SoundBuffer.h"
#include "platform/Audio.h"
#include "support/DemoCopy.h"
#include "support/DemoMenu.h"
#include "support/DemoStory.h"
#include "support/SettingsGlobals.h"
#include "support/TempGameFolder.h"
#include "support/TestHarness.h"

namespace {

class DemoConfig : public testing::Test {
protected:
    DemoConfig() {
        plat::SetAudio(&audio);
        testsupport::CopyDemoGame(folder.Path());
        test::MakeDemoStoryOpening(folder.Path());
    }
    ~DemoConfig() override { plat::SetAudio(nullptr); }

    // A run of the demo as a game, at its first click wait with the window open.
    void Start() {
        h = std::make_unique<TestHarness>();
        ASSERT_TRUE(h->Start(folder.Path()));
        ASSERT_TRUE(h->Turn());
        E().m_bOpeningScript = false;
        for (int i = 0; i < 600 && E().m_nMode != MODE_CLICK_LINE && E().m_nMode != MODE_CLICK_PAGE; ++i)
            h->RunFrames(1);
        h->RunFrames(g_nWindowFadeFrames + 1);
        ASSERT_EQ(E().m_nWindowFade, g_nWindowFadeFrames);
    }
    CEngine& E() { return h->Frame(); }
    void Wait() { h->RunFrames(g_nDialogFadeFrames + 1); }
    void Keys(std::initializer_list<uint32_t> keys) {
        for (uint32_t k : keys) {
            h->Key(k);
            h->RunFrames(1);
        }
    }
    // The menu's "コンフィグ" item.
    void OpenConfig() {
        test::ChooseMenuItem(*h, "コンフィグ", 1);
        Wait();
        ASSERT_EQ(E().m_nSystemScreen, 4);
        ASSERT_TRUE(E().m_pSystemLayout);
    }
    POINT Centre(const char* item) {
        const RECT r = E().m_pSystemLayout->GetItemRect(item);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    void ClickItem(const char* item) {
        const POINT p = Centre(item);
        h->MoveMouse(p.x, p.y);
        h->Click(p.x, p.y);
        h->RunFrames(1);
    }
    // "ゲーム終了" from the menu, answered yes: the window closes.
    void Quit() {
        test::ChooseMenuItem(*h, "終了", 1);
        Wait();
        Wait();
        Keys({plat::VK_UP, plat::VK_RETURN});
        h->RunFor(3000);
        ASSERT_FALSE(h->Running());
        EXPECT_EQ(h->app.GetExitCode(), 0);
        h.reset();
    }
    std::string SystemFile() {
        std::ifstream in(folder.Path() + "/save/system.dat", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool SaysCannotOpen() {
        for (const auto& box : h->platform.messageBox.shown)
            if (box.text.find("ファイルが開けません") != std::string::npos) return true;
        return false;
    }

    test::SettingsGlobals globals;
    plat::TestAudio audio;
    TempGameFolder folder;
    std::unique_ptr<TestHarness> h;
};

}  // namespace

TEST_F(DemoConfig, ThePagesHaveEveryItemTheirRowsNeed) {
    Start();
    OpenConfig();
    // Page 1: every row but the vibration (a pad's, not here) and the switches
    // and speakers (page 2); the hover names of those rows; the buttons.
    CSceneLayout* page = E().m_pSystemLayout.get();
    for (int row = 0; row <= CONFIG_FONT; ++row) {
        if (row == CONFIG_VIBR) continue;
        for (int k = 0; k < 4 && CONFIG_ITEMS[row].labels[k]; ++k)
            EXPECT_GE(page->FindItem(CONFIG_ITEMS[row].labels[k]), 0) << CONFIG_ITEMS[row].labels[k];
        if (CEngine::CONFIG_SELECT_ITEMS[row]) {
            EXPECT_GE(page->FindItem(CEngine::CONFIG_SELECT_ITEMS[row]), 0) << CEngine::CONFIG_SELECT_ITEMS[row];
        }
    }
    for (const char* name : {"初期化", "ページ0", "ページ1"}) EXPECT_GE(page->FindItem(name), 0) << name;
    // Page 2: the four speakers of the voice list and the four switches.
    Keys({plat::VK_NEXT});
    ASSERT_EQ(E().m_nConfigPage, 1);
    page = E().m_pSystemLayout.get();
    for (int row = CONFIG_SWITCH0; row < CONFIG_VOICE0 + 4; ++row)
        for (int k = 0; k < 2; ++k) EXPECT_GE(page->FindItem(CONFIG_ITEMS[row].labels[k]), 0) << row;
    for (const char* name : {"ボイス0(選択)", "ボイス3(選択)", "戻る", "ページ0"})
        EXPECT_GE(page->FindItem(name), 0) << name;
    Keys({plat::VK_NEXT});  // there is no third page
    EXPECT_EQ(E().m_nConfigPage, 1);
    EXPECT_FALSE(SaysCannotOpen());
}

TEST_F(DemoConfig, TheMenusStatusItemOpensThePagesWithTheirCellsAndGoesBack) {
    Start();
    E().SetVariable("route", 2);
    test::ChooseMenuItem(*h, "ステータス", 1);
    EXPECT_EQ(E().m_strLastSystemSE, "決定SE");
    Wait();
    ASSERT_EQ(E().m_nSystemScreen, 11);
    ASSERT_TRUE(E().m_pSystemLayout);
    EXPECT_EQ(E().m_nConfigPage, 0);
    // Every cell item of the page has its sheet, and the one drawn follows
    // its variable.
    for (const char* name : {"画像:route", "画像:met", "画像:knock", "画像:AP"})
        EXPECT_GT(E().m_pSystemLayout->GetItemImageSize(name).cy, 0) << name;
    const RECT route = E().m_pSystemLayout->GetItemRect("画像:route");
    ASSERT_FALSE(route.IsEmpty());
    const uint32_t garden = h->platform.window.Pixel(route.left + 30, (route.top + route.bottom) / 2);
    E().SetVariable("route", 0);
    E().MarkDirty(RECT{0, 0, g_nScreenWidth, g_nScreenHeight});
    h->RunFrames(1);
    EXPECT_NE(h->platform.window.Pixel(route.left + 30, (route.top + route.bottom) / 2), garden)
        << h->DumpWindowImage("demo-status");
    // Page Down and Page Up go through the two pages only.
    Keys({plat::VK_NEXT});
    EXPECT_EQ(E().m_nConfigPage, 1);
    EXPECT_GT(E().m_pSystemLayout->GetItemImageSize("画像:CLEAR_COUNT>0").cy, 0);
    Keys({plat::VK_NEXT});
    EXPECT_EQ(E().m_nConfigPage, 1);
    Keys({plat::VK_PRIOR});
    EXPECT_EQ(E().m_nConfigPage, 0);
    EXPECT_GE(E().m_pSystemLayout->FindItem("画像:route"), 0);
    // "戻る" leaves for the game, which goes on.
    ClickItem("戻る");
    Wait();
    EXPECT_EQ(E().m_nSystemScreen, 0);
    EXPECT_EQ(E().m_nMenuFade, 0);
    EXPECT_TRUE(h->Running());
    EXPECT_FALSE(SaysCannotOpen());
}

TEST_F(DemoConfig, SettingsChangedOnTheScreenComeBackAfterARestart) {
    Start();
    E().m_unlockFlags[3][2] = -1;  // 小夜's voice heard: her row can change
    OpenConfig();
    ClickItem("フルスクリーン");
    EXPECT_TRUE(h->platform.window.fullscreen);
    ClickItem("エフェクトOFF");
    ClickItem("高速");
    // A click a quarter along the music's track: the thumb jumps there.
    const RECT bgm = E().m_pSystemLayout->GetItemRect("BGM");
    const int tw = E().m_pSystemLayout->GetItemImageSize("BGM").cx;
    const int x = bgm.left + tw / 2 + (bgm.right - bgm.left - tw) / 4;
    h->MoveMouse(x, (bgm.top + bgm.bottom) / 2);
    h->Click(x, (bgm.top + bgm.bottom) / 2);
    h->RunFrames(1);
    // The music playing since the start is heard at the new volume at once.
    {
        SOUND_CHANNEL& music = E().m_channels[kSoundChannelMusic];
        ASSERT_TRUE(music.m_pStream);
        const std::vector<int32_t> volumes = plat::TestAudio::Volumes(music.m_pStream->GetBuffer(0));
        ASSERT_FALSE(volumes.empty());
        EXPECT_EQ(volumes.back(), ChannelVolumeToDevice(E().m_nConfig[CONFIG_VOL0], music.m_nVolume));
    }
    Keys({plat::VK_NEXT});
    ClickItem("ボイス2OFF");
    ClickItem("スイッチ1ON");
    const int skef = E().m_nConfig[CONFIG_SKEF], sped = E().m_nConfig[CONFIG_SPED], vol = E().m_nConfig[CONFIG_VOL0];
    const uint32_t mask = E().m_dwVoiceMask;
    EXPECT_EQ(skef, 1);
    EXPECT_EQ(sped, 100);
    EXPECT_EQ(vol, (x - tw / 2 - bgm.left) * 256 / (bgm.right - bgm.left - tw));
    EXPECT_GT(vol, 60);
    EXPECT_EQ(mask & 4u, 0u);
    EXPECT_EQ(E().GetVariable("CONFIG_SWITCH1"), 1);
    EXPECT_EQ(E().m_nConfig[CONFIG_SCRN], 0);
    Keys({plat::VK_ESCAPE});
    Wait();
    Quit();
    const std::string first = SystemFile();
    ASSERT_FALSE(first.empty());

    // The same folder again: the settings as they were left, then the file
    // written again the same.
    Start();
    EXPECT_EQ(E().m_nConfig[CONFIG_SCRN], 0);
    EXPECT_TRUE(h->platform.window.fullscreen);
    EXPECT_EQ(E().m_nConfig[CONFIG_SKEF], skef);
    EXPECT_EQ(E().m_nConfig[CONFIG_SPED], sped);
    EXPECT_EQ(E().m_nConfig[CONFIG_VOL0], vol);
    EXPECT_EQ(E().m_dwVoiceMask, mask);
    EXPECT_EQ(E().GetVariable("CONFIG_SWITCH1"), 1);
    EXPECT_NE(E().m_unlockFlags[3][2], 0);
    Quit();
    EXPECT_EQ(SystemFile(), first);
}

TEST_F(DemoConfig, TheOtherSystemVoiceSpeakerHasHerVoices) {
    Start();
    OpenConfig();
    ClickItem("システムボイス");
    ASSERT_EQ(E().m_nConfig[CONFIG_SYSV], 1);
    Keys({plat::VK_ESCAPE});
    Wait();
    Quit();
    // From the logos, whose first one speaks, to the title.
    std::filesystem::remove(folder.Path() + "/system_extension.dat");
    h = std::make_unique<TestHarness>();
    ASSERT_TRUE(h->Start(folder.Path()));
    h->RunFor(4000);
    EXPECT_EQ(E().m_nConfig[CONFIG_SYSV], 1);
    EXPECT_FALSE(SaysCannotOpen());
}
