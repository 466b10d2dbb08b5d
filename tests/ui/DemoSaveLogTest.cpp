// The save, load and log screens in the whole program, on the demo game:
// from the menu the game is saved into slot 3 (the slot then shows its
// thumbnail), the program quits and starts again, slot 3 is loaded and the
// game resumes on the same page; the wheel opens the log at a click wait, a
// voiced page replays its voice and Down on the newest page closes the log.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "media/Animation.h"
#include "media/SceneLayout.h"
#include "platform/Audio.h"
#include "support/DemoCopy.h"
#include "support/DemoMenu.h"
#include "support/DemoStory.h"
#include "support/SettingsGlobals.h"
#include "support/TempGameFolder.h"
#include "support/TestHarness.h"

namespace {

class DemoSaveLog : public testing::Test {
protected:
    DemoSaveLog() {
        plat::SetAudio(&audio);
        testsupport::CopyDemoGame(folder.Path());
        test::MakeDemoStoryOpening(folder.Path());  // the story from start-up
    }
    ~DemoSaveLog() override { plat::SetAudio(nullptr); }

    // A new run of the program on the folder, started as a game and waiting
    // at its first click wait with the window open.
    void Start() {
        h.reset();  // the run before has ended and let its window go
        h = std::make_unique<TestHarness>();
        ASSERT_TRUE(h->Start(folder.Path()));
        ASSERT_TRUE(h->Turn());
        ASSERT_TRUE(h->app.m_bStarted);
        E().m_bOpeningScript = false;
        ASSERT_TRUE(RunToClickWait());
        h->RunFrames(g_nWindowFadeFrames + 1);
    }
    bool RunToClickWait(int limit = 600) {
        for (int i = 0; i < limit && h->Running(); ++i) {
            if (E().m_nMode == MODE_CLICK_LINE || E().m_nMode == MODE_CLICK_PAGE) return true;
            h->RunFrames(1);
        }
        return false;
    }
    CEngine& E() { return h->Frame(); }
    void Key(uint32_t vk, int frames = 1) {
        h->Key(vk);
        h->RunFrames(frames);
    }
    // Opens the menu and chooses its item ("セーブ", "ロード", "終了").
    void MenuItem(const char* item) { test::ChooseMenuItem(*h, item, g_nDialogFadeFrames + 1); }
    // Answers the open prompt "はい" once it has faded in.
    void AnswerYes() {
        h->RunFrames(2 * g_nWindowFadeFrames + 2);
        ASSERT_NE(E().m_pszPrompt, nullptr);
        Key(plat::VK_UP);
        Key(plat::VK_RETURN, 2);
    }
    std::string PageText() {
        std::string text;
        for (const CLogLine& line : E().m_lines)
            for (const CLogRun& run : line) text += run.m_strText;
        return text;
    }

