// Word entry (state 4 of the icon screen) on a bare engine with small panel
// layouts: the characters typed through the input method as WM_CHAR bytes,
// the voiced marks, the candidate list and its keys, the history and the
// registered words with their caps, the kana keyboard, decide and cancel in
// both modes, the word lists in system.dat, and the bad input (no panel
// layouts, a word wider than its box, a previous game's word).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "media/GlyphFont.h"
#include "screens/IconSelectScreen.h"
#include "support/DisplayFakes.h"
#include "support/ScreenFixtures.h"
#include "support/TempGameFolder.h"

namespace {

using testsupport::LayoutItem;

constexpr int W = 800, H = 600;

class Words : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fakes.Create(engine, W, H));
        engine.CreateLayerArrays();
        engine.m_nFontSize = 24;
        engine.CreateFonts();
        folder.Write("system/vd/keyboard0.scn",
                     "SIZE 300 60\n" + LayoutItem("入力", 0, 0, 300, 30) + LayoutItem("履歴", 0, 30, 50, 60) +
                         LayoutItem("キーボード", 50, 30, 100, 60) + LayoutItem("削除", 100, 30, 150, 60) +
                         LayoutItem("クリア", 150, 30, 200, 60) + LayoutItem("決定", 200, 30, 300, 60));
        folder.Write("system/vd/keyboard1.scn",
                     "SIZE 300 100\n" + LayoutItem("履歴カーソル0", 0, 0, 300, 20) +
                         LayoutItem("履歴カーソル1", 0, 20, 300, 40) + LayoutItem("履歴", 0, 60, 50, 80) +
                         LayoutItem("単語", 50, 60, 100, 80) + LayoutItem("登録", 100, 60, 150, 80) +
                         LayoutItem("上", 150, 60, 200, 80) + LayoutItem("下", 200, 60, 250, 80));
        folder.Write("system/vd/keyboard3.scn", "SIZE 240 100\n" + LayoutItem("文字", 0, 0, 240, 100));
        g_astrWordHistory.clear();
        g_astrRegisteredWords.clear();
        g_nWordPanelFlags = 0;
        ClearIconTable();
    }
    void TearDown() override {
        screen.reset();
        g_astrWordHistory.clear();
        g_astrRegisteredWords.clear();
        g_nWordPanelFlags = 0;
        g_strWordInput.clear();
        g_bIconSelectBusy = false;
    }
    // A word-only screen, in word entry after its first step.
    CIconSelectScreen& OpenWordOnly() {
        screen = std::make_unique<CIconSelectScreen>(&engine, 1);
        screen->Update(1, 0, 0);
        EXPECT_EQ(screen->m_nMode, 4);
        return *screen;
    }
    void Type(const std::string& bytes) {
        for (unsigned char b : bytes) screen->OnWindowMessage(plat::WM_CHAR, b, 0);
    }
    int Key(uint32_t vk) {
        EXPECT_EQ(screen->OnKeyDown(vk, 1, 0), 1);
        return screen->Update(1, 0, 0);
    }
    int Flags(uint32_t flags) {
        screen->m_nInputFlags |= flags;
        return screen->Update(1, 0, 0);
    }

    TempGameFolder folder;
    test::DisplayFakes fakes;
    CEngine engine;
    std::unique_ptr<CIconSelectScreen> screen;
};

