// The per-frame update: what it marks dirty, the fades it steps, the system
// screens' fade and actions, the pause under a system screen, and the
// particles of the screen effects.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/Random.h"
#include "engine/Engine.h"
#include "media/Animation.h"
#include "media/SceneLayout.h"
#include "support/DisplayFakes.h"
#include "support/ImageFixtures.h"
#include "support/TempGameFolder.h"

namespace {

class RecordingEvents : public plat::IEvents {
public:
    std::vector<plat::Message> posted;
    int Pump(plat::IMessageSink&, bool) override { return 0; }
    void Post(const plat::Message& msg) override { posted.push_back(msg); }
};

class RecordingCursor : public test::NullCursor {
public:
    std::vector<bool> shown;
    void SetVisible(bool visible) override { shown.push_back(visible); }
};

// The display fakes with the posted messages and the cursor recorded.
class Fakes : public test::DisplayFakes {
public:
    RecordingEvents recordedEvents;
    RecordingCursor recordedCursor;
    plat::IEvents& Events() override { return recordedEvents; }
    plat::ICursor& Cursor() override { return recordedCursor; }
};

class Update : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fakes.Create(engine, kWidth, kHeight));
        engine.ClearDirty();
    }
    // Rows with a dirty span.
    int DirtyRows() const {
        int rows = 0;
        for (const DIRTY_SPAN& span : engine.m_pDirtySpans) rows += span.right > span.left;
        return rows;
    }
    bool IsDirty(int x, int y) const {
        const DIRTY_SPAN& span = engine.m_pDirtySpans[static_cast<size_t>(y)];
        return x >= span.left && x < span.right;
    }

    static constexpr int kWidth = 200, kHeight = 100;
    Fakes fakes;
    CEngine engine;
};

TEST_F(Update, IdleFrameMarksNothing) {
    engine.SetMode(3);
    engine.Update(1, 50, 50);
    EXPECT_EQ(DirtyRows(), 0);
}

TEST_F(Update, QuickButtonsRedrawWhenTheMouseEntersOrLeaves) {
    TempGameFolder folder;
    folder.Write("window.scn", std::string("CONTROL\nNAME オート\nPOS 10 10 30 20\nCONTROL END\n"
                                           "CONTROL\nNAME メニュー\nPOS 40 10 60 20\nCONTROL END\n"));
    engine.m_pWindowLayout.reset(new CSceneLayout(&engine, "window.scn"));
    engine.Update(1, 0, 0);
    engine.ClearDirty();
    engine.Update(1, 15, 15);  // enters the auto button
    EXPECT_TRUE(IsDirty(10, 10));
    EXPECT_TRUE(IsDirty(29, 19));
    EXPECT_FALSE(IsDirty(40, 10));
    engine.ClearDirty();
    engine.Update(1, 45, 15);  // from one button to the other: both redraw
    EXPECT_TRUE(IsDirty(10, 10));
    EXPECT_TRUE(IsDirty(40, 10));
    engine.ClearDirty();
    engine.Update(1, 100, 90);  // leaves
    EXPECT_TRUE(IsDirty(40, 10));
    EXPECT_FALSE(IsDirty(10, 10));
    engine.ClearDirty();
    engine.Update(1, 100, 90);  // away from both: nothing
    EXPECT_EQ(DirtyRows(), 0);
}

TEST_F(Update, ClickRegionsFollowTheLayerMasks) {
    TempGameFolder folder;
    // A picture on layer 1 whose click mask has a red and a blue pixel.
    folder.Write("pic.png", testsupport::BuildPngRgba(2, 1, {0xFF808080, 0xFF808080}));
    testsupport::BmpSpec mask;
    mask.width = 2;
    mask.height = -1;
    mask.rows = {{0, 0, 255, 255, 0, 0}};  // B, G, R: red, then blue
    folder.Write("mask.bmp", testsupport::BuildBmp(mask));
    engine.m_ppLayerAnim.resize(2);
    engine.m_ppLayerPrevAnim.resize(2);
    engine.m_pLayerTransition.assign(2, 0);
    engine.m_ppLayerAnim[1].reset(new CAnimation(&engine, 1, "pic.png", "mask.bmp", 0));
    engine.m_ppLayerAnim[1]->SetPosition(10, 20, 1.0f, 0);
    // Keys are compared with the mask colour as 0x00BBGGRR: red is 0x0000FF.
    engine.m_regions = {CClickRegion{0, 0x0000FF, 1, 5}, CClickRegion{0, 0x00FF00, 1, 9}};
    engine.SetMode(5);

    struct Case {
        int x, y, hover;
    } cases[] = {{10, 20, 0}, {11, 20, -1}, {9, 20, -1}, {10, 21, -1}, {10, 20, 0}};
    for (const Case& c : cases) {
        fakes.recordedCursor.shown.clear();
        EXPECT_EQ(engine.UpdateWait(1, c.x, c.y), 0);
        EXPECT_EQ(engine.m_nHover, c.hover) << c.x << "," << c.y;
        // The system cursor is hidden over a region (the engine draws its own).
        EXPECT_EQ(fakes.recordedCursor.shown, (std::vector<bool>{c.hover == -1})) << c.x << "," << c.y;
    }
    // A click on the hovered region chooses it: its body, then rows again.
    engine.m_nResult = 5;
    EXPECT_EQ(engine.UpdateWait(2, 10, 20), 2);
    EXPECT_EQ(engine.m_nMode, 0);
    EXPECT_TRUE(engine.m_regions.empty());
}

