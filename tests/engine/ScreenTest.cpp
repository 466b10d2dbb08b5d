// The modal-screen interface: installing, replacing and ending screens, the
// screen step of the per-frame update, forwarding and click-region picking.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"

namespace {

// A screen that records every call into a shared trace and runs an optional
// action from inside its Update.
class MockScreen : public CScreen {
public:
    // The trace is borrowed and the destructor still writes to it, so a test must declare its
    // Trace before the CEngine that owns the screen. Locals are destroyed in reverse order, which
    // leaves the trace alive for the last entry.
    MockScreen(std::string name, std::vector<std::string>* trace) : m_name(std::move(name)), m_pTrace(trace) {}
    ~MockScreen() override { m_pTrace->push_back(m_name + ".~"); }

    // Only the ticks are recorded; the two other arguments are dropped. When onUpdate is set, its
    // return value takes the place of result.
    int Update(int ticks, int, int) override {
        m_pTrace->push_back(m_name + ".Update " + std::to_string(ticks));
        if (onUpdate) {
            // The action may delete this screen: copy what is needed first.
            std::function<int()> action = onUpdate;
            return action();
        }
        return result;
    }
    void OnWindowMessage(uint32_t message, uintptr_t, intptr_t) override {
        m_pTrace->push_back(m_name + ".Message " + std::to_string(message));
    }
    void OnMouseMove(uint32_t, int x, int y) override {
        m_pTrace->push_back(m_name + ".Move " + std::to_string(x) + "," + std::to_string(y));
    }
    int OnKeyDown(uint32_t key, uint32_t, uint32_t) override {
        m_pTrace->push_back(m_name + ".Key " + std::to_string(key));
        // Consuming 'A' and no other key lets a test tell a key the screen used from one it was
        // given and left to the engine.
        return key == 'A';
    }
    int OnCancel() override {
        m_pTrace->push_back(m_name + ".Cancel");
        return 1;
    }
    void Draw(int, int) override { m_pTrace->push_back(m_name + ".Draw"); }
    const char* GetName() override { return m_name.c_str(); }

