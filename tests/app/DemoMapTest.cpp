// The demo's mansion map in the whole program: the map fades in, a hovered
// room lights its frame and shows its name and message, a click types out
// the after-move message, and after the fade-out the room's event script
// runs with the event marked done and one action point spent; a quick save
// and load from the map keep a once-only event gone; the girl stands in the
// hall once she has been met.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "media/Animation.h"
#include "media/SceneLayout.h"
#include "platform/Audio.h"
#include "screens/MapScreen.h"
#include "support/DemoCopy.h"
#include "support/DemoStory.h"
#include "support/TempGameFolder.h"
#include "support/TestHarness.h"

namespace {

class DemoMap : public testing::Test {
protected:
    DemoMap() {
        plat::SetAudio(&audio);
        testsupport::CopyDemoGame(folder.Path());
        test::MakeDemoStoryOpening(folder.Path());  // the story from start-up
        // The opening goes straight to the map.
        folder.Write("scenario/mainScript.adv",
                     std::string("<EXP EXP=\"AP=3\">\n<MAP SRC=\"map\\mansion.csv\" MAP=\"0\">\n"));
    }
    ~DemoMap() override { plat::SetAudio(nullptr); }

    CMapScreen* Map() { return dynamic_cast<CMapScreen*>(h.Frame().m_pScreen.get()); }
    bool Near(uint32_t p, uint32_t c) {
        for (int shift : {0, 8, 16})
            if (std::abs(int(p >> shift & 0xFF) - int(c >> shift & 0xFF)) > 24) return false;
        return true;
    }

    // From the map: a room hovered, clicked, its message clicked through,
    // and the fade-out; the engine then runs the room's script.
    void Visit(int x, int y) {
        h.MoveMouse(x, y);
        h.RunFrames(3);
        h.Click(x, y);
        h.RunFrames(2);
        h.Click(x, y);  // the whole message at once
        h.RunFrames(1);
        h.Click(x, y);  // closed
        h.RunFrames(40);
    }
    // Enter through the event's text until the map is back and waits.
    bool BackOnTheMap() {
        for (int i = 0; i < 600 && h.Running(); ++i) {
            if (Map() && Map()->m_nState == CMapScreen::STATE_CHOOSE) return true;
            if (!Map()) h.Key(plat::VK_RETURN);
            h.RunFrames(1);
        }
        return false;
    }
    // "はい" on the question that just opened, once it has faded in.
    void AnswerYes() {
        h.RunFrames(40);
        ASSERT_NE(h.Frame().m_pszPrompt, nullptr);
        h.Key(plat::VK_LEFT);
        h.RunFrames(1);
        h.Key(plat::VK_RETURN);
        h.RunFrames(2);
        EXPECT_EQ(h.Frame().m_pszPrompt, nullptr);
    }

    plat::TestAudio audio;
    TempGameFolder folder;
    TestHarness h;
};

TEST_F(DemoMap, HoverClickAndTheEvent) {
    ASSERT_TRUE(h.Start(folder.Path()));
    ASSERT_TRUE(h.Turn());
    h.RunFrames(40);  // the fade-in
    CMapScreen* map = Map();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->m_nState, CMapScreen::STATE_CHOOSE);
    const int study = map->m_pLayout->FindItem("書斎");
    ASSERT_GE(study, 0);
    EXPECT_FALSE(map->m_pPlaces[static_cast<size_t>(study)].m_strScript.empty());
    EXPECT_FALSE(Near(h.platform.window.Pixel(63, 245), 0xF0D282)) << h.DumpWindowImage("map-before-hover");

    h.MoveMouse(180, 245);
    h.RunFrames(3);
    EXPECT_EQ(map->m_nSelected, study);
    EXPECT_TRUE(Near(h.platform.window.Pixel(63, 245), 0xF0D282)) << h.DumpWindowImage("map-hover");

    h.Click(180, 245);
    h.RunFrames(2);
    EXPECT_EQ(map->m_nState, CMapScreen::STATE_MOVE_MESSAGE);
    EXPECT_FALSE(map->m_strMessage.empty());
    h.Click(180, 245);  // the whole message at once
    h.RunFrames(1);
    h.Click(180, 245);  // closed
    h.RunFrames(40);    // the fade-out
    EXPECT_EQ(Map(), nullptr);
    CEngine& e = h.Frame();
    EXPECT_EQ(e.m_strScript, "scenario\\map\\study.adv");
    EXPECT_TRUE(e.TestFlag("scenario\\map\\mansion.csv", 1));
    EXPECT_EQ(e.GetVariable("AP"), 2);
}

