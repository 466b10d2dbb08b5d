// The frame clock and one pass of the frame loop.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "media/Animation.h"
#include "media/SceneLayout.h"
#include "platform/TestPlatform.h"
#include "support/SettingsGlobals.h"
#include "support/TempGameFolder.h"

using Step = CEngine::FrameStep;

// A time t lies in sixtieth t * 60 / 1000 rounded down, and the result is the difference of two
// such numbers, capped at 60. From 16 to 34 that is 0 to 2, two frames. From 17 to 33 both ends
// are in sixtieth 1, so none.
TEST(FramesSince, CountsBoundariesOfTheSixtyHertzGrid) {
    const struct {
        uint32_t last, now;
        int frames;
        const char* what;
    } cases[] = {
        {0, 16, 0, "not yet a boundary"},
        {0, 17, 1, "the first boundary (16.67 ms)"},
        {16, 34, 2, "only 18 ms, but two boundaries"},
        {17, 33, 0, "16 ms between two boundaries"},
        {1000, 1000, 0, "the same moment"},
        {0, 3000, 60, "three seconds: at most sixty"},
        {0xFFFFFFFAu, 10, 1, "across the wrap after 2^32 ms"},
        {0xFFFFFF00u, 0x100, 31, "512 ms across the wrap"},
        {0xFFFF0000u, 0x7FFF0000u, 60, "half the counter's range ahead"},
        {4000000000u, 4000000050u, 3, "products far beyond 32 bits"},
    };
    // Across the wrap the grid carries on from last instead of restarting at 0. 0xFFFFFFFA is 6 ms
    // before the wrap and 10 lies after it, with one boundary between them at 4, hence one frame.
    for (const auto& c : cases) EXPECT_EQ(CEngine::FramesSince(c.last, c.now), c.frames) << c.what;
}

namespace {

// Installs the platform for the scope's lifetime without owning it, so the platform object must
// outlive the scope.
struct PlatformScope {
    explicit PlatformScope(plat::TestPlatform& p) { plat::Set(&p); }
    ~PlatformScope() { plat::Set(nullptr); }
};

// Fixture that is also the engine's frame probe: RunFrame reports its steps to OnFrameStep, and
// the tests compare the recorded list.
class FrameLoop : public testing::Test, public CEngine::IFrameProbe {
protected:
    FrameLoop() : scope(platform) {
        platform.window.Create(g_nScreenWidth, g_nScreenHeight, "");
        // EXPECT and not ASSERT, because gtest's fatal assertions return from the function and do
        // not compile in a constructor.
        EXPECT_TRUE(engine.CreateDisplay(&platform.window, true));
        engine.m_pFrameProbe = this;
    }
    // The step is recorded before the hook runs, so a hook that changes the mode or the clock
    // still leaves its own step in the list.
    void OnFrameStep(Step step, int ticks) override {
        steps.emplace_back(step, ticks);
        if (onStep) onStep(step);
    }
    plat::FakeClock& clock() { return platform.clock; }

    plat::TestPlatform platform;
    // Member order matters: scope comes after the platform it points to and before the engine, so
    // the engine is both built and destroyed while the platform is installed.
    PlatformScope scope;
    CEngine engine;
    std::vector<std::pair<Step, int>> steps;
    std::function<void(Step)> onStep;
};

}  // namespace

