// The demo played as a game by the whole program: its logos with the logo
// voice, the title with its music, "スタート" into the story, the story's end
// back to the title, and a scene replayed from the gallery that comes back to
// the same entry.
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <mutex>
#include <set>
#include <string>

#include "media/SceneLayout.h"
#include "platform/Audio.h"
#include "screens/FlashbackScreen.h"
#include "screens/MapScreen.h"
#include "screens/TitleScreen.h"
#include "support/DemoCopy.h"
#include "support/SettingsGlobals.h"
#include "support/TempGameFolder.h"
#include "support/TestHarness.h"

namespace {

class DemoTitle : public testing::Test {
protected:
    DemoTitle() {
        plat::SetAudio(&audio);
        testsupport::CopyDemoGame(folder.Path());
        g_dwTitleVoicePlayed = 0;
        ResetTitleState();
        g_nFlashbackCategory = g_nFlashbackPage = g_nFlashbackCursor = 0;
    }
    ~DemoTitle() override { plat::SetAudio(nullptr); }

    void Start() {
        ASSERT_TRUE(h.Start(folder.Path()));
        ASSERT_TRUE(h.Turn());
        ASSERT_TRUE(h.app.m_bStarted);
    }
    CEngine& E() { return h.Frame(); }
    bool Playing(int channel) {
        std::lock_guard<std::recursive_mutex> lock(E().m_csSound);
        return E().IsSoundPlaying(channel);
    }
    template <class Pred>
    bool RunUntil(Pred pred, int limit = 2000) {
        for (int i = 0; i < limit && h.Running(); ++i) {
            if (pred()) return true;
            h.RunFrames(1);
        }
        return pred();
    }
    void Press(uint32_t key) {
        h.Key(key);
        h.RunFrames(1);
    }
    CTitleScreen* Title() { return dynamic_cast<CTitleScreen*>(E().m_pScreen.get()); }
    CFlashbackScreen* Gallery() { return dynamic_cast<CFlashbackScreen*>(E().m_pScreen.get()); }
    // On the map: a room with an event not visited yet (else the first with
    // one) is hovered and clicked; its message is clicked away.
    void VisitARoom() {
        auto* map = dynamic_cast<CMapScreen*>(E().m_pScreen.get());
        if (!map) return;
        int place = -1;
        for (int i = 0; i < static_cast<int>(map->m_pPlaces.size()); ++i) {
            if (map->m_pPlaces[i].m_strScript.empty()) continue;
            const bool seen = rooms.count(map->m_pLayout->GetItem(i).m_strName) != 0;
            if (place < 0 || (!seen && rooms.count(map->m_pLayout->GetItem(place).m_strName) != 0)) place = i;
        }
        if (place < 0) return;
        const RECT r = map->m_pLayout->GetItemRect(place);
        const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        if (!map->m_strMessage.empty()) {
            h.Click(x, y);
        } else if (map->m_nState == CMapScreen::STATE_CHOOSE) {
            h.MoveMouse(x, y);
            h.RunFrames(1);
            if (map->m_nSelected == place) {
                rooms.insert(map->m_pLayout->GetItem(place).m_strName);
                h.Click(x, y);
            }
        }
    }
    std::set<std::string> rooms;
    // Plays the running script to its end: Enter through the text and the
    // timer choices, the first row of every choice.  True when the engine is
    // back in mode 17.
    bool PlayToTheEnd() {
        for (int i = 0; i < 6000 && h.Running(); ++i) {
            const int mode = E().m_nMode;
            if (mode == MODE_TITLE) return true;
            if (mode == MODE_CLICK_LINE || mode == MODE_CLICK_PAGE || mode == MODE_TIMER_SELECT) {
                h.Key(plat::VK_RETURN);
            } else if (mode == MODE_MAP) {
                VisitARoom();
            } else if (mode == MODE_TIMED_WAIT && E().m_pScreen && E().m_strScript == "scenario\\investigate.adv") {
                // The investigation screens are played by their own tests:
                // the story is ended here as its last row would end it.
                E().EndGame();
            } else if (mode == MODE_SOUND_WAIT) {
                audio.AdvanceAll(1u << 22);  // the sound waited for plays to its end
            } else if (mode == MODE_CHOICE) {
                h.Key(plat::VK_DOWN);
                h.RunFrames(1);
                h.Key(plat::VK_RETURN);
            }
            h.RunFrames(1);
        }
        ADD_FAILURE() << "the script waits in mode " << E().m_nMode << " at " << E().m_strScript << " row "
                      << E().m_nPos;
        return false;
    }

