// The settings load over a game folder whose "system" archive is made with
// the archive writer: defaults, every item, repeated items, external
// characters, malformed cells, the archive rows, the list tables' unlock
// flags and the save folder.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/QuickCommands.h"
#include "media/ArcFileSystem.h"
#include "media/ArcWriter.h"
#include "media/GlyphFont.h"
#include "media/HostPath.h"
#include "media/Paths.h"
#include "media/SceneLayout.h"
#include "platform/Platform.h"
#include "platform/TextCodec.h"
#include "support/DisplayFakes.h"
#include "support/SettingsGlobals.h"
#include "support/TempGameFolder.h"

namespace {

// Every row kind the load reads, with repeats and malformed cells.
const char kFullSettings[] =
    "項目,パラメータ,2,3\r\n"
    "タイトル,霧の館\r\n"
    "タイトル,別の題\r\n"
    "画面解像度,640,480\r\n"
    "画面解像度,1024,768\r\n"
    "レイヤー数,5\r\n"
    "セーブファイル数,30\r\n"
    "フェード時間,0\r\n"
    "ダイアログ開閉時間,abc\r\n"
    "ウィンドウ開閉時間,12x\r\n"
    "フォント名,ＭＳ 明朝\r\n"
    "フォントサイズ,20\r\n"
    "フォント行間,\r\n"
    "フォント色,#FF8000\r\n"
    "フォント効果,影\r\n"
    "フォント効果,ふち\r\n"
    "フォント効果の色,80102030\r\n"
    "名前の色,00FF00\r\n"
    "既読選択肢の色,808080\r\n"
    "時刻,6:00,12:30,1080,x,20:00\r\n"
    "時刻,1:00\r\n"
    "マップ2,a.scn,b.scn,c.scn,d.scn\r\n"
    "マップ0,m0a,m0b\r\n"
    "マップ-1,bad\r\n"
    "AP,あり\r\n"
    "時間経過,1:30\r\n"
    "共有変数,CLEAR,5\r\n"
    "共有変数,CLEAR,9\r\n"
    "共有変数,SECRET,セーブしない,-3,junk\r\n"
    "共有変数,STOP,,7\r\n"
    "ショートカットキー,ログ,shift+f5\r\n"
    "ショートカットキー,スキップ,tab\r\n"
    "ショートカットキー,メニュー,F25\r\n"
    "ショートカットキー,オート,x\r\n"
    "ショートカットキー,クイックセーブ,SHIFT+WHAT\r\n"
    "ショートカットキー,閉じる,PAGEDOWN\r\n"
    "禁則文字,、。\r\n"
    "禁則文字改行,「\r\n"
    "ボイス分類,葵,aoi\r\n"
    "ボイス分類,黒田,kur\r\n"
    "システムボイス分類,葵,sys_aoi\r\n"
    "コンフィグ,高速\r\n"
    "コンフィグ,BGM,50\r\n"
    "コンフィグ,オート速度,50\r\n"
    "コンフィグ,オート速度,25\r\n"
    "コンフィグ,全てスキップ\r\n"
    "コンフィグ,既読表示OFF\r\n"
    "コンフィグ,振動ON\r\n"
    "コンフィグ,ボイス0OFF\r\n"
    "キーワード,主人公の名前,霧島\r\n"
    "キーワード,紋章,外字12\r\n"
    "キーワード,印,外字x\r\n"
    "決定SE,system\\se\\ok.wav\r\n"
    "システムボイス,セーブ:完了,save_done\r\n"
    "システムボイス,ロード:完了,load_done\r\n"
    "アーカイブ,extra.dat,extra\r\n"
    "unknown,x\r\n"
    ",\r\n"
    "\r\n";

// Each test writes a "system" archive into the temporary game folder, runs LoadSettings and reads
// the results from the engine and the g_ globals. Members are destroyed in reverse order, so the
// engine goes first, while the folder, the fakes and the globals helper still exist.
class Settings : public ::testing::Test {
protected:
    // Writes the "system" archive with the settings table (unless null) and
    // the given list tables.
    void WriteSystem(const char* settings, bool lists = true) {
        CArcWriter w;
        // A null table leaves setting.csv out of an archive that still exists, which the load
        // treats differently from a missing archive: it goes on with defaults.
        if (settings) w.Add("setting.csv", std::string_view(settings));
        if (lists) {
            // The first row has a main image and two variants. The third has an empty cell before
            // its last image, so that image must not count as a variant. Ev03.PNG is in mixed case
            // to exercise name comparison.
            w.Add("album\\list.csv", std::string_view("カテゴリ,サムネイル,画像\r\n"
                                                      "0,thumb\\a.png,cg\\ev01.png,cg\\ev01b.png,cg\\ev01c.png\r\n"
                                                      "0,thumb\\b.png,cg\\ev02.png\r\n"
                                                      "1,thumb\\c.png,cg\\Ev03.PNG,,cg\\ev03z.png\r\n"));
            w.Add("flashback\\list.csv",
                  std::string_view(
                      "カテゴリ,サムネイル,シナリオ\r\n0,t1.png,scenario\\ep1.adv\r\n0,t2.png,scenario\\ep2.adv\r\n"));
            // The second byte of ア is 41, the ASCII letter A. Comparing such names without regard
            // to case must therefore step over double-byte characters whole.
            w.Add("music\\list.csv",
                  std::string_view("ファイル,タイトル\r\nbgm\\theme.ogg,主題\r\nbgm\\ア.ogg,ア\r\n"));
        }
        game.Write("system", w.Build());
    }
    // kFullSettings has an アーカイブ row for extra.dat. A test using that table must call this before
    // LoadSettings, because a missing archive named by such a row makes the load fail.
    void WriteExtra() {
        CArcWriter w;
        w.Add("readme.txt", std::string_view("extra"));
        game.Write("extra.dat", w.Build());
    }
    // Message boxes are recorded by the fake instead of shown. An empty list proves that the load
    // reported nothing.
    const std::vector<test::RecordingMessageBox::Shown>& Messages() { return fakes.messageBox.shown; }

