// The engine's input handlers: which layer each message reaches, the text
// waits, the choice by mouse and keys, the hot keys, the wheel, the quick
// buttons and the quit question.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/QuickCommands.h"
#include "engine/Settings.h"
#include "media/SceneLayout.h"
#include "platform/Platform.h"
#include "platform/TestPlatform.h"
#include "support/SettingsGlobals.h"
#include "support/TempGameFolder.h"

namespace {

constexpr uint32_t kRepeat = 0x4000;

// A modal screen that records what reaches it.
class RecordingScreen : public CScreen {
public:
    explicit RecordingScreen(std::vector<std::string>* log, int keyResult = 0, const char* name = "")
        : m_log(log), m_keyResult(keyResult), m_name(name) {}
    int Update(int, int, int) override { return 1; }
    void OnMouseMove(uint32_t, int, int) override { m_log->push_back("move"); }
    void OnMouseWheel(uint32_t, int steps, int, int) override { m_log->push_back("wheel " + std::to_string(steps)); }
    void OnLButtonDown(uint32_t, int, int) override { m_log->push_back("ldown"); }
    void OnLButtonUp(uint32_t, int, int) override { m_log->push_back("lup"); }
    void OnRButtonDown(uint32_t, int, int) override { m_log->push_back("rdown"); }
    int OnKeyDown(uint32_t key, uint32_t, uint32_t) override {
        m_log->push_back("key " + std::to_string(key));
        return m_keyResult;
    }
    int OnCancel() override {
        m_log->push_back("cancel");
        return 1;
    }
    const char* GetName() override { return m_name; }

private:
    std::vector<std::string>* m_log;
    int m_keyResult;
    const char* m_name;
};

class Input : public ::testing::Test {
protected:
    void SetUp() override {
        plat::Set(&platform);
        g_nWindowFadeFrames = 10;
        // The default hot keys, whatever a game loaded before bound.
        for (int r = 0; r < kQuickCommandCount; ++r)
            g_aShortcutKeys[r] = {static_cast<int>(QUICK_COMMANDS[r].nDefaultKey), QUICK_COMMANDS[r].bDefaultShift};
        platform.window.focused = true;
        // The choice panel: rows centred in 100..300 (pitch 36), and a frame
        // item for choice 1 off the rows.
        folder.Write("select.scn", std::string("CONTROL\nNAME 選択肢\nPOS 100 100 500 300\nCONTROL END\n"
                                               "CONTROL\nNAME ウィンドウ1(選択)\nPOS 600 400 700 450\nCONTROL END\n"));
        folder.Write("window.scn", std::string("CONTROL\nNAME テキスト\nPOS 0 450 800 600\nCONTROL END\n"
                                               "CONTROL\nNAME オート\nPOS 700 420 740 440\nCONTROL END\n"));
        choiceLayout.reset(new CSceneLayout(&engine, "select.scn"));
        engine.m_pWindowLayout.reset(new CSceneLayout(&engine, "window.scn"));
    }
    void TearDown() override {
        engine.SetScreen(nullptr);
        engine.m_pChoiceLayout = nullptr;
        plat::Set(nullptr);
    }
    // An open choice of three rows; y0 = (100 + 300 - 108) / 2 = 146.
    void OpenChoice() {
        engine.m_choices = {{"北へ", 10}, {"南へ", 20}, {"東へ", 30}};
        engine.m_nMode = MODE_CHOICE;
        engine.m_pChoiceLayout = choiceLayout.get();
        engine.m_nChoiceFade = g_nWindowFadeFrames;
        engine.m_nResult = -1;
    }

