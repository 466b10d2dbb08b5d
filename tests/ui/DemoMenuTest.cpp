// The system menu and the yes/no prompts in the whole program, on the demo
// game, whose menu is the item form (thirteen items, each lit by its picture
// under the cursor): the right button, Escape (the demo's menu hot key), the
// arrows, Enter and the mouse open, move, decide and close them, with their
// sounds; the
// fades run by the frame; "ゲーム終了" asks and closes the window, and
// "タイトルに戻る" asks and resets the game, each through a fade to black.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "media/SceneLayout.h"
#include "platform/Audio.h"
#include "support/DemoCopy.h"
#include "support/DemoMenu.h"
#include "support/DemoStory.h"
#include "support/SettingsGlobals.h"
#include "support/TempGameFolder.h"
#include "support/TestHarness.h"

namespace {

class DemoMenu : public testing::Test {
protected:
    DemoMenu() {
        plat::SetAudio(&audio);
        testsupport::CopyDemoGame(folder.Path());
        test::MakeDemoStoryOpening(folder.Path());  // the story from start-up
    }
    ~DemoMenu() override { plat::SetAudio(nullptr); }

    // The demo started as a game (not as the opening script), waiting at its
    // first click wait with the window open.
    void Start() {
        ASSERT_TRUE(h.Start(folder.Path()));
        ASSERT_TRUE(h.Turn());
        ASSERT_TRUE(h.app.m_bStarted);
        E().m_bOpeningScript = false;
        for (int i = 0; i < 600 && E().m_nMode != MODE_CLICK_LINE && E().m_nMode != MODE_CLICK_PAGE; ++i)
            h.RunFrames(1);
        ASSERT_TRUE(E().m_nMode == MODE_CLICK_LINE || E().m_nMode == MODE_CLICK_PAGE);
        h.RunFrames(g_nWindowFadeFrames + 1);
        ASSERT_EQ(E().m_nWindowFade, g_nWindowFadeFrames);
    }
    CEngine& E() { return h.Frame(); }