TEST_F(Update, EffectsAndTransitionsMarkTheScreen) {
    struct Case {
        const char* what;
        int effect;
        int transition;
        int rows;
    } cases[] = {
        {"a running screen effect", 21, 0, kHeight},
        {"a slide transition", 0, 2, kHeight},
        {"a fade marks only its pictures", 0, 1, 0},
        {"a mask marks only its pictures", 0, 19, 0},
        {"nothing", 0, 0, 0},
    };
    for (const Case& c : cases) {
        engine.ClearDirty();
        engine.m_nScreenEffect = c.effect;
        engine.m_pLayerTransition = {0, c.transition};
        engine.m_pLayerElapsed = {0, 0};
        engine.m_pLayerDuration = {0, 10};
        engine.m_ppLayerAnim.resize(2);
        engine.m_ppLayerPrevAnim.resize(2);
        engine.Update(1, 0, 0);
        EXPECT_EQ(DirtyRows(), c.rows) << c.what;
    }
}

TEST_F(Update, ClickRegionsRedrawTheCursorSquares) {
    engine.SetMode(5);
    engine.Update(1, 100, 50);  // first frame: previous position (0, 0) and (100, 50)
    engine.ClearDirty();
    engine.Update(1, 120, 60);
    EXPECT_TRUE(IsDirty(84, 34));   // (100 - 16, 50 - 16)
    EXPECT_TRUE(IsDirty(131, 81));  // (100 + 31, 50 + 31)
    EXPECT_TRUE(IsDirty(151, 91));  // (120 + 31, 60 + 31)
    EXPECT_FALSE(IsDirty(83, 34));
    EXPECT_FALSE(IsDirty(10, 10));
    EXPECT_EQ(engine.m_ptLastMouse.x, 120);
    EXPECT_EQ(engine.m_ptLastMouse.y, 60);
    // Under a system screen the engine draws no cursor.
    engine.ClearDirty();
    engine.m_nSystemScreen = 1;
    engine.Update(1, 120, 60);
    EXPECT_FALSE(IsDirty(120, 60));
}

TEST_F(Update, MenuChoiceAndPromptFadeByTheFrame) {
    const int full = g_nWindowFadeFrames;
    engine.m_nSystemScreen = 1;
    engine.Update(3, 0, 0);
    EXPECT_EQ(engine.m_nMenuFade, 3);
    engine.Update(60, 0, 0);
    EXPECT_EQ(engine.m_nMenuFade, full);

    // A prompt over the menu opens only once the menu has closed.
    engine.m_pszPrompt = "終了しますか？";
    engine.m_nSystemScreen = 6;
    engine.Update(4, 0, 0);
    EXPECT_EQ(engine.m_nMenuFade, full - 4);
    EXPECT_EQ(engine.m_nPromptFade, 0);
    // The menu reaches 0 in this frame, so the prompt rises in the same frame.
    engine.Update(full - 4, 0, 0);
    EXPECT_EQ(engine.m_nMenuFade, 0);
    EXPECT_EQ(engine.m_nPromptFade, full - 4);
    engine.m_pszPrompt = nullptr;
    engine.Update(1, 0, 0);
    EXPECT_EQ(engine.m_nPromptFade, full - 5);

    // The choice list fades in while a choice is open and no system screen is.
    engine.m_nSystemScreen = 0;
    engine.m_choices.push_back(CChoiceItem{"a", 1});
    engine.SetMode(4);
    engine.Update(2, 0, 0);
    EXPECT_EQ(engine.m_nChoiceFade, 2);
    engine.m_nSystemScreen = 1;
    engine.Update(1, 0, 0);
    EXPECT_EQ(engine.m_nChoiceFade, 1);
}

