// The demo game's opening scene drawn by the whole program: the mansion
// fades in behind the first page, and the girl stands over it later.
#include <gtest/gtest.h>

#include <filesystem>

#include "media/Animation.h"
#include "platform/Audio.h"
#include "support/DemoCopy.h"
#include "support/DemoStory.h"
#include "support/TempGameFolder.h"
#include "support/TestHarness.h"

namespace {

class DemoScene : public testing::Test {
protected:
    DemoScene() {
        plat::SetAudio(&audio);
        testsupport::CopyDemoGame(folder.Path());
        test::MakeDemoStoryOpening(folder.Path());  // the story from start-up
    }
    ~DemoScene() override { plat::SetAudio(nullptr); }

    plat::TestAudio audio;
    TempGameFolder folder;
    TestHarness h;
};

}  // namespace

TEST_F(DemoScene, TheMansionStandsBehindTheFirstPage) {
    ASSERT_TRUE(h.Start(folder.Path()));
    ASSERT_TRUE(h.Turn());
    CEngine& e = h.Frame();
    // Halfway through the background's fade the sky is darker than at its end.
    for (int i = 0; i < 600 && !e.m_ppLayerAnim.empty() && e.m_pLayerElapsed[0] < 30; ++i) h.RunFrames(1);
    ASSERT_EQ(e.m_pLayerTransition[0], 1);
    const uint32_t half = h.platform.window.Pixel(100, 60);
    for (int i = 0; i < 600 && e.m_nMode != MODE_CLICK_LINE && e.m_nMode != MODE_CLICK_PAGE; ++i) h.RunFrames(1);
    h.RunFrames(2);
    ASSERT_TRUE(e.m_ppLayerAnim[0]);
    EXPECT_EQ(e.m_pLayerTransition[0], 0);
    // The sky a tenth of the way down: blue near 45.
    const uint32_t sky = h.platform.window.Pixel(100, 60);
    EXPECT_NEAR(static_cast<int>(sky & 0xFF), 45, 4) << h.DumpWindowImage("demo-scene-sky");
    EXPECT_LT(half & 0xFF, sky & 0xFF);
}