    test::SettingsGlobals globals;
    TempGameFolder game;
    test::DisplayFakes fakes;
    CEngine engine;
};

// The table has a header but no rows, and the archive has no lists, so every value checked here is
// a default. The variable set beforehand shows that a load clears old state and does not merely
// add to it.
TEST_F(Settings, DefaultsWithAnEmptyTable) {
    WriteSystem("項目,パラメータ\r\n", false);
    engine.SetVariable("old", 1);
    ASSERT_TRUE(engine.LoadSettings());
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(engine.m_mapIntVars.empty());  // every integer variable is deleted
    EXPECT_EQ(g_nScreenWidth, 800);
    EXPECT_EQ(g_nScreenHeight, 600);
    EXPECT_EQ(g_nLayerCount, 7);
    EXPECT_EQ(g_nSaveFileCount, 100);
    EXPECT_EQ(g_nFadeFrames, 30);
    EXPECT_EQ(g_nDialogFadeFrames, 20);
    EXPECT_EQ(g_nWindowFadeFrames, 10);
    EXPECT_EQ(g_nFontEffect, 0);
    EXPECT_EQ(g_crFontEffect, 0u);
    for (int r = 0; r < kQuickCommandCount; ++r) {
        EXPECT_EQ(g_aShortcutKeys[r].key, static_cast<int>(QUICK_COMMANDS[r].nDefaultKey)) << r;
        EXPECT_FALSE(g_aShortcutKeys[r].shift) << r;
    }
    EXPECT_EQ(g_aShortcutKeys[2].key, static_cast<int>(plat::VK_UP));
    EXPECT_EQ(engine.m_strSaveFolder, "save\\");
    EXPECT_EQ(engine.m_strDefaultFontName, "ＭＳ ゴシック");
    EXPECT_EQ(engine.m_strFontName, "ＭＳ ゴシック");
    EXPECT_EQ(engine.m_nFontSize, 24);
    // The default pitch is 1.5 times the font size: 24 gives 36.
    EXPECT_EQ(engine.m_nLinePitch, 36);
    EXPECT_EQ(engine.m_crText, 0xFFFFFFFFu);
    EXPECT_EQ(engine.m_crName, 0xFFFF8080u);
    EXPECT_EQ(engine.m_crReadText, 0xFFFFFFFFu);
    EXPECT_EQ(engine.m_crReadChoice, 0xFFFFFFFFu);
    EXPECT_TRUE(engine.m_timePoints.empty());
    EXPECT_TRUE(engine.m_mapCells.empty());
    EXPECT_EQ(engine.m_nTimeStep, 0);
    EXPECT_FALSE(engine.m_bActionPoints);
    EXPECT_EQ(engine.m_dwVoiceMask, 0xFFFFFFFFu);
    const int defaults[kConfigCount] = {1, 0, 0, 50, 0, 0, 1, 60, 256, 256, 256};
    for (int i = 0; i < kConfigCount; ++i) EXPECT_EQ(engine.m_nConfig[i], defaults[i]) << i;
    for (int n = 0; n < kListTableCount; ++n) {
        // A missing list leaves a usable table with no rows rather than a null pointer, and no
        // message is shown for it.
        EXPECT_EQ(engine.GetListTable(n)->GetRowCount(), 0) << n;
        EXPECT_TRUE(engine.m_unlockFlags[n].empty()) << n;
    }
    // A parameter without a row gives the caller's fallback, or an empty string if none is passed.
    EXPECT_EQ(engine.GetParameter("タイトル"), "");
    EXPECT_EQ(engine.GetParameter("システムログ", "system.log"), "system.log");
}

// Repeated rows do not follow one rule, so check the item before changing how rows are read. For
// the screen size and the auto speed the later row wins; for the title, the time points and a
// shared variable the first one does.
TEST_F(Settings, EveryItem) {
    WriteSystem(kFullSettings);
    WriteExtra();
    ASSERT_TRUE(engine.LoadSettings());
    EXPECT_TRUE(Messages().empty());

    EXPECT_EQ(g_nScreenWidth, 1024);  // the later row wins
    EXPECT_EQ(g_nScreenHeight, 768);
    EXPECT_EQ(g_nLayerCount, 5);
    EXPECT_EQ(g_nSaveFileCount, 30);
    EXPECT_EQ(g_nFadeFrames, 1);        // never below 1
    EXPECT_EQ(g_nDialogFadeFrames, 1);  // "abc" reads as 0
    // The cell is "12x": the leading digits are read and the rest is dropped.
    EXPECT_EQ(g_nWindowFadeFrames, 12);
    EXPECT_EQ(engine.m_strDefaultFontName, "ＭＳ 明朝");
    EXPECT_EQ(engine.m_strFontName, "ＭＳ 明朝");
    EXPECT_EQ(engine.m_nFontSize, 20);
    EXPECT_EQ(engine.m_nLinePitch, 30);  // an empty cell reads 0: 1.5 x the size
    // Six hex digits, with or without #, get an opaque top byte. The eight digits of フォント効果の色
    // carry their own, here 80.
    EXPECT_EQ(engine.m_crText, 0xFFFF8000u);
    EXPECT_EQ(g_nFontEffect, 2);
    EXPECT_EQ(g_crFontEffect, 0x80102030u);
    EXPECT_EQ(engine.m_crName, 0xFF00FF00u);
    EXPECT_EQ(engine.m_crReadText, 0xFFFF8000u);  // follows the text colour
    EXPECT_EQ(engine.m_crReadChoice, 0xFF808080u);

    // Times become minutes: 6:00 is 360, 12:30 is 750, and a plain 1080 is taken as it is.
    EXPECT_EQ(engine.m_timePoints, (std::vector<uint32_t>{360, 750, 1080}));  // stops at x; the second row is ignored
    // The cells form one flat array with a row per map and a column per time point. Three time
    // points put マップ2 at index 2 x 3 = 6 and make 9 cells in all. Its fourth cell has no column
    // and is dropped, マップ-1 is ignored, and places without a cell stay empty.
    ASSERT_EQ(engine.m_mapCells.size(), 9u);
    EXPECT_EQ(engine.m_mapCells[6], "a.scn");
    EXPECT_EQ(engine.m_mapCells[7], "b.scn");
    EXPECT_EQ(engine.m_mapCells[8], "c.scn");
    EXPECT_EQ(engine.m_mapCells[0], "m0a");
    EXPECT_EQ(engine.m_mapCells[1], "m0b");
    EXPECT_EQ(engine.m_mapCells[2], "");
    EXPECT_TRUE(engine.m_bActionPoints);
    EXPECT_EQ(engine.m_nTimeStep, 90);

    ASSERT_EQ(engine.m_mapIntVars.size(), 3u);
    const CIntVariable& clear = engine.m_mapIntVars.at("CLEAR");
    EXPECT_EQ(clear.m_nValue, 5);  // the second declaration is ignored
    EXPECT_TRUE(clear.m_bShared);
    EXPECT_FALSE(clear.m_bNoSave);
    // The cells after the name may mix the セーブしない mark with a value. The trailing "junk" changes
    // neither the mark nor the -3.
    const CIntVariable& secret = engine.m_mapIntVars.at("SECRET");
    EXPECT_EQ(secret.m_nValue, -3);
    EXPECT_TRUE(secret.m_bShared);
    EXPECT_TRUE(secret.m_bNoSave);
    EXPECT_EQ(engine.m_mapIntVars.at("STOP").m_nValue, 0);  // the cells end at the empty one

    // Key names are accepted in any letter case: the row says "shift+f5".
    EXPECT_EQ(g_aShortcutKeys[2].key, static_cast<int>(plat::VK_F1) + 4);  // ログ: SHIFT+F5
    EXPECT_TRUE(g_aShortcutKeys[2].shift);
    EXPECT_EQ(g_aShortcutKeys[4].key, static_cast<int>(plat::VK_TAB));
    EXPECT_EQ(g_aShortcutKeys[9].key, 0);  // F25 is no key: the previous one stays
    EXPECT_EQ(g_aShortcutKeys[3].key, 'X');
    EXPECT_EQ(g_aShortcutKeys[1].key, 0x53);  // unrecognised: key kept, shift taken
    EXPECT_TRUE(g_aShortcutKeys[1].shift);
    EXPECT_EQ(g_aShortcutKeys[8].key, static_cast<int>(plat::VK_NEXT));

    EXPECT_EQ(engine.m_strKinsoku, "、。");
    EXPECT_EQ(engine.m_strKinsokuBreak, "「");
    // Voice classes fill the array in row order, so index 2 is still empty after two rows. The
    // system voice classes have an array of their own.
    EXPECT_EQ(engine.m_voiceClasses[0].m_strName, "葵");
    EXPECT_EQ(engine.m_voiceClasses[0].m_strPrefix, "aoi");
    EXPECT_EQ(engine.m_voiceClasses[1].m_strName, "黒田");
    EXPECT_EQ(engine.m_voiceClasses[2].m_strName, "");
    EXPECT_EQ(engine.m_systemVoiceClasses[0].m_strPrefix, "sys_aoi");

    EXPECT_EQ(engine.m_nConfig[CONFIG_SPED], 100);  // 高速
    // Volumes are percentages in the table and run to 256 in the engine: 50 x 256 / 100 = 128.
    EXPECT_EQ(engine.m_nConfig[CONFIG_VOL0], 128);  // BGM 50
    EXPECT_EQ(engine.m_nConfig[CONFIG_ATSP], 90);   // オート速度 25 (the later row; 50 would give the default 60)
    EXPECT_EQ(engine.m_nConfig[CONFIG_SKNW], 1);
    EXPECT_EQ(engine.m_nConfig[CONFIG_SWRD], 0);
    EXPECT_EQ(engine.m_nConfig[CONFIG_VIBR], 1);
    EXPECT_EQ(engine.m_dwVoiceMask, 0xFFFFFFFFu);  // voice rows cannot be preset

    // A keyword is stored twice: as the current value, which may change during play, and as the
    // default that ResetConfig puts back.
    EXPECT_EQ(engine.m_mapStrVars.at("主人公の名前"), "霧島");
    EXPECT_EQ(engine.m_mapStrDefaults.at("主人公の名前"), "霧島");
    // The number is added to 40 hex in the second byte: 12 is 0C, giving 4C after the lead byte
    // F0. "外字x" has no number and stays plain text.
    EXPECT_EQ(engine.m_mapStrVars.at("紋章"), "\xF0\x4C");  // external character 12
    EXPECT_EQ(engine.m_mapStrDefaults.at("紋章"), "\xF0\x4C");
    EXPECT_EQ(engine.m_mapStrVars.at("印"), "外字x");

    EXPECT_EQ(engine.GetParameter("タイトル"), "霧の館");  // the first row wins
    EXPECT_EQ(engine.GetParameter("決定SE"), "system\\se\\ok.wav");
    EXPECT_EQ(engine.GetParameter("キャンセルSE", "none"), "none");
    // A name ending in a lone lead byte must not match タイトル, nor make the comparison read past its
    // end.
    EXPECT_EQ(engine.GetParameter("タイトル\x81"), "");
    // The second cell selects among rows of the same item and the third is the value.
    EXPECT_EQ(engine.GetSubParameter("システムボイス", "ロード:完了"), "load_done");
    EXPECT_EQ(engine.GetSubParameter("システムボイス", "終了", "-"), "-");
    // あり switches an item on. Without a row the answer is the second argument, which is false by
    // default.
    EXPECT_TRUE(engine.IsParameterOn("AP"));
    EXPECT_FALSE(engine.IsParameterOn("アルバム差分判定"));
    EXPECT_TRUE(engine.IsParameterOn("右クリックで閉じる", true));

    EXPECT_TRUE(GetArcFileSystem()->Exists("extra\\README.TXT"));  // the アーカイブ row mounted it

    EXPECT_EQ(engine.GetListTable(LIST_ALBUM)->GetRowCount(), 3);
    // There is one flag per list row, and each starts at 0, meaning locked.
    EXPECT_EQ(engine.m_unlockFlags[LIST_ALBUM], (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(engine.m_unlockFlags[LIST_FLASHBACK].size(), 2u);
    EXPECT_EQ(engine.m_unlockFlags[LIST_MUSIC].size(), 2u);
    EXPECT_TRUE(engine.m_unlockFlags[LIST_VOICE].empty());  // missing: empty, no message
}

// Without the アルバム差分判定 item only a row's main image unlocks it, and the flag becomes -1, with all
// bits set. Names match in any ASCII letter case.
TEST_F(Settings, UnlockFlags) {
    WriteSystem(kFullSettings);
    WriteExtra();
    ASSERT_TRUE(engine.LoadSettings());
    // List names are relative to the game folder, so the comparison must not resolve them against
    // the current script's folder. A base folder below scenario would expose that.
    SetBaseFolder("scenario\\sub\\x.adv");

    engine.UnlockByName(LIST_ALBUM, "cg\\ev01b.png");  // a variant counts only with アルバム差分判定
    EXPECT_EQ(engine.GetUnlockFlags(LIST_ALBUM, 0), 0);
    engine.UnlockByName(LIST_ALBUM, "CG\\EV01.PNG");
    EXPECT_EQ(engine.GetUnlockFlags(LIST_ALBUM, 0), -1);
    engine.UnlockByName(LIST_ALBUM, "cg\\ev03.png");
    EXPECT_EQ(engine.GetUnlockFlags(LIST_ALBUM, 2), -1);
    EXPECT_EQ(engine.GetUnlockFlags(LIST_ALBUM, 1), 0);
    engine.UnlockByName(LIST_FLASHBACK, "Scenario\\EP2.adv");
    EXPECT_EQ(engine.m_unlockFlags[LIST_FLASHBACK], (std::vector<int>{0, -1}));
    engine.UnlockByName(LIST_MUSIC, "bgm\\ヂ.ogg");  // 83 61 is not ア (83 41) in another case
    EXPECT_EQ(engine.GetUnlockFlags(LIST_MUSIC, 1), 0);
    engine.UnlockByName(LIST_MUSIC, "BGM\\ア.OGG");
    EXPECT_EQ(engine.GetUnlockFlags(LIST_MUSIC, 1), -1);
    // An empty name and a table number out of range must unlock nothing, and reading a flag out of
    // range gives 0.
    engine.UnlockByName(LIST_MUSIC, "");
    engine.UnlockByName(7, "bgm\\theme.ogg");
    EXPECT_EQ(engine.GetUnlockFlags(LIST_MUSIC, 0), 0);
    EXPECT_EQ(engine.GetUnlockFlags(LIST_MUSIC, 5), 0);
    EXPECT_EQ(engine.GetUnlockFlags(-1, 0), 0);
    EXPECT_EQ(engine.GetListTable(4), nullptr);
    EXPECT_EQ(g_strBaseFolder, "scenario\\sub\\");  // restored after the comparison
}

// With the item on, each image of a row has its own bit in cell order: ev01 is 1, ev01b is 2 and
// ev01c is 4, so all three give 7. The order of unlocking does not matter.
TEST_F(Settings, AlbumVariantsAreBits) {
    WriteSystem("項目,パラメータ\r\nアルバム差分判定,あり\r\n");
    ASSERT_TRUE(engine.LoadSettings());
    engine.UnlockByName(LIST_ALBUM, "cg\\ev01b.png");
    EXPECT_EQ(engine.GetUnlockFlags(LIST_ALBUM, 0), 2);
    engine.UnlockByName(LIST_ALBUM, "cg\\EV01C.png");
    engine.UnlockByName(LIST_ALBUM, "cg\\ev01.png");
    EXPECT_EQ(engine.GetUnlockFlags(LIST_ALBUM, 0), 7);
    // The variants end at the first empty cell, so this image belongs to no bit and the flag stays
    // 0.
    engine.UnlockByName(LIST_ALBUM, "cg\\ev03z.png");  // after an empty cell: no variant
    EXPECT_EQ(engine.GetUnlockFlags(LIST_ALBUM, 2), 0);
}

// The fixture alone writes no archive, so the first open fails. The load returns false after
// exactly one message.
TEST_F(Settings, MissingSystemArchiveStopsTheStart) {
    EXPECT_FALSE(engine.LoadSettings());
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].text, "system ファイルが開けません");
    EXPECT_EQ(Messages()[0].caption, "error");
}

// A message does not imply failure: here the user is told about the table, yet LoadSettings
// returns true and the game starts with defaults.
TEST_F(Settings, MissingTableStartsWithDefaults) {
    WriteSystem(nullptr);
    ASSERT_TRUE(engine.LoadSettings());
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].text, "system\\setting.csv ファイルが開けません");
    EXPECT_EQ(g_nScreenWidth, 800);
    EXPECT_EQ(engine.m_nConfig[CONFIG_SPED], 50);
    EXPECT_EQ(engine.GetListTable(LIST_ALBUM)->GetRowCount(), 3);  // the lists still load
}