    test::SettingsGlobals globals;
    plat::TestPlatform platform;
    TempGameFolder folder;
    CEngine engine;
    Owned<CSceneLayout> choiceLayout;
    std::vector<std::string> log;
};

// ---- precedence ----

struct Route {
    const char* name;
    int systemScreen;
    bool prompt;
    bool modalScreen;
    bool capture;
    const char* message;  // "ldown", "lup", "rdown", "move", "wheel", "enter", "escape"
    // what happens
    std::vector<std::string> screenLog;  // what the modal screen got
    int mode;                            // the mode afterwards (starts in the line wait, 2)
    bool captureAfter;
};

class InputRoute : public Input, public ::testing::WithParamInterface<Route> {};

TEST_P(InputRoute, ReachesTheRightLayer) {
    const Route& r = GetParam();
    engine.m_nMode = MODE_CLICK_LINE;
    engine.m_nSystemScreen = r.systemScreen;
    if (r.prompt) engine.m_pszPrompt = "終了しますか？";
    if (r.modalScreen) engine.m_pScreen.reset(new RecordingScreen(&log));
    platform.cursor.capture = r.capture;
    const std::string m = r.message;
    if (m == "ldown") engine.OnLButtonDown(0, 10, 10);
    if (m == "lup") engine.OnLButtonUp(0, 10, 10);
    if (m == "rdown") engine.OnRButtonDown(0, 10, 10);
    if (m == "move") engine.OnMouseMove(0, 10, 10);
    if (m == "wheel") engine.OnMouseWheel(0, -120, 10, 10);
    if (m == "enter") engine.OnKeyDown(plat::VK_RETURN, 1, 0);
    if (m == "escape") engine.OnKeyDown(plat::VK_ESCAPE, 1, 0);
    EXPECT_EQ(log, r.screenLog);
    EXPECT_EQ(engine.m_nMode, r.mode);
    EXPECT_EQ(platform.cursor.capture, r.captureAfter);
    engine.m_pszPrompt = nullptr;
}

const Route kRoutes[] = {
    // The game: the modal screen first, else the engine by mode (a click advances the line).
    {"ClickReachesTheScreen", 0, false, true, false, "ldown", {"ldown"}, 2, false},
    {"ClickAdvancesTheGame", 0, false, false, false, "ldown", {}, 0, false},
    {"EnterAdvancesTheGame", 0, false, false, false, "enter", {}, 0, false},
    {"WheelDownAdvancesTheGame", 0, false, false, false, "wheel", {}, 0, false},
    {"WheelReachesTheScreen", 0, false, true, false, "wheel", {"wheel 1"}, 2, false},
    {"MoveReachesTheScreen", 0, false, true, false, "move", {"move"}, 2, false},
    {"ReleaseReachesTheScreen", 0, false, true, false, "lup", {"lup"}, 2, false},
    // The screen's right button is followed by a cancel the screen is offered.
    {"RightButtonThenCancel", 0, false, true, false, "rdown", {"rdown", "cancel"}, 2, false},
    // Escape still cancels after the screen saw the key.
    {"EscapeAfterTheScreen", 0, false, true, false, "escape", {"key 27", "cancel"}, 2, false},
    // A prompt takes the mouse and keys from everything below it.
    {"PromptTakesTheClick", 6, true, true, false, "ldown", {}, 2, false},
    {"PromptTakesTheKey", 6, true, true, false, "enter", {}, 2, false},
    {"PromptTakesTheMove", 6, true, true, false, "move", {}, 2, false},
    // A system screen: the game and its modal screen get nothing.
    {"MenuTakesTheClick", 1, false, true, false, "ldown", {}, 2, false},
    {"StatusTakesTheKey", 11, false, true, false, "enter", {}, 2, false},
    {"LogTakesTheWheel", 7, false, true, false, "wheel", {}, 2, false},
    {"SaveScreenWheelDoesNothing", 2, false, true, false, "wheel", {}, 2, false},
    // A drag's capture ends with the release (screens 4 and 7 only) or a cancel.
    {"SliderReleaseEndsTheDrag", 4, false, false, true, "lup", {}, 2, false},
    {"ThumbReleaseEndsTheDrag", 7, false, false, true, "lup", {}, 2, false},
    {"OtherScreenKeepsTheCapture", 2, false, false, true, "lup", {}, 2, true},
    {"RightButtonCancelsTheDrag", 4, false, false, true, "rdown", {}, 2, false},
    {"EscapeCancelsTheDrag", 7, false, false, true, "escape", {}, 2, false},
    {"CapturedMoveInTheGameReachesTheScreen", 0, false, true, true, "move", {"move"}, 2, true},
};

INSTANTIATE_TEST_SUITE_P(Table, InputRoute, ::testing::ValuesIn(kRoutes),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- text waits ----

TEST_F(Input, EnterAdvancesOnlyOnAFirstPressDownAlsoOnRepeat) {
    for (int mode : {MODE_CLICK_LINE, MODE_CLICK_PAGE}) {
        engine.m_nMode = mode;
        engine.OnKeyDown(plat::VK_RETURN, 1, kRepeat);
        engine.OnKeyDown(plat::VK_SPACE, 1, kRepeat);
        EXPECT_EQ(engine.m_nMode, mode) << "a held Enter or Space does not advance";
        engine.OnKeyDown(plat::VK_SPACE, 1, 0);
        EXPECT_EQ(engine.m_nMode, MODE_RUN);
        engine.m_nMode = mode;
        engine.OnKeyDown(plat::VK_DOWN, 1, kRepeat);
        EXPECT_EQ(engine.m_nMode, MODE_RUN) << "a held Down keeps advancing";
    }
}

TEST_F(Input, AClickDuringTextPrintingCutsTheWait) {
    engine.m_nMode = MODE_TEXT;
    engine.OnLButtonDown(0, 5, 5);
    EXPECT_TRUE(engine.m_bClickCancel);
    // The next click or key starts from a clear flag.
    engine.m_nMode = MODE_CLICK_LINE;
    engine.OnKeyDown('Q', 1, 0);
    EXPECT_FALSE(engine.m_bClickCancel);
}

TEST_F(Input, WhileSkippingAClickOrKeyOnlyStopsSkipping) {
    engine.m_nConfig[CONFIG_SKNW] = 1;
    engine.m_nMode = MODE_CLICK_LINE;
    engine.m_bSkip = true;
    engine.OnLButtonDown(0, 5, 5);
    EXPECT_FALSE(engine.m_bSkip);
    EXPECT_EQ(engine.m_nMode, MODE_CLICK_LINE);
    engine.m_bSkip = true;
    engine.OnKeyDown(plat::VK_RETURN, 1, 0);
    EXPECT_FALSE(engine.m_bSkip);
    EXPECT_EQ(engine.m_nMode, MODE_CLICK_LINE);
}

TEST_F(Input, TheOpeningScriptEndsAtAClickOrKey) {
    for (bool key : {false, true}) {
        engine.m_bOpeningScript = true;
        engine.m_nMode = MODE_CLICK_LINE;
        if (key)
            engine.OnKeyDown(plat::VK_RETURN, 1, 0);
        else
            engine.OnLButtonDown(0, 5, 5);
        EXPECT_FALSE(engine.m_bOpeningScript);
        EXPECT_EQ(engine.m_nMode, MODE_TITLE);
    }
}

// ---- the window: hiding it and its quick buttons ----

TEST_F(Input, RightClickOnTheWindowHidesItAndAClickBringsItBack) {
    engine.m_nMode = MODE_CLICK_LINE;
    engine.m_bWindowShown = true;
    engine.m_nWindowFade = g_nWindowFadeFrames;
    engine.OnRButtonDown(0, 100, 500);
    EXPECT_TRUE(engine.m_bWindowHidden);
    // A click on a quick button of the hidden window only shows it again.
    engine.OnLButtonDown(0, 710, 430);
    EXPECT_FALSE(engine.m_bWindowHidden);
    EXPECT_FALSE(engine.m_bAuto);
    EXPECT_EQ(engine.m_nMode, MODE_CLICK_LINE);
    // Shown, the button runs its command and the click goes no further.
    engine.OnLButtonDown(0, 710, 430);
    EXPECT_TRUE(engine.m_bAuto);
    EXPECT_EQ(engine.m_nMode, MODE_CLICK_LINE);
    // Outside the buttons the click advances the text.
    engine.OnLButtonDown(0, 100, 100);
    EXPECT_EQ(engine.m_nMode, MODE_RUN);
}

TEST_F(Input, AQuickButtonWhoseCommandIsRefusedStillTakesTheClick) {
    engine.m_nMode = MODE_CLICK_LINE;
    engine.m_bWindowShown = true;
    engine.m_nWindowFade = 0;  // auto needs an open window
    engine.OnLButtonDown(0, 710, 430);
    EXPECT_FALSE(engine.m_bAuto);
    EXPECT_EQ(engine.m_nMode, MODE_CLICK_LINE);
}

// ---- the choice ----

TEST_F(Input, TheMouseHoversAndPicksAChoiceRow) {
    OpenChoice();
    engine.OnMouseMove(0, 300, 146 + 36 + 5);  // row 1
    EXPECT_EQ(engine.m_nHover, 1);
    engine.OnMouseMove(0, 300, 145);  // above the rows
    EXPECT_EQ(engine.m_nHover, -1);
    engine.OnMouseMove(0, 500, 150);  // right of the rows ([left, right))
    EXPECT_EQ(engine.m_nHover, -1);
    engine.OnMouseMove(0, 650, 420);  // the frame item of choice 1
    EXPECT_EQ(engine.m_nHover, 1);
    engine.OnMouseMove(0, 300, 146 + 2 * 36);  // row 2
    EXPECT_EQ(engine.m_nHover, 2);
    // A click off the hovered choice does nothing; on it, it takes the choice.
    engine.OnLButtonDown(0, 300, 146);
    EXPECT_EQ(engine.m_nResult, -1);
    engine.OnLButtonDown(0, 300, 146 + 2 * 36 + 35);
    EXPECT_EQ(engine.m_nResult, 30);
}

TEST_F(Input, NoChoiceIsTakenBeforeTheListHasFadedIn) {
    OpenChoice();
    engine.m_nChoiceFade = g_nWindowFadeFrames - 1;
    engine.OnMouseMove(0, 300, 150);
    engine.OnLButtonDown(0, 300, 150);
    EXPECT_EQ(engine.m_nResult, -1);
}

TEST_F(Input, TheKeysMoveTheChoiceAndWrap) {
    OpenChoice();
    engine.OnKeyDown(plat::VK_DOWN, 1, 0);
    EXPECT_EQ(engine.m_nHover, 0) << "the first key lights the first row";
    engine.OnKeyDown(plat::VK_UP, 1, kRepeat);
    EXPECT_EQ(engine.m_nHover, 2) << "up wraps, also on repeat";
    engine.OnKeyDown(plat::VK_DOWN, 1, 0);
    EXPECT_EQ(engine.m_nHover, 0);
    engine.OnKeyDown(plat::VK_DOWN, 1, 0);
    engine.OnKeyDown(plat::VK_RETURN, 1, kRepeat);
    EXPECT_EQ(engine.m_nResult, -1) << "a held Enter does not choose";
    engine.OnKeyDown(plat::VK_RETURN, 1, 0);
    EXPECT_EQ(engine.m_nResult, 20);
    // The taken choice is one line of the backlog.
    ASSERT_EQ(engine.m_backlog.size(), 1u);
    ASSERT_FALSE(engine.m_backlog.back().m_lines[0].empty());
    EXPECT_EQ(engine.m_backlog.back().m_lines[0].front().m_strText, "南へ");
}

TEST_F(Input, TwoDecisionsBeforeTheNextFrameTakeTheChoiceOnce) {
    OpenChoice();
    engine.OnMouseMove(0, 300, 146 + 36 + 5);  // row 1
    engine.OnLButtonDown(0, 300, 146 + 36 + 5);
    engine.OnKeyDown(plat::VK_RETURN, 1, 0);
    engine.OnKeyDown(plat::VK_SPACE, 1, 0);
    EXPECT_EQ(engine.m_nResult, 20);
    EXPECT_EQ(engine.m_backlog.size(), 1u) << "one backlog line for one choice";
}

TEST_F(Input, TheWheelInAChoiceNeverPicksIt) {
    OpenChoice();
    engine.m_nHover = 0;
    engine.OnMouseWheel(0, -120, 300, 150);  // down
    engine.OnMouseWheel(0, 120, 300, 150);   // up: the log (refused here only by its screen)
    EXPECT_EQ(engine.m_nResult, -1);
    EXPECT_EQ(engine.m_nMode, MODE_CHOICE);
}

// ---- click regions and the map: the arrow-key mouse ----

TEST_F(Input, TheArrowKeysMoveTheMouseAndStopAtTheEdge) {
    g_nScreenWidth = 800;
    g_nScreenHeight = 600;
    engine.m_nMode = MODE_CLICK_REGIONS;
    engine.m_regions = {{0, 0xFF0000, 1, 40}, {0, 0x00FF00, 1, 50}};
    platform.cursor.x = 10;
    platform.cursor.y = 590;
    engine.OnKeyDown(plat::VK_LEFT, 1, kRepeat);
    engine.OnKeyDown(plat::VK_DOWN, 1, 0);
    EXPECT_EQ(platform.cursor.x, 0);
    EXPECT_EQ(platform.cursor.y, 599);
    engine.OnKeyDown(plat::VK_RIGHT, 1, 0);
    engine.OnKeyDown(plat::VK_UP, 1, 0);
    EXPECT_EQ(platform.cursor.x, 16);
    EXPECT_EQ(platform.cursor.y, 583);
    // Enter clicks where the mouse is: the hovered region's value is taken.
    engine.m_nHover = 1;
    engine.OnKeyDown(plat::VK_RETURN, 1, kRepeat);
    EXPECT_EQ(engine.m_nResult, -1);
    engine.OnKeyDown(plat::VK_RETURN, 1, 0);
    EXPECT_EQ(engine.m_nResult, 50);
}

// ---- hot keys ----

TEST_F(Input, HotKeysMatchKeyAndShiftAndSkipRefusedCommands) {
    for (SHORTCUT_KEY& k : g_aShortcutKeys) k = {0, false};
    g_aShortcutKeys[3] = {'A', false};  // オート
    g_aShortcutKeys[4] = {'K', true};   // スキップ with Shift
    engine.m_nMode = MODE_CLICK_LINE;
    engine.m_nWindowFade = g_nWindowFadeFrames;
    engine.OnKeyDown('A', 1, kRepeat);
    EXPECT_FALSE(engine.m_bAuto) << "a repeated key is no hot key";
    platform.keys.shift = true;
    engine.OnKeyDown('A', 1, 0);
    EXPECT_FALSE(engine.m_bAuto) << "Shift held, the row without Shift does not match";
    platform.keys.shift = false;
    engine.OnKeyDown('A', 1, 0);
    EXPECT_TRUE(engine.m_bAuto);
    engine.OnKeyDown('K', 1, 0);
    EXPECT_FALSE(engine.m_bSkip);
    platform.keys.shift = true;
    engine.OnKeyDown('K', 1, 0);
    EXPECT_TRUE(engine.m_bSkip);
    EXPECT_FALSE(engine.m_bAuto) << "skip turns auto off";

    // Two rows on one key: a refused command is passed over for the next.
    platform.keys.shift = false;
    engine.m_bSkip = false;
    engine.m_bAuto = false;
    g_aShortcutKeys[0] = {'A', false};  // クイックロード, refused in a replay
    engine.m_bReplay = true;
    engine.OnKeyDown('A', 1, 0);
    EXPECT_TRUE(engine.m_bAuto);
    EXPECT_TRUE(platform.messageBox.shown.empty());
}

TEST_F(Input, AnEscapeHotKeyIsNotCancelledAgain) {
    for (SHORTCUT_KEY& k : g_aShortcutKeys) k = {0, false};
    g_aShortcutKeys[3] = {plat::VK_ESCAPE, false};  // オート on Escape
    engine.m_nMode = MODE_CLICK_LINE;
    engine.m_nWindowFade = g_nWindowFadeFrames;
    engine.m_bWindowHidden = true;
    engine.OnKeyDown(plat::VK_ESCAPE, 1, 0);
    EXPECT_TRUE(engine.m_bAuto);
    EXPECT_TRUE(engine.m_bWindowHidden) << "the cancel would have shown the window";
    // Unbound, Escape cancels: the hidden window comes back.
    g_aShortcutKeys[3] = {0, false};
    engine.OnKeyDown(plat::VK_ESCAPE, 1, 0);
    EXPECT_FALSE(engine.m_bWindowHidden);
}

// ---- the wheel ----

TEST_F(Input, TheWheelCountsWholeNotchesAndKeepsTheRest) {
    engine.m_pScreen.reset(new RecordingScreen(&log));
    engine.OnMouseWheel(0, 40, 0, 0);
    engine.OnMouseWheel(0, 40, 0, 0);
    engine.OnMouseWheel(0, 40, 0, 0);
    engine.OnMouseWheel(0, -200, 0, 0);  // one notch down, -80 left
    engine.OnMouseWheel(0, -40, 0, 0);   // -120: one more
    engine.OnMouseWheel(0, 100, 0, 0);   // 100 left
    engine.OnMouseWheel(0, -30, 0, 0);   // 70 left
    const std::vector<std::string> expected = {"wheel 0", "wheel 0", "wheel -1", "wheel 1",
                                               "wheel 1", "wheel 0", "wheel 0"};
    EXPECT_EQ(log, expected);
    engine.OnMouseWheel(0, -70, 0, 0);  // back to 0 for the other tests
}

TEST_F(Input, TheWheelAdvancesTextPrintingEitherWay) {
    engine.m_nMode = MODE_TEXT;
    engine.OnMouseWheel(0, 120, 0, 0);
    EXPECT_TRUE(engine.m_bClickCancel);
    engine.m_bClickCancel = false;
    engine.OnMouseWheel(0, 60, 0, 0);
    EXPECT_FALSE(engine.m_bClickCancel) << "half a notch is no step";
    engine.OnMouseWheel(0, -60, 0, 0);
}

// ---- cursor and quit ----

TEST_F(Input, TheCursorHidesOverAHoveredRegion) {
    EXPECT_FALSE(engine.OnSetCursor(&platform.window, 0, 0)) << "outside the client area";
    EXPECT_TRUE(engine.OnSetCursor(&platform.window, plat::HTCLIENT, 0));
    EXPECT_TRUE(platform.cursor.visible);
    engine.m_nMode = MODE_CLICK_REGIONS;
    engine.m_nHover = 0;
    EXPECT_TRUE(engine.OnSetCursor(&platform.window, plat::HTCLIENT, 0));
    EXPECT_FALSE(platform.cursor.visible);
    platform.window.focused = false;
    EXPECT_FALSE(engine.OnSetCursor(&platform.window, plat::HTCLIENT, 0));
}

TEST_F(Input, ConfirmQuitAsksUnlessTheQuitPromptWasAnswered) {
    platform.messageBox.answers = {plat::IDNO, plat::IDYES};
    EXPECT_FALSE(engine.ConfirmQuit());
    EXPECT_TRUE(engine.ConfirmQuit());
    ASSERT_EQ(platform.messageBox.shown.size(), 2u);
    EXPECT_EQ(platform.messageBox.shown[0].text, "終了しますか？");
    EXPECT_EQ(platform.messageBox.shown[0].caption, "終了");
    EXPECT_EQ(platform.messageBox.shown[0].type, plat::MB_YESNO);
    engine.m_nSystemScreen = 6;
    EXPECT_TRUE(engine.ConfirmQuit());
    EXPECT_EQ(platform.messageBox.shown.size(), 2u);
}

// ---- the meter ----

TEST_F(Input, AMeterClickSwitchesItsLayoutUnlessTheCulpritMayBeNamed) {
    folder.Write("meter0.scn", std::string("CONTROL\nNAME 犯人入力\nPOS 0 0 50 50\nCONTROL END\n"));
    folder.Write("meter1.scn", std::string("CONTROL\nNAME 犯人入力\nPOS 0 0 50 50\nCONTROL END\n"));
    engine.m_pMeterLayouts[0].reset(new CSceneLayout(&engine, "meter0.scn"));
    engine.m_pMeterLayouts[1].reset(new CSceneLayout(&engine, "meter1.scn"));
    engine.m_pMeterLayout = engine.m_pMeterLayouts[0].get();
    g_bMeterOn = true;
    engine.SetVariable("DP", 80);
    engine.m_nMode = MODE_CLICK_LINE;  // not a moment to name the culprit
    engine.OnLButtonDown(0, 10, 10);
    EXPECT_EQ(engine.m_pMeterLayout, engine.m_pMeterLayouts[1].get());
    EXPECT_EQ(engine.m_nMode, MODE_CLICK_LINE);
    // In a choice, with no culprit script to load, the click changes nothing
    // (the running game is not torn down for nothing).
    OpenChoice();
    engine.OnLButtonDown(0, 10, 10);
    EXPECT_EQ(engine.m_nMode, MODE_CHOICE);
    EXPECT_TRUE(g_bMeterOn);
    g_bMeterOn = false;
    engine.m_pMeterLayout = nullptr;
}

TEST_F(Input, AGameWithOneMeterLayoutKeepsItsMeterAfterAClick) {
    folder.Write("meter0.scn", std::string("CONTROL\nNAME 犯人入力\nPOS 0 0 50 50\nCONTROL END\n"));
    engine.m_pMeterLayouts[0].reset(new CSceneLayout(&engine, "meter0.scn"));
    engine.m_pMeterLayouts[1].reset();
    engine.m_pMeterLayout = engine.m_pMeterLayouts[0].get();
    g_bMeterOn = true;
    engine.m_nMode = MODE_CLICK_LINE;
    engine.OnLButtonDown(0, 10, 10);
    EXPECT_EQ(engine.m_pMeterLayout, engine.m_pMeterLayouts[0].get()) << "no other layout to switch to";
    g_bMeterOn = false;
    engine.m_pMeterLayout = nullptr;
}

}  // namespace

// ---- quick commands, decide and cancel ----

namespace {

struct Enabling {
    const char* name;
    int mode;
    bool skipping, replay, snapshot, opening, windowOpen;
    const char* screenName;
    const char* enabled;  // commands 0-9, '1' enabled
};

class CommandEnabling : public Input, public ::testing::WithParamInterface<Enabling> {};

TEST_P(CommandEnabling, FollowsTheModeAndTheState) {
    const Enabling& c = GetParam();
    engine.m_nMode = c.mode;
    engine.m_nConfig[CONFIG_SKNW] = 1;
    engine.m_bSkip = c.skipping;
    engine.m_bReplay = c.replay;
    if (c.snapshot) engine.m_pReturnSnapshot = {1};
    engine.m_bOpeningScript = c.opening;
    engine.m_nWindowFade = c.windowOpen ? g_nWindowFadeFrames : 0;
    if (c.screenName) engine.m_pScreen.reset(new RecordingScreen(&log, 0, c.screenName));
    std::string got;
    for (int command = 0; command < 10; ++command) got += engine.IsSystemCommandEnabled(command) ? '1' : '0';
    EXPECT_EQ(got, c.enabled);
    EXPECT_FALSE(engine.IsSystemCommandEnabled(10));
}

const Enabling kEnablings[] = {
    {"LineWait", MODE_CLICK_LINE, false, false, false, false, true, nullptr, "1111111111"},
    {"TextPrintingRefusesSaves", MODE_TEXT, false, false, false, false, true, nullptr, "1111010101"},
    {"RunningRowsOnlyAutoAndSkip", MODE_RUN, false, false, false, false, true, nullptr, "0110000000"},
    {"WindowClosed", MODE_CLICK_LINE, false, false, false, false, false, nullptr, "1001111101"},
    {"Skipping", MODE_CLICK_LINE, true, false, false, false, true, nullptr, "0010000000"},
    {"Replay", MODE_CLICK_LINE, false, true, false, false, true, nullptr, "1110000110"},
    {"ReturnSnapshot", MODE_CLICK_LINE, false, false, true, false, true, nullptr, "1111010111"},
    {"OpeningScript", MODE_CLICK_LINE, false, false, false, true, true, nullptr, "0000000000"},
    {"IconSelectSavesInAnyMode", MODE_RUN, false, false, false, false, true, "IconSelect", "0110101000"},
    {"MapCannotHideTheWindow", MODE_MAP, false, false, false, false, true, nullptr, "1111111101"},
};

INSTANTIATE_TEST_SUITE_P(Table, CommandEnabling, ::testing::ValuesIn(kEnablings),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

TEST_F(Input, AutoAndSkipAreNeverBothOn) {
    engine.m_nMode = MODE_CLICK_LINE;
    engine.m_nWindowFade = g_nWindowFadeFrames;
    engine.ExecuteSystemCommand(2);
    EXPECT_TRUE(engine.m_bSkip);
    engine.m_bSkip = true;
    engine.m_nConfig[CONFIG_SKNW] = 0;  // skip mode on unread text: not skipping now
    engine.ExecuteSystemCommand(1);
    EXPECT_TRUE(engine.m_bAuto);
    EXPECT_FALSE(engine.m_bSkip);
    engine.ExecuteSystemCommand(1);
    EXPECT_FALSE(engine.m_bAuto);
    EXPECT_FALSE(engine.m_bSkip);
}

TEST_F(Input, QuickLoadWithoutAQuickSaveSaysSo) {
    engine.m_nMode = MODE_CLICK_LINE;
    engine.ExecuteSystemCommand(3);
    ASSERT_EQ(platform.messageBox.shown.size(), 1u);
    EXPECT_EQ(platform.messageBox.shown[0].text, "クイックセーブのデータがありません");
    EXPECT_EQ(platform.messageBox.shown[0].caption, "クイックロード");
}

TEST_F(Input, CancelInTheGame) {
    // The screen's own cancel comes first and ends it.
    engine.m_nMode = MODE_CLICK_LINE;
    engine.m_pScreen.reset(new RecordingScreen(&log));
    engine.m_bWindowHidden = true;
    engine.Cancel();
    EXPECT_EQ(log, std::vector<std::string>{"cancel"});
    EXPECT_TRUE(engine.m_bWindowHidden);
    engine.SetScreen(nullptr);
    // Then a hidden window comes back.
    engine.Cancel();
    EXPECT_FALSE(engine.m_bWindowHidden);
    // A drag's capture is only released.
    platform.cursor.capture = true;
    engine.m_bWindowHidden = true;
    engine.Cancel();
    EXPECT_FALSE(platform.cursor.capture);
    EXPECT_TRUE(engine.m_bWindowHidden);
}

TEST_F(Input, DecideInTheMenuRunsItsRowOncePerFrame) {
    engine.m_nSystemScreen = 1;
    engine.m_nMode = MODE_CLICK_LINE;
    engine.m_nWindowFade = g_nWindowFadeFrames;
    engine.m_nMenuFade = g_nWindowFadeFrames - 1;
    engine.m_nSystemCursor = 11;  // オート
    engine.Decide();
    EXPECT_FALSE(engine.m_bAuto) << "not before the menu has opened";
    engine.m_nMenuFade = g_nWindowFadeFrames;
    engine.Decide();
    EXPECT_TRUE(engine.m_bAuto);
    EXPECT_EQ(engine.m_nSystemScreen, 0) << "the row closes the menu before its command";
    engine.m_nSystemScreen = 1;  // the menu again, still in the same frame
    engine.m_nSystemCursor = 11;
    engine.Decide();
    EXPECT_TRUE(engine.m_bAuto) << "a second decide in the same frame does nothing";
    // クイックロード with no quick save: only the message.
    engine.m_nMenuFade = g_nWindowFadeFrames;
    engine.m_nSystemCursor = 6;
    engine.Decide();
    EXPECT_EQ(platform.messageBox.shown.size(), 1u);
    EXPECT_EQ(engine.m_nMenuFade, g_nWindowFadeFrames);
    // No row under the cursor: nothing.
    engine.m_nSystemCursor = -1;
    engine.Decide();
    EXPECT_EQ(engine.m_nMenuFade, g_nWindowFadeFrames);
}

TEST_F(Input, DecideEndsAMovieAndStopsAtAHiddenWindow) {
    engine.m_nMode = MODE_CLICK_LINE;
    engine.m_bWindowHidden = true;
    engine.Decide();
    EXPECT_EQ(engine.m_nMode, MODE_CLICK_LINE);
    engine.m_bWindowHidden = false;
    engine.m_nMode = MODE_MOVIE;
    engine.Decide();
    EXPECT_EQ(engine.m_nMode, MODE_TITLE) << "no script: the title";
}
