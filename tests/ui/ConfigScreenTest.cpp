// The configuration and status screens: each control's input and effect as
// a table over a small page layout, the keyboard through the mouse, pages,
// the dialog buttons, persistence through the system file, and the bad
// cases (a thumb as wide as its track, values out of range from the system
// file, no named system-voice speaker, missing pages, keys off every row).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Settings.h"
#include "media/SceneLayout.h"
#include "platform/Glyphs.h"
#include "platform/TestPlatform.h"
#include "support/ImageFixtures.h"
#include "support/SettingsGlobals.h"
#include "support/TempGameFolder.h"
#include "ui/Dialogs.h"

namespace {

std::string Item(const char* name, int l, int t, int r, int b, const char* image = nullptr) {
    std::string s = "CONTROL\nNAME " + std::string(name) + "\n";
    if (image) s += "IMAGE " + std::string(image) + "\n";
    return s + "POS " + std::to_string(l) + " " + std::to_string(t) + " " + std::to_string(r) + " " +
           std::to_string(b) + "\nALPHA 255\nCONTROL END\n";
}

// Page 0 of the configuration.  Label centres: row 0 y 50, row 1 y 80,
// speed buttons y 110, the sliders y 140 .. 260, system voice y 290,
// voice 0 y 320, voice 1 y 350, switch 0 y 380, the buttons on the right.
std::string ConfigPage() {
    std::string s = "SIZE 800 600\n";
    s += Item("フルスクリーン", 100, 40, 200, 60) + Item("ウィンドウ", 220, 40, 320, 60);
    s += Item("エフェクトON", 100, 70, 200, 90) + Item("エフェクトOFF", 220, 70, 320, 90);
    s += Item("低速", 100, 100, 160, 120) + Item("中速", 170, 100, 230, 120) + Item("高速", 240, 100, 300, 120);
    s += Item("速度", 100, 130, 400, 150, "thumb.png") + Item("オート速度", 100, 160, 400, 180, "thumb.png");
    s += Item("BGM", 100, 190, 400, 210, "thumb.png") + Item("VOICE", 100, 220, 400, 240, "thumb.png");
    s += Item("SE", 100, 250, 400, 270, "thumb.png");
    s += Item("システムボイス", 100, 280, 200, 300);
    s += Item("ボイス0ON", 100, 310, 160, 330) + Item("ボイス0OFF", 170, 310, 230, 330);
    s += Item("ボイス1ON", 100, 340, 160, 360) + Item("ボイス1OFF", 170, 340, 230, 360);
    s += Item("ボイス5ON", 100, 400, 160, 420) + Item("ボイス5OFF", 170, 400, 230, 420);
    s += Item("スイッチ0OFF", 100, 370, 160, 390) + Item("スイッチ0ON", 170, 370, 230, 390);
    s += Item("ウィンドウ(選択)", 90, 35, 330, 65) + Item("テキスト表示スピード(選択)", 90, 95, 410, 155);
    s += Item("BGM(選択)", 90, 185, 410, 215);
    s += Item("名前入力", 600, 100, 700, 130) + Item("ボイス分類", 600, 140, 700, 170);
    s += Item("フォント", 600, 180, 700, 210) + Item("初期化", 600, 220, 700, 250) + Item("戻る", 600, 500, 700, 540);
    s += Item("ページ0", 10, 560, 60, 590) + Item("ページ1", 70, 560, 120, 590);
    return s;
}

class ConfigScreen : public ::testing::Test {
protected:
    void SetUp() override {
        plat::Set(&platform);
        plat::SetGlyphs(box.get());
        platform.window.Create(800, 600, "");
        platform.window.focused = true;
        folder.Write("system/config/bg.scn", ConfigPage());
        folder.Write("system/config/bg1.scn", "SIZE 800 600\n" + Item("ページ0", 10, 560, 60, 590));
        folder.Write("system/config/thumb.png",
                     testsupport::BuildPngRgba(20, 20, std::vector<uint32_t>(400, 0xFFFFFFFF)));
        folder.Write("system/status/bg.scn", "SIZE 800 600\n" + Item("画像:route", 10, 10, 30, 30, "cells.png") +
                                                 Item("戻る", 600, 500, 700, 540) + Item("ページ1", 70, 560, 120, 590));
        folder.Write("system/status/bg1.scn", "SIZE 800 600\n" + Item("ページ0", 10, 560, 60, 590));
        folder.Write("system/status/cells.png",
                     testsupport::BuildPngRgba(60, 20, std::vector<uint32_t>(1200, 0xFFFF0000)));
        ASSERT_TRUE(engine.CreateDisplay(&platform.window, true));
        engine.m_settings.m_header = {"項目", "パラメータ"};
        engine.m_systemVoiceClasses[0].m_strName = "葵";
        engine.m_systemVoiceClasses[5].m_strName = "小夜";
        engine.m_nConfig[CONFIG_SCRN] = 1;
        engine.OpenSystemScreen(4);
        engine.m_nSystemFade = g_nDialogFadeFrames;
        ASSERT_TRUE(engine.m_pSystemLayout);
    }
    void TearDown() override {
        engine.m_pSystemLayout.reset();
        engine.DestroyDisplay();
        plat::SetGlyphs(nullptr);
        plat::Set(nullptr);
    }
    void Click(int x, int y) {
        platform.cursor.x = x, platform.cursor.y = y;
        engine.OnLButtonDown(plat::MK_LBUTTON, x, y);
        engine.OnLButtonUp(0, x, y);
    }
    void Key(uint32_t vk, bool repeat = false) {
        engine.OnKeyDown(vk, 1, repeat ? plat::KF_REPEAT_BIT : 0);
        // The warp's mouse move, as the window would deliver it.
        engine.OnMouseMove(0, platform.cursor.x, platform.cursor.y);
    }
    void At(int x, int y) {
        platform.cursor.x = x, platform.cursor.y = y;
        engine.OnMouseMove(0, x, y);
    }