// Unlike a missing table, a missing archive named by a row is fatal. The message names the file
// from that row.
TEST_F(Settings, MissingArchiveRowStopsTheStart) {
    WriteSystem("項目,パラメータ\r\nアーカイブ,voice.dat,voice\r\nタイトル,x\r\n");
    EXPECT_FALSE(engine.LoadSettings());
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].text, "voice.dat ファイルが開けません");
}

TEST_F(Settings, ExtensionArchiveAnswersFirst) {
    WriteSystem("項目,パラメータ\r\nタイトル,元\r\n");
    CArcWriter ext;
    // Entries in the extension archive carry the "system\" folder in their names, while those in
    // the system archive do not. The same path therefore exists in both, and the extension's copy
    // must be found first.
    ext.Add("system\\setting.csv", std::string_view("項目,パラメータ\r\nタイトル,追加\r\n"));
    game.Write("system_extension.dat", ext.Build());
    ASSERT_TRUE(engine.LoadSettings());
    EXPECT_EQ(engine.GetParameter("タイトル"), "追加");
}

// Zero, negative or unreadable sizes are refused, while layer and save counts that are too large
// are cut to their maximum. A bad resolution row is refused as a pair and keeps what was set
// before it: 320 x 240 survives the row "x,240". All cases share one engine, so each load must
// also restore the defaults the previous case changed.
TEST_F(Settings, ValuesThatWouldSizeBuffersAreRefused) {
    struct Case {
        const char* rows;
        int width, height, layers, saves;
    };
    const Case cases[] = {
        {"画面解像度,\r\n", 800, 600, 7, 100},  // empty cells read 0
        {"画面解像度,0,600\r\n", 800, 600, 7, 100},
        {"画面解像度,-640,480\r\n", 800, 600, 7, 100},
        {"画面解像度,99999,480\r\n", 800, 600, 7, 100},
        {"画面解像度,320,240\r\n画面解像度,x,240\r\n", 320, 240, 7, 100},
        {"レイヤー数,0\r\n", 800, 600, 7, 100},
        {"レイヤー数,-3\r\n", 800, 600, 7, 100},
        {"レイヤー数,1000\r\n", 800, 600, kMaxLayerCount, 100},
        {"セーブファイル数,0\r\n", 800, 600, 7, 100},
        {"セーブファイル数,999999999999\r\n", 800, 600, 7, kMaxSaveFileCount},
    };
    for (const Case& c : cases) {
        WriteSystem((std::string("項目,パラメータ\r\n") + c.rows).c_str(), false);
        ASSERT_TRUE(engine.LoadSettings()) << c.rows;
        EXPECT_EQ(g_nScreenWidth, c.width) << c.rows;
        EXPECT_EQ(g_nScreenHeight, c.height) << c.rows;
        EXPECT_EQ(g_nLayerCount, c.layers) << c.rows;
        EXPECT_EQ(g_nSaveFileCount, c.saves) << c.rows;
        // The archive file system is shared by the loads. Without this the archive of this case
        // would still be mounted when the next one is loaded.
        GetArcFileSystem()->UnmountAll();
    }
}