    // What Update returns when no action is set: nonzero keeps the screen, 0 tells the engine it
    // has finished.
    int result = 1;
    std::function<int()> onUpdate;

private:
    std::string m_name;
    std::vector<std::string>* m_pTrace;
};

// A screen that overrides nothing but its destructor.
class BareScreen : public CScreen {
public:
    // The flag belongs to the test and must outlive the screen, since it is written only on
    // destruction.
    explicit BareScreen(bool* deleted) : m_pDeleted(deleted) {}
    ~BareScreen() override { *m_pDeleted = true; }

private:
    bool* m_pDeleted;
};

using Trace = std::vector<std::string>;

// The calls go through a CScreen reference, so they reach the base versions that BareScreen leaves
// alone. Update returning 0 means "finished", so a screen must override it to stay open. GetName
// gives an empty string, not null.
TEST(Screen, BaseOperationsDoNothing) {
    bool deleted = false;
    BareScreen screen(&deleted);
    CScreen& base = screen;
    EXPECT_EQ(base.Update(1, 0, 0), 0);
    EXPECT_EQ(base.OnKeyDown('A', 1, 0), 0);
    EXPECT_EQ(base.OnCancel(), 0);
    EXPECT_STREQ(base.GetName(), "");
}

// SetScreen takes ownership of the raw pointer and deletes the screen it replaces. Passing the
// current screen again has to be a no-op, otherwise the engine would delete the object it is about
// to keep.
TEST(Screen, SetScreenReplacesAndDeletes) {
    Trace trace;
    CEngine engine;
    engine.SetScreen(nullptr);  // nothing to delete
    auto* a = new MockScreen("a", &trace);
    engine.SetScreen(a);
    engine.SetScreen(a);  // the current screen again: kept
    EXPECT_EQ(engine.m_pScreen.get(), a);
    EXPECT_TRUE(trace.empty());
    engine.SetScreen(new MockScreen("b", &trace));
    EXPECT_EQ(trace, (Trace{"a.~"}));
    engine.SetScreen(nullptr);
    EXPECT_EQ(trace, (Trace{"a.~", "b.~"}));
    EXPECT_EQ(engine.m_pScreen, nullptr);
}

// The result 0 is acted on inside the same engine Update: the screen is deleted, m_pScreen becomes
// null and the mode goes from 18 back to 0. The 2 passed to the engine arrives unchanged as the
// ticks.
TEST(Screen, FinishedScreenIsDeletedInTheSameFrame) {
    Trace trace;
    CEngine engine;
    engine.m_nMode = 18;
    auto* a = new MockScreen("a", &trace);
    a->result = 0;
    engine.SetScreen(a);
    engine.Update(2, 0, 0);
    EXPECT_EQ(trace, (Trace{"a.Update 2", "a.~"}));
    EXPECT_EQ(engine.m_pScreen, nullptr);
    EXPECT_EQ(engine.m_nMode, 0);
}

// The inherited Update returns 0, so the first frame already deletes the screen and resets the
// mode from 14 to 0.
TEST(Screen, ScreenOverridingNothingEndsAtOnce) {
    bool deleted = false;
    CEngine engine;
    engine.m_nMode = 14;
    engine.SetScreen(new BareScreen(&deleted));
    engine.Update(1, 0, 0);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(engine.m_nMode, 0);
}

// A screen may call SetScreen while its own Update is still on the stack. The engine must then
// hold the old screen until that call returns: "a returns" stands before "a.~" in the trace. The
// new screen gets its first Update on the next frame, and the mode stays 17.
TEST(Screen, ReplacingItselfFromUpdateKeepsTheReplacement) {
    Trace trace;
    CEngine engine;
    engine.m_nMode = 17;
    auto* a = new MockScreen("a", &trace);
    a->onUpdate = [&engine, &trace]() {
        engine.SetScreen(new MockScreen("b", &trace));
        trace.push_back("a returns");  // no member of a is touched
        return 1;
    };
    engine.SetScreen(a);
    engine.Update(1, 0, 0);
    // a is deleted once its Update has returned, b is current.
    EXPECT_EQ(trace, (Trace{"a.Update 1", "a returns", "a.~"}));
    ASSERT_NE(engine.m_pScreen, nullptr);
    EXPECT_STREQ(engine.m_pScreen->GetName(), "b");
    EXPECT_EQ(engine.m_nMode, 17);
    engine.Update(1, 0, 0);
    EXPECT_EQ(trace.back(), "b.Update 1");
}

// The returned 0 ends whatever screen is current when Update comes back, not just the one that
// returned it. So b is deleted without ever having had an Update, after a, and the mode returns to
// 0.
TEST(Screen, ReplacingItselfAndReturningZeroDropsTheReplacement) {
    Trace trace;
    CEngine engine;
    engine.m_nMode = 17;
    auto* a = new MockScreen("a", &trace);
    a->onUpdate = [&engine, &trace]() {
        engine.SetScreen(new MockScreen("b", &trace));
        return 0;
    };
    engine.SetScreen(a);
    engine.Update(1, 0, 0);
    EXPECT_EQ(trace, (Trace{"a.Update 1", "a.~", "b.~"}));
    EXPECT_EQ(engine.m_pScreen, nullptr);
    EXPECT_EQ(engine.m_nMode, 0);
}

// Leaving the mode retires the screen, and the 1 returned afterwards does not bring it back. The
// deletion still waits for the end of the call, so code after SetMode can run inside the screen.
TEST(Screen, ChangingTheModeFromUpdateDeletesTheScreenAfterTheCall) {
    Trace trace;
    CEngine engine;
    engine.m_nMode = 14;
    auto* a = new MockScreen("a", &trace);
    a->onUpdate = [&engine, &trace]() {
        engine.SetMode(0);
        trace.push_back("after SetMode");
        return 1;
    };
    engine.SetScreen(a);
    engine.Update(3, 0, 0);
    EXPECT_EQ(trace, (Trace{"a.Update 3", "after SetMode", "a.~"}));
    EXPECT_EQ(engine.m_pScreen, nullptr);
    EXPECT_EQ(engine.m_nMode, 0);
}

// SetScreen(b) marks the running a for deletion after its Update; SetScreen(a) must take that mark
// off again, or m_pScreen would point to a deleted object. The trace shows that b alone was
// destroyed.
TEST(Screen, ReinstallingARetiredScreenKeepsItAlive) {
    Trace trace;
    CEngine engine;
    auto* a = new MockScreen("a", &trace);
    a->onUpdate = [&engine, &trace, a]() {
        auto* b = new MockScreen("b", &trace);
        engine.SetScreen(b);
        engine.SetScreen(a);  // back again: b goes, a stays current
        return 1;
    };
    engine.SetScreen(a);
    engine.m_nMode = 17;
    engine.Update(1, 0, 0);
    EXPECT_EQ(trace, (Trace{"a.Update 1", "b.~"}));
    EXPECT_EQ(engine.m_pScreen.get(), a);
}

// While m_nSystemScreen is nonzero the engine withholds updates and input but keeps the screen.
// ForwardUpdate returns 0 here without meaning "finished": no "a.~" appears, and the same screen
// goes on once the value is 0 again.
TEST(Screen, OpenSystemScreenFreezesTheScreen) {
    Trace trace;
    CEngine engine;
    engine.m_nMode = 17;
    engine.SetScreen(new MockScreen("a", &trace));
    engine.m_nSystemScreen = 1;  // the menu
    engine.Update(1, 0, 0);
    EXPECT_FALSE(engine.ForwardWindowMessage(0x0102, 'x', 0));
    EXPECT_FALSE(engine.ForwardMouseMove(0, 1, 2));
    EXPECT_FALSE(engine.ForwardKeyDown('A', 1, 0));
    EXPECT_FALSE(engine.ForwardCancel());
    EXPECT_EQ(engine.ForwardUpdate(1, 0, 0), 0);
    // Still drawn under the system screen.
    EXPECT_TRUE(engine.ForwardDraw(0, 0));
    EXPECT_EQ(trace, (Trace{"a.Draw"}));

    engine.m_nSystemScreen = 0;
    engine.Update(1, 0, 0);
    EXPECT_TRUE(engine.ForwardWindowMessage(0x0102, 'x', 0));
    EXPECT_TRUE(engine.ForwardMouseMove(0, 1, 2));
    EXPECT_TRUE(engine.ForwardKeyDown('A', 1, 0));   // consumed
    // The key does reach the screen, as "a.Key 66" in the trace shows. False only says that the
    // screen did not consume it.
    EXPECT_FALSE(engine.ForwardKeyDown('B', 1, 0));  // left to the engine
    EXPECT_TRUE(engine.ForwardCancel());
    EXPECT_EQ(trace,
              (Trace{"a.Draw", "a.Update 1", "a.Message 258", "a.Move 1,2", "a.Key 65", "a.Key 66", "a.Cancel"}));
}

// The screen is skipped only once the system screen's fade has reached g_nDialogFadeFrames: with
// 20 frames it is drawn at 19 and not at 20. The test counts relative to the global, so it does
// not depend on its current value. The trace size staying at 2 proves that no further Draw came.
TEST(Screen, RenderDrawsTheScreenUnlessASystemScreenCoversIt) {
    Trace trace;
    CEngine engine;
    engine.m_nMode = 17;
    engine.SetScreen(new MockScreen("a", &trace));
    engine.Render(0, 0);
    EXPECT_EQ(trace, (Trace{"a.Draw"}));
    // Under a system screen that is still fading in the screen is drawn too.
    engine.m_nSystemScreen = 2;
    engine.m_nSystemFade = g_nDialogFadeFrames - 1;
    engine.Render(0, 0);
    EXPECT_EQ(trace.size(), 2u);
    // Fully covered: not drawn.
    engine.m_nSystemFade = g_nDialogFadeFrames;
    engine.Render(0, 0);
    EXPECT_EQ(trace.size(), 2u);
    // A movie draws nothing.
    engine.m_nSystemScreen = 0;
    engine.m_nSystemFade = 0;
    engine.m_nMode = 15;
    engine.Render(0, 0);
    EXPECT_EQ(trace.size(), 2u);
}

// With m_pScreen null the forwarders must report false instead of calling through it, so that the
// engine handles the input itself.
TEST(Screen, NoScreenNoForwarding) {
    CEngine engine;
    EXPECT_FALSE(engine.ForwardMouseMove(0, 1, 2));
    EXPECT_FALSE(engine.ForwardDraw(0, 0));
    EXPECT_FALSE(engine.ForwardKeyDown('A', 1, 0));
}

// The inner scope destroys the engine before the trace is read, so the entry can only come from
// the engine releasing the screen it owns.
TEST(Screen, ShutdownAndDestructorDeleteTheScreen) {
    Trace trace;
    {
        CEngine engine;
        engine.SetScreen(new MockScreen("a", &trace));
    }
    EXPECT_EQ(trace, (Trace{"a.~"}));
}

// ---- click regions picked by colour ----

TEST(PickRegionByColor, DistanceIgnoresTheTopByte) {
    // The distance is the sum of the absolute differences of the three low bytes. In the first
    // case these are 3, 2 and 1, giving 6; black against white gives 3 x 255 = 765.
    struct Case {
        uint32_t a, b;
        int distance;
    } cases[] = {
        {0xFF102030, 0x00132231, 6},
        {0x00000000, 0xFFFFFFFF, 765},
        {0x12345678, 0x12345678, 0},
        {0x000000FF, 0x00FF0000, 510},
    };
    for (const Case& c : cases) EXPECT_EQ(ColorDistance(c.a, c.b), c.distance) << std::hex << c.a << " " << c.b;
}

// A region matches when it lies on the given layer and its key is less than 16 away from the
// colour. The hover receives the index in m_regions, not the region's last value. For 0x0000FF00
// region 2 is exact and region 3 is 1 away, yet 3 is chosen: the last match wins, not the closest.
TEST(PickRegionByColor, LastMatchOnTheLayerWins) {
    struct Case {
        const char* what;
        uint32_t color;
        int layer;
        int hover;
    } cases[] = {
        {"exact key of region 0", 0x000000FF, 1, 0},   {"distance 15 matches", 0x000000F0, 1, 0},
        {"distance 16 does not", 0x000000EF, 1, -1},   {"two regions match: the later", 0x0000FF00, 2, 3},
        {"another layer's region", 0x00FF0000, 1, -1}, {"top byte ignored", 0xFF0000FF, 1, 0},
    };
    for (const Case& c : cases) {
        CEngine engine;
        engine.m_regions = {
            CClickRegion{0, 0x000000FF, 1, 10},
            CClickRegion{0, 0x00FF0000, 2, 20},
            CClickRegion{0, 0x0000FF00, 2, 30},
            CClickRegion{0, 0x0000FE00, 2, 40},
        };
        engine.m_nHover = -1;
        engine.PickRegionByColor(c.color, c.layer);
        EXPECT_EQ(engine.m_nHover, c.hover) << c.what;
    }
    // No match leaves the hover as it was.
    CEngine engine;
    engine.m_regions = {CClickRegion{0, 0x000000FF, 1, 10}};
    // The list has one region, so 5 could not result from a match; it can only survive if nothing
    // is written.
    engine.m_nHover = 5;
    engine.PickRegionByColor(0x00FFFFFF, 1);
    EXPECT_EQ(engine.m_nHover, 5);
}

// Both the window state and the stored setting must stay, since changing just one would leave them
// disagreeing.
TEST(ToggleScreenMode, RefusedDuringAMovie) {
    CEngine engine;
    engine.m_nMode = 15;
    engine.m_nConfig[0] = 1;
    engine.m_bWindowed = true;
    engine.ToggleScreenMode();
    EXPECT_TRUE(engine.m_bWindowed);
    EXPECT_EQ(engine.m_nConfig[0], 1);
}

}  // namespace