TEST_F(Update, SystemScreenFadeRisesAndFalls) {
    const int full = g_nDialogFadeFrames;
    engine.m_nSystemScreen = 2;
    engine.Update(5, 0, 0);
    EXPECT_EQ(engine.m_nSystemFade, 5);
    EXPECT_EQ(DirtyRows(), kHeight);  // a change redraws everything
    engine.Update(60, 0, 0);
    EXPECT_EQ(engine.m_nSystemFade, full);
    // At full strength nothing changes any more.
    engine.ClearDirty();
    engine.Update(1, 0, 0);
    EXPECT_EQ(DirtyRows(), 0);
    // The log leaves the fade alone.
    engine.m_nSystemScreen = 7;
    engine.Update(5, 0, 0);
    EXPECT_EQ(engine.m_nSystemFade, full);
    // Closed: it falls, never below 0.
    engine.m_nSystemScreen = 0;
    engine.Update(5, 0, 0);
    EXPECT_EQ(engine.m_nSystemFade, full - 5);
    engine.Update(60, 0, 0);
    EXPECT_EQ(engine.m_nSystemFade, 0);
}

TEST_F(Update, SystemScreenButtonsRedrawAndTheLayoutGoesWithTheFade) {
    TempGameFolder folder;
    std::string scn;
    // Items in rows of their own: 戻る y 0, 名前入力 y 2, ページ3 y 4, ページ10 y 6, 前 y 8.
    const char* items[] = {"戻る", "名前入力", "ページ3", "ページ10", "前"};
    for (int i = 0; i < 5; ++i)
        scn += std::string("CONTROL\nNAME ") + items[i] + "\nPOS 0 " + std::to_string(2 * i) + " 10 " +
               std::to_string(2 * i + 1) + "\nCONTROL END\n";
    folder.Write("system.scn", scn);
    auto rowDirty = [&](int i) { return IsDirty(0, 2 * i); };
    struct Case {
        int screen;
        bool marked[5];
    } cases[] = {
        {4, {true, true, true, false, true}},    // configuration: its own buttons and pages 0-9
        {11, {true, false, true, false, true}},  // status: pages
        {2, {true, false, false, false, true}},  // save
        {3, {true, false, false, false, true}},  // load
    };
    for (const Case& c : cases) {
        engine.m_pSystemLayout.reset(new CSceneLayout(&engine, "system.scn"));
        engine.m_nSystemScreen = c.screen;
        engine.m_nSystemFade = g_nDialogFadeFrames;  // no fade change marks everything
        engine.ClearDirty();
        engine.Update(1, 0, 0);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(rowDirty(i), c.marked[i]) << "screen " << c.screen << " " << items[i];
    }
    // Closed, the screen fades out and frees its layout only at 0.
    engine.m_nSystemScreen = 0;
    engine.Update(g_nDialogFadeFrames - 1, 0, 0);
    EXPECT_EQ(engine.m_nSystemFade, 1);
    EXPECT_NE(engine.m_pSystemLayout, nullptr);
    engine.Update(5, 0, 0);
    EXPECT_EQ(engine.m_nSystemFade, 0);
    EXPECT_EQ(engine.m_pSystemLayout, nullptr);
    // The log marks its own back button and leaves the fade alone.
    engine.m_pLogLayout.reset(new CSceneLayout(&engine, "system.scn"));
    engine.m_nSystemScreen = 7;
    engine.ClearDirty();
    engine.Update(3, 0, 0);
    EXPECT_EQ(engine.m_nSystemFade, 0);
    EXPECT_TRUE(rowDirty(0));
    EXPECT_FALSE(rowDirty(4));
}

TEST_F(Update, AnsweredQuitFadesToBlackThenClosesOnce) {
    engine.m_nSystemScreen = 6;
    engine.m_pszPrompt = "終了しますか？";
    engine.Update(60, 0, 0);
    EXPECT_EQ(engine.m_nSystemFade, 0);  // nothing while the prompt is open
    engine.m_pszPrompt = nullptr;
    engine.Update(g_nDialogFadeFrames, 0, 0);
    EXPECT_EQ(engine.m_nSystemFade, g_nDialogFadeFrames);
    EXPECT_TRUE(fakes.recordedEvents.posted.empty());  // one full black frame first
    engine.Update(1, 0, 0);
    ASSERT_EQ(fakes.recordedEvents.posted.size(), 1u);
    EXPECT_EQ(fakes.recordedEvents.posted[0].message, plat::WM_CLOSE);
    engine.Update(1, 0, 0);
    EXPECT_EQ(fakes.recordedEvents.posted.size(), 1u);
}