TEST(MsToNextFrame, ReachesTheNextBoundaryAndNoFurther) {
    const struct {
        uint32_t last, now, ms;
    } cases[] = {
        {1000, 1000, 17},  // 1000 ms is boundary 60; boundary 61 is at 1016.67
        {1000, 1016, 1},
        {0, 0, 17},
        {0, 16, 1},
        {17, 17, 17},
        {0xFFFFFFFAu, 0xFFFFFFFEu, 6},  // the boundary after the wrap, at 4
    };
    // From 17 the next boundary is at 33.33 ms, first reached at the whole millisecond 34, hence
    // 17.
    for (const auto& c : cases) EXPECT_EQ(CEngine::MsToNextFrame(c.last, c.now), c.ms) << c.last << " " << c.now;
    // Everywhere, across the wrap too: no boundary before, one at the end.
    uint32_t seed = 5;
    // The fixed seed gives the same 20000 pairs on each run. Odd rounds take last from the whole
    // 32-bit range, even rounds from the final 256 ms before the wrap, so that now often falls
    // beyond it.
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 1103515245u + 12345u;
        const uint32_t last = i % 2 ? seed : 0xFFFFFF00u + (seed & 0xFF);
        const uint32_t now = last + (seed >> 20) % 17;
        // MsToNextFrame is checked only while now is still in last's sixtieth, the situation in
        // which RunFrame sleeps. Pairs that already crossed a boundary are skipped.
        if (CEngine::FramesSince(last, now) != 0) continue;
        const uint32_t ms = CEngine::MsToNextFrame(last, now);
        // A wait of 0 would let the loop spin without sleeping, and would make the now + ms - 1
        // check below look before now.
        ASSERT_GE(ms, 1u);
        ASSERT_EQ(CEngine::FramesSince(last, now + ms - 1), 0) << last << " " << now;
        ASSERT_EQ(CEngine::FramesSince(last, now + ms), 1) << last << " " << now;
    }
}

TEST_F(FrameLoop, WithinTheSameSixtiethItSleepsToTheNextBoundaryAndDoesNothing) {
    clock().now = 1000;
    engine.m_dwLastTick = 1000;
    EXPECT_TRUE(engine.RunFrame(0, 0));
    EXPECT_EQ(clock().sleeps, std::vector<uint32_t>{17});
    // The last tick stays put when no frame is due. Moving it on each idle pass would be harmless
    // only because boundaries, not elapsed milliseconds, are counted.
    EXPECT_EQ(engine.m_dwLastTick, 1000u);
    EXPECT_TRUE(steps.empty());
    EXPECT_TRUE(platform.window.copies.empty());
}

TEST_F(FrameLoop, EveryStepReceivesTheFrameCountInOrder) {
    engine.m_dwLastTick = 16;
    clock().now = 34;
    EXPECT_TRUE(engine.RunFrame(5, 6));
    const std::vector<std::pair<Step, int>> want = {
        {Step::Fades, 2}, {Step::Update, 2}, {Step::Pictures, 2}, {Step::Render, 2}, {Step::Present, 2}};
    EXPECT_EQ(steps, want);
    EXPECT_EQ(engine.m_dwLastTick, 34u);
    EXPECT_TRUE(clock().sleeps.empty());
    EXPECT_FALSE(platform.window.copies.empty());  // the dirty rows went out
}

TEST_F(FrameLoop, PausedStatesRunNoFrameAndTheFirstFrameAfterGetsAtMostSixty) {
    const struct {
        const char* what;
        std::function<void(CEngine&, bool)> set;
    } states[] = {
        {"suspended", [](CEngine& e, bool on) { e.m_bSuspended = on; }},
        {"minimised", [](CEngine& e, bool on) { e.m_bVisible = !on; }},
        {"display not ready", [](CEngine& e, bool on) { e.m_bReady = !on; }},
    };
    // The pause leaves m_dwLastTick alone, so the 3000 ms are still outstanding afterwards: 180
    // boundaries, cut to 60 by FramesSince. Each state is switched off again before the next one
    // is tried.
    for (const auto& s : states) {
        steps.clear();
        engine.m_dwLastTick = clock().now;
        s.set(engine, true);
        clock().Advance(3000);
        EXPECT_FALSE(engine.RunFrame(0, 0)) << s.what;
        EXPECT_TRUE(steps.empty()) << s.what;
        s.set(engine, false);
        EXPECT_TRUE(engine.RunFrame(0, 0)) << s.what;
        ASSERT_FALSE(steps.empty()) << s.what;
        EXPECT_EQ(steps.front().second, 60) << s.what << ": not 180";
    }
    // A paused RunFrame returns false without sleeping, unlike the idle pass within a sixtieth,
    // which sleeps and returns true.
    EXPECT_TRUE(clock().sleeps.empty());
}

