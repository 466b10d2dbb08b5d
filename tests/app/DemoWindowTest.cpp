// The demo game's opening text in its message window, drawn by the whole
// program: after the window's fade the speaker's name stands in the name box
// in the name colour, the first line in the text colour, and the click-wait
// icon at the window's corner once the page waits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "media/SceneLayout.h"
#include "platform/Audio.h"
#include "support/DemoCopy.h"
#include "support/DemoStory.h"
#include "support/TempGameFolder.h"
#include "support/TestHarness.h"

namespace {

class DemoWindow : public testing::Test {
protected:
    DemoWindow() {
        plat::SetAudio(&audio);
        testsupport::CopyDemoGame(folder.Path());
        test::MakeDemoStoryOpening(folder.Path());  // the story from start-up
    }
    ~DemoWindow() override { plat::SetAudio(nullptr); }

    // Pixels within 4 of that colour in each channel (alpha aside) inside
    // the rectangle: glyph tints round by one step.
    int Count(const RECT& r, uint32_t colour) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const uint32_t p = h.platform.window.Pixel(x, y);
                bool near = true;
                for (int shift : {0, 8, 16})
                    near = near && std::abs(int(p >> shift & 0xFF) - int(colour >> shift & 0xFF)) <= 4;
                n += near;
            }
        return n;
    }

    plat::TestAudio audio;
    TempGameFolder folder;
    TestHarness h;
};

}  // namespace

TEST_F(DemoWindow, OpeningTextNameAndWaitIcon) {
    ASSERT_TRUE(h.Start(folder.Path()));
    ASSERT_TRUE(h.Turn());
    CEngine& e = h.Frame();
    for (int i = 0; i < 600 && e.m_nMode != MODE_CLICK_LINE && e.m_nMode != MODE_CLICK_PAGE; ++i) h.RunFrames(1);
    h.RunFrames(2);
    ASSERT_TRUE(e.m_nMode == MODE_CLICK_LINE || e.m_nMode == MODE_CLICK_PAGE) << e.m_nMode;
    EXPECT_EQ(e.m_strSpeakerName, "葵");
    EXPECT_EQ(e.m_nWindowFade, g_nWindowFadeFrames);
    ASSERT_NE(e.m_pWindowLayout, nullptr);
    const RECT name = e.m_pWindowLayout->GetItemRect("名前");
    RECT text = e.m_pWindowLayout->GetItemRect("テキスト");
    text.bottom = text.top + e.m_nLinePitch;
    EXPECT_GT(Count(name, e.m_crName), 20) << h.DumpWindowImage("demo-window");
    EXPECT_GT(Count(text, e.m_crText), 200) << h.DumpWindowImage("demo-window");
    EXPECT_TRUE(e.m_bWaitIcon);
}