// Numbers beyond 32 bits and products that would overflow are held at INT32_MAX: the size itself,
// 1.5 times the size, and the volume times 256. A hugely negative auto speed also ends at the
// maximum, because a smaller percentage gives a larger value. For the time only its presence is
// checked.
TEST_F(Settings, HugeNumbersStayDefined) {
    WriteSystem(
        "項目,パラメータ\r\nフォントサイズ,99999999999\r\nフォント行間,0\r\nコンフィグ,BGM,2000000000\r\n"
        "コンフィグ,オート速度,-2000000000\r\n時刻,99999999:99999999\r\n",
        false);
    ASSERT_TRUE(engine.LoadSettings());
    EXPECT_EQ(engine.m_nFontSize, INT32_MAX);
    EXPECT_EQ(engine.m_nLinePitch, INT32_MAX);
    EXPECT_EQ(engine.m_nConfig[CONFIG_VOL0], INT32_MAX);
    EXPECT_EQ(engine.m_nConfig[CONFIG_ATSP], INT32_MAX);
    EXPECT_EQ(engine.m_timePoints.size(), 1u);
}

// The header has 値 where パラメータ is expected. With no value column found, each row is skipped and
// GetParameter returns its fallback.
TEST_F(Settings, TableWithoutValueColumnKeepsDefaults) {
    // The item column is never read as a value.
    WriteSystem("項目,値\r\n画面解像度,640,480\r\nマップ1,a\r\n共有変数,A\r\nキーワード,k,v\r\n", false);
    ASSERT_TRUE(engine.LoadSettings());
    EXPECT_EQ(g_nScreenWidth, 800);
    EXPECT_EQ(engine.GetParameter("画面解像度", "d"), "d");
    EXPECT_EQ(engine.m_mapStrVars.count("k"), 0u);
}