// The map's quick buttons through the game's own save and load: the study
// (once only) is visited, the map saved; with the event flags and the action
// points then lost, the quick load rebuilds the map from the file with the
// study still gone and the dining room (unlimited) still there.
TEST_F(DemoMap, QuickSaveAndLoadKeepAOnceOnlyEventGone) {
    ASSERT_TRUE(h.Start(folder.Path()));
    ASSERT_TRUE(h.Turn());
    // Played as a game, not as the opening (which a key ends and which saves nothing).
    h.Frame().m_bOpeningScript = false;
    h.RunFrames(40);
    ASSERT_NE(Map(), nullptr);
    const int study = Map()->m_pLayout->FindItem("書斎");
    const int dining = Map()->m_pLayout->FindItem("食堂");
    ASSERT_GE(study, 0);
    ASSERT_GE(dining, 0);
    Visit(180, 245);
    CEngine& e = h.Frame();
    ASSERT_EQ(e.m_strScript, "scenario\\map\\study.adv");
    ASSERT_TRUE(BackOnTheMap());
    EXPECT_TRUE(Map()->m_pPlaces[static_cast<size_t>(study)].m_strScript.empty());
    ASSERT_EQ(e.GetVariable("AP"), 2);

    h.Click(90, 566);  // "クイックセーブ"
    h.RunFrames(1);
    AnswerYes();
    ASSERT_TRUE(e.m_bQuickSaveExists);
    EXPECT_NE(Map(), nullptr) << "the map stays after the save";

    e.m_mapEventFlags.clear();
    e.SetVariable("AP", 3);
    h.Click(200, 566);  // "クイックロード"
    h.RunFrames(1);
    AnswerYes();
    ASSERT_TRUE(BackOnTheMap());
    EXPECT_TRUE(e.TestFlag("scenario\\map\\mansion.csv", 1));
    EXPECT_EQ(e.GetVariable("AP"), 2);
    EXPECT_TRUE(Map()->m_pPlaces[static_cast<size_t>(study)].m_strScript.empty()) << "the study stays gone";
    EXPECT_EQ(Map()->m_pPlaces[static_cast<size_t>(dining)].m_strScript, "dining.adv");
    // The study cannot be entered: hovering it selects nothing.
    h.MoveMouse(180, 245);
    h.RunFrames(2);
    EXPECT_NE(Map()->m_nSelected, study);
}

// Once the girl has been met she waits in the hall: her figure stands on the
// room's bottom edge, centred, and blinks now and then.
TEST_F(DemoMap, TheGirlStandsInTheHall) {
    folder.Write("scenario/mainScript.adv",
                 std::string("<EXP EXP=\"met=1\">\n<EXP EXP=\"AP=3\">\n<MAP SRC=\"map\\mansion.csv\" MAP=\"0\">\n"));
    ASSERT_TRUE(h.Start(folder.Path()));
    ASSERT_TRUE(h.Turn());
    h.RunFrames(40);
    ASSERT_NE(Map(), nullptr);
    const int hall = Map()->m_pLayout->FindItem("広間");
    ASSERT_GE(hall, 0);
    const CMapPlace& place = Map()->m_pPlaces[static_cast<size_t>(hall)];
    ASSERT_NE(place.m_pPerson, nullptr);
    EXPECT_EQ(place.m_pPerson->m_nWidth, 48);
    EXPECT_EQ(place.m_pPerson->m_nHeight, 104);
    // The hall is (300, 160)-(500, 400): her skirt just above its bottom edge,
    // her shoes on it, the floor beside her.
    EXPECT_TRUE(Near(h.platform.window.Pixel(400, 380), 0x4660B0)) << h.DumpWindowImage("map-person");
    EXPECT_FALSE(Near(h.platform.window.Pixel(430, 380), 0x4660B0));
    // Her eyes (at 395, 317) open and close.
    bool open = false, closed = false;
    for (int i = 0; i < 200 && !(open && closed); ++i) {
        h.RunFrames(1);
        const bool dark = Near(h.platform.window.Pixel(395, 317), 0x281C1E);
        open |= dark;
        closed |= !dark;
    }
    EXPECT_TRUE(open);
    EXPECT_TRUE(closed);
}

}  // namespace
