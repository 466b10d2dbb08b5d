// The save and load screens on one engine: opening (the slot table, the
// cursor held to it, slots per page of either form), the page rules of the
// keys, the page buttons and "前"/"次" as a table, the mouse, the decide that
// asks (or names the save and writes it at once), the drawing of rows,
// columns, the empty text, the lit buttons and the thumbnail, a save shown
// at once in its slot, and damaged slot files.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/Settings.h"
#include "media/ImageBuffer.h"
#include "media/SceneLayout.h"
#include "platform/Glyphs.h"
#include "platform/Platform.h"
#include "platform/TestPlatform.h"
#include "support/ImageFixtures.h"
#include "support/PictureDump.h"
#include "support/SaveFixtures.h"
#include "support/SettingsGlobals.h"
#include "support/TempGameFolder.h"

namespace {

using namespace savefix;

constexpr int W = 800, H = 600;
constexpr uint32_t kBlack = 0xFF000000, kWhite = 0xFFFFFFFF, kGreen = 0xFF00FF00, kRed = 0xFFC03020;
constexpr uint32_t kBlue = 0xFF0000FF, kYellow = 0xFFFFFF00;
constexpr uint32_t kRepeat = plat::KF_REPEAT_BIT;

std::string Item(const std::string& name, int l, int t, int r, int b, const char* image = nullptr) {
    std::string s = "CONTROL\nNAME " + name + "\n";
    if (image) s += "IMAGE " + std::string(image) + "\nALPHA 100\n";
    return s + "POS " + std::to_string(l) + " " + std::to_string(t) + " " + std::to_string(r) + " " +
           std::to_string(b) + "\nCONTROL END\n";
}

// List form: "ファイル" (100, 100, 500, 196), four rows of 24; the columns
// 番号 at x 440 and タイトル at x 200; 前, 次, 戻る lit blue; the page
// picture "ページ" (three 20-pixel cells: red, green, blue); the thumbnail
// 30 x 20 at (520, 100).  No page items.
const std::string kListLayout =
    Item("ファイル", 100, 100, 500, 196) + Item("番号", 440, 0, 480, 0) + Item("タイトル", 200, 0, 400, 0) +
    Item("前", 10, 500, 50, 540, "hover.png") + Item("次", 60, 500, 100, 540, "hover.png") +
    Item("戻る", 700, 500, 780, 540, "hover.png") + Item("ページ", 200, 500, 220, 520, "cells.png") +
    Item("サムネイル", 520, 100, 550, 120) + Item("名前", 520, 130, 700, 154) + Item("テキスト", 520, 160, 780, 400);

// Item form: three slot items 40 high from y 100 and three page items (lit yellow).
std::string ItemLayout() {
    std::string s;
    for (int i = 0; i < 3; ++i) {
        const int top = 100 + 50 * i;
        s += Item("ファイル" + std::to_string(i), 100, top, 500, top + 40, "slot.png");
        s += Item("番号" + std::to_string(i), 110, top, 150, top + 40);
        s += Item("日付" + std::to_string(i) + ":m月d日", 200, top, 300, top + 40);
        s += Item("ページ" + std::to_string(i), 100 + 40 * i, 500, 140 + 40 * i, 540, "page.png");
    }
    return s + Item("前", 10, 550, 50, 590, "hover.png") + Item("次", 60, 550, 100, 590, "hover.png") +
           Item("戻る", 700, 550, 780, 590, "hover.png");
}

// A slot file with a title, a clock, a speaker, the first page line and
// the chunks given.
Bytes SlotFile(const std::string& title, const Bytes& more = {}) {
    Bytes text;
    for (int i = 0; i < kPageLines; ++i)
        text += Chunk("TEXT", i == 0 ? Str("あ") + Str("") + I32(100) + I32(0) : Bytes());
    return text + Chunk("WIND", I32(1) + I32(0) + Str("葵")) + Chunk("TITL", Str(title)) +
           Chunk("DATE", I32(2026) + I32(3) + I32(9) + I32(10) + I32(0)) + more + Chunk("END ", "");
}
// A thumbnail chunk of w x h pixels of one colour.
Bytes Thumbnail(int w, int h, uint32_t colour) {
    Bytes data = I32(w) + I32(h);
    for (int i = 0; i < w * h; ++i) data += I32(static_cast<int32_t>(colour));
    return Chunk("THUM", data);
}

class SaveLoad : public ::testing::Test {
protected:
    void SetUp() override {
        plat::Set(&platform);
        plat::SetGlyphs(box.get());
        platform.window.Create(W, H, "");
        folder.Write("system/save/hover.png", testsupport::BuildPngRgba(80, 40, std::vector<uint32_t>(3200, kBlue)));
        folder.Write("system/save/page.png", testsupport::BuildPngRgba(40, 40, std::vector<uint32_t>(1600, kYellow)));
        folder.Write("system/save/slot.png", testsupport::BuildPngRgba(400, 40, std::vector<uint32_t>(16000, kGreen)));
        std::vector<uint32_t> cells(60 * 20);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 60; ++x)
                cells[static_cast<size_t>(y * 60 + x)] = x < 20 ? kRed : x < 40 ? kGreen : kBlue;
        folder.Write("system/save/cells.png", testsupport::BuildPngRgba(60, 20, cells));
        ASSERT_TRUE(engine.CreateDisplay(&platform.window, true));
        engine.m_settings.m_header = {"項目", "パラメータ"};
        engine.m_nFontSize = 24;
        engine.m_nLinePitch = 36;
        engine.m_crText = kWhite;
        engine.CreateFonts();
        engine.CreateLayerArrays();
        engine.SetTextSpeedBase(0);
        g_nSaveFileCount = 10;
        g_nDialogFadeFrames = 20;
        UseLayouts(kListLayout);
        engine.m_nMode = MODE_CLICK_LINE;
    }
    void TearDown() override {
        engine.m_pszPrompt = nullptr;
        engine.OpenSystemScreen(0);
        engine.m_pSystemLayout.reset();
        engine.DestroyDisplay();
        plat::SetGlyphs(nullptr);
        plat::Set(nullptr);
    }
    void UseLayouts(const std::string& layout) {
        folder.Write("system/save/save.scn", layout);
        folder.Write("system/save/load.scn", layout);
    }
    void Setting(const std::string& item, const std::string& value) {
        engine.m_settings.m_rows.push_back({item, value});
    }
    void PutSlot(int slot, const Bytes& plain) {
        folder.Write("save/save" + std::to_string(slot) + ".dat", Container(plain));
    }
    void Open(int screen, int cursor = 0) {
        engine.m_nLastSavedSlot = cursor;
        engine.OpenSystemScreen(screen);
        engine.m_nSystemFade = g_nDialogFadeFrames;
    }
    // The open prompt answered "はい" once its box has faded in.
    void AnswerYes() {
        ASSERT_NE(engine.m_pszPrompt, nullptr);
        engine.m_nPromptFade = g_nWindowFadeFrames;
        engine.OnKeyDown(plat::VK_UP, 1, 0);
        engine.OnKeyDown(plat::VK_RETURN, 1, 0);
    }
    void Draw(int mouseX = 0, int mouseY = 0) {
        std::fill_n(engine.GetBackBuffer(), W * H, kBlack);
        engine.MarkDirty(RECT{0, 0, W, H});
        engine.DrawSystemScreen(mouseX, mouseY);
    }
    uint32_t Pixel(int x, int y) { return engine.GetBackBuffer()[y * W + x] | 0xFF000000u; }
    bool AnyLit(int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (Pixel(x, y) != kBlack) return true;
        return false;
    }
    // The characters of the 75 % box font (18 pixels, one box per character)
    // on the text line whose top is top, between x0 and x1.
    int Chars(int x0, int x1, int top) {
        int n = 0;
        bool lit = false;
        for (int x = x0; x < x1; ++x) {
            const bool on = Pixel(x, top + 9) == kWhite;
            if (on && !lit) ++n;
            lit = on;
        }
        return n;
    }

