// The engine's lifecycle over a small data folder: construction, the
// one-time initialisation in its order, shutdown and destruction, including
// every partial state (never initialised, failed initialisation, shut down
// twice).  Run under AddressSanitizer these also show that nothing leaks or is
// freed twice.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "media/Animation.h"
#include "media/ArcWriter.h"
#include "media/GlyphFont.h"
#include "media/ImageBuffer.h"
#include "media/Log.h"
#include "media/PngWrite.h"
#include "media/SceneLayout.h"
#include "support/DisplayFakes.h"
#include "support/SettingsGlobals.h"
#include "support/TempGameFolder.h"

namespace {

// The fake window, also recording the title it was given.
class TitleWindow : public test::RecordingWindow {
public:
    std::vector<std::string> titles;
    void SetTitle(const std::string& title) override { titles.push_back(title); }
};

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override { WriteSystemArchive(""); }
    void TearDown() override { CloseLog(); }

    // The "system" archive of the data folder: the settings table (a small
    // screen plus the given rows), the cursor picture and the external
    // characters; no frame picture, no layouts, no wait icon.
    void WriteSystemArchive(const std::string& settingRows, const std::string& keywait = "") {
        CArcWriter arc;
        if (!keywait.empty()) arc.Add("window\\keywait.anm", keywait);
        arc.Add("setting.csv", "項目,パラメータ\n画面解像度,64,48\n" + settingRows);
        // The layout for three choices but not the default one; the second
        // meter layout but not the first.
        arc.Add("window\\select3.scn", std::string_view("CONTROL\nNAME three\nPOS 1 2 3 4\nCONTROL END\n"));
        arc.Add("tolvaring\\meter1.scn", std::string_view("CONTROL\nNAME meter\nPOS 0 0 8 8\nCONTROL END\n"));
        PngWriteSpec png;
        png.width = 2;
        png.height = 1;
        png.rows = {1, 2, 3, 255, 4, 5, 6, 255};  // two RGBA pixels
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(EncodePng(png, bytes));
        arc.Add("system.png", bytes);
        arc.Add("FONT.PNG", bytes);
        ASSERT_TRUE(arc.WriteHostFile(folder.Host("system")));
    }
    // The start road of the program: the settings before the window, then
    // the first idle pass.
    bool Start(CEngine& engine) {
        GetArcFileSystem()->UnmountAll();
        EXPECT_TRUE(engine.LoadSettings());
        return engine.Initialize(&window);
    }

    size_t Find(const std::string& log, const std::string& text, size_t from = 0) {
        const size_t at = log.find(text, from);
        EXPECT_NE(at, std::string::npos) << "missing in the log: " << text;
        return at;
    }

    test::SettingsGlobals globals;
    TempGameFolder folder;
    test::DisplayFakes fakes;
    TitleWindow window;
};