    test::SettingsGlobals globals;
    plat::TestAudio audio;
    TempGameFolder folder;
    std::unique_ptr<TestHarness> h;
};

TEST_F(DemoSaveLog, SaveIntoSlotThreeQuitStartAgainLoadItAndResumeOnTheSamePage) {
    Start();
    // Two pages on, so that the saved page is not the first one.
    for (int i = 0; i < 2; ++i) {
        Key(plat::VK_RETURN);
        ASSERT_TRUE(RunToClickWait());
    }
    const std::string page = PageText();
    const std::string script = E().m_strScript;
    const int row = E().m_nPos;
    const std::string speaker = E().m_strSpeakerName;
    ASSERT_FALSE(page.empty());

    MenuItem("セーブ");
    ASSERT_EQ(E().m_nSystemScreen, 2);
    while (E().m_nSlotCursor < 3) Key(plat::VK_DOWN);
    ASSERT_EQ(E().m_nSlotCursor, 3);
    Key(plat::VK_RETURN);
    AnswerYes();
    EXPECT_EQ(E().m_nSystemScreen, 2) << "the save screen stays open";
    ASSERT_TRUE(std::filesystem::exists(folder.Host("save/save3.dat")));
    EXPECT_TRUE(E().m_pSlotTable[3].bValid);
    EXPECT_EQ(E().m_nNewestSlot, 3);
    // The slot shows its thumbnail at once (once the prompt's box has gone).
    h->RunFrames(g_nWindowFadeFrames + 1);
    const RECT thumb = E().m_pSystemLayout->GetItemRect("サムネイル");
    ASSERT_TRUE(E().m_pSlotTable[3].pThumbnail);
    const uint32_t shown = h->platform.window.Pixel(thumb.left + 60, thumb.top + 60);
    EXPECT_EQ(shown, E().m_pSlotTable[3].pThumbnail->PixelAt(60, 60) | 0xFF000000u) << h->DumpWindowImage("save-slot3");

    // Back to the game and out of the program.
    Key(plat::VK_ESCAPE, g_nDialogFadeFrames + 1);
    ASSERT_EQ(E().m_nSystemScreen, 0);
    MenuItem("終了");
    AnswerYes();
    h->RunFrames(g_nDialogFadeFrames + 5);
    ASSERT_FALSE(h->Running());

    // Again: the load screen opens on slot 3, the last one saved.
    Start();
    ASSERT_NE(PageText(), page);
    MenuItem("ロード");
    ASSERT_EQ(E().m_nSystemScreen, 3);
    EXPECT_EQ(E().m_nSlotCursor, 3);
    ASSERT_TRUE(E().m_pSlotTable[3].bValid);
    Key(plat::VK_RETURN);
    AnswerYes();
    EXPECT_EQ(E().m_nSystemScreen, 0);
    h->RunFrames(g_nDialogFadeFrames + 2);
    EXPECT_EQ(E().m_strScript, script);
    EXPECT_EQ(E().m_nPos, row);
    EXPECT_EQ(PageText(), page);
    EXPECT_EQ(E().m_strSpeakerName, speaker);
    EXPECT_TRUE(E().m_nMode == MODE_CLICK_LINE || E().m_nMode == MODE_CLICK_PAGE);
    // And the story goes on from there.
    Key(plat::VK_RETURN);
    ASSERT_TRUE(RunToClickWait());
    EXPECT_NE(PageText(), page);
}

// What a quick save must bring back: the place in the script, the page and
// its speaker, the layers' pictures, the looping music at its volume and the
// game's variables.
struct GameState {
    std::string script, page, speaker;
    int row = 0;
    std::vector<std::string> pictures;
    std::map<int, std::string> music;
    int musicVolume = 0;
    std::map<std::string, int> variables;
    bool operator==(const GameState&) const = default;
};

TEST_F(DemoSaveLog, QuickSaveAndQuickLoadByKeysAndButtonsKeepTheGame) {
    Start();
    auto state = [&] {
        GameState g;
        g.script = E().m_strScript;
        g.page = PageText();
        g.speaker = E().m_strSpeakerName;
        g.row = E().m_nPos;
        for (const auto& layer : E().m_ppLayerAnim) g.pictures.push_back(layer ? layer->m_strAnmPath : "");
        g.music = E().m_mapLoopFiles;
        g.musicVolume = E().m_channels[1].m_nTargetVolume;
        for (const auto& [name, v] : E().m_mapIntVars)
            if (!v.m_bShared) g.variables[name] = v.m_nValue;
        return g;
    };
    auto windowButton = [&](const char* item) {
        const RECT r = E().m_pWindowLayout->GetItemRect(item);
        ASSERT_FALSE(r.IsEmpty()) << item;
        h->Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        h->RunFrames(1);
    };
    auto onward = [&](int pages) {
        for (int i = 0; i < pages; ++i) {
            Key(plat::VK_RETURN);
            ASSERT_TRUE(RunToClickWait());
        }
    };
    // On to the page where 葵 stands in front of the house, the music playing.
    for (int i = 0; i < 40 && !E().m_ppLayerAnim[1]; ++i) onward(1);
    ASSERT_TRUE(E().m_ppLayerAnim[1]) << "a character on the screen";
    ASSERT_FALSE(E().m_mapLoopFiles.empty()) << "music playing";
    h->RunFrames(g_nWindowFadeFrames + 1);

    struct Road {
        const char* name;
        bool saveByKey, loadByKey;
    };
    for (const Road road : {Road{"key S, button", true, false}, Road{"button, key L", false, true}}) {
        SCOPED_TRACE(road.name);
        const GameState saved = state();
        if (road.saveByKey)
            Key('S');
        else
            windowButton("クイックセーブ");
        AnswerYes();
        h->RunFrames(g_nWindowFadeFrames + 1);
        ASSERT_TRUE(std::filesystem::exists(folder.Host("save/qsave.dat")));
        EXPECT_TRUE(state() == saved) << "saving changes nothing";
        onward(1);
        ASSERT_FALSE(state() == saved);
        if (road.loadByKey)
            Key('L');
        else
            windowButton("クイックロード");
        AnswerYes();
        h->RunFrames(g_nDialogFadeFrames + 2);
        const GameState loaded = state();
        EXPECT_EQ(loaded.script, saved.script);
        EXPECT_EQ(loaded.row, saved.row);
        EXPECT_EQ(loaded.page, saved.page);
        EXPECT_EQ(loaded.speaker, saved.speaker);
        EXPECT_EQ(loaded.pictures, saved.pictures);
        EXPECT_EQ(loaded.music, saved.music);
        EXPECT_EQ(loaded.musicVolume, saved.musicVolume);
        EXPECT_EQ(loaded.variables, saved.variables);
        EXPECT_TRUE(E().m_nMode == MODE_CLICK_LINE || E().m_nMode == MODE_CLICK_PAGE);
        EXPECT_TRUE(E().IsSoundPlaying(1)) << "the music plays on";
    }
}

TEST_F(DemoSaveLog, TheWheelOpensTheLogAVoiceReplaysAndDownClosesIt) {
    Start();
    // On to the page after 小夜's voiced greeting.
    for (int i = 0; i < 40 && h->Running(); ++i) {
        if (!E().m_backlog.empty() && !E().m_backlog.back().m_strVoice.empty()) break;
        Key(plat::VK_RETURN);
        ASSERT_TRUE(RunToClickWait());
    }
    ASSERT_FALSE(E().m_backlog.empty());
    ASSERT_FALSE(E().m_backlog.back().m_strVoice.empty()) << "the demo has a voiced page";
    h->RunFrames(2);  // (the click that ended that page stopped its voice)
    h->Post(plat::Message{plat::WM_MOUSEWHEEL, static_cast<uintptr_t>(120) << 16, (100 << 16) | 400});
    h->RunFrames(1);
    ASSERT_EQ(E().m_nSystemScreen, 7);
    EXPECT_EQ(E().m_nLogCursor, static_cast<int>(E().m_backlog.size()) - 1);
    EXPECT_FALSE(E().IsSoundPlaying(kSoundChannelVoice));
    Key(plat::VK_RETURN);
    EXPECT_TRUE(E().IsSoundPlaying(kSoundChannelVoice)) << "the page's voice replays";
    Key(plat::VK_DOWN);
    EXPECT_EQ(E().m_nSystemScreen, 0);
    EXPECT_FALSE(E().IsSoundPlaying(kSoundChannelVoice)) << "closing the log stops the voice";
}

}  // namespace