    test::SettingsGlobals globals;
    TempGameFolder folder;
    plat::TestPlatform platform;
    std::unique_ptr<plat::IGlyphs> box = plat::CreateBoxGlyphs();
    CEngine engine;
};

// ---- opening ----

TEST_F(SaveLoad, OpeningReadsEverySlotAndHoldsTheCursorToTheTable) {
    struct Case {
        int lastSaved, count, cursor;
    };
    // A slot from the system file beyond the table (999, a lowered slot count) or below it.
    for (const Case c : {Case{3, 10, 3}, Case{999, 10, 9}, Case{-1, 10, 0}, Case{7, 5, 4}}) {
        g_nSaveFileCount = c.count;
        Open(3, c.lastSaved);
        EXPECT_EQ(engine.m_pSlotTable.size(), static_cast<size_t>(c.count));
        EXPECT_EQ(engine.m_nSlotCursor, c.cursor) << c.lastSaved;
        EXPECT_EQ(engine.m_nNewestSlot, -1);
        EXPECT_EQ(engine.m_nSlotsPerPage, 4);
        for (const SAVE_SLOT& slot : engine.m_pSlotTable) EXPECT_FALSE(slot.bValid);
        Draw();
        engine.OpenSystemScreen(0);
        EXPECT_TRUE(engine.m_pSlotTable.empty());
    }
    // A count of 0 or less (only possible without the settings' check) is one slot.
    g_nSaveFileCount = 0;
    Open(2, 5);
    EXPECT_EQ(engine.m_pSlotTable.size(), 1u);
    EXPECT_EQ(engine.m_nSlotCursor, 0);
}

