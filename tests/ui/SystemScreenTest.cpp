// The system-screen frame, the menu and the yes/no prompt on one engine:
// what opening and leaving each screen does, the menu's two forms (drawing,
// hover, keys, clicks), the prompt's box, answers and input, what each answer
// does, the fade to black, and layouts that lack the items they would use.
// The box font of the test platform makes every glyph a known solid box.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Settings.h"
#include "media/GlyphFont.h"
#include "media/SceneLayout.h"
#include "platform/Glyphs.h"
#include "platform/Platform.h"
#include "support/DisplayFakes.h"
#include "support/ImageFixtures.h"
#include "support/PictureDump.h"
#include "support/SettingsGlobals.h"
#include "support/TempGameFolder.h"

namespace {

constexpr int W = 800, H = 600;
constexpr uint32_t kBlack = 0xFF000000, kWhite = 0xFFFFFFFF, kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF,
                   kYellow = 0xFFFFFF00;
constexpr uint32_t kRepeat = 0x4000;

std::vector<uint8_t> Solid(int w, int h, uint32_t colour) {
    return testsupport::BuildPngRgba(w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, colour));
}

std::string Item(const std::string& name, const std::string& image, int l, int t, int r, int b) {
    std::string s = "CONTROL\n";
    if (!name.empty()) s += "NAME " + name + "\n";
    if (!image.empty()) s += "IMAGE " + image + "\nALPHA 100\n";
    s += "POS " + std::to_string(l) + " " + std::to_string(t) + " " + std::to_string(r) + " " + std::to_string(b) +
         "\nCONTROL END\n";
    return s;
}

// Font 24, pitch 36.  The layouts:
//   rows.scn    the text-row menu: "選択肢" (300, 200, 500, 416), rows from y 200
//   items.scn   the item menu: セーブ green (100, 100, 200, 140), ロード blue
//               (100, 150, 200, 190), 終了 red (300, 100, 400, 140), ログ yellow
//               (150, 100, 250, 140) over the right half of セーブ
//   prompt.scn  テキスト (200, 250, 600, 290); 選択肢 (300, 300, 500, 372), rows
//               300-336 and 336-372; はい(選択) green / はい(非選択) blue and the
//               box はい at (250, 400, 350, 440); いいえ(選択) red / (非選択)
//               yellow and the box いいえ at (450, 400, 550, 440)
//   bare.scn    nothing at all
class SystemScreen : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SetGlyphs(box.get());
        ASSERT_TRUE(fakes.Create(engine, W, H));
        g_nWindowFadeFrames = 10;
        g_nDialogFadeFrames = 20;
        engine.m_nFontSize = 24;
        engine.m_nLinePitch = 36;
        engine.m_crText = kWhite;
        engine.CreateFonts();
        folder.Write("green.png", Solid(100, 40, kGreen));
        folder.Write("blue.png", Solid(100, 40, kBlue));
        folder.Write("red.png", Solid(100, 40, kRed));
        folder.Write("yellow.png", Solid(100, 40, kYellow));
        folder.Write("rows.scn", Item("選択肢", "", 300, 200, 500, 416));
        folder.Write("items.scn",
                     Item("セーブ", "green.png", 100, 100, 200, 140) + Item("ロード", "blue.png", 100, 150, 200, 190) +
                         Item("終了", "red.png", 300, 100, 400, 140) + Item("ログ", "yellow.png", 150, 100, 250, 140));
        folder.Write("prompt.scn", Item("テキスト", "", 200, 250, 600, 290) + Item("選択肢", "", 300, 300, 500, 372) +
                                       Item("はい(選択)", "green.png", 250, 400, 350, 440) +
                                       Item("はい(非選択)", "blue.png", 250, 400, 350, 440) +
                                       Item("はい", "", 250, 400, 350, 440) +
                                       Item("いいえ(選択)", "red.png", 450, 400, 550, 440) +
                                       Item("いいえ(非選択)", "yellow.png", 450, 400, 550, 440) +
                                       Item("いいえ", "", 450, 400, 550, 440));
        folder.Write("bare.scn", "SIZE 800 600\n");
        UseMenu("rows.scn");
        engine.m_pPromptLayout.reset(new CSceneLayout(&engine, "prompt.scn"));
        engine.m_nMode = MODE_CLICK_LINE;
        engine.m_nWindowFade = g_nWindowFadeFrames;
    }
    void TearDown() override {
        engine.m_pszPrompt = nullptr;
        plat::SetGlyphs(nullptr);
    }

    void UseMenu(const char* file) { engine.m_pMenuLayout.reset(new CSceneLayout(&engine, file)); }
    // The menu open and faded in.
    void OpenMenu() {
        engine.OpenSystemScreen(1);
        engine.m_nMenuFade = g_nWindowFadeFrames;
    }
    // Screen n with its prompt faded in.
    void OpenPromptScreen(int screen) {
        engine.OpenSystemScreen(screen);
        engine.m_nPromptFade = g_nWindowFadeFrames;
    }

    // A black, wholly dirty back buffer.
    void Clear(uint32_t colour = kBlack) {
        std::fill_n(engine.GetBackBuffer(), W * H, colour);
        engine.MarkDirty(RECT{0, 0, W, H});
    }
    uint32_t Pixel(int x, int y) { return engine.GetBackBuffer()[y * W + x] | 0xFF000000u; }
    std::string Dump(const std::string& name) { return "picture: " + testsupport::DumpPng(name, engine); }

    std::unique_ptr<plat::IGlyphs> box = plat::CreateBoxGlyphs();
    test::SettingsGlobals globals;
    test::DisplayFakes fakes;
    TempGameFolder folder;
    CEngine engine;
};

