// The icon screen on a bare engine with small layouts: the icon and target
// states as tables of scripted input, the frame's move and the cursor's
// glide, the drawing of the dimmed scene and the frame, "V" and "N" when the
// screen goes, and the bad input (no present entry, no targets, a kind of
// 99, an item with a picture but no position, a game loaded over the screen).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "screens/IconSelectScreen.h"
#include "support/DisplayFakes.h"
#include "support/ImageFixtures.h"
#include "support/ScreenFixtures.h"
#include "support/TempGameFolder.h"

namespace {

using testsupport::LayoutItem;

constexpr int W = 800, H = 600;

class Icons : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fakes.Create(engine, W, H));
        engine.CreateLayerArrays();
        std::string select = "SIZE 800 600\n";
        for (int i = 0; i < 8; ++i) {
            select += LayoutItem("選択" + std::to_string(i), 40 + 90 * i, 500, 120 + 90 * i, 580);
            select += LayoutItem("アイコン" + std::to_string(i), 48 + 90 * i, 508, 112 + 90 * i, 572);
        }
        folder.Write("system/tolvaring/select1.scn", select);
        folder.Write("system/tolvaring/target.scn",
                     "SIZE 100 30\n" + LayoutItem("領域", 0, 30, 100, 31) + LayoutItem("前", 60, 4, 78, 26) +
                         LayoutItem("次", 80, 4, 98, 26) + LayoutItem("番号", 4, 4, 56, 26));
        ClearIconTable();
        engine.SetVariable("V", 0);
        engine.SetVariable("N", 0);
    }
    void TearDown() override {
        screen.reset();
        ClearIconTable();
        g_bIconSelectBusy = false;
    }
    void Define(const std::vector<std::string>& calls) {
        for (const std::string& call : calls) engine.ExecuteCommand(call.c_str());
    }
    CIconSelectScreen& Open() {
        screen = std::make_unique<CIconSelectScreen>(&engine, 0);
        screen->Update(1, 0, 0);  // state 0 opens the icons
        return *screen;
    }
    // A key, then one update of ticks.
    int Key(uint32_t vk, int ticks = 1) {
        screen->OnKeyDown(vk, 1, 0);
        return screen->Update(ticks, 0, 0);
    }
    uint32_t Pixel(int x, int y) const { return engine.m_hBackBitmap[static_cast<size_t>(y) * W + x]; }

    TempGameFolder folder;
    test::DisplayFakes fakes;
    CEngine engine;
    std::unique_ptr<CIconSelectScreen> screen;
};

TEST_F(Icons, ArrowsSkipAbsentEntriesAndWrap) {
    Define({"lan_sen 見る (0)話す 押す (0)取る (0)開ける 触る"});
    engine.SetVariable("V", 3);
    CIconSelectScreen& s = Open();
    ASSERT_EQ(s.m_nMode, 1);
    EXPECT_EQ(s.m_nIcon, 2);
    const struct {
        uint32_t key;
        int icon;
    } steps[] = {{plat::VK_RIGHT, 5}, {plat::VK_RIGHT, 0}, {plat::VK_LEFT, 5}, {plat::VK_LEFT, 2}, {plat::VK_UP, 2}};
    for (const auto& step : steps) {
        Key(step.key);
        EXPECT_EQ(s.m_nIcon, step.icon);
    }
}

TEST_F(Icons, NoPresentEntryLeavesNothingToChoose) {
    Define({"lan_sen (0)見る"});
    CIconSelectScreen& s = Open();
    EXPECT_EQ(Key(plat::VK_RIGHT), 1);
    EXPECT_EQ(Key(plat::VK_RETURN), 1);
    EXPECT_EQ(s.m_nMode, 1);
    EXPECT_EQ(s.m_nIcon, 0);
}

