// The demo's mansion map in the whole program: the map fades in, a hovered
// room lights its frame and shows its name and message, a click types out
// the after-move message, and after the fade-out the room's event script
// runs with the event marked done and one action point spent.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "media/SceneLayout.h"
#include "platform/Audio.h"
#include "screens/MapScreen.h"
#include "support/DemoStory.h"
#include "support/TempGameFolder.h"
#include "support/TestHarness.h"

namespace {

class DemoMap : public testing::Test {
protected:
    DemoMap() {
        plat::SetAudio(&audio);
        std::filesystem::copy(
            DEMO_GAME_DIR, folder.Path(),
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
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

}  // namespace