// ---- opening and leaving ----

struct Opening {
    const char* name;
    int screen;
    bool replay;
    const char* menu;  // the menu layout
    int cursor;        // m_nSystemCursor afterwards
    const char* prompt;
};

class OpenScreen : public SystemScreen, public ::testing::WithParamInterface<Opening> {};

TEST_P(OpenScreen, SetsTheCursorAndThePrompt) {
    const Opening& o = GetParam();
    UseMenu(o.menu);
    engine.m_bReplay = o.replay;
    engine.m_nSystemCursor = 7;
    engine.OpenSystemScreen(o.screen);
    EXPECT_EQ(engine.m_nSystemScreen, o.screen);
    EXPECT_EQ(engine.m_nSystemCursor, o.cursor);
    EXPECT_EQ(std::string(engine.m_pszPrompt ? engine.m_pszPrompt : ""), o.prompt);
}

const Opening kOpenings[] = {
    {"MenuRowsStartOnTheFirstRow", 1, false, "rows.scn", 0, ""},
    {"MenuItemsStartWithNone", 1, false, "items.scn", -1, ""},
    {"BareMenuIsTheItemForm", 1, false, "bare.scn", -1, ""},
    {"ReturnToTitleAsks", 5, false, "rows.scn", 1, "ゲームを中断しますか？"},
    {"ReturnToTitleInAReplayDoesNotAsk", 5, true, "rows.scn", 0, ""},
    {"QuitAsks", 6, false, "rows.scn", 1, "終了しますか？"},
    {"QuickSaveAsks", 8, false, "rows.scn", 1, "セーブします。よろしいですか？"},
    {"QuickLoadAsks", 9, false, "rows.scn", 1, "ロードします。よろしいですか？"},
    {"PreviousChoiceAsks", 10, false, "rows.scn", 1, "前の選択肢に戻ります。よろしいですか？"},
    {"GameKeepsTheCursor", 0, false, "rows.scn", 7, ""},
};