    test::SettingsGlobals globals;
    TempGameFolder folder;
    plat::TestPlatform platform;
    std::unique_ptr<plat::IGlyphs> box = plat::CreateBoxGlyphs();
    CEngine engine;
};

}  // namespace

TEST_F(ConfigScreen, ClicksOnLabelsSetTheirRows) {
    struct Case {
        const char* what;
        int x, y;
        std::function<int(CEngine&)> value;
        int expected;
    } cases[] = {
        {"エフェクトOFF", 250, 80, [](CEngine& e) { return e.m_nConfig[CONFIG_SKEF]; }, 1},
        {"中速 sets 50", 200, 110, [](CEngine& e) { return e.m_nConfig[CONFIG_SPED]; }, 50},
        {"高速 sets 100", 260, 110, [](CEngine& e) { return e.m_nConfig[CONFIG_SPED]; }, 100},
        {"スイッチ0ON", 200, 380, [](CEngine& e) { return e.GetVariable("CONFIG_SWITCH0"); }, 1},
        {"ボイス1OFF", 200, 350, [](CEngine& e) { return static_cast<int>(e.m_dwVoiceMask >> 1 & 1); }, 0},
        {"システムボイス cycles to the next named speaker", 150, 290,
         [](CEngine& e) { return e.m_nConfig[CONFIG_SYSV]; }, 5},
    };
    for (const Case& c : cases) {
        engine.m_dwVoiceMask = 0xFFFFFFFFu;
        engine.m_nConfig[CONFIG_SYSV] = 0;
        Click(c.x, c.y);
        EXPECT_EQ(c.value(engine), c.expected) << c.what;
    }
    // A label whose value is already current does nothing.
    engine.m_nConfig[CONFIG_SKEF] = 1;
    engine.ClearDirty();
    Click(250, 80);
    EXPECT_EQ(engine.m_nConfig[CONFIG_SKEF], 1);
}

TEST_F(ConfigScreen, FullScreenFollowsTheToggle) {
    Click(150, 50);  // フルスクリーン
    EXPECT_TRUE(platform.window.fullscreen);
    EXPECT_EQ(engine.m_nConfig[CONFIG_SCRN], 0);
    Click(270, 50);  // ウィンドウ
    EXPECT_FALSE(platform.window.fullscreen);
    EXPECT_EQ(engine.m_nConfig[CONFIG_SCRN], 1);
}