// A verb without targets ends the screen on decide; "N" is the last
// target + 1 (1 when none was chosen here).
TEST_F(Icons, AVerbWithoutTargetsEndsAtOnce) {
    Define({"lan_sen 見る 話す"});
    Open();
    Key(plat::VK_RIGHT);
    EXPECT_EQ(Key(plat::VK_RETURN), 0);
    screen.reset();
    EXPECT_EQ(engine.GetVariable("V"), 2);
    EXPECT_EQ(engine.GetVariable("N"), 1);
    EXPECT_EQ(g_IconTable[0].m_dwMask, 0u) << "the table is emptied when the screen goes";
}

// Which target a verb starts on, and the frame's move of exactly ten steps.
TEST_F(Icons, StartingTargetAndTheMove) {
    struct Case {
        int v, n;    // the variables before
        int icon;    // the icon decided
        int target;  // the target it starts on
    };
    const Case cases[] = {
        {1, 3, 0, 2},  // the same verb as last time: the last target
        {2, 3, 0, 0},  // another verb: target 0
        {1, 2, 0, 0},  // the last target's bit is clear: target 0
        {1, 9, 0, 0},  // out of range: target 0
        {2, 2, 1, 0},  // entry 1 has only target 3: target 0 although its bit is clear
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "V " << c.v << " N " << c.n);
        Define({"lan_sen 見る 話す", "lan_sen1 <A-10-10-50-50> x <A-100-100-200-150>",
                "lan_sen2 x x x <A-300-300-340-340>"});
        engine.SetVariable("V", c.v);
        engine.SetVariable("N", c.n);
        CIconSelectScreen& s = Open();
        s.m_nIcon = c.icon;
        screen->OnKeyDown(plat::VK_RETURN, 1, 0);
        screen->Update(1, 0, 0);
        EXPECT_EQ(s.m_nMode, 3);
        EXPECT_EQ(s.m_nTarget, c.target);
        // Nine more steps move; the tenth arrives.
        screen->Update(9, 0, 0);
        EXPECT_EQ(s.m_nMode, 3);
        screen->Update(1, 0, 0);
        EXPECT_EQ(s.m_nMode, 2);
        EXPECT_EQ(s.m_rcTarget, g_IconTable[c.icon].m_rcTargets[c.target]);
        screen.reset();
    }
}

TEST_F(Icons, TargetsByKeysWheelAndMouse) {
    Define({"lan_sen 見る 話す", "lan_sen1 <A-10-10-50-50> x x <A-100-100-200-150>", "lan_sen2 <A-300-300-340-340>"});
    CIconSelectScreen& s = Open();
    Key(plat::VK_RETURN, 11);
    ASSERT_EQ(s.m_nMode, 2);
    EXPECT_EQ(s.m_nTargetCount, 2);
    Key(plat::VK_RIGHT, 11);
    EXPECT_EQ(s.m_nTarget, 3);
    s.OnMouseWheel(0, 1, 0, 0);  // the wheel turned down: the next target, wrapping
    s.Update(11, 0, 0);
    EXPECT_EQ(s.m_nTarget, 0);
    // The "次" button of the panel, placed at the frame's top-right.
    const POINT origin = s.TargetPanelOrigin(s.m_rcTarget);
    s.OnLButtonDown(0, origin.x + 85, origin.y + 10);
    s.Update(11, 0, 0);
    EXPECT_EQ(s.m_nTarget, 3);
    // Escape goes back to the icons; right-clicks there reach the engine.
    Key(plat::VK_ESCAPE);
    EXPECT_EQ(s.m_nMode, 1);
    EXPECT_EQ(s.OnCancel(), 0);
    // Entry 1 has one target: left and right do nothing.
    Key(plat::VK_RIGHT);
    Key(plat::VK_RETURN, 11);
    ASSERT_EQ(s.m_nMode, 2);
    Key(plat::VK_LEFT);
    EXPECT_EQ(s.m_nMode, 2);
    EXPECT_NE(s.OnCancel(), 0);
    // A click inside the frame decides.
    s.OnLButtonDown(0, 320, 320);
    EXPECT_EQ(s.Update(1, 0, 0), 0);
    screen.reset();
    EXPECT_EQ(engine.GetVariable("V"), 2);
    EXPECT_EQ(engine.GetVariable("N"), 1);
}