TEST_F(Lifecycle, InitialisesInOrderAndShutsDown) {
    auto engine = std::make_unique<CEngine>();
    // The clock starts at 2000-01-01 00:00.
    EXPECT_EQ(engine->m_nYear, 2000);
    EXPECT_EQ(engine->m_nMonth, 1);
    EXPECT_EQ(engine->m_nDay, 1);
    EXPECT_EQ(engine->m_nHour, 0);
    EXPECT_EQ(engine->m_nMinute, 0);
    EXPECT_FALSE(engine->m_bReady);

    ASSERT_TRUE(Start(*engine));

    // The log: the archives first, then the display's processor, system and
    // driver facts; it is closed at the end.
    EXPECT_EQ(g_pLogFile, nullptr);
    const std::string log = folder.Read("system.log");
    const size_t archives = Find(log, "\nアーカイブ\nsystem ");
    const size_t cpu = Find(log, "\nCPU\n");
    const size_t os = Find(log, "\nOS\n");
    const size_t driver = Find(log, "\nDirectDraw\n");
    EXPECT_LT(archives, cpu);
    EXPECT_LT(cpu, os);
    EXPECT_LT(os, driver);

    // The title from the settings, the display in a window, frames allowed.
    EXPECT_EQ(window.titles, (std::vector<std::string>{""}));
    EXPECT_FALSE(window.fullscreen);
    EXPECT_TRUE(engine->m_bReady);
    EXPECT_TRUE(engine->m_bVisible);
    EXPECT_TRUE(engine->m_bResyncPending || engine->m_nLagFrames == 0);

    // The system pictures; a missing one is an empty picture.
    ASSERT_NE(engine->m_pSystemImage, nullptr);
    EXPECT_EQ(engine->m_pSystemImage->m_nWidth, 2);
    ASSERT_NE(engine->m_pExtCharImage, nullptr);
    EXPECT_EQ(g_pExtCharImage, engine->m_pExtCharImage.get());
    ASSERT_NE(engine->m_pFrameImage, nullptr);
    EXPECT_FALSE(engine->m_pFrameImage->HasPixels());

    // The layer arrays: no pictures, no transitions, opaque.
    ASSERT_EQ(engine->m_ppLayerAnim.size(), 7u);
    EXPECT_EQ(engine->m_ppLayerPrevAnim.size(), 7u);
    EXPECT_EQ(engine->m_ppLayerRule.size(), 7u);
    EXPECT_EQ(engine->m_pLayerTransition, std::vector<int>(7, 0));
    EXPECT_EQ(engine->m_pLayerElapsed.size(), 7u);
    EXPECT_EQ(engine->m_pLayerDuration.size(), 7u);
    EXPECT_EQ(engine->m_pLayerVague.size(), 7u);
    EXPECT_EQ(engine->m_pLayerAlpha, std::vector<int>(7, 255));
    // The five layouts the engine always has: loaded even when missing, each
    // with the loader's message.
    for (const auto* layout :
         {engine->m_pWindowLayout.get(), engine->m_pMenuLayout.get(), engine->m_pPromptLayout.get(),
          engine->m_pDateLayout.get(), engine->m_pClickLayout.get()})
        EXPECT_NE(layout, nullptr);
    std::vector<std::string> messages;
    for (const auto& shown : fakes.messageBox.shown) messages.push_back(shown.text);
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "system\\window\\window.scn ファイルが開けません",
                            "system\\window\\menu.scn ファイルが開けません",
                            "system\\window\\message.scn ファイルが開けません",
                            "system\\window\\date.scn ファイルが開けません",
                            "system\\window\\click.scn ファイルが開けません",
                            // the start without an opening script: the logo screen
                            "system\\logo\\bg.scn ファイルが開けません",
                        }));
    // Choice and meter layouts only where they exist, without a message.
    for (int n = 0; n < kSelectLayoutCount; ++n) EXPECT_EQ(engine->m_pSelectLayouts[n] != nullptr, n == 3) << n;
    ASSERT_NE(engine->m_pSelectLayouts[3], nullptr);
    EXPECT_EQ(engine->m_pSelectLayouts[3]->FindItem("three"), 0);
    EXPECT_EQ(engine->m_pMeterLayouts[0], nullptr);
    ASSERT_NE(engine->m_pMeterLayouts[1], nullptr);
    EXPECT_EQ(engine->m_pMeterLayout, nullptr);  // the first one, which is missing
    // No wait icon.
    EXPECT_EQ(engine->m_pWaitIconAnim, nullptr);

    // A choice of three rows uses its layout; any other count finds none.
    engine->m_choices.assign(3, CChoiceItem{"c", 1});
    engine->SetMode(4);
    EXPECT_EQ(engine->m_pChoiceLayout, engine->m_pSelectLayouts[3].get());
    engine->SetMode(0);
    engine->m_choices.assign(2, CChoiceItem{"c", 1});
    engine->SetMode(4);
    EXPECT_EQ(engine->m_pChoiceLayout, nullptr);
    engine->m_choices.assign(20, CChoiceItem{"c", 1});
    engine->SetMode(4);  // more than sixteen: the default (missing) one
    EXPECT_EQ(engine->m_pChoiceLayout, nullptr);
    engine->Update(1, 0, 0);  // a choice fading in without a layout is harmless
    engine->SetMode(0);
    // The start flags.
    EXPECT_EQ(engine->m_nSystemScreen, 0);
    EXPECT_EQ(engine->m_pszPrompt, nullptr);
    EXPECT_FALSE(engine->m_bSkip);
    EXPECT_FALSE(engine->m_bAuto);

    engine->ResetGame();
    engine->Shutdown();
    EXPECT_FALSE(engine->m_bReady);
    EXPECT_FALSE(engine->m_bVisible);
    EXPECT_TRUE(engine->m_ppLayerAnim.empty());
    EXPECT_TRUE(engine->m_pLayerAlpha.empty());
    EXPECT_EQ(g_pExtCharImage, nullptr);
    // Shutting down twice is harmless, and so is the destructor afterwards.
    engine->Shutdown();
    engine.reset();
}