// Map cells need a column count, so a map row that comes first creates a single time point 0, and
// the later 時刻 row is then ignored like any second one. With one column マップ1 keeps only "a", at
// index 1, and "c" goes to index 2.
TEST_F(Settings, MapRowBeforeTheTimeRow) {
    WriteSystem("項目,パラメータ\r\nマップ1,a,b\r\n時刻,6:00,12:00\r\nマップ2,c\r\n", false);
    ASSERT_TRUE(engine.LoadSettings());
    EXPECT_EQ(engine.m_timePoints, (std::vector<uint32_t>{0}));
    EXPECT_EQ(engine.m_mapCells, (std::vector<std::string>{"", "a", "c"}));
}

// A reset goes back to the game's presets from the table, not to the built-in defaults: the text
// speed returns to 100 from 高速, not to 50. The font, the voice mask and the keywords return too.
// The argument decides only whether the screen mode is spared.
TEST_F(Settings, ResetConfig) {
    WriteSystem(kFullSettings);
    WriteExtra();
    ASSERT_TRUE(engine.LoadSettings());
    engine.m_nConfig[CONFIG_SCRN] = 0;
    engine.m_nConfig[CONFIG_SPED] = 10;
    engine.m_strFontName = "other";
    engine.m_dwVoiceMask = 1;
    engine.m_mapStrVars["主人公の名前"] = "葵";
    engine.ResetConfig(true);  // the configuration screen keeps the screen mode
    EXPECT_EQ(engine.m_nConfig[CONFIG_SCRN], 0);
    EXPECT_EQ(engine.m_nConfig[CONFIG_SPED], 100);
    EXPECT_EQ(engine.m_strFontName, "ＭＳ 明朝");
    EXPECT_EQ(engine.m_dwVoiceMask, 0xFFFFFFFFu);
    EXPECT_EQ(engine.m_mapStrVars.at("主人公の名前"), "霧島");
    engine.ResetConfig(false);
    EXPECT_EQ(engine.m_nConfig[CONFIG_SCRN], 1);
}