TEST_F(ConfigScreen, SlidersFollowTheDragAndClampAtBothEnds) {
    // Track 100..400, thumb 20 wide: value = (x - 10 - 100) * range / 280.
    struct Case {
        int row, y, x;
        int expected;
    } cases[] = {
        {CONFIG_SPED, 140, 250, 50},  {CONFIG_SPED, 140, 0, 0},   {CONFIG_SPED, 140, 799, 100},
        {CONFIG_ATSP, 170, 250, 60},  {CONFIG_ATSP, 170, 0, 120}, {CONFIG_ATSP, 170, 799, 0},
        {CONFIG_VOL0, 200, 250, 128}, {CONFIG_VOL0, 200, 0, 0},   {CONFIG_VOL0, 200, 799, 256},
        {CONFIG_VOL1, 230, 390, 256}, {CONFIG_VOL2, 260, 110, 0},
    };
    for (const Case& c : cases) {
        platform.cursor.x = 200, platform.cursor.y = c.y;
        engine.OnLButtonDown(plat::MK_LBUTTON, 200, c.y);  // a click on the track starts the drag
        EXPECT_TRUE(platform.cursor.HasCapture());
        EXPECT_EQ(engine.m_nConfigCursor, c.row);
        engine.OnMouseMove(plat::MK_LBUTTON, c.x, c.y);
        EXPECT_EQ(engine.m_nConfig[c.row], c.expected) << c.row << " at " << c.x;
        engine.OnLButtonUp(0, c.x, c.y);
        EXPECT_FALSE(platform.cursor.HasCapture());
    }
}

TEST_F(ConfigScreen, AThumbAsWideAsItsTrackDividesNothing) {
    folder.Write("system/config/thumb.png",
                 testsupport::BuildPngRgba(300, 20, std::vector<uint32_t>(6000, 0xFFFFFFFF)));
    engine.OpenSystemScreen(4);
    engine.m_nConfig[CONFIG_VOL0] = 77;
    engine.OnLButtonDown(plat::MK_LBUTTON, 200, 200);
    engine.OnMouseMove(plat::MK_LBUTTON, 390, 200);
    EXPECT_EQ(engine.m_nConfig[CONFIG_VOL0], 77);
    engine.OnLButtonUp(0, 390, 200);
}

TEST_F(ConfigScreen, HoverMarksTheRowAndTheSpeedButtonsShareRowThree) {
    At(150, 110);
    EXPECT_EQ(engine.m_nConfigCursor, CONFIG_SPED);
    At(150, 50);
    EXPECT_EQ(engine.m_nConfigCursor, CONFIG_SCRN);
    At(700, 300);
    EXPECT_EQ(engine.m_nConfigCursor, -1);
}

TEST_F(ConfigScreen, ArrowKeysWorkThroughTheMouse) {
    // No current row: Down goes to the first row by (top, left), its value label.
    At(750, 10);
    Key(plat::VK_DOWN);
    EXPECT_EQ(platform.cursor.x, 270);  // ウィンドウ (SCRN 1)
    EXPECT_EQ(platform.cursor.y, 50);
    Key(plat::VK_DOWN);  // row 1, effects on: エフェクトON
    EXPECT_EQ(platform.cursor.y, 80);
    EXPECT_EQ(platform.cursor.x, 150);
    Key(plat::VK_RIGHT);  // towards label 1: effects off
    EXPECT_EQ(engine.m_nConfig[CONFIG_SKEF], 1);
    EXPECT_EQ(platform.cursor.x, 270);
    Key(plat::VK_UP);
    Key(plat::VK_UP);                   // wraps to the last row in the order
    EXPECT_EQ(platform.cursor.y, 520);  // 戻る
    // The speed buttons: Left from 37 goes to 低速.
    engine.m_nConfig[CONFIG_SPED] = 37;
    At(200, 110);
    Key(plat::VK_RIGHT);
    EXPECT_EQ(engine.m_nConfig[CONFIG_SPED], 50);
    engine.m_nConfig[CONFIG_SPED] = 37;
    At(130, 110);
    Key(plat::VK_LEFT);
    EXPECT_EQ(engine.m_nConfig[CONFIG_SPED], 0);
    // A volume: Right from 250 gives 256; Left from 5 gives 0.
    engine.m_nConfig[CONFIG_VOL0] = 250;
    At(250, 200);
    Key(plat::VK_RIGHT);
    EXPECT_EQ(engine.m_nConfig[CONFIG_VOL0], 256);
    engine.m_nConfig[CONFIG_VOL0] = 5;
    At(250, 200);
    Key(plat::VK_LEFT);
    EXPECT_EQ(engine.m_nConfig[CONFIG_VOL0], 0);
    // Auto speed runs the other way.
    engine.m_nConfig[CONFIG_ATSP] = 115;
    At(250, 170);
    Key(plat::VK_LEFT);
    EXPECT_EQ(engine.m_nConfig[CONFIG_ATSP], 120);
    // Voice rows: Left turns on, Right off, whatever the labels' places.
    engine.m_dwVoiceMask = 0;
    At(130, 320);
    Key(plat::VK_LEFT);
    EXPECT_EQ(engine.m_dwVoiceMask & 1u, 1u);
    At(130, 320);
    Key(plat::VK_RIGHT);
    EXPECT_EQ(engine.m_dwVoiceMask & 1u, 0u);
}