TEST_F(Lifecycle, SettingsNameTheTitleTheLogAndTheBlinking) {
    WriteSystemArchive("タイトル,テストゲーム\nシステムログ,start.log\n目パチ,短\n");
    CEngine engine;
    ASSERT_TRUE(Start(engine));
    EXPECT_EQ(window.titles, (std::vector<std::string>{"テストゲーム"}));
    EXPECT_EQ(g_nBlinkPattern, 1);
    EXPECT_NE(folder.Read("start.log").find("\nアーカイブ\n"), std::string::npos);
    engine.Shutdown();

    // Any other blink setting is the long pattern.
    WriteSystemArchive("目パチ,長\n");
    CEngine other;
    ASSERT_TRUE(Start(other));
    EXPECT_EQ(g_nBlinkPattern, 0);
    other.Shutdown();
}

TEST_F(Lifecycle, AnEmptyWaitIconIsDropped) {
    struct Case {
        const char* anm;
        bool kept;
    } cases[] = {{"SIZE 0 0\n", false}, {"SIZE 16 8\n", true}, {"", false}};
    for (const Case& c : cases) {
        WriteSystemArchive("", c.anm);
        CEngine engine;
        ASSERT_TRUE(Start(engine));
        EXPECT_EQ(engine.m_pWaitIconAnim != nullptr, c.kept) << c.anm;
        engine.Shutdown();
        EXPECT_EQ(engine.m_pWaitIconAnim, nullptr);
    }
}

TEST_F(Lifecycle, ALogOutsideTheGameFolderIsNotWritten) {
    WriteSystemArchive("システムログ,..\\outside.log\n");
    CEngine engine;
    ASSERT_TRUE(Start(engine));  // the start goes on without a log
    EXPECT_EQ(g_pLogFile, nullptr);
    EXPECT_TRUE(folder.Read("../outside.log").empty());
    engine.Shutdown();
}

TEST_F(Lifecycle, FullScreenAsConfigured) {
    CEngine engine;
    GetArcFileSystem()->UnmountAll();
    ASSERT_TRUE(engine.LoadSettings());
    engine.m_nConfig[0] = 0;  // SCRN: full screen
    ASSERT_TRUE(engine.Initialize(&window));
    EXPECT_TRUE(window.fullscreen);
    EXPECT_FALSE(engine.m_bWindowed);

    // Alt+Enter: back to a window, and the configuration follows.
    engine.ToggleScreenMode();
    EXPECT_FALSE(window.fullscreen);
    EXPECT_TRUE(engine.m_bWindowed);
    EXPECT_EQ(engine.m_nConfig[0], 1);
    // A failed switch falls back, and the configuration still mirrors the display.
    window.failEnterFullscreen = true;
    engine.ToggleScreenMode();
    EXPECT_FALSE(window.fullscreen);
    EXPECT_EQ(engine.m_nConfig[0], 1);
    // Refused during a movie, SCRN included.
    window.failEnterFullscreen = false;
    engine.m_nMode = 15;
    engine.ToggleScreenMode();
    EXPECT_FALSE(window.fullscreen);
    EXPECT_EQ(engine.m_nConfig[0], 1);
    engine.m_nMode = 0;
    engine.Shutdown();
}