    POINT PromptItem(const char* name) {
        const RECT r = E().m_pPromptLayout->GetItemRect(name);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    // One event, delivered and followed by a frame.
    void Do(const std::string& event) {
        if (event == "right") h.RightClick(400, 100);
        if (event == "esc") h.Key(plat::VK_ESCAPE);
        if (event == "up") h.Key(plat::VK_UP);
        if (event == "down") h.Key(plat::VK_DOWN);
        if (event == "enter") h.Key(plat::VK_RETURN);
        if (event == "enter-held") h.Key(plat::VK_RETURN, true);
        if (event == "enter-twice") {
            h.Key(plat::VK_RETURN);
            h.Key(plat::VK_RETURN);
        }
        if (event == "off-rows") h.Click(100, 100);
        if (event == "off-items") h.MoveMouse(100, 100);
        if (event.rfind("move ", 0) == 0) {
            const POINT p = test::MenuItemCentre(E(), event.substr(5).c_str());
            h.MoveMouse(p.x, p.y);
        }
        if (event.rfind("click ", 0) == 0) {
            const POINT p = test::MenuItemCentre(E(), event.substr(6).c_str());
            h.Click(p.x, p.y);
        }
        if (event == "yes-picture" || event == "no-picture") {
            const POINT p = PromptItem(event == "yes-picture" ? "はい(選択)" : "いいえ(選択)");
            h.MoveMouse(p.x, p.y);
            h.Click(p.x, p.y);
        }
        if (event == "wait") {
            h.RunFrames(g_nWindowFadeFrames + 1);
            return;
        }
        h.RunFrames(1);
    }

    test::SettingsGlobals globals;
    plat::TestAudio audio;
    TempGameFolder folder;
    TestHarness h;
};

// ---- the routing, as a table ----

struct Route {
    const char* name;
    std::vector<std::string> events;
    int screen;          // m_nSystemScreen afterwards
    const char* prompt;  // "" none
    int cursor;          // m_nSystemCursor afterwards (-2: not checked)
    const char* sound;   // system sound of the last event, "" none
};

class DemoMenuRoute : public DemoMenu, public testing::WithParamInterface<Route> {};

TEST_P(DemoMenuRoute, EventsInStateAndSoundsOut) {
    const Route& r = GetParam();
    Start();
    for (size_t i = 0; i < r.events.size(); ++i) {
        if (i + 1 == r.events.size()) E().m_strLastSystemSE.clear();
        Do(r.events[i]);
    }
    EXPECT_EQ(E().m_nSystemScreen, r.screen);
    EXPECT_EQ(std::string(E().m_pszPrompt ? E().m_pszPrompt : ""), r.prompt);
    if (r.cursor != -2) {
        EXPECT_EQ(E().m_nSystemCursor, r.cursor);
    }
    EXPECT_EQ(E().m_strLastSystemSE, r.sound);
    EXPECT_TRUE(h.Running());
    EXPECT_TRUE(h.platform.messageBox.shown.empty());
}

const std::vector<std::string> kMenuOpen = {"right", "wait"};
std::vector<std::string> Then(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// The keys go through the items in reading order (top row first, left
// before right) and wrap: from none lit, Down lights "セーブ"; Up from there
// goes to "閉じる", then to "終了".
const std::vector<std::string> kQuitAsked = Then(kMenuOpen, {"down", "up", "up", "enter"});
const std::vector<std::string> kQuitShown = Then(kQuitAsked, {"wait", "wait"});

// Item numbers (m_nSystemCursor): the menu's rows.
constexpr int kSave = 0, kConfig = 2, kTitle = 4, kClose = 5, kQuickSave = 7;

const Route kRoutes[] = {
    // The item form opens with no item lit.
    {"RightClickOpensTheMenu", {"right"}, 1, "", -1, ""},
    // Escape is the demo's menu hot key: it opens the menu and does not cancel it again.
    {"EscapeHotKeyOpensTheMenu", {"esc", "wait"}, 1, "", -1, ""},
    {"EscapeClosesTheMenu", Then(kMenuOpen, {"esc"}), 0, "", -2, "キャンセルSE"},
    {"RightClickClosesTheMenu", Then(kMenuOpen, {"right"}), 0, "", -2, "キャンセルSE"},
    {"DownLightsTheFirstItem", Then(kMenuOpen, {"down"}), 1, "", kSave, "カーソルSE"},
    {"UpWithNoItemLitLightsTheFirstItem", Then(kMenuOpen, {"up"}), 1, "", kSave, "カーソルSE"},
    {"DownGoesInReadingOrder", Then(kMenuOpen, {"down", "down", "down"}), 1, "", kQuickSave, "カーソルSE"},
    {"UpFromTheFirstItemWrapsToTheLast", Then(kMenuOpen, {"down", "up"}), 1, "", kClose, "カーソルSE"},
    {"DownFromTheLastItemWrapsToTheFirst", Then(kMenuOpen, {"down", "up", "down"}), 1, "", kSave, "カーソルSE"},
    {"TheCloseItemCloses", Then(kMenuOpen, {"down", "up", "enter"}), 0, "", -2, "決定SE"},
    {"EnterBeforeTheMenuHasOpened", {"right", "enter"}, 1, "", -1, ""},
    {"EnterWithNoItemLitDoesNothing", Then(kMenuOpen, {"enter"}), 1, "", -1, ""},
    {"HeldEnterDoesNotDecide", Then(kMenuOpen, {"down", "up", "enter-held"}), 1, "", kClose, ""},
    {"TheMouseLightsAnItem", Then(kMenuOpen, {"move 戻る"}), 1, "", kTitle, "カーソルSE"},
    {"TheMouseOffTheItemsLightsNone", Then(kMenuOpen, {"move 戻る", "off-items"}), 1, "", -1, ""},
    {"AClickOffTheItemsDoesNothing", Then(kMenuOpen, {"move コンフィグ", "off-rows"}), 1, "", kConfig, ""},
    {"AClickOnTheItemDecides", Then(kMenuOpen, {"move 終了", "click 終了"}), 6, "終了しますか？", 1, "決定SE"},
    {"GameEndAsksToQuit", kQuitAsked, 6, "終了しますか？", 1, "決定SE"},
    {"TitleAsksToSuspend", Then(kMenuOpen, {"move 戻る", "enter"}), 5, "ゲームを中断しますか？", 1, "決定SE"},
    {"TheStatusItemOpensTheStatusScreen", Then(kMenuOpen, {"move ステータス", "click ステータス"}), 11, "", -2,
     "決定SE"},
    // The prompt answers only once it has faded in, after the menu has faded out.
    {"EnterWhileThePromptFadesIn", Then(kQuitAsked, {"enter"}), 6, "終了しますか？", 1, ""},
    {"EscapeWhileThePromptFadesIn", Then(kQuitAsked, {"wait", "esc"}), 6, "終了しますか？", 1, ""},
    {"TwoEntersInOneFrameAskOnce", Then(kMenuOpen, {"down", "up", "up", "enter-twice"}), 6, "終了しますか？", 1,
     "決定SE"},
    {"PromptUpMovesToYes", Then(kQuitShown, {"up"}), 6, "終了しますか？", 0, "カーソルSE"},
    {"PromptDownOnNoIsSilent", Then(kQuitShown, {"down"}), 6, "終了しますか？", 1, ""},
    {"PromptNoReturnsToTheGame", Then(kQuitShown, {"enter"}), 0, "", -2, ""},
    {"PromptEscapeReturnsToTheGame", Then(kQuitShown, {"esc"}), 0, "", -2, ""},
    {"PromptRightClickReturnsToTheGame", Then(kQuitShown, {"right"}), 0, "", -2, ""},
    {"PromptNoPictureReturnsToTheGame", Then(kQuitShown, {"no-picture"}), 0, "", -2, ""},
    {"PromptYesPictureAnswers", Then(kQuitShown, {"yes-picture"}), 6, "", 0, "カーソルSE"},
};

INSTANTIATE_TEST_SUITE_P(Table, DemoMenuRoute, testing::ValuesIn(kRoutes),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the fades, frame by frame ----

TEST_F(DemoMenu, TheMenuFadesInThenThePromptAfterItHasFadedOut) {
    Start();
    CEngine& e = E();
    const int full = g_nWindowFadeFrames;
    h.RightClick(400, 100);
    for (int i = 1; i <= full + 2; ++i) {
        h.RunFrames(1);
        EXPECT_EQ(e.m_nMenuFade, std::min(i, full)) << "frame " << i;
    }
    // The quit item: the menu fades out first, the prompt's box only then.
    for (uint32_t key : {plat::VK_DOWN, plat::VK_UP, plat::VK_UP, plat::VK_RETURN}) h.Key(key);
    h.RunFrames(1);
    ASSERT_STREQ(e.m_pszPrompt, "終了しますか？");
    // (The decide took one off the full menu fade, so that a second decide
    // in the same frame does nothing.)
    EXPECT_EQ(e.m_nMenuFade, full - 2);
    for (int i = full - 2; i > 0; --i) {
        EXPECT_EQ(e.m_nMenuFade, i);
        EXPECT_EQ(e.m_nPromptFade, 0) << "menu fade " << i;
        h.RunFrames(1);
    }
    // The frame that closes the menu opens the box by its first step.
    EXPECT_EQ(e.m_nMenuFade, 0);
    for (int i = 1; i <= full + 2; ++i) {
        EXPECT_EQ(e.m_nPromptFade, std::min(i, full)) << "frame " << i;
        h.RunFrames(1);
    }
    // Drawn in the window: the box's answers, "いいえ" lit.
    const POINT no = PromptItem("いいえ(選択)");
    const POINT yes = PromptItem("はい(選択)");
    const uint32_t lit = h.platform.window.Pixel(no.x - 30, no.y - 10);
    const uint32_t unlit = h.platform.window.Pixel(yes.x - 30, yes.y - 10);
    EXPECT_NE(lit, unlit) << h.DumpWindowImage("demo-prompt");
    // "いいえ" takes the player back; the box fades out.
    h.Key(plat::VK_RETURN);
    h.RunFrames(1);
    EXPECT_EQ(e.m_pszPrompt, nullptr);
    EXPECT_EQ(e.m_nPromptFade, full - 1);
    EXPECT_EQ(e.m_nSystemFade, 0);
}

TEST_F(DemoMenu, EveryItemIsThereAndDrawnLitUnderTheMouseAlone) {
    Start();
    h.RightClick(400, 100);
    h.RunFrames(g_nWindowFadeFrames + 1);
    const CSceneLayout& layout = *E().m_pMenuLayout;
    EXPECT_TRUE(layout.GetItemRect("選択肢").IsEmpty()) << "the item form has no row area";
    // Inside an item's box, left of its text: the lit picture's fill is far
    // bluer than the quiet one.
    auto blue = [&](int item) {
        const RECT r = layout.GetItemRect(CEngine::MENU_ROWS[item].item);
        return static_cast<int>(h.platform.window.Pixel(r.left + 6, (r.top + r.bottom) / 2) & 0xFF);
    };
    constexpr int kItems = static_cast<int>(std::size(CEngine::MENU_ROWS));
    std::vector<int> quiet;
    for (int i = 0; i < kItems; ++i) {
        ASSERT_FALSE(layout.GetItemRect(CEngine::MENU_ROWS[i].item).IsEmpty()) << i;
        EXPECT_GT(layout.GetItemImageSize(CEngine::MENU_ROWS[i].item).cx, 0) << i;
        quiet.push_back(blue(i));
    }
    for (int i = 0; i < kItems; ++i) {
        const POINT p = test::MenuItemCentre(E(), CEngine::MENU_ROWS[i].item);
        h.MoveMouse(p.x, p.y);
        h.RunFrames(1);
        ASSERT_EQ(E().m_nSystemCursor, i);
        for (int j = 0; j < kItems; ++j) {
            if (j == i) {
                EXPECT_GT(blue(j), quiet[j] + 40) << i << h.DumpWindowImage("demo-menu");
            } else {
                EXPECT_EQ(blue(j), quiet[j]) << i << " lights " << j;
            }
        }
    }
}

// ---- the answers that end the game ----

TEST_F(DemoMenu, GameEndYesFadesToBlackAndClosesTheWindowWithoutASecondQuestion) {
    Start();
    CEngine& e = E();
    for (const char* event : {"right", "wait", "down", "up", "up", "enter", "wait", "wait", "up", "enter"}) Do(event);
    ASSERT_EQ(e.m_pszPrompt, nullptr);
    ASSERT_EQ(e.m_nSystemScreen, 6);
    // The fade to black, by the frame, then the close.
    int last = e.m_nSystemFade;
    for (int i = 0; i < g_nDialogFadeFrames && h.Running(); ++i) {
        h.RunFrames(1);
        if (!h.Running()) break;
        EXPECT_GE(e.m_nSystemFade, last);
        last = e.m_nSystemFade;
    }
    EXPECT_EQ(last, g_nDialogFadeFrames);
    EXPECT_EQ(h.platform.window.Pixel(400, 300), 0xFF000000u) << h.DumpWindowImage("demo-quit");
    // A second close request (the player's own, or the fade's next frame)
    // asks nothing and closes once.
    h.Post(plat::Message{plat::WM_CLOSE, 0, 0});
    h.RunFrames(5);
    EXPECT_FALSE(h.Running());
    EXPECT_TRUE(h.platform.messageBox.shown.empty());
    EXPECT_EQ(h.app.GetExitCode(), 0);
}

TEST_F(DemoMenu, TitleYesFadesToBlackAndResetsTheGame) {
    Start();
    CEngine& e = E();
    for (const char* event : {"right", "wait", "move 戻る", "enter", "wait", "wait", "up", "enter"}) Do(event);
    ASSERT_EQ(e.m_pszPrompt, nullptr);
    ASSERT_EQ(e.m_nSystemScreen, 5);
    h.RunFrames(g_nDialogFadeFrames - 1);
    EXPECT_EQ(e.m_nSystemFade, g_nDialogFadeFrames);
    EXPECT_EQ(h.platform.window.Pixel(400, 300), 0xFF000000u) << h.DumpWindowImage("demo-title");
    h.RunFrames(2);
    EXPECT_EQ(e.m_nSystemScreen, 0);
    EXPECT_EQ(e.m_nMode, MODE_TITLE);
    EXPECT_EQ(e.m_pScript, nullptr) << "the game was reset";
    EXPECT_TRUE(h.Running());
}

}  // namespace