TEST_F(Update, AnsweredReturnToTitleEntersTheTitle) {
    engine.m_nSystemScreen = 5;
    engine.m_nSystemFade = g_nDialogFadeFrames;
    engine.m_nMode = 3;
    engine.Update(1, 0, 0);
    EXPECT_EQ(engine.m_nMode, 17);
}

TEST_F(Update, NothingRunsUnderASystemScreen) {
    struct CountingScreen : CScreen {
        int* updates;
        explicit CountingScreen(int* u) : updates(u) {}
        int Update(int, int, int) override { return ++*updates; }
    };
    int updates = 0;
    engine.m_nMode = 17;
    engine.SetScreen(new CountingScreen(&updates));
    engine.m_nScreenEffect = 31;
    engine.m_nEffectLevel = 2;
    engine.m_pParticles.assign(300, 0);
    engine.m_nSystemScreen = 1;
    engine.Update(5, 0, 0);
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(engine.m_pParticles[1], 0);
    engine.m_nSystemScreen = 0;
    engine.Update(5, 0, 0);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(engine.m_pParticles[1], 0);  // the screen's frame ends the update
}

TEST_F(Update, ParticleCountsFollowTheLevel) {
    struct Case {
        int effect, level, count;
    } cases[] = {
        {30, 0, 5},   {30, 1, 10}, {30, 2, 20},  {31, 0, 6},   {31, 1, 25},
        {31, 2, 100}, {32, 0, 6},  {33, 2, 100}, {31, 7, 100},  // a level from a save is clamped
        {31, -3, 6},
    };
    for (const Case& c : cases) {
        engine.m_nScreenEffect = c.effect;
        engine.m_nEffectLevel = c.level;
        engine.m_pParticles.assign(300, 0);
        engine.Update(1, 0, 0);
        int moved = 0;
        for (size_t k = 0; k < 100; ++k)
            moved += engine.m_pParticles[k * 3 + 1] != 0 || engine.m_pParticles[k * 3 + 2] != 0;
        EXPECT_EQ(moved, c.count) << "effect " << c.effect << " level " << c.level;
    }
}

TEST_F(Update, ParticlesWrapByTheirRules) {
    const int H = kHeight;
    // Rain: 40 a tick; past H + 128 it climbs back by 256 + 3H/2.
    engine.m_nScreenEffect = 31;
    engine.m_nEffectLevel = 0;
    engine.m_pParticles = {5, H + 100, 7};
    engine.m_pParticles.resize(300, 0);
    engine.Update(1, 0, 0);
    EXPECT_EQ(engine.m_pParticles[1], H + 140 - (256 + 3 * H / 2));
    EXPECT_GE(engine.m_pParticles[0], 0);
    EXPECT_LE(engine.m_pParticles[0], kWidth);
    // Snow: 2 a tick; past H it climbs back by 3H/2.  Sakura: 1 a tick.
    engine.m_nScreenEffect = 32;
    engine.m_pParticles.assign(300, 0);
    engine.m_pParticles[1] = H - 1;
    engine.Update(3, 0, 0);
    EXPECT_EQ(engine.m_pParticles[1], H + 5 - 3 * H / 2);
    engine.m_nScreenEffect = 33;
    engine.m_pParticles.assign(300, 0);
    engine.Update(3, 0, 0);
    EXPECT_EQ(engine.m_pParticles[1], 3);
    // Ripple: the radius grows by the ticks and restarts past H / 2.
    engine.m_nScreenEffect = 30;
    engine.m_pParticles.assign(300, 0);
    engine.m_pParticles[2] = H / 2 - 1;
    engine.Update(4, 0, 0);
    EXPECT_EQ(engine.m_pParticles[2], 3);
}

TEST_F(Update, ShakeStaysInItsRange) {
    engine.m_nScreenEffect = 25;
    rnd::Seed(7);
    for (int level = 0; level <= 2; ++level) {
        engine.m_nEffectLevel = level;
        engine.m_pParticles.assign(2, 0);
        int widest = 0;
        for (int i = 0; i < 2000; ++i) {
            engine.Update(1, 0, 0);
            for (int v : {engine.m_pParticles[0], engine.m_pParticles[1]}) {
                EXPECT_LE(v < 0 ? -v : v, 2 << level);  // half the span either way
                widest = std::max(widest, v < 0 ? -v : v);
            }
        }
        EXPECT_GE(widest, (2 << level) - 1) << level;
    }
}

}  // namespace