TEST_F(Settings, ResetConfigTurnsOffTheSwitchesTheOpenScreenShows) {
    WriteSystem("項目,パラメータ\r\n", false);
    ASSERT_TRUE(engine.LoadSettings());
    game.Write("config.scn", std::string("CONTROL\n  NAME スイッチ1OFF\n  POS 0 0 10 10\nCONTROL END\n"
                                         "CONTROL\n  NAME スイッチ3ON\n  POS 0 20 10 30\nCONTROL END\n"));
    std::unique_ptr<CSceneLayout> layout(new CSceneLayout(&engine, "config.scn"));
    // All four switches start on, so any that reads 0 later was turned off by the reset.
    for (int s = 0; s < 4; ++s) engine.SetVariable("CONFIG_SWITCH" + std::to_string(s), 1);
    engine.ResetConfig(false);  // the start-up reset leaves the switches alone
    EXPECT_EQ(engine.GetVariable("CONFIG_SWITCH1"), 1);
    // The layout is only lent to the engine here, but m_pSystemLayout is an owning pointer too. It
    // must be released before either owner is destroyed, or the layout would be deleted twice. Put
    // nothing between these lines that can leave the test early.
    engine.m_pSystemLayout.reset(layout.get());
    engine.ResetConfig(true);
    engine.m_pSystemLayout.release();
    EXPECT_EQ(engine.GetVariable("CONFIG_SWITCH0"), 1);
    EXPECT_EQ(engine.GetVariable("CONFIG_SWITCH1"), 0);
    EXPECT_EQ(engine.GetVariable("CONFIG_SWITCH2"), 1);
    EXPECT_EQ(engine.GetVariable("CONFIG_SWITCH3"), 1);  // only the OFF label counts
}

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    // A null value removes the variable for the scope. The old value is copied before the change,
    // because the pointer from getenv may not survive setenv.
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        const char* old = std::getenv(name);
        m_had = old != nullptr;
        if (old) m_old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // m_had keeps an unset variable apart from one set to an empty string, so each is restored as
    // it was.
    ~ScopedEnv() {
        if (m_had)
            setenv(m_name.c_str(), m_old.c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }

private:
    std::string m_name, m_old;
    bool m_had = false;
};