INSTANTIATE_TEST_SUITE_P(Table, OpenScreen, ::testing::ValuesIn(kOpenings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SystemScreen, LeavingFreesTheSlotTableAndTheLogButKeepsTheScreenLayout) {
    engine.m_nSystemScreen = 2;
    engine.m_pSlotTable.resize(3);
    engine.m_pSystemLayout.reset(new CSceneLayout(&engine, "bare.scn"));
    engine.OpenSystemScreen(0);
    EXPECT_TRUE(engine.m_pSlotTable.empty());
    EXPECT_TRUE(engine.m_pSystemLayout) << "it goes once its background has faded out";

    engine.m_nSystemScreen = 7;
    engine.m_pLogLayout.reset(new CSceneLayout(&engine, "bare.scn"));
    engine.OpenSystemScreen(0);
    EXPECT_FALSE(engine.m_pLogLayout);

    // A number outside 0-11 opens nothing and leaves nothing.
    engine.m_nSystemScreen = 1;
    engine.OpenSystemScreen(12);
    engine.OpenSystemScreen(-1);
    EXPECT_EQ(engine.m_nSystemScreen, 1);
}

// ---- the menu ----

TEST_F(SystemScreen, MenuRowsAreDrawnCentredWithTheBarUnderTheCursor) {
    OpenMenu();
    engine.m_nSystemCursor = 1;
    Clear();
    engine.DrawMenu(0, 0);
    // Rows from y 200, 36 high; row 1 (y 236-272) carries the bar: white at
    // 0xC0 over black, clear at its ends.
    EXPECT_EQ(Pixel(400, 240), 0xFFBFBFBFu) << Dump("menu-rows");
    EXPECT_EQ(Pixel(299, 240), kBlack);
    EXPECT_LT(Pixel(301, 240) & 0xFF, 0x20u);
    EXPECT_EQ(Pixel(400, 230), kBlack) << "no bar under row 0";
    // "ＳＡＶＥ" (8 bytes) at x = 400 - 24 x 8 / 4 = 352, y = 200 + 6; its
    // first glyph's box from 355, 209.
    EXPECT_EQ(Pixel(355, 209), kWhite);
    EXPECT_EQ(Pixel(354, 209), kBlack);
    // "メニューを閉じる" (16 bytes), row 5: x = 400 - 96 = 304, y = 380 + 6.
    EXPECT_EQ(Pixel(307, 389), kWhite);
    EXPECT_EQ(Pixel(306, 389), kBlack);

    // Half faded in: no rows yet.
    engine.m_nMenuFade = g_nWindowFadeFrames / 2;
    Clear();
    engine.DrawMenu(0, 0);
    EXPECT_EQ(Pixel(355, 209), kBlack);
    EXPECT_EQ(Pixel(400, 240), kBlack);
}

TEST_F(SystemScreen, MenuItemsShowOnlyTheHoveredPicture) {
    UseMenu("items.scn");
    OpenMenu();
    Clear();
    engine.DrawMenu(0, 0);
    EXPECT_EQ(Pixel(120, 120), kBlack) << "nothing hovered";
    engine.m_nSystemCursor = 1;  // ロード
    Clear();
    engine.DrawMenu(0, 0);
    EXPECT_EQ(Pixel(120, 170), kBlue) << Dump("menu-items");
    EXPECT_EQ(Pixel(120, 120), kBlack);
    EXPECT_EQ(Pixel(320, 120), kBlack);
}

TEST_F(SystemScreen, MenuRowsFollowTheMouseAndTheKeys) {
    OpenMenu();
    // y 250 is row 1; below the six rows and beside them the cursor stays.
    engine.MenuMouseMove(0, 400, 250);
    EXPECT_EQ(engine.m_nSystemCursor, 1);
    engine.MenuMouseMove(0, 400, 420);
    engine.MenuMouseMove(0, 299, 300);
    engine.MenuMouseMove(0, 500, 300);
    EXPECT_EQ(engine.m_nSystemCursor, 1);
    engine.MenuMouseMove(0, 499, 415);
    EXPECT_EQ(engine.m_nSystemCursor, 5);
    // The keys stop at both ends.
    engine.MenuKeyDown(plat::VK_DOWN, 0);
    EXPECT_EQ(engine.m_nSystemCursor, 5);
    for (int i = 0; i < 7; ++i) engine.MenuKeyDown(plat::VK_UP, kRepeat);
    EXPECT_EQ(engine.m_nSystemCursor, 0);
    engine.MenuKeyDown(plat::VK_DOWN, kRepeat);
    EXPECT_EQ(engine.m_nSystemCursor, 1);

    // A click decides only on the cursor's own row: row 5 closes the menu.
    engine.m_nSystemCursor = 5;
    engine.MenuLButtonDown(0, 400, 250);
    EXPECT_EQ(engine.m_nSystemScreen, 1);
    engine.MenuLButtonDown(0, 400, 400);
    EXPECT_EQ(engine.m_nSystemScreen, 0);
}

TEST_F(SystemScreen, MenuItemsFollowTheMouseInListOrderAndTheKeysInReadingOrder) {
    UseMenu("items.scn");
    OpenMenu();
    engine.MenuMouseMove(0, 120, 120);
    EXPECT_EQ(engine.m_nSystemCursor, 0);
    engine.MenuMouseMove(0, 180, 120);  // セーブ and ログ: the later item of the list
    EXPECT_EQ(engine.m_nSystemCursor, 8);
    engine.MenuMouseMove(0, 600, 500);  // off every item
    EXPECT_EQ(engine.m_nSystemCursor, -1);
    // Reading order: セーブ (100, 100), ログ (150, 100), 終了 (300, 100), ロード (100, 150).
    const int order[] = {0, 8, 3, 1, 0};
    for (int expected : order) {
        engine.MenuKeyDown(plat::VK_DOWN, 0);
        EXPECT_EQ(engine.m_nSystemCursor, expected);
    }
    engine.MenuKeyDown(plat::VK_UP, 0);
    EXPECT_EQ(engine.m_nSystemCursor, 1);

    // A click decides only inside the cursor's item: 終了 asks to quit.
    engine.m_nSystemCursor = 3;
    engine.MenuLButtonDown(0, 120, 120);
    EXPECT_EQ(engine.m_nSystemScreen, 1);
    engine.MenuLButtonDown(0, 320, 120);
    EXPECT_EQ(engine.m_nSystemScreen, 6);
    EXPECT_STREQ(engine.m_pszPrompt, "終了しますか？");
}

// ---- each menu row, in both forms ----

// What deciding a row does in a click wait with everything at hand (a quick
// save, a previous choice) and while skipping without either: the screen
// afterwards, and auto and skip.  Skipping refuses every command but skip.
struct MenuRowCase {
    const char* item;
    const char* text;  // its text row, nullptr: the item form only
    int screenAllowed;
    int screenSkipping;         // -1: a message box and the menu stays
    bool autoAfter, skipAfter;  // while skipping (auto starts off, skip on)
};

const MenuRowCase kMenuRowCases[] = {
    {"セーブ", "ＳＡＶＥ", 2, 1, false, true},
    {"ロード", "ＬＯＡＤ", 3, 1, false, true},
    {"コンフィグ", "ＳＹＳＴＥＭ", 4, 1, false, true},
    {"終了", "ゲーム終了", 6, 6, false, true},
    {"戻る", "タイトルに戻る", 5, 5, false, true},
    {"閉じる", "メニューを閉じる", 0, 0, false, true},
    {"クイックロード", nullptr, 9, -1, false, true},
    {"クイックセーブ", nullptr, 8, 1, false, true},
    {"ログ", nullptr, 7, 1, false, true},
    {"前の選択肢", nullptr, 10, 1, false, true},
    {"ステータス", nullptr, 11, 11, false, true},
    {"オート", nullptr, 0, 0, false, true},
    {"スキップ", nullptr, 0, 0, false, false},
};

TEST_F(SystemScreen, EachMenuRowRunsItsOwnActionInBothForms) {
    ASSERT_EQ(std::size(CEngine::MENU_ROWS), std::size(kMenuRowCases));
    // Every item of the table on a grid of its own, in the item-form layout.
    std::string all;
    for (int i = 0; i < 13; ++i) {
        const int l = 20 + (i % 4) * 190, t = 20 + (i / 4) * 60;
        all += Item(kMenuRowCases[i].item, "green.png", l, t, l + 150, t + 40);
    }
    folder.Write("all.scn", all);
    engine.m_nConfig[CONFIG_SKNW] = 1;  // skipping means skipping
    for (const char* form : {"all.scn", "rows.scn"}) {
        for (int i = 0; i < 13; ++i) {
            const MenuRowCase& c = kMenuRowCases[i];
            const bool rows = std::string(form) == "rows.scn";
            SCOPED_TRACE(std::string(form) + " " + c.item);
            EXPECT_STREQ(CEngine::MENU_ROWS[i].item, c.item);
            EXPECT_STREQ(CEngine::MENU_ROWS[i].text ? CEngine::MENU_ROWS[i].text : "", c.text ? c.text : "");
            if (rows && !c.text) continue;
            // The row's place under the mouse: its item, or its text row.
            const int x = rows ? 400 : 20 + (i % 4) * 190 + 75, y = rows ? 200 + 36 * i + 18 : 20 + (i / 4) * 60 + 20;
            for (bool skipping : {false, true}) {
                SCOPED_TRACE(skipping ? "skipping" : "allowed");
                UseMenu(form);
                engine.m_pszPrompt = nullptr;
                engine.m_bQuickSaveExists = !skipping;
                engine.m_aChoiceHistory[0] = skipping ? std::vector<uint8_t>{} : std::vector<uint8_t>{1};
                engine.m_bSkip = skipping;
                engine.m_bAuto = false;
                // Screens whose layouts this folder lacks say so; only the quick-load box counts.
                const auto noQuickSave = [&] {
                    return std::count_if(fakes.messageBox.shown.begin(), fakes.messageBox.shown.end(),
                                         [](const auto& b) { return b.text == "クイックセーブのデータがありません"; });
                };
                const auto boxes = noQuickSave();
                OpenMenu();
                engine.MenuMouseMove(0, x, y);
                ASSERT_EQ(engine.m_nSystemCursor, i);
                engine.MenuLButtonDown(0, x, y);
                const int expected = skipping ? c.screenSkipping : c.screenAllowed;
                EXPECT_EQ(engine.m_nSystemScreen, expected < 0 ? 1 : expected);
                EXPECT_EQ(noQuickSave(), boxes + (expected < 0 ? 1 : 0));
                if (skipping) {
                    EXPECT_EQ(engine.m_bAuto, c.autoAfter);
                    EXPECT_EQ(engine.m_bSkip, c.skipAfter);
                }
                engine.OpenSystemScreen(0);
            }
        }
    }
}

TEST_F(SystemScreen, BareMenuLayoutDecidesNothing) {
    for (const char* file : {"bare.scn", ""}) {
        SCOPED_TRACE(file);
        if (*file)
            UseMenu(file);
        else
            engine.m_pMenuLayout.reset();
        OpenMenu();
        engine.MenuMouseMove(0, 400, 300);
        engine.MenuKeyDown(plat::VK_DOWN, 0);
        engine.MenuKeyDown(plat::VK_UP, 0);
        engine.MenuLButtonDown(0, 400, 300);
        engine.MenuKeyDown(plat::VK_RETURN, 0);
        EXPECT_EQ(engine.m_nSystemCursor, -1);
        EXPECT_EQ(engine.m_nSystemScreen, 1);
        Clear();
        engine.DrawMenu(0, 0);
    }
}

TEST_F(SystemScreen, MenuRowsWithoutHeightTakeNoMouse) {
    for (int pitch : {0, -36}) {
        engine.m_nLinePitch = pitch;
        OpenMenu();
        engine.MenuMouseMove(0, 400, 300);
        engine.MenuLButtonDown(0, 400, 300);
        EXPECT_EQ(engine.m_nSystemCursor, 0);
        EXPECT_EQ(engine.m_nSystemScreen, 1);
        Clear();
        engine.DrawMenu(0, 0);
    }
    engine.m_nLinePitch = 36;
    engine.m_nFontSize = 0;
    OpenMenu();
    engine.MenuMouseMove(0, 400, 250);
    EXPECT_EQ(engine.m_nSystemCursor, 1);
    Clear();
    engine.DrawMenu(0, 0);
}

// ---- the prompt ----

TEST_F(SystemScreen, PromptDrawsItsTextRowsAndAnswerPictures) {
    OpenPromptScreen(6);
    Clear();
    engine.DrawPrompt(0, 0);
    // "終了しますか？" (14 bytes): x = (200 + 600 - 24 x 14 / 2) / 2 = 316, y = 258.
    EXPECT_EQ(Pixel(319, 261), kWhite) << Dump("prompt");
    EXPECT_EQ(Pixel(318, 261), kBlack);
    // The bar under row 1 ("いいえ", the cursor), none under row 0.
    EXPECT_EQ(Pixel(320, 340), 0xFFBFBFBFu);
    EXPECT_EQ(Pixel(320, 304), kBlack);
    // "はい" in row 0: width 48, x = (300 + 500 - 48) / 2 = 376, y = 300 + 6.
    EXPECT_EQ(Pixel(379, 309), kWhite);
    EXPECT_EQ(Pixel(378, 309), kBlack);
    // The pictures: いいえ selected (red), はい not (blue); the texts in their
    // boxes: "はい" at x = (250 + 350 - 48) / 2 = 276, y = (400 + 440 - 24) / 2 = 408.
    EXPECT_EQ(Pixel(255, 405), kBlue);
    EXPECT_EQ(Pixel(455, 405), kRed);
    EXPECT_EQ(Pixel(279, 411), kWhite);
    EXPECT_EQ(Pixel(278, 411), kBlue);

    engine.m_nSystemCursor = 0;
    Clear();
    engine.DrawPrompt(0, 0);
    EXPECT_EQ(Pixel(255, 405), kGreen);
    EXPECT_EQ(Pixel(455, 405), kYellow);

    // Fading in or out: the box only.
    engine.m_nPromptFade = g_nWindowFadeFrames - 1;
    Clear();
    engine.DrawPrompt(0, 0);
    EXPECT_EQ(Pixel(255, 405), kBlack);
    EXPECT_EQ(Pixel(319, 261), kBlack);
    engine.m_nPromptFade = g_nWindowFadeFrames;
    engine.m_pszPrompt = nullptr;
    Clear();
    engine.DrawPrompt(0, 0);
    EXPECT_EQ(Pixel(255, 405), kBlack);
}

TEST_F(SystemScreen, PromptCursorFollowsRowsThenPicturesAndTheKeysStayInRange) {
    OpenPromptScreen(6);
    engine.PromptMouseMove(0, 400, 310);
    EXPECT_EQ(engine.m_nSystemCursor, 0);
    engine.PromptMouseMove(0, 400, 390);  // off everything: kept
    EXPECT_EQ(engine.m_nSystemCursor, 0);
    engine.PromptMouseMove(0, 500, 420);
    EXPECT_EQ(engine.m_nSystemCursor, 1);
    engine.PromptMouseMove(0, 260, 420);
    EXPECT_EQ(engine.m_nSystemCursor, 0);
    // The row test comes first, the pictures after it win.
    folder.Write("overlap.scn", Item("選択肢", "", 300, 380, 500, 452) + Item("はい(選択)", "", 250, 400, 350, 440));
    engine.m_pPromptLayout.reset(new CSceneLayout(&engine, "overlap.scn"));
    engine.PromptMouseMove(0, 320, 420);  // row 1, and はい(選択)
    EXPECT_EQ(engine.m_nSystemCursor, 0);
    engine.PromptMouseMove(0, 400, 420);
    EXPECT_EQ(engine.m_nSystemCursor, 1);

    struct Step {
        uint32_t key;
        int cursor;
    };
    const Step steps[] = {{plat::VK_DOWN, 1}, {plat::VK_RIGHT, 1}, {plat::VK_UP, 0},
                          {plat::VK_LEFT, 0}, {plat::VK_RIGHT, 1}, {plat::VK_LEFT, 0}};
    for (const Step& s : steps) {
        engine.PromptKeyDown(s.key, kRepeat);
        EXPECT_EQ(engine.m_nSystemCursor, s.cursor) << s.key;
    }
    // A stale cursor from the menu comes back into range.
    engine.m_nSystemCursor = 5;
    engine.PromptKeyDown(plat::VK_UP, 0);
    EXPECT_EQ(engine.m_nSystemCursor, 1);
    engine.m_nSystemCursor = -3;
    engine.PromptKeyDown(plat::VK_DOWN, 0);
    EXPECT_EQ(engine.m_nSystemCursor, 0);
}

TEST_F(SystemScreen, PromptClicksDecideOnTheCursorsOwnAnswer) {
    OpenPromptScreen(6);                    // the cursor on いいえ
    engine.PromptLButtonDown(0, 260, 420);  // はい's picture, not the cursor's
    engine.PromptLButtonDown(0, 400, 310);  // row 0, not the cursor's
    EXPECT_STREQ(engine.m_pszPrompt, "終了しますか？");
    engine.PromptLButtonDown(0, 400, 340);  // row 1: いいえ
    EXPECT_EQ(engine.m_pszPrompt, nullptr);
    EXPECT_EQ(engine.m_nSystemScreen, 0);

    OpenPromptScreen(6);
    engine.m_nSystemCursor = 0;
    engine.PromptLButtonDown(0, 260, 420);
    EXPECT_EQ(engine.m_pszPrompt, nullptr);
    EXPECT_EQ(engine.m_nSystemScreen, 6) << "yes: the screen fades to black, then closes the window";
}

TEST_F(SystemScreen, PromptWithoutRowsOrBoxesAnswersByKeys) {
    folder.Write("pictures.scn", Item("はい(選択)", "green.png", 250, 400, 350, 440) +
                                     Item("いいえ(選択)", "red.png", 450, 400, 550, 440));
    for (const char* file : {"pictures.scn", "bare.scn", ""}) {
        SCOPED_TRACE(file);
        if (*file)
            engine.m_pPromptLayout.reset(new CSceneLayout(&engine, file));
        else
            engine.m_pPromptLayout.reset();
        OpenPromptScreen(9);
        engine.PromptMouseMove(0, 400, 310);
        engine.PromptLButtonDown(0, 400, 310);
        EXPECT_EQ(engine.m_nSystemCursor, 1);
        Clear();
        engine.DrawPrompt(0, 0);
        engine.OnKeyDown(plat::VK_LEFT, 1, 0);
        EXPECT_EQ(engine.m_nSystemCursor, 0);
        engine.OnKeyDown(plat::VK_RETURN, 1, 0);
        EXPECT_EQ(engine.m_pszPrompt, nullptr);
        EXPECT_EQ(engine.m_nSystemScreen, 0);
    }
}

// What each answer does, by the screen that asked.
struct Answer {
    const char* name;
    int screen;
    int cursor;       // 0 yes, 1 no
    const char* how;  // "enter", "escape", "right"
    int screenAfter;
};

class PromptAnswer : public SystemScreen, public ::testing::WithParamInterface<Answer> {};

TEST_P(PromptAnswer, ActsForTheScreenThatAsked) {
    const Answer& a = GetParam();
    engine.m_nSystemScreen = a.screen;
    engine.OpenPrompt(a.screen == 4 ? "設定を初期化しますか？" : "ロードします。よろしいですか？");
    engine.m_nSystemCursor = a.cursor;
    engine.m_nConfig[CONFIG_SPED] = 12345;
    // Nothing while the box fades in, by any road.
    engine.m_nPromptFade = g_nWindowFadeFrames - 1;
    const std::string how = a.how;
    auto answer = [&] {
        if (how == "enter") engine.OnKeyDown(plat::VK_RETURN, 1, 0);
        if (how == "escape") engine.OnKeyDown(plat::VK_ESCAPE, 1, 0);
        if (how == "right") engine.OnRButtonDown(0, 10, 10);
    };
    answer();
    ASSERT_NE(engine.m_pszPrompt, nullptr);
    EXPECT_EQ(engine.m_nSystemScreen, a.screen);
    // Then once.
    engine.m_nPromptFade = g_nWindowFadeFrames;
    answer();
    EXPECT_EQ(engine.m_pszPrompt, nullptr);
    EXPECT_EQ(engine.m_nSystemScreen, a.screenAfter);
    EXPECT_EQ(engine.m_nConfig[CONFIG_SPED] != 12345, a.screen == 4 && a.cursor == 0 && how == "enter")
        << "only yes on screen 4 resets";
}

const Answer kAnswers[] = {
    // Yes.  The saves and loads themselves are the game-save work's; a load
    // that fails leaves the load screen open.
    {"SaveYesStays", 2, 0, "enter", 2},
    {"LoadYesThatFailsStays", 3, 0, "enter", 3},
    {"ConfigYesResets", 4, 0, "enter", 4},
    {"TitleYesFadesFirst", 5, 0, "enter", 5},
    {"QuitYesFadesFirst", 6, 0, "enter", 6},
    {"QuickSaveYesBackToTheGame", 8, 0, "enter", 0},
    {"QuickLoadYesBackToTheGame", 9, 0, "enter", 0},
    {"PreviousChoiceYesBackToTheGame", 10, 0, "enter", 0},
    // No, Escape and the right button.
    {"SaveNoStays", 2, 1, "enter", 2},
    {"LoadEscapeStays", 3, 0, "escape", 3},
    {"ConfigRightStays", 4, 0, "right", 4},
    {"TitleNo", 5, 1, "enter", 0},
    {"QuitEscape", 6, 0, "escape", 0},
    {"QuickSaveRight", 8, 0, "right", 0},
    {"QuickLoadNo", 9, 1, "enter", 0},
    {"PreviousChoiceEscape", 10, 1, "escape", 0},
};

INSTANTIATE_TEST_SUITE_P(Table, PromptAnswer, ::testing::ValuesIn(kAnswers),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SystemScreen, HeldEnterAndASecondEnterAnswerOnce) {
    OpenPromptScreen(8);
    engine.m_nSystemCursor = 0;
    engine.OnKeyDown(plat::VK_RETURN, 1, kRepeat);
    EXPECT_NE(engine.m_pszPrompt, nullptr) << "an auto-repeated Enter";
    engine.OnKeyDown(plat::VK_RETURN, 1, 0);
    EXPECT_EQ(engine.m_pszPrompt, nullptr);
    EXPECT_EQ(engine.m_nSystemScreen, 0);
    engine.OnKeyDown(plat::VK_RETURN, 1, 0);  // now the game's: the line wait ends
    EXPECT_EQ(engine.m_nSystemScreen, 0);
    EXPECT_EQ(engine.m_nMode, MODE_RUN);
}

// ---- the layer over the scene ----

TEST_F(SystemScreen, WithoutALayoutTheScreenFadesToBlack) {
    engine.m_nSystemScreen = 6;
    struct Case {
        int fade;
        uint32_t pixel;  // over white
    };
    // alpha = fade x 255 / 20: 0 none, 127 about half, 255 black.
    for (const Case c : {Case{0, kWhite}, Case{10, 0xFF808080u}, Case{20, kBlack}}) {
        engine.m_nSystemFade = c.fade;
        Clear(kWhite);
        engine.DrawSystemScreen(0, 0);
        EXPECT_EQ(Pixel(0, 0), c.pixel) << c.fade;
        EXPECT_EQ(Pixel(W - 1, H - 1), c.pixel) << c.fade;
    }
    // A screen's layout fades in its own background instead.
    folder.Write("bg.png", Solid(W, H, kBlue));
    folder.Write("bg.scn", "BG bg.png\n");
    engine.m_pSystemLayout.reset(new CSceneLayout(&engine, "bg.scn"));
    engine.m_nSystemScreen = 2;
    engine.m_nSystemFade = 20;
    Clear(kWhite);
    engine.DrawSystemScreen(0, 0);
    EXPECT_EQ(Pixel(5, 5), kBlue);
}

}  // namespace