TEST_F(FrameLoop, SlowWorkGoesToTheLagAccountNotToTheGame) {
    clock().now = 10000;
    engine.m_dwLastTick = 10000 - 17;
    engine.m_nLagFrames = 0;
    // Half a second of loading inside the update, then a render of 40 ms.
    onStep = [&](Step s) {
        if (s == Step::Update) {
            clock().Advance(500);
            // 30 is the count from 10000 to 10500, so the frame's own time was already stored as
            // the last tick before the update ran. Counted from 9983 it would be 32.
            EXPECT_EQ(engine.ResyncClock(), 30);
        }
        if (s == Step::Render) clock().Advance(40);
    };
    EXPECT_TRUE(engine.RunFrame(0, 0));
    EXPECT_FALSE(engine.m_bResyncPending);
    // The 40 ms render adds the boundaries from 10500 to 10540, sixtieths 630 to 632, so the
    // account ends at 32. In a demo, Wait shortens its waits by these lost frames.
    EXPECT_EQ(engine.m_nLagFrames, 30 + CEngine::FramesSince(10500, 10540));
    EXPECT_EQ(engine.m_dwLastTick, 10540u);
    // The next frame counts only from there.
    onStep = nullptr;
    steps.clear();
    clock().Advance(17);
    EXPECT_TRUE(engine.RunFrame(0, 0));
    // 10540 to 10557 goes from sixtieth 632 to 633: one tick, with none of the slow work counted
    // again.
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.front().second, 1);
}

TEST_F(FrameLoop, DuringAMovieOnlyTheFadesStep) {
    engine.m_nMode = MODE_MOVIE;
    engine.m_dwLastTick = 0;
    clock().now = 50;
    EXPECT_TRUE(engine.RunFrame(0, 0));
    EXPECT_EQ(steps, (std::vector<std::pair<Step, int>>{{Step::Fades, 3}}));

    // A movie started by the update: nothing is drawn and the resync waits.
    engine.m_nMode = MODE_RUN;
    steps.clear();
    platform.window.copies.clear();
    engine.m_bResyncPending = true;
    onStep = [&](Step s) {
        // The mode changes at the last step before drawing, so RunFrame has to look at the mode
        // again after Pictures and not only at the start of the frame.
        if (s == Step::Pictures) engine.m_nMode = MODE_MOVIE;
    };
    clock().Advance(17);
    EXPECT_TRUE(engine.RunFrame(0, 0));
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps.back().first, Step::Pictures);
    EXPECT_TRUE(engine.m_bResyncPending);
    EXPECT_TRUE(platform.window.copies.empty());
}

TEST_F(FrameLoop, RepaintSendsTheWholeScreenOnlyWhenShown) {
    const plat::Rect whole{0, 0, g_nScreenWidth, g_nScreenHeight};
    // Sends out whatever is still dirty first, so that the copies seen below can come only from
    // Repaint.
    engine.Present();
    platform.window.copies.clear();
    engine.m_bVisible = false;
    engine.Repaint(0, 0);
    EXPECT_TRUE(platform.window.copies.empty());
    engine.m_bVisible = true;
    engine.m_nMode = MODE_MOVIE;
    engine.Repaint(0, 0);
    EXPECT_TRUE(platform.window.copies.empty());
    engine.m_nMode = MODE_RUN;
    engine.Repaint(0, 0);
    // Nothing is dirty here, yet the whole screen is copied: Repaint does not depend on the dirty
    // rows.
    EXPECT_EQ(platform.window.copies, std::vector<plat::Rect>{whole});
}