// The save folder may leave the game folder only for a place below the user data folder. The
// variable is set before LoadSettings, which builds the path from it.
TEST_F(Settings, SaveFolderBelowTheUserDataFolder) {
    const std::string xdg = game.Host("xdg");
    std::filesystem::create_directories(xdg);
    ScopedEnv env("XDG_DATA_HOME", xdg.c_str());

    WriteSystem("項目,パラメータ\r\nセーブフォルダ,霧の館\\saves\r\n", false);
    ASSERT_TRUE(engine.LoadSettings());
    // The engine's path has its links resolved, so the expected root must be resolved too.
    // Otherwise the test would fail where the temporary folder is reached through a link.
    const std::string root = std::filesystem::canonical(xdg).string();
    EXPECT_EQ(engine.m_strSaveFolder, root + "\\霧の館\\saves\\");
    // The save code can name its files there.
    std::filesystem::create_directories(root + "/" + codec::Cp932ToUtf8("霧の館") + "/saves");
    std::string host;
    // The engine's path mixes a host root with backslashes and CP932 names. MapForWrite turns it
    // into a host path with slashes and UTF-8.
    ASSERT_TRUE(hostpath::MapForWrite(engine.m_strSaveFolder + "system.dat", host));
    EXPECT_EQ(host, root + "/" + codec::Cp932ToUtf8("霧の館") + "/saves/system.dat");
    // Nothing outside it.
    EXPECT_FALSE(hostpath::MapForWrite(engine.m_strSaveFolder + "..\\..\\x.dat", host));

    // Empty, absolute and climbing cells all fall back to the default folder. "a\..\..\b" starts
    // inside but ends one level above, so the path must be judged as a whole and not by its first
    // part.
    for (const char* cell : {"", "..\\up", "a\\..\\..\\b", "\\abs", "/abs", "C:\\x"}) {
        WriteSystem((std::string("項目,パラメータ\r\nセーブフォルダ,") + cell + "\r\n").c_str(), false);
        // The unmount has to come before the load, so that the table just written is read and not
        // the one from the previous cell.
        GetArcFileSystem()->UnmountAll();
        ASSERT_TRUE(engine.LoadSettings());
        EXPECT_EQ(engine.m_strSaveFolder, "save\\") << cell;
    }
}

// With XDG_DATA_HOME absent the data folder is .local/share below HOME. Both variables are
// replaced for the scope, so the result does not depend on the environment the tests run in and no
// real home folder is used.
TEST_F(Settings, SaveFolderWithoutXdgUsesHome) {
    const std::string home = game.Host("home");
    std::filesystem::create_directories(home + "/.local/share");
    ScopedEnv unsetXdg("XDG_DATA_HOME", nullptr);
    ScopedEnv setHome("HOME", home.c_str());
    WriteSystem("項目,パラメータ\r\nセーブフォルダ,game\r\n", false);
    ASSERT_TRUE(engine.LoadSettings());
    EXPECT_EQ(engine.m_strSaveFolder, std::filesystem::canonical(home).string() + "/.local/share\\game\\");
}

}  // namespace