    test::SettingsGlobals globals;
    plat::TestAudio audio;
    TempGameFolder folder;
    TestHarness h;
};

TEST_F(DemoTitle, LogosTitleStoryAndBack) {
    Start();
    // No opening script: the logos, with the logo voice as the first one has faded in.
    ASSERT_EQ(E().m_nMode, MODE_LOGO);
    auto* logo = dynamic_cast<CLogoScreen*>(E().m_pScreen.get());
    ASSERT_NE(logo, nullptr);
    EXPECT_FALSE(Playing(kSoundChannelVoice));
    ASSERT_TRUE(RunUntil([&] { return logo->m_nCount >= g_nFadeFrames; }));
    EXPECT_TRUE(Playing(kSoundChannelVoice)) << "the logo voice";
    EXPECT_EQ(logo->m_nLogo, 0);
    // The first logo runs its 180 ticks, then the second follows; a click skips it.
    ASSERT_TRUE(RunUntil([&] { return logo->m_nLogo == 1; }, 400));
    h.Click(400, 300);
    ASSERT_TRUE(RunUntil([&] { return E().m_nMode == MODE_TITLE; }, 10));

    // The title with its music; it fades in, then Down selects "スタート".
    ASSERT_NE(Title(), nullptr);
    EXPECT_EQ(E().m_mapLoopFiles[kSoundChannelMusic], "bgm\\kiri_theme.ogg");
    EXPECT_TRUE(h.platform.messageBox.shown.empty());
    ASSERT_TRUE(RunUntil([&] { return Title()->m_nState == 1; }, 100));
    Press(plat::VK_DOWN);
    EXPECT_EQ(g_nTitleItem, TITLE_START);
    EXPECT_EQ(E().m_strLastSystemSE, "カーソルSE");
    Press(plat::VK_RETURN);
    EXPECT_EQ(E().m_strLastSystemSE, "決定SE");
    EXPECT_EQ(Title()->m_nState, 2);
    // After the fade the story runs.
    ASSERT_TRUE(RunUntil([&] { return E().m_nMode != MODE_TITLE; }, 100));
    EXPECT_EQ(E().m_strScript, "scenario\\mainScript.adv");
    EXPECT_FALSE(E().m_bOpeningScript);

    // The story played to its end comes back to the title, which starts afresh.
    ASSERT_TRUE(PlayToTheEnd());
    ASSERT_NE(Title(), nullptr);
    EXPECT_EQ(Title()->m_nState, 0);
    EXPECT_EQ(g_nTitleItem, -1);
    // The scenes the story went through are unlocked in the gallery's list.
    EXPECT_NE(E().GetUnlockFlags(LIST_FLASHBACK, 0), 0);  // the whole story
    EXPECT_NE(E().GetUnlockFlags(LIST_FLASHBACK, 1), 0);  // the hall
    EXPECT_NE(E().GetUnlockFlags(LIST_FLASHBACK, 2), 0);  // the study (the first choice)
    EXPECT_TRUE(h.platform.messageBox.shown.empty());
}

TEST_F(DemoTitle, AReplayedSceneComesBackToTheGallery) {
    Start();
    for (int logo = 0; logo < 2; ++logo) {  // a click skips each logo
        h.Click(400, 300);
        h.RunFrames(2);
    }
    ASSERT_TRUE(RunUntil([&] { return E().m_nMode == MODE_TITLE; }, 10));
    ASSERT_TRUE(RunUntil([&] { return Title() && Title()->m_nState == 1; }, 100));
    // The hall was seen in an earlier game.
    E().UnlockByName(LIST_FLASHBACK, "scenario\\hall.adv");

    // "おまけ" (the fourth row) opens the extras page, its first row the gallery.
    for (int i = 0; i < 4; ++i) Press(plat::VK_DOWN);
    ASSERT_EQ(g_nTitleItem, TITLE_EXTRAS);
    Press(plat::VK_RETURN);
    EXPECT_EQ(g_nTitleMenu, 1);
    EXPECT_EQ(g_nTitleItem, -1);
    Press(plat::VK_DOWN);
    ASSERT_EQ(g_nTitleItem, TITLE_FLASHBACK);
    Press(plat::VK_RETURN);
    ASSERT_TRUE(RunUntil([&] { return Gallery() != nullptr; }, 100));
    CFlashbackScreen* gallery = Gallery();
    EXPECT_EQ(E().m_mapLoopFiles[kSoundChannelMusic], "bgm\\library.ogg");
    EXPECT_EQ(gallery->Entries(), 2);  // category 0: the story and the hall
    EXPECT_EQ(gallery->Rate(), 50);    // one of them seen
    ASSERT_TRUE(RunUntil([&] { return Gallery()->State() == CFlashbackScreen::ACTIVE; }, 100));

    // The story is locked: Enter on it does nothing.  The hall replays.
    Press(plat::VK_RETURN);
    EXPECT_EQ(Gallery()->State(), CFlashbackScreen::ACTIVE);
    Press(plat::VK_RIGHT);
    EXPECT_EQ(g_nFlashbackCursor, 1);
    Press(plat::VK_RETURN);
    EXPECT_EQ(Gallery()->State(), CFlashbackScreen::FADE_TO_REPLAY);
    ASSERT_TRUE(RunUntil([&] { return E().m_nMode != MODE_TITLE; }, 100));
    EXPECT_TRUE(E().m_bReplay);
    EXPECT_EQ(g_nTitleReturn, 4);
    EXPECT_EQ(E().m_strScript, "scenario\\hall.adv");

    // Its end brings the gallery back at the same entry, not the title.
    ASSERT_TRUE(PlayToTheEnd());
    ASSERT_NE(Gallery(), nullptr);
    EXPECT_EQ(g_nTitleReturn, -1);
    EXPECT_EQ(g_nFlashbackCategory, 0);
    EXPECT_EQ(g_nFlashbackPage, 0);
    EXPECT_EQ(g_nFlashbackCursor, 1);
    EXPECT_TRUE(E().m_bReplay);
    ASSERT_TRUE(RunUntil([&] { return Gallery()->State() == CFlashbackScreen::ACTIVE; }, 100));

    // Cancel fades back to the title, on the extras page it was opened from.
    h.RightClick(10, 10);
    h.RunFrames(1);
    EXPECT_EQ(Gallery()->State(), CFlashbackScreen::FADE_TO_TITLE);
    EXPECT_EQ(E().m_strLastSystemSE, "キャンセルSE");
    ASSERT_TRUE(RunUntil([&] { return Title() != nullptr; }, 100));
    EXPECT_FALSE(E().m_bReplay);
    EXPECT_EQ(g_nTitleMenu, 1);
    // Cancel on the extras page goes back to the main page.
    ASSERT_TRUE(RunUntil([&] { return Title()->m_nState == 1; }, 100));
    h.RightClick(10, 10);
    h.RunFrames(1);
    EXPECT_EQ(g_nTitleMenu, 0);
    EXPECT_EQ(E().m_nMode, MODE_TITLE);
    EXPECT_EQ(E().m_nSystemScreen, 0) << "the menu does not open over the title";
    EXPECT_TRUE(h.platform.messageBox.shown.empty());
}

}  // namespace