TEST_F(FrameLoop, SuspendingRepaintsAndTheMenuLoopSuspends) {
    // Read beforehand because setting up the display may already have invalidated the window;
    // entering and leaving the menu loop add two between them.
    const int before = platform.window.invalidations;
    engine.OnWindowMessage(plat::WM_ENTERMENULOOP, 0, 0);
    EXPECT_TRUE(engine.m_bSuspended);
    engine.OnWindowMessage(plat::WM_EXITMENULOOP, 0, 0);
    EXPECT_FALSE(engine.m_bSuspended);
    EXPECT_EQ(platform.window.invalidations, before + 2);
}

// Step 7 and 8 of a frame: the pictures of the layers below the layer count
// (current and outgoing) and the two faces advance by the frame's ticks; the
// faces are placed at the window items "顔" and "顔2", at (0, 0) without one.
TEST_F(FrameLoop, LayerPicturesAndFacesAdvanceByTheFrame) {
    test::SettingsGlobals globals;
    TempGameFolder folder;
    folder.Write("a.anm", "SIZE 20 10\nFRAME\nTIME 100\nFRAME END\nFRAME\nTIME 100\nFRAME END\n");
    folder.Write("window.scn", "CONTROL\nNAME 顔\nPOS 100 200 160 260\nCONTROL END\n");
    g_nLayerCount = 2;
    auto anm = [&] { return Owned<CAnimation>(new CAnimation(&engine, -1, "a.anm", "", 0)); };
    // Three slots against a layer count of 2: a loop bounded by the vector's size would advance
    // slot 2 and fail the check for 0. The slots left unset must be passed over.
    engine.m_ppLayerAnim.resize(3);
    engine.m_ppLayerPrevAnim.resize(3);
    engine.m_ppLayerAnim[0] = anm();
    engine.m_ppLayerPrevAnim[1] = anm();
    engine.m_ppLayerAnim[2] = anm();  // beyond the layer count
    engine.m_pWindowLayout.reset(new CSceneLayout(&engine, "window.scn"));
    engine.m_pFaces[0] = anm();
    engine.m_pFaces[1] = anm();

    engine.m_dwLastTick = 0;
    clock().now = 50;
    ASSERT_TRUE(engine.RunFrame(0, 0));
    // 50 ms after tick 0 is exactly boundary 3, so each advanced picture stands at 3, well inside
    // its first frame of TIME 100.
    EXPECT_EQ(engine.m_ppLayerAnim[0]->m_nTime, 3);
    EXPECT_EQ(engine.m_ppLayerPrevAnim[1]->m_nTime, 3);
    EXPECT_EQ(engine.m_ppLayerAnim[2]->m_nTime, 0);
    EXPECT_EQ(engine.m_pFaces[0]->m_nTime, 3);
    EXPECT_EQ(engine.m_pFaces[1]->m_nTime, 3);
    EXPECT_EQ(engine.m_pFaces[0]->GetLeft(), 100);
    EXPECT_EQ(engine.m_pFaces[0]->GetTop(), 200);
    EXPECT_EQ(engine.m_pFaces[1]->GetLeft(), 0);
    EXPECT_EQ(engine.m_pFaces[1]->GetTop(), 0);

    // Without a window layout both faces go to the corner.
    engine.m_pFaces[0]->SetPosition(30, 40, 1.0f, 0);
    // Moves the face off the corner so that the (0, 0) expected below can come only from
    // AdvanceLayerPictures placing it again.
    engine.m_pWindowLayout.reset();
    engine.AdvanceLayerPictures(2);
    EXPECT_EQ(engine.m_pFaces[0]->GetLeft(), 0);
    EXPECT_EQ(engine.m_pFaces[0]->GetTop(), 0);
    EXPECT_EQ(engine.m_pFaces[0]->m_nTime, 5);
    EXPECT_EQ(engine.m_ppLayerAnim[0]->m_nTime, 5);
    EXPECT_EQ(engine.m_ppLayerAnim[2]->m_nTime, 0);
}