TEST_F(SaveLoad, SlotsPerPageByForm) {
    struct Case {
        const char* name;
        std::string layout;
        int fontSize, perPage;
    };
    const Case cases[] = {
        {"rows of the font size", kListLayout, 24, 4},
        {"font size 0", kListLayout, 0, 96},
        {"a row taller than the area", Item("ファイル", 0, 0, 400, 20), 24, 1},
        {"items in a row from 0", ItemLayout(), 24, 3},
        {"items from 1 only", Item("ファイル1", 0, 0, 10, 10), 24, 1},
        {"neither form", Item("戻る", 0, 0, 10, 10), 24, 1},
    };
    for (const Case& c : cases) {
        UseLayouts(c.layout);
        engine.m_nFontSize = c.fontSize;
        engine.CreateFonts();
        Open(2);
        EXPECT_EQ(engine.m_nSlotsPerPage, c.perPage) << c.name;
        // Every input works on such a layout.
        engine.OnMouseMove(0, 150, 110);
        engine.OnKeyDown(plat::VK_DOWN, 1, 0);
        engine.OnKeyDown(plat::VK_RIGHT, 1, 0);
        engine.OnLButtonDown(0, 70, 520);
        Draw();
        engine.OpenSystemScreen(0);
    }
}

TEST_F(SaveLoad, DamagedSlotFilesShowAsEmptyAndAreNotLoaded) {
    const Bytes good = Container(SlotFile("霧"));
    Bytes flipped = good;
    flipped[20] = static_cast<char>(flipped[20] ^ 0x10);
    folder.Write("save/save1.dat", good);
    folder.Write("save/save2.dat", flipped);
    folder.Write("save/save3.dat", good.substr(0, good.size() / 2));
    folder.Write("save/save4.dat", "SAV2");
    folder.Write("save/save5.dat", "");
    Open(3, 2);
    EXPECT_TRUE(engine.m_pSlotTable[1].bValid);
    EXPECT_EQ(engine.m_pSlotTable[1].strTitle, "霧");
    EXPECT_EQ(engine.m_nNewestSlot, 1);
    for (int s = 2; s <= 5; ++s) EXPECT_FALSE(engine.m_pSlotTable[static_cast<size_t>(s)].bValid) << s;
    // Slot 2 (row 2, text top 151) shows the empty text centred (from x
    // 214); slot 1 its title at 200 and no empty text.
    Draw();
    EXPECT_GT(Chars(300, 420, 151), 0) << testsupport::DumpPng("save-damaged", engine);
    EXPECT_EQ(Chars(200, 300, 127), 1) << "slot 1's title";
    EXPECT_EQ(Chars(300, 420, 127), 0);
    for (int s = 2; s <= 5; ++s) {
        engine.m_nSlotCursor = s;
        engine.OnKeyDown(plat::VK_RETURN, 1, 0);
        EXPECT_EQ(engine.m_pszPrompt, nullptr) << s;
    }
    engine.m_nSlotCursor = 1;
    engine.OnKeyDown(plat::VK_RETURN, 1, 0);
    EXPECT_STREQ(engine.m_pszPrompt, "ロードします。よろしいですか？");
}

// ---- pages, as a table ----

struct PageCase {
    const char* name;
    bool items;  // the item form with three page items, else the list form
    int cursor;
    const char* action;  // "up", "down", "left", "right", "prev", "next", "page k"
    int after;
};

class SaveLoadPages : public SaveLoad, public ::testing::WithParamInterface<PageCase> {};

TEST_P(SaveLoadPages, MoveTheCursor) {
    const PageCase& c = GetParam();
    if (c.items) UseLayouts(ItemLayout());
    Open(3, c.cursor);
    const std::string a = c.action;
    auto click = [&](const char* item) {
        const RECT r = engine.m_pSystemLayout->GetItemRect(item);
        engine.OnLButtonDown(0, r.left + 1, r.top + 1);
    };
    if (a == "up") engine.OnKeyDown(plat::VK_UP, 1, kRepeat);
    if (a == "down") engine.OnKeyDown(plat::VK_DOWN, 1, kRepeat);
    if (a == "left") engine.OnKeyDown(plat::VK_LEFT, 1, kRepeat);
    if (a == "right") engine.OnKeyDown(plat::VK_RIGHT, 1, kRepeat);
    if (a == "prev") click("前");
    if (a == "next") click("次");
    if (a.rfind("page ", 0) == 0) click(("ページ" + a.substr(5)).c_str());
    EXPECT_EQ(engine.m_nSlotCursor, c.after);
    EXPECT_EQ(engine.m_nSystemScreen, 3);
}

