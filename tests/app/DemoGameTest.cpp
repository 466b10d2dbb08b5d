// The built demo game played by the whole program over the test platform and
// the test sound device: it starts without a single message box, every
// system picture, layout and the click-wait icon is there, every picture a
// layout names fits the items that show it, and the theme the opening script
// starts is playing on the music channel.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>

#include "media/Animation.h"
#include "media/SceneLayout.h"
#include "platform/Audio.h"
#include "platform/TextCodec.h"
#include "support/DemoCopy.h"
#include "support/DemoStory.h"
#include "support/TempGameFolder.h"
#include "support/TestHarness.h"

namespace {

class DemoGame : public testing::Test {
protected:
    DemoGame() {
        plat::SetAudio(&audio);
        testsupport::CopyDemoGame(folder.Path());
        test::MakeDemoStoryOpening(folder.Path());  // the story from start-up
    }
    ~DemoGame() override { plat::SetAudio(nullptr); }

    // Start-up, the first idle pass (the engine's initialisation) and a few frames.
    void Start(int frames) {
        ASSERT_TRUE(h.Start(folder.Path()));
        ASSERT_TRUE(h.Turn());
        ASSERT_TRUE(h.app.m_bStarted);
        ASSERT_EQ(h.RunFrames(frames), frames);
    }
    std::string Messages() const {
        std::string all;
        for (const auto& box : h.platform.messageBox.shown) all += codec::Cp932ToUtf8(box.text) + "\n";
        return all;
    }

    plat::TestAudio audio;
    TempGameFolder folder;
    TestHarness h;
};

}  // namespace

TEST_F(DemoGame, StartsWithoutAMessageAndPlaysTheTheme) {
    Start(10);
    EXPECT_TRUE(h.platform.messageBox.shown.empty()) << Messages();
    CEngine& e = h.Frame();

    // The opening script's first line started the theme, looping, fading in.
    {
        std::lock_guard<std::recursive_mutex> lock(e.m_csSound);
        EXPECT_TRUE(e.IsSoundPlaying(kSoundChannelMusic));
    }
    ASSERT_EQ(e.m_mapLoopFiles.count(kSoundChannelMusic), 1u);
    EXPECT_EQ(e.m_mapLoopFiles.at(kSoundChannelMusic), "bgm\\kiri_theme.ogg");
    EXPECT_TRUE(e.m_channels[kSoundChannelMusic].m_bLoop);
    EXPECT_EQ(e.m_channels[kSoundChannelMusic].m_nTargetVolume, 100);
    EXPECT_GT(e.m_channels[kSoundChannelMusic].m_nVolume, 0);
    EXPECT_LT(e.m_channels[kSoundChannelMusic].m_nVolume, 100);
    // Nothing else sounds.
    for (int channel : {0, 2, 3, 4}) {
        std::lock_guard<std::recursive_mutex> lock(e.m_csSound);
        EXPECT_FALSE(e.IsSoundPlaying(channel)) << channel;
    }

    // The system pictures, the click-wait icon and the layouts the engine looks into.
    for (const CImageBuffer* picture : {e.m_pSystemImage.get(), e.m_pExtCharImage.get(), e.m_pFrameImage.get()}) {
        ASSERT_NE(picture, nullptr);
        EXPECT_TRUE(picture->HasPixels());
    }
    EXPECT_EQ(e.m_pSystemImage->m_nWidth, 256);
    EXPECT_EQ(e.m_pSystemImage->m_nHeight, 128);  // the wait-icon cells end at 128
    EXPECT_EQ(e.m_pExtCharImage->m_nWidth, 4 * e.m_pExtCharImage->m_nHeight);
    EXPECT_EQ(e.m_pFrameImage->m_nWidth, g_nScreenWidth);
    EXPECT_EQ(e.m_pFrameImage->m_nHeight, g_nScreenHeight);
    ASSERT_NE(e.m_pWaitIconAnim, nullptr);
    EXPECT_GT(e.m_pWaitIconAnim->m_nTotalTime, 0);
    const struct {
        const CSceneLayout* layout;
        const char* item;
    } items[] = {
        {e.m_pWindowLayout.get(), "テキスト"},
        {e.m_pWindowLayout.get(), "名前"},
        {e.m_pWindowLayout.get(), "カーソル"},
        {e.m_pWindowLayout.get(), "顔"},
        {e.m_pWindowLayout.get(), "顔2"},
        {e.m_pWindowLayout.get(), "オート（有効・選択）"},
        {e.m_pMenuLayout.get(), "ステータス"},
        {e.m_pPromptLayout.get(), "テキスト"},
        {e.m_pPromptLayout.get(), "はい(選択)"},
        {e.m_pPromptLayout.get(), "いいえ(非選択)"},
        {e.m_pDateLayout.get(), "日付:m月d日(w) h:n"},
        {e.m_pClickLayout.get(), "テキスト"},
        {e.m_pSelectLayouts[0].get(), "選択肢"},
        {e.m_pSelectLayouts[2].get(), "選択肢"},
        {e.m_pSelectLayouts[3].get(), "選択肢"},
    };
    for (const auto& i : items) {
        ASSERT_NE(i.layout, nullptr) << codec::Cp932ToUtf8(i.item);
        EXPECT_GE(i.layout->FindItem(i.item), 0) << i.layout->GetPath() << ": " << codec::Cp932ToUtf8(i.item);
    }
    EXPECT_EQ(e.m_pSelectLayouts[1], nullptr);
}

TEST_F(DemoGame, EveryLayoutPictureIsThereAndFitsItsItems) {
    Start(1);
    CEngine& e = h.Frame();
    std::vector<CSceneLayout*> layouts = {e.m_pWindowLayout.get(), e.m_pMenuLayout.get(), e.m_pPromptLayout.get(),
                                          e.m_pDateLayout.get(), e.m_pClickLayout.get()};
    for (const auto& choice : e.m_pSelectLayouts)
        if (choice) layouts.push_back(choice.get());
    int pictures = 0;
    for (const CSceneLayout* layout : layouts) {
        ASSERT_NE(layout, nullptr);
        const std::string name = layout->GetPath();
        EXPECT_GT(layout->GetItemCount(), 0) << name;
        // A background covers the whole screen.
        if (const CImageBuffer* bg = layout->GetBackground()) {
            ++pictures;
            EXPECT_EQ(bg->m_nWidth, g_nScreenWidth) << name;
            EXPECT_EQ(bg->m_nHeight, g_nScreenHeight) << name;
        }
        for (int i = 0; i < layout->GetItemCount(); ++i) {
            const CSceneItem& item = layout->GetItem(i);
            const std::string what = name + " " + codec::Cp932ToUtf8(item.m_strName);
            const RECT& r = item.m_rcPos;
            EXPECT_LT(r.left, r.right) << what;
            EXPECT_LT(r.top, r.bottom) << what;
            EXPECT_LE(r.right, g_nScreenWidth) << what;
            EXPECT_LE(r.bottom, g_nScreenHeight) << what;
            if (!item.m_pImage) continue;
            ++pictures;
            // The picture was found, fills the item from SRC on, and is drawn opaque.
            EXPECT_TRUE(item.m_pImage->HasPixels()) << what;
            EXPECT_LE(item.m_nSrcX + (r.right - r.left), item.m_pImage->m_nWidth) << what;
            EXPECT_LE(item.m_nSrcY + (r.bottom - r.top), item.m_pImage->m_nHeight) << what;
            EXPECT_EQ(item.m_nAlpha, 255) << what;
        }
    }
    EXPECT_GE(pictures, 20);
}