TEST_F(Lifecycle, FailedDisplayClosesTheStartCleanly) {
    struct Case {
        const char* what;
        bool windowExists;
        int width, height;
    } cases[] = {
        {"no video output", false, 64, 48},
        {"screen width 0", true, 0, 48},
        {"screen height negative", true, 64, -1},
        {"screen far too large", true, INT_MAX, 48},
    };
    for (const Case& c : cases) {
        window.exists = c.windowExists;
        fakes.messageBox.shown.clear();
        auto engine = std::make_unique<CEngine>();
        GetArcFileSystem()->UnmountAll();
        ASSERT_TRUE(engine->LoadSettings());
        g_nScreenWidth = c.width;
        g_nScreenHeight = c.height;
        EXPECT_FALSE(engine->Initialize(&window)) << c.what;
        // The display's message, the log closed, nothing ready for a frame.
        EXPECT_EQ(fakes.messageBox.shown.size(), 1u) << c.what;
        EXPECT_EQ(g_pLogFile, nullptr) << c.what;
        EXPECT_FALSE(engine->m_bReady) << c.what;
        EXPECT_FALSE(engine->m_bVisible) << c.what;
        // The close that follows: reset and shutdown are safe.
        engine->ResetGame();
        engine->Shutdown();
        engine.reset();
    }
}

TEST_F(Lifecycle, DestroyedWithoutInitialisingOrShuttingDown) {
    { CEngine never; }
    {
        CEngine initialised;
        ASSERT_TRUE(Start(initialised));
        // The window goes away without the close road.
    }
    SUCCEED();
}

TEST_F(Lifecycle, FiveFontsByIntegerPercentages) {
    struct Case {
        int size;
        int sizes[5];
    } cases[] = {{24, {12, 18, 24, 36, 48}}, {25, {12, 18, 25, 37, 50}}, {1, {1, 1, 1, 1, 2}}};
    for (const Case& c : cases) {
        WriteSystemArchive("フォントサイズ," + std::to_string(c.size) + "\n");
        CEngine engine;
        ASSERT_TRUE(Start(engine));
        for (int k = 0; k < 5; ++k) {
            ASSERT_NE(engine.m_pFonts[k], nullptr);
            EXPECT_EQ(engine.m_pFonts[k]->GetSize(), c.sizes[k]) << c.size << " font " << k;
        }
        engine.Shutdown();
        for (const auto& font : engine.m_pFonts) EXPECT_EQ(font, nullptr);
    }
}

TEST_F(Lifecycle, LayerCountIsKeptInItsRange) {
    struct Case {
        int setting, layers;
    } cases[] = {{7, 7}, {1, 1}, {0, 7}, {-5, 7}, {64, 64}, {100000, 64}, {INT_MAX, 64}};
    for (const Case& c : cases) {
        WriteSystemArchive("レイヤー数," + std::to_string(c.setting) + "\n");
        CEngine engine;
        ASSERT_TRUE(Start(engine));
        EXPECT_EQ(g_nLayerCount, c.layers) << c.setting;
        EXPECT_EQ(engine.m_pLayerAlpha.size(), static_cast<size_t>(c.layers)) << c.setting;
        EXPECT_EQ(engine.m_ppLayerAnim.size(), static_cast<size_t>(c.layers)) << c.setting;
        engine.Shutdown();
    }
    // Whatever the global holds when the arrays are made, they stay in range.
    for (int count : {0, -1, INT_MAX}) {
        CEngine engine;
        GetArcFileSystem()->UnmountAll();
        ASSERT_TRUE(engine.LoadSettings());
        g_nLayerCount = count;
        ASSERT_TRUE(engine.Initialize(&window));
        EXPECT_EQ(engine.m_pLayerAlpha.size(), static_cast<size_t>(count > 0 ? 64 : 1)) << count;
        EXPECT_EQ(static_cast<size_t>(g_nLayerCount), engine.m_pLayerAlpha.size()) << count;
        engine.Shutdown();
    }
}

TEST_F(Lifecycle, UpdateAfterInitialiseRunsWithEmptyLayouts) {
    CEngine engine;
    ASSERT_TRUE(Start(engine));
    // Every mode's frame works with the layouts the data folder lacks.
    for (int mode = 0; mode <= 18; ++mode) {
        engine.SetMode(mode);
        engine.Update(1, 10, 10);
        engine.UpdateWait(1, 10, 10);
    }
    engine.Shutdown();
}

}  // namespace