// Ten slots.  List form: four a page (0-3, 4-7, 8-9), no page items.  Item
// form: three a page and page items for pages 0-2 only (slots 0-8).
const PageCase kPages[] = {
    {"UpStopsAtTheFirstSlot", false, 0, "up", 0},
    {"UpCrossesAPage", false, 4, "up", 3},
    {"DownCrossesAPage", false, 3, "down", 4},
    {"DownStopsAtTheLastSlot", false, 9, "down", 9},
    {"LeftAPageBack", false, 5, "left", 1},
    {"LeftOnTheFirstPage", false, 3, "left", 3},
    {"RightAPageOn", false, 5, "right", 9},
    {"RightPastTheLastSlot", false, 6, "right", 6},
    {"NextAPageOn", false, 1, "next", 5},
    {"NextOnTheShortLastPage", false, 8, "next", 8},
    {"PrevAPageBack", false, 9, "prev", 5},
    {"PrevOnTheFirstPage", false, 2, "prev", 2},
    {"ItemsDownIntoAPageWithoutItem", true, 8, "down", 8},
    {"ItemsDownIntoAPageWithItem", true, 5, "down", 6},
    {"ItemsRightIntoAPageWithItem", true, 5, "right", 8},
    {"ItemsRightIntoAPageWithoutItem", true, 6, "right", 6},
    {"ItemsNextIntoAPageWithoutItem", true, 6, "next", 6},
    {"ItemsNextIntoAPageWithItem", true, 4, "next", 7},
    {"ItemsPrevAPageBack", true, 4, "prev", 1},
    {"ItemsPageKeepsThePosition", true, 1, "page 2", 7},
    {"ItemsPageBack", true, 8, "page 0", 2},
    {"ItemsSamePage", true, 4, "page 1", 4},
};