TEST_F(ConfigScreen, ArrowKeysOffEveryRowChangeNothing) {
    engine.m_nConfig[CONFIG_SKEF] = 0;
    At(131, 81);  // not at a label's centre
    Key(plat::VK_RIGHT);
    EXPECT_EQ(engine.m_nConfig[CONFIG_SKEF], 0);
    EXPECT_EQ(platform.cursor.y, 50);  // moved to row 0's place
    EXPECT_EQ(engine.m_nConfig[CONFIG_SCRN], 1);
}

TEST_F(ConfigScreen, ValuesOutOfRangeFromTheSystemFileAreNormalisedWhereUsed) {
    engine.m_nConfig[CONFIG_SKEF] = 7;
    engine.m_nConfig[CONFIG_SYSV] = -3;
    engine.m_nConfig[CONFIG_VOL0] = 300;
    engine.MarkDirty(RECT{0, 0, 800, 600});
    engine.Render(0, 0);                          // draws without reading past a table
    At(250, 80);                                  // effects row, label 1's centre
    Key(plat::VK_DOWN);                           // to the next row: its value label
    EXPECT_EQ(engine.m_nConfig[CONFIG_SKEF], 7);  // stored as read
    engine.m_nConfig[CONFIG_SYSV] = 99;
    Click(150, 290);
    EXPECT_EQ(engine.m_nConfig[CONFIG_SYSV], 5);
    engine.m_nConfig[CONFIG_SYSV] = -3;
    At(150, 290);
    Key(plat::VK_LEFT);
    EXPECT_EQ(engine.m_nConfig[CONFIG_SYSV], 5);
}

TEST_F(ConfigScreen, NoNamedSystemVoiceSpeakerEndsTheSearch) {
    for (CVoiceClass& c : engine.m_systemVoiceClasses) c.m_strName.clear();
    engine.m_nConfig[CONFIG_SYSV] = 4;
    Click(150, 290);
    EXPECT_EQ(engine.m_nConfig[CONFIG_SYSV], 4);
    At(150, 290);
    Key(plat::VK_RIGHT);
    EXPECT_EQ(engine.m_nConfig[CONFIG_SYSV], 4);
}

TEST_F(ConfigScreen, LockedVoiceRowsNeitherShowNorChange) {
    engine.m_lists[3].m_header = {"キャラクター"};
    engine.m_lists[3].m_rows = {{"aoi"}, {"say"}};
    engine.m_unlockFlags[3] = {0, 1};  // speaker 0 locked, 1 unlocked; 5 beyond the list
    engine.m_dwVoiceMask = 0xFFFFFFFFu;
    Click(200, 320);  // speaker 0 OFF: locked
    EXPECT_EQ(engine.m_dwVoiceMask & 1u, 1u);
    Click(200, 350);  // speaker 1 OFF
    EXPECT_EQ(engine.m_dwVoiceMask >> 1 & 1u, 0u);
    Click(200, 410);  // speaker 5, beyond the list: free
    EXPECT_EQ(engine.m_dwVoiceMask >> 5 & 1u, 0u);
}

TEST_F(ConfigScreen, PagesTurnOnlyToPagesThatExist) {
    At(400, 300);
    Key(plat::VK_PRIOR);
    EXPECT_EQ(engine.m_nConfigPage, 0);
    Key(plat::VK_NEXT);
    EXPECT_EQ(engine.m_nConfigPage, 1);
    Key(plat::VK_NEXT);  // no bg2.scn
    EXPECT_EQ(engine.m_nConfigPage, 1);
    Click(35, 575);  // ページ0
    EXPECT_EQ(engine.m_nConfigPage, 0);
    EXPECT_GE(engine.m_pSystemLayout->FindItem("名前入力"), 0);
}