// The bytes the input method delivers, and the word they leave.
TEST_F(Words, WhatTheInputMethodTypes) {
    struct Case {
        std::string before, bytes, word;
    };
    const Case cases[] = {
        {"", "か", "カ"},   // hiragana becomes katakana
        {"", "ｶ", "カ"},    // half-width too
        {"", "漢A1 ", ""},  // kanji, letters, digits and blanks are dropped
        {"", "ｶﾞ", "ガ"},
        {"", "う", "ウ"},  // the first match: never ヴ
        {"", "ｳﾞ", "ヴ"},
        {"", "ﾊﾟ", "パ"},
        {"バ", "ﾞ", "バ"},
        {"カ", "ﾟ", "カ"},                                    // no semi-voiced カ
        {"", "ﾞ", ""},                                        // a mark on nothing
        {"ア", std::string("\x82") + "\x08" + "\xA9", "カ"},  // Backspace between lead and trail
        {"アイ", "\x08\x08\x08", ""},
        {"", "ー", "ー"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        CIconSelectScreen& s = OpenWordOnly();
        s.SetInputText(c.before);
        Type(c.bytes);
        EXPECT_EQ(g_strWordInput, c.word);
        EXPECT_EQ(s.m_chLeadByte, 0);
        screen.reset();
    }
}

// Characters are added only while the word fits its box.
TEST_F(Words, AWordWiderThanItsBoxIsCut) {
    OpenWordOnly();
    for (int i = 0; i < 40; ++i) Type("ア");
    const int width = engine.m_pFonts[1]->MeasureText(g_strWordInput).cx;
    EXPECT_LE(width, 300);
    EXPECT_GT(width + engine.m_pFonts[1]->MeasureText("ア").cx, 300);
}

TEST_F(Words, CandidatesFromTheHistory) {
    struct Case {
        std::string word;
        std::vector<std::string> history, candidates;
    };
    const Case cases[] = {
        {"カ", {"ガッコウ", "カメラ", "キツネ"}, {"ガッコウ", "カメラ"}},
        {"ハ", {"ハナ", "バラ", "パン", "ヒト"}, {"ハナ", "バラ", "パン"}},
        {"", {"ハナ", "ヒト"}, {"ハナ", "ヒト"}},
        {"カメ", {"カメラ", "カメ", "ガメ", "カ"}, {"カメラ", "カメ"}},
    };
    for (const Case& c : cases) {
        g_astrWordHistory = c.history;
        CIconSelectScreen& s = OpenWordOnly();
        s.SetInputText(c.word);
        EXPECT_EQ(s.m_astrCandidates, c.candidates) << c.word;
        screen.reset();
    }
    // At most 30 candidates.
    g_astrWordHistory.assign(40, "ア");
    EXPECT_EQ(OpenWordOnly().m_astrCandidates.size(), 30u);
}

TEST_F(Words, DecidingPutsTheWordFirstInTheHistory) {
    g_astrWordHistory = {"イヌ", "ネコ", "トリ"};
    OpenWordOnly();
    Type("ねこ");
    EXPECT_EQ(Key(plat::VK_RETURN), 0);
    EXPECT_EQ(g_astrWordHistory, (std::vector<std::string>{"ネコ", "イヌ", "トリ"}));
    EXPECT_EQ(g_strWordInput, "ネコ");
    screen.reset();
    // The 301st word drops the oldest.
    g_astrWordHistory.clear();
    for (int i = 0; i < 300; ++i) g_astrWordHistory.push_back("ア" + std::to_string(i));
    OpenWordOnly();
    Type("い");
    Key(plat::VK_RETURN);
    ASSERT_EQ(g_astrWordHistory.size(), 300u);
    EXPECT_EQ(g_astrWordHistory.front(), "イ");
    EXPECT_EQ(g_astrWordHistory.back(), "ア298");
    screen.reset();
    // An empty word is not accepted.
    OpenWordOnly();
    EXPECT_EQ(Key(plat::VK_RETURN), 1);
}

TEST_F(Words, TheListByKeysAndWheel) {
    g_astrWordHistory = {"カメラ", "カラス", "カエル"};
    CIconSelectScreen& s = OpenWordOnly();
    // Down with the list closed opens it on the first candidate.
    Key(plat::VK_DOWN);
    EXPECT_EQ(g_nWordPanelFlags & 1, 1);
    EXPECT_EQ(s.m_nListCursor, 0);
    // Down scrolls the cursor into view (two rows).
    Key(plat::VK_DOWN);
    Key(plat::VK_DOWN);
    EXPECT_EQ(s.m_nListCursor, 2);
    EXPECT_EQ(s.m_nListTop, 1);
    // Up on the first candidate closes the list.
    Key(plat::VK_UP);
    Key(plat::VK_UP);
    EXPECT_EQ(s.m_nListCursor, 0);
    Key(plat::VK_UP);
    EXPECT_EQ(g_nWordPanelFlags & 1, 0);
    // The wheel down opens it; the "上" button at the top keeps it; the wheel up at the top closes it.
    Flags(CIconSelectScreen::INPUT_WHEEL | CIconSelectScreen::INPUT_LIST_DOWN);
    EXPECT_EQ(g_nWordPanelFlags & 1, 1);
    Flags(CIconSelectScreen::INPUT_MOUSE | CIconSelectScreen::INPUT_LIST_UP);
    EXPECT_EQ(g_nWordPanelFlags & 1, 1);
    Flags(CIconSelectScreen::INPUT_WHEEL | CIconSelectScreen::INPUT_LIST_UP);
    EXPECT_EQ(g_nWordPanelFlags & 1, 0);
}

// Enter on a highlighted candidate copies it; in the history view the
// rebuild drops the highlight, so the next Enter decides.  Escape first
// removes a highlight, then leaves with "CANCEL" in word-only mode.
TEST_F(Words, EnterAndEscapeOnTheList) {
    g_astrWordHistory = {"カメラ", "キツネ"};
    CIconSelectScreen& s = OpenWordOnly();
    Key(plat::VK_DOWN);
    Key(plat::VK_DOWN);
    EXPECT_EQ(Key(plat::VK_RETURN), 1);
    EXPECT_EQ(g_strWordInput, "キツネ");
    EXPECT_EQ(s.m_nListCursor, -1);
    Key(plat::VK_DOWN);
    Key(plat::VK_ESCAPE);
    EXPECT_EQ(s.m_nListCursor, -1);
    EXPECT_EQ(s.m_nMode, 4);
    EXPECT_EQ(Key(plat::VK_ESCAPE), 0);
    EXPECT_EQ(g_strWordInput, "CANCEL");
}

// In the registered view the highlight stays and Enter copies again.
TEST_F(Words, RegisteredWords) {
    CIconSelectScreen& s = OpenWordOnly();
    Type("かめ");
    // "登録" in the history view does nothing.
    const RECT list = CIconSelectScreen::PlacedRect(s.m_pInputPanel.get(), "履歴");
    s.OnLButtonDown(0, list.left + 1, list.top + 1);  // shows the list
    ASSERT_EQ(g_nWordPanelFlags & 1, 1);
    const RECT reg = CIconSelectScreen::PlacedRect(s.m_pListPanel.get(), "登録");
    s.OnLButtonDown(0, reg.left + 1, reg.top + 1);
    EXPECT_TRUE(g_astrRegisteredWords.empty());
    Key(plat::VK_RIGHT);  // the registered view
    EXPECT_EQ(g_nWordPanelFlags & 4, 4);
    for (int i = 0; i < 31; ++i) g_astrRegisteredWords.push_back("ア" + std::to_string(i));
    s.OnLButtonDown(0, reg.left + 1, reg.top + 1);
    ASSERT_EQ(g_astrRegisteredWords.size(), 30u);
    EXPECT_EQ(g_astrRegisteredWords.front(), "カメ");
    Key(plat::VK_DOWN);
    Key(plat::VK_RETURN);
    EXPECT_EQ(g_strWordInput, "カメ");
    EXPECT_EQ(s.m_nListCursor, 0);
    EXPECT_EQ(Key(plat::VK_RETURN), 1) << "the highlight stays: Enter copies again";
}

TEST_F(Words, TheKanaKeyboard) {
    g_nWordPanelFlags = 2;
    CIconSelectScreen& s = OpenWordOnly();
    const RECT grid = CIconSelectScreen::PlacedRect(s.m_pKanaPanel.get(), "文字");
    auto click = [&](int column, int row) { s.OnLButtonDown(0, grid.left + column * 20 + 5, grid.top + row * 20 + 5); };
    click(10, 0);  // カ
    click(1, 3);   // ゛
    click(4, 1);   // a blank cell
    click(6, 0);   // ハ
    click(1, 4);   // ゜
    EXPECT_EQ(g_strWordInput, "ガパ");
}

// Cancel in word entry after a target goes back to the target; deciding a
// word there ends the screen with the word.
TEST_F(Words, AfterAWordEntryVerb) {
    folder.Write("system/tolvaring/select1.scn", "SIZE 800 600\n" + LayoutItem("選択0", 0, 500, 80, 580));
    engine.ExecuteCommand("lan_sen 文字入力");
    engine.ExecuteCommand("lan_sen1 <A-100-100-200-200><R-50-60>");
    engine.SetMode(MODE_RUN);
    screen = std::make_unique<CIconSelectScreen>(&engine, 0);
    CIconSelectScreen& s = *screen;
    s.Update(1, 0, 0);
    Key(plat::VK_RETURN);
    s.Update(10, 0, 0);
    Key(plat::VK_RETURN);
    ASSERT_EQ(s.m_nMode, 4);
    EXPECT_EQ(s.m_pInputPanel->GetOriginX(), 0);  // x = 50 - 150, at least 0
    EXPECT_EQ(s.m_pInputPanel->GetOriginY(), 60);
    Key(plat::VK_ESCAPE);
    EXPECT_EQ(s.m_nMode, 2);
    Key(plat::VK_RETURN);
    Type("あ");
    EXPECT_EQ(Key(plat::VK_RETURN), 0);
    EXPECT_EQ(g_strWordInput, "ア");
}

// A new game forgets the word; word entry works without any panel layout.
TEST_F(Words, BadInput) {
    g_strWordInput = "ハンニン";
    engine.ResetVariables();
    EXPECT_EQ(g_strWordInput, "");
    std::filesystem::remove_all(folder.Host("system/vd"));
    CIconSelectScreen& s = OpenWordOnly();
    Type("あ");
    s.Draw(0, 0);
    s.OnLButtonDown(0, 0, 0);
    EXPECT_EQ(Key(plat::VK_ESCAPE), 0);
    EXPECT_EQ(g_strWordInput, "CANCEL");
}

}  // namespace