INSTANTIATE_TEST_SUITE_P(Table, SaveLoadPages, ::testing::ValuesIn(kPages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveLoad, TheMouseSelectsARowOrItemOfThePageAndReadsItsThumbnail) {
    PutSlot(6, SlotFile("霧", Thumbnail(4, 4, kGreen)));
    PutSlot(9, SlotFile("霧", Thumbnail(4, 4, kGreen)));
    Open(3, 5);  // page 1: slots 4-7 in rows from y 100
    EXPECT_FALSE(engine.m_pSlotTable[6].pThumbnail);
    engine.OnMouseMove(0, 300, 150);  // row 2
    EXPECT_EQ(engine.m_nSlotCursor, 6);
    EXPECT_TRUE(engine.m_pSlotTable[6].pThumbnail) << "read when the slot is selected";
    engine.OnMouseMove(0, 300, 99);
    engine.OnMouseMove(0, 500, 150);
    EXPECT_EQ(engine.m_nSlotCursor, 6);
    // Rows past the last slot take no hover: page 2 holds 8 and 9 only.
    engine.m_nSlotCursor = 8;
    engine.OnMouseMove(0, 300, 160);
    EXPECT_EQ(engine.m_nSlotCursor, 8);
    engine.OnMouseMove(0, 300, 125);
    EXPECT_EQ(engine.m_nSlotCursor, 9);
    EXPECT_TRUE(engine.m_pSlotTable[9].pThumbnail);
    // The wheel does nothing here.
    engine.OnMouseWheel(0, 120, 300, 100);
    engine.OnMouseWheel(0, -120, 300, 100);
    EXPECT_EQ(engine.m_nSlotCursor, 9);
    EXPECT_EQ(engine.m_nSystemScreen, 3);

    PutSlot(2, SlotFile("霧", Thumbnail(4, 4, kGreen)));
    UseLayouts(ItemLayout() + Item("サムネイル", 520, 100, 550, 120));
    Open(3, 0);
    engine.OnMouseMove(0, 300, 210);  // ファイル2
    EXPECT_EQ(engine.m_nSlotCursor, 2);
    EXPECT_TRUE(engine.m_pSlotTable[2].pThumbnail);
    engine.OnMouseMove(0, 300, 145);  // between the items
    EXPECT_EQ(engine.m_nSlotCursor, 2);
}

TEST_F(SaveLoad, KeysAndPageButtonsReadTheThumbnailOfTheSlotTheyReach) {
    PutSlot(5, SlotFile("霧", Thumbnail(4, 4, kGreen)));
    Open(3, 4);
    engine.OnKeyDown(plat::VK_DOWN, 1, 0);
    ASSERT_EQ(engine.m_nSlotCursor, 5);
    ASSERT_TRUE(engine.m_pSlotTable[5].pThumbnail);
    Draw();
    EXPECT_EQ(Pixel(521, 101), kGreen);
    EXPECT_EQ(Pixel(524, 101), kBlack) << "drawn at its own width";
    engine.OnKeyDown(plat::VK_LEFT, 1, 0);
    engine.OnKeyDown(plat::VK_RIGHT, 1, 0);
    EXPECT_EQ(engine.m_nSlotCursor, 5);
    // The page buttons too.
    PutSlot(9, SlotFile("霧", Thumbnail(4, 4, kGreen)));
    engine.OnLButtonDown(0, 70, 510);  // 次
    ASSERT_EQ(engine.m_nSlotCursor, 9);
    EXPECT_TRUE(engine.m_pSlotTable[9].pThumbnail);
}

// ---- deciding ----

TEST_F(SaveLoad, DecideAsksOnceTheScreenHasFadedIn) {
    Open(2, 2);
    engine.m_nSystemFade = g_nDialogFadeFrames - 1;
    engine.OnKeyDown(plat::VK_RETURN, 1, 0);
    EXPECT_EQ(engine.m_pszPrompt, nullptr);
    engine.m_nSystemFade = g_nDialogFadeFrames;
    engine.OnKeyDown(plat::VK_RETURN, 1, kRepeat);
    EXPECT_EQ(engine.m_pszPrompt, nullptr) << "a held Enter";
    // A click on a row other than the selected one does not decide.
    engine.OnLButtonDown(0, 300, 130);
    EXPECT_EQ(engine.m_pszPrompt, nullptr);
    // A click on the selected row decides.
    engine.OnLButtonDown(0, 300, 150);
    EXPECT_STREQ(engine.m_pszPrompt, "セーブします。よろしいですか？");
    EXPECT_EQ(engine.m_nSystemCursor, 1);
    // "いいえ": the screen stays, with its cursor.
    engine.m_nPromptFade = g_nWindowFadeFrames;
    engine.OnKeyDown(plat::VK_ESCAPE, 1, 0);
    EXPECT_EQ(engine.m_pszPrompt, nullptr);
    EXPECT_EQ(engine.m_nSystemScreen, 2);
    EXPECT_EQ(engine.m_nSlotCursor, 2);
    EXPECT_FALSE(std::filesystem::exists(folder.Host("save/save2.dat")));

    // The load screen asks only for a filled slot.
    engine.OpenSystemScreen(0);
    Open(3, 1);
    engine.OnKeyDown(plat::VK_RETURN, 1, 0);
    EXPECT_EQ(engine.m_pszPrompt, nullptr);
    engine.m_pSlotTable[1].bValid = true;
    engine.m_nSystemFade = g_nDialogFadeFrames - 1;
    engine.OnKeyDown(plat::VK_RETURN, 1, 0);
    EXPECT_EQ(engine.m_pszPrompt, nullptr) << "not before the screen has faded in";
    engine.m_nSystemFade = g_nDialogFadeFrames;
    engine.OnKeyDown(plat::VK_SPACE, 1, 0);
    EXPECT_STREQ(engine.m_pszPrompt, "ロードします。よろしいですか？");
    EXPECT_EQ(engine.m_nSystemCursor, 1);
}

TEST_F(SaveLoad, BackAndEscapeClose) {
    Open(2, 0);
    engine.OnLButtonDown(0, 710, 510);
    EXPECT_EQ(engine.m_nSystemScreen, 0);
    EXPECT_TRUE(engine.m_pSlotTable.empty());
    Open(3, 0);
    engine.OnKeyDown(plat::VK_ESCAPE, 1, 0);
    EXPECT_EQ(engine.m_nSystemScreen, 0);
}

// The answer "はい" writes the selected slot; the screen stays open and shows
// the slot at once: its title, "New", and the new thumbnail of the scene in
// place of the old one.
TEST_F(SaveLoad, ASaveShowsInItsSlotAtOnce) {
    folder.Write("bg.png", testsupport::BuildPngRgba(W, H, std::vector<uint32_t>(W * H, kRed)));
    folder.Write("scenario/main.adv", "あ<KEYWAIT>い");
    ASSERT_TRUE(engine.LoadScript("scenario\\main.adv", 0, true));
    engine.SetMode(MODE_RUN);
    for (int i = 0; i < 20 && engine.m_nMode != MODE_CLICK_LINE; ++i) engine.StepScript(1, 0, 0);
    ASSERT_EQ(engine.m_nMode, MODE_CLICK_LINE);
    engine.SetLayerImage("bg.png", "", 0, 0, 0, 0, 0, 1.0f, 0, 0, false, "", 0);
    engine.m_strSaveTitle = "序";
    PutSlot(0, SlotFile("古"));
    PutSlot(2, SlotFile("古", Thumbnail(30, 20, kGreen)));
    // Both older than the save to come.
    const auto now = std::filesystem::last_write_time(folder.Host("save/save0.dat"));
    std::filesystem::last_write_time(folder.Host("save/save0.dat"), now - std::chrono::hours(1));
    std::filesystem::last_write_time(folder.Host("save/save2.dat"), now - std::chrono::hours(2));
    UseLayouts(kListLayout + Item("最新ファイル", 110, 0, 150, 0));

    Open(2, 2);
    ASSERT_EQ(engine.m_nNewestSlot, 0);
    ASSERT_TRUE(engine.m_pSlotTable[2].pThumbnail);
    engine.OnKeyDown(plat::VK_RETURN, 1, 0);
    AnswerYes();
    EXPECT_EQ(engine.m_pszPrompt, nullptr);
    EXPECT_EQ(engine.m_nSystemScreen, 2);
    EXPECT_EQ(engine.m_nLastSavedSlot, 2);
    EXPECT_EQ(engine.m_nNewestSlot, 2);
    ASSERT_TRUE(engine.m_pSlotTable[2].bValid);
    EXPECT_EQ(engine.m_pSlotTable[2].strTitle, "序");
    std::string page;
    for (const std::string& line : engine.m_pSlotTable[2].astrLines) page += line;
    EXPECT_EQ(page, "あ");
    Draw();
    // The thumbnail area holds the scene (the red background; the text lies
    // in its top-left corner), no longer the old green.
    for (const auto& [x, y] : {std::pair{521, 115}, {549, 119}, {535, 110}, {549, 100}})
        EXPECT_EQ(Pixel(x, y), kRed) << x << "," << y << " " << testsupport::DumpPng("save-refresh", engine);
    EXPECT_EQ(Chars(200, 300, 151), 1) << "the new title";
    EXPECT_EQ(Chars(105, 190, 151), 3) << "New";
    EXPECT_EQ(Chars(105, 190, 103), 0) << "slot 0 is no longer the newest";
}

// With "セーブファイル編集" the decide asks for the save's title in the name
// dialog and writes the slot at once, without a question; the script's title
// comes back afterwards.
TEST_F(SaveLoad, TheSaveTitleIsAskedForWhenTheGameLetsThePlayerNameSaves) {
    Setting("セーブファイル編集", "あり");
    folder.Write("scenario/main.adv", "あ<KEYWAIT>い");
    ASSERT_TRUE(engine.LoadScript("scenario\\main.adv", 0, true));
    engine.SetMode(MODE_RUN);
    for (int i = 0; i < 20 && engine.m_nMode != MODE_CLICK_LINE; ++i) engine.StepScript(1, 0, 0);
    engine.m_strSaveTitle = "序章";
    auto key = [&](uint32_t vk) { platform.events.Post({plat::WM_KEYDOWN, vk, 1}); };
    // The slot as the screen reads it again.
    auto reread = [&](int slot) {
        engine.OpenSystemScreen(0);
        Open(2, slot);
        const SAVE_SLOT& record = engine.m_pSlotTable[static_cast<size_t>(slot)];
        return std::pair{record.bValid, record.strTitle};
    };

    struct Case {
        const char* name;
        std::function<void()> typing;
        bool saved;
        std::string title;
    };
    const Case cases[] = {
        {"the script's title kept", [&] { key(plat::VK_RETURN); }, true, "序章"},
        {"one character off, two typed",
         [&] {
             key(plat::VK_BACK);
             platform.textInput.Type(u8"の夜");
             key(plat::VK_RETURN);
         },
         true, "序の夜"},
        {"an empty title",
         [&] {
             key(plat::VK_BACK), key(plat::VK_BACK);
             key(plat::VK_RETURN);
         },
         true, ""},
        {"held to 32 bytes",
         [&] {
             platform.textInput.Type(std::string(40, 'a'));
             key(plat::VK_RETURN);
         },
         true, "序章" + std::string(28, 'a')},
        {"cancelled", [&] { key(plat::VK_ESCAPE); }, false, ""},
    };
    int slot = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(2, slot);
        c.typing();
        engine.OnKeyDown(plat::VK_RETURN, 1, 0);
        EXPECT_EQ(engine.m_pszPrompt, nullptr) << "no question";
        EXPECT_EQ(engine.m_strSaveTitle, "序章");
        EXPECT_EQ(engine.m_nSystemScreen, 2);
        const auto [valid, saved] = reread(slot);
        EXPECT_EQ(valid, c.saved);
        if (c.saved) {
            EXPECT_EQ(saved, c.title);
        }
        engine.OpenSystemScreen(0);
        ++slot;
    }
    // A filled slot is written over without a question.
    Open(2, 1);
    key(plat::VK_BACK), key(plat::VK_BACK);
    platform.textInput.Type(u8"終");
    key(plat::VK_RETURN);
    engine.OnKeyDown(plat::VK_RETURN, 1, 0);
    EXPECT_EQ(reread(1).second, "終");
}