// The mouse cursor glides to the chosen icon's frame over ten steps; hover
// changes the icon only while no glide runs.
TEST_F(Icons, GlideAndHover) {
    Define({"lan_sen 見る 話す"});
    fakes.cursor.x = 0, fakes.cursor.y = 0;
    CIconSelectScreen& s = Open();
    EXPECT_EQ(s.m_nGlideSteps, 10);
    s.OnMouseMove(0, 48 + 90 + 10, 520);
    EXPECT_EQ(s.m_nIcon, 0) << "hover waits for the glide";
    s.Update(10, 0, 0);
    EXPECT_EQ(fakes.cursor.x, 80);
    EXPECT_EQ(fakes.cursor.y, 540);
    s.OnMouseMove(0, 48 + 90 + 10, 520);
    EXPECT_EQ(s.m_nIcon, 1);
    s.OnLButtonDown(0, 48 + 90 + 10, 520);
    EXPECT_EQ(s.Update(1, 0, 0), 0);
}

// The scene outside the target is dimmed and the frame drawn in three greys.
TEST_F(Icons, DrawsTheDimmedSceneAndTheFrame) {
    Define({"lan_sen 見る", "lan_sen1 <A-100-100-300-200>"});
    CIconSelectScreen& s = Open();
    Key(plat::VK_RETURN, 11);
    ASSERT_EQ(s.m_nMode, 2);
    engine.FillColorRect(RECT{0, 0, W, H}, 0xFFFFFFFF);
    s.Draw(0, 0);
    const uint32_t dimmed = Pixel(50, 50);  // white under a quarter of black
    EXPECT_EQ(dimmed & 0xFF, (dimmed >> 8) & 0xFF);
    EXPECT_NEAR(static_cast<int>(dimmed & 0xFF), 192, 2);
    EXPECT_EQ(Pixel(200, 150), 0xFFFFFFFFu);  // inside: as it was
    EXPECT_EQ(Pixel(100, 150), 0xFF808080u);  // the border
    EXPECT_EQ(Pixel(99, 150), 0xFF404040u);   // one outside
    EXPECT_EQ(Pixel(101, 150), 0xFF000000u);  // one inside
    EXPECT_TRUE(g_bIconSelectBusy);
    screen.reset();
    EXPECT_FALSE(g_bIconSelectBusy);
}

// A kind of 99 and an icon item with a picture but no position draw nothing
// and divide by nothing.
TEST_F(Icons, BadIconsDrawNothing) {
    folder.Write("icon.png", testsupport::BuildPngRgba(64, 64, std::vector<uint32_t>(64 * 64, 0xFFFF0000)));
    folder.Write("system/tolvaring/select1.scn",
                 "SIZE 800 600\nCONTROL\nNAME アイコン0\nIMAGE ..\\..\\icon.png\nCONTROL END\n");
    Define({"lan_sen 見る"});
    g_IconTable[0].m_nKind = 99;
    CIconSelectScreen& s = Open();
    engine.FillColorRect(RECT{0, 0, W, H}, 0xFF000000);
    s.Draw(0, 0);
    EXPECT_EQ(Pixel(0, 0), 0xFF000000u);
}

// The screen writes "V" and "N" when it goes, but not into a game loaded
// (reset) after it was made.
TEST_F(Icons, VariablesOnlyIntoTheGameOfTheScreen) {
    Define({"lan_sen 見る 話す"});
    Open();
    Key(plat::VK_RIGHT);
    engine.ResetVariables();
    engine.SetVariable("V", 7);
    engine.SetVariable("N", 5);
    screen.reset();
    EXPECT_EQ(engine.GetVariable("V"), 7);
    EXPECT_EQ(engine.GetVariable("N"), 5);
}

}  // namespace