TEST_F(ConfigScreen, APageItemWhoseFileIsMissingGivesAnEmptyPageWithAWayOut) {
    folder.Write("system/config/bg1.scn", "SIZE 800 600\n" + Item("ページ2", 130, 560, 180, 590));
    Click(95, 575);  // ページ1
    ASSERT_EQ(engine.m_nConfigPage, 1);
    const size_t boxes = platform.messageBox.shown.size();
    Click(155, 575);  // ページ2: no bg2.scn
    EXPECT_EQ(engine.m_nConfigPage, 2);
    ASSERT_EQ(platform.messageBox.shown.size(), boxes + 1);
    EXPECT_NE(platform.messageBox.shown.back().text.find("ファイルが開けません"), std::string::npos);
    ASSERT_TRUE(engine.m_pSystemLayout);
    EXPECT_EQ(engine.m_pSystemLayout->GetItemCount(), 0);
    // Nothing on the empty page takes the input; Page Up goes back, Escape closes.
    At(400, 300);
    Key(plat::VK_DOWN);
    Key(plat::VK_RIGHT);
    Key(plat::VK_PRIOR);
    EXPECT_EQ(engine.m_nConfigPage, 1);
    Key(plat::VK_ESCAPE);
    EXPECT_EQ(engine.m_nSystemScreen, 0);
}

TEST_F(ConfigScreen, TheButtonsOpenTheDialogsAndTheResetPrompt) {
    engine.m_mapStrVars["主人公の名前"] = "葵";
    // 名前入力: the name typed replaces the variable; empty is refused.
    platform.events.Post({plat::WM_KEYDOWN, plat::VK_BACK, 1});
    platform.textInput.Type(u8"楓");
    platform.events.Post({plat::WM_KEYDOWN, plat::VK_RETURN, 1});
    Click(650, 115);
    EXPECT_EQ(engine.m_mapStrVars["主人公の名前"], "楓");
    // ボイス分類: the speakers' names up to the first empty one.
    engine.m_voiceClasses[0].m_strName = "葵";
    engine.m_voiceClasses[1].m_strName = "小夜";
    engine.m_dwVoiceMask = 0xFFFFFFFFu;
    platform.events.Post({plat::WM_KEYDOWN, plat::VK_ESCAPE, 1});  // cancelled: the mask stays
    Click(650, 155);
    EXPECT_EQ(engine.m_dwVoiceMask, 0xFFFFFFFFu);
    platform.events.Post({plat::WM_KEYDOWN, plat::VK_SPACE, 1});  // speaker 0 unticked, then OK
    platform.events.Post({plat::WM_KEYDOWN, plat::VK_RETURN, 1});
    Click(650, 155);
    EXPECT_EQ(engine.m_dwVoiceMask, 0xFFFFFFFEu);
    // フォント: the face chosen rebuilds the fonts.
    platform.events.Post({plat::WM_KEYDOWN, plat::VK_RETURN, 1});
    engine.m_strFontName = "BoxFont";
    Click(650, 195);
    EXPECT_EQ(engine.m_strFontName, "BoxFont");
    // 初期化: the prompt, on いいえ.
    Click(650, 235);
    ASSERT_NE(engine.m_pszPrompt, nullptr);
    EXPECT_STREQ(engine.m_pszPrompt, "設定を初期化しますか？");
    EXPECT_EQ(engine.m_nSystemCursor, 1);
}

TEST_F(ConfigScreen, StatusCellsComeFromTheirExpressions) {
    engine.OpenSystemScreen(11);
    engine.m_nSystemFade = g_nDialogFadeFrames;
    engine.SetVariable("route", 1);
    engine.MarkDirty(RECT{0, 0, 800, 600});
    engine.Render(0, 0);
    EXPECT_EQ(engine.m_hBackBitmap[20 * 800 + 20] & 0x00FFFFFF, 0x00FF0000u);
    engine.m_nSystemScreen = 11;
    engine.OnKeyDown(plat::VK_NEXT, 1, 0);
    EXPECT_EQ(engine.m_nConfigPage, 1);
    engine.OnKeyDown(plat::VK_NEXT, 1, 0);  // no bg2.scn
    EXPECT_EQ(engine.m_nConfigPage, 1);
    Click(35, 575);
    EXPECT_EQ(engine.m_nConfigPage, 0);
}