// ---- drawing ----

TEST_F(SaveLoad, RowsColumnsEmptyTextAndThumbnail) {
    Open(2, 0);
    SAVE_SLOT& slot = engine.m_pSlotTable[0];
    slot.bValid = true;
    slot.strTitle = "霧";
    slot.strName = "葵";
    slot.astrLines[1] = "あ";
    slot.pThumbnail.reset(new CImageBuffer(&engine, 40, 30));
    std::vector<uint32_t> green(40 * 30, kGreen);
    slot.pThumbnail->SetPixels(0, 0, 40, 30, green.data());
    Draw();
    // Row 0 (y 100-124) lit at 0x80 white, row 1 not.
    EXPECT_EQ(Pixel(120, 101), 0xFF7F7F7Fu) << testsupport::DumpPng("save-list", engine);
    EXPECT_EQ(Pixel(120, 130), kBlack);
    // The 75 % text (18 pixels) at the row's text y 100 + 3: "00" at 440, the
    // title at 200 in row 0; row 1 holds no game: its number and the empty
    // text centred, nothing at the title's place.
    EXPECT_EQ(Chars(440, 480, 103), 2);
    EXPECT_EQ(Chars(200, 300, 103), 1);
    EXPECT_EQ(Chars(440, 480, 127), 2);
    EXPECT_FALSE(AnyLit(100, 124, 210, 148));
    EXPECT_TRUE(AnyLit(210, 127, 390, 145));
    // The thumbnail, cut to its item (30 x 20 at 520, 100).
    EXPECT_EQ(Pixel(520, 100), kGreen);
    EXPECT_EQ(Pixel(549, 119), kGreen);
    EXPECT_EQ(Pixel(550, 110), kBlack);
    EXPECT_EQ(Pixel(530, 120), kBlack);
    // The speaker, and the page's line 1 at 160 + 24.
    EXPECT_TRUE(AnyLit(520, 130, 560, 154));
    EXPECT_FALSE(AnyLit(520, 160, 560, 184));
    EXPECT_TRUE(AnyLit(520, 184, 560, 208));

    // An empty slot selected: no name, no text, no thumbnail.
    engine.m_nSlotCursor = 1;
    Draw();
    EXPECT_FALSE(AnyLit(520, 130, 560, 208));
    EXPECT_EQ(Pixel(520, 100), kBlack);
    // Nothing of the screen before its background has faded in.
    engine.m_nSystemFade = g_nDialogFadeFrames - 1;
    Draw();
    EXPECT_EQ(Chars(440, 480, 103), 0);
}

// The text of each column item for slot 1 of a list (row 1, text top 127),
// measured in characters of the box font.
TEST_F(SaveLoad, ColumnTexts) {
    std::tm saved{};
    saved.tm_year = 2026 - 1900, saved.tm_mon = 11, saved.tm_mday = 19, saved.tm_hour = 8, saved.tm_min = 5;
    saved.tm_sec = 3, saved.tm_isdst = -1;
    struct Case {
        const char* item;
        bool filled, newest;
        int chars;
    };
    const Case cases[] = {
        {"番号", true, false, 2},             // "01"
        {"番号", false, false, 2},            // also for an empty slot
        {"番号:x", true, false, 2},           // a format changes nothing
        {"最新ファイル", true, true, 3},      // "New"
        {"最新ファイル", true, false, 0},     //
        {"日付", true, false, 5},             // "03/09" (m/d)
        {"日付:m月d日", true, false, 6},      // "03月09日"
        {"日付:y", true, false, 4},           // "2026"
        {"日付", false, false, 0},            // nothing for an empty slot
        {"タイトル", true, false, 3},         // "霧の夜"
        {"タイトル", false, false, 0},        //
        {"保存日時", true, false, 18},        // "2026/12/19 08:05:03" (y/m/d h:n:s; a space has no box)
        {"保存日時:h時n分", true, false, 6},  // "08時05分"
        {"名前", true, false, 0},             // not a column
        {"謎", true, false, 0},               //
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + (c.filled ? " filled" : " empty"));
        UseLayouts(Item("ファイル", 100, 100, 700, 196) + Item(c.item, 110, 0, 300, 0));
        Open(2, 0);
        SAVE_SLOT& slot = engine.m_pSlotTable[1];
        slot.bValid = c.filled;
        slot.strTitle = "霧の夜";
        slot.nClock[0] = 2026, slot.nClock[1] = 3, slot.nClock[2] = 9, slot.nClock[3] = 21;
        slot.timeSaved = std::mktime(&saved);
        engine.m_nNewestSlot = c.newest ? 1 : 0;
        Draw();
        // The empty text of an empty slot lies right of x 300.
        EXPECT_EQ(Chars(105, 300, 127), c.chars) << testsupport::DumpPng("save-column", engine);
    }
    // The number has as many digits as it needs: slot 123.
    g_nSaveFileCount = 130;
    UseLayouts(Item("ファイル", 100, 100, 700, 196) + Item("番号", 110, 0, 300, 0));
    Open(2, 120);
    Draw();
    EXPECT_EQ(Chars(105, 300, 175), 3);
}

TEST_F(SaveLoad, ItemFormDrawsTheSelectedItemAndTheColumnsOfEachPosition) {
    UseLayouts(ItemLayout());
    Open(3, 4);  // page 1: slots 3-5
    engine.m_pSlotTable[4].bValid = true;
    engine.m_pSlotTable[4].nClock[1] = 3;
    engine.m_pSlotTable[4].nClock[2] = 9;
    Draw();
    // The selected slot's item picture (position 1, y 150-190), the others not.
    EXPECT_EQ(Pixel(495, 152), kGreen) << testsupport::DumpPng("save-items", engine);
    EXPECT_EQ(Pixel(495, 102), kBlack);
    // Position 1: "04" at 110 and its date "03月09日" at 200, text at y
    // (150 + 190 - 18) / 2 = 161; position 0 is empty: its date is not drawn
    // (its empty text starts at (100 + 500 - 171) / 2 = 214).
    EXPECT_EQ(Chars(110, 150, 161), 2);
    EXPECT_EQ(Chars(200, 300, 161), 6);
    EXPECT_EQ(Chars(110, 150, 111), 2);
    EXPECT_FALSE(AnyLit(200, 100, 212, 140));
    // The current page's picture only.
    EXPECT_EQ(Pixel(150, 520), kYellow);
    EXPECT_EQ(Pixel(110, 520), kBlack);
}

// "戻る", "前" and "次" light under the mouse when they would act, and never
// while a prompt asks; the page picture shows the current page's cell.
TEST_F(SaveLoad, ButtonsLightUnderTheMouseWhenTheyWouldAct) {
    struct Case {
        const char* name;
        bool items;
        int cursor;
        bool prompt;
        const char* item;  // under the mouse
        bool lit;
    };
    const Case cases[] = {
        {"back", false, 0, false, "戻る", true},
        {"back under a prompt", false, 0, true, "戻る", false},
        {"prev on the first page", false, 2, false, "前", false},
        {"prev on page 1", false, 4, false, "前", true},
        {"next on page 0", false, 2, false, "次", true},
        {"next under a prompt", false, 2, true, "次", false},
        {"next on the last page", false, 8, false, "次", false},
        {"next into a page without item", true, 6, false, "次", false},
        {"next into a page with item", true, 3, false, "次", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseLayouts(c.items ? ItemLayout() : kListLayout);
        Open(2, c.cursor);
        engine.m_pszPrompt = c.prompt ? "?" : nullptr;
        const RECT r = engine.m_pSystemLayout->GetItemRect(c.item);
        Draw(r.left + 1, r.top + 1);
        EXPECT_EQ(Pixel(r.left + 2, r.top + 2) == kBlue, c.lit);
        // Never with the mouse off the button.
        Draw(r.left - 1, r.top + 1);
        EXPECT_NE(Pixel(r.left + 2, r.top + 2), kBlue);
        engine.m_pszPrompt = nullptr;
        engine.OpenSystemScreen(0);
    }
    // The page picture: cell 0 (red) on page 0, cell 2 (blue) on page 2.
    UseLayouts(kListLayout);
    Open(2, 1);
    Draw();
    EXPECT_EQ(Pixel(210, 510), kRed);
    engine.OnKeyDown(plat::VK_RIGHT, 1, 0);
    engine.OnKeyDown(plat::VK_RIGHT, 1, 0);
    ASSERT_EQ(engine.m_nSlotCursor, 9);
    Draw();
    EXPECT_EQ(Pixel(210, 510), kBlue);
}

}  // namespace
