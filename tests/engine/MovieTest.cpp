// Movies in the running program over the test movie service: the movie mode,
// the picture in the window, the end notice, and the names that never play.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Movie.h"
#include "script/Commands.h"
#include "script/ScriptData.h"
#include "script/ScriptParser.h"
#include "support/DemoCopy.h"
#include "support/SettingsGlobals.h"
#include "support/TempGameFolder.h"
#include "support/TestHarness.h"

namespace {

class MoviePlayback : public ::testing::Test {
protected:
    MoviePlayback() {
        testsupport::CopyDemoGame(folder.Path());
        std::filesystem::create_directories(folder.Host("movie"));
        std::ofstream(folder.Host("movie/op.mpg"), std::ios::binary) << "clip";
        std::ofstream(folder.Host("movie/empty.mpg"), std::ios::binary);
        plat::SetMoviePlayer(&player);
    }
    ~MoviePlayback() override { plat::SetMoviePlayer(nullptr); }

    CEngine& Engine() { return h.Frame(); }
    void StartGame() {
        ASSERT_TRUE(h.Start(folder.Path()));
        ASSERT_TRUE(h.Turn());  // the first idle pass: Initialize
        ASSERT_TRUE(Engine().m_bReady);
    }
    void SetSetting(const std::string& item, const std::string& value) {
        CCsvTable& t = Engine().m_settings;
        const int I = t.FindColumn("項目"), P = t.FindColumn("パラメータ");
        ASSERT_GE(I, 0);
        ASSERT_GE(P, 0);
        std::vector<std::string> row(t.m_header.size());
        row[static_cast<size_t>(I)] = item;
        row[static_cast<size_t>(P)] = value;
        t.m_rows.insert(t.m_rows.begin(), row);
    }

    test::SettingsGlobals globals;
    TempGameFolder folder;
    plat::TestMoviePlayer player;
    TestHarness h;
};

TEST_F(MoviePlayback, PlaysLetterboxedInTheWindowAndNoticesItsEnd) {
    StartGame();
    Engine().m_nConfig[CONFIG_VOL0] = 128;
    Engine().PlayMovie("MOVIE\\Op.mpg");  // any letter case
    ASSERT_EQ(Engine().m_nMode, MODE_MOVIE);
    ASSERT_EQ(player.Log().opened.size(), 1u);
    EXPECT_EQ(player.Log().opened[0], folder.Host("movie/op.mpg"));
    EXPECT_EQ(player.Log().plays, 1);
    EXPECT_EQ(player.Log().volumes, std::vector<int32_t>{-693});

    // The clip is twice as wide as high: it fills the width, centred, with
    // black bars above and below.
    const int w = g_nScreenWidth, hgt = g_nScreenHeight;
    ASSERT_GT(w, 0);
    ASSERT_LT(hgt, w);  // a screen wider than high but not twice so
    ASSERT_EQ(h.RunFrames(1), 1);
    const int barHeight = (hgt - w / 2) / 2;
    ASSERT_GT(barHeight, 0);
    EXPECT_EQ(h.platform.window.Pixel(w / 2, hgt / 2), plat::TestMoviePlayer::FrameColour(0))
        << h.DumpWindowImage("movie-first");
    EXPECT_EQ(h.platform.window.Pixel(w / 2, barHeight / 2) & 0xFFFFFFu, 0u);
    EXPECT_EQ(h.platform.window.Pixel(0, hgt - 1) & 0xFFFFFFu, 0u);

    // Nothing else of the engine runs: every frame takes the next picture,
    // and after the last one the end goes out once as the movie notice.
    h.RunFrames(2);
    EXPECT_EQ(h.platform.window.Pixel(w / 2, hgt / 2), plat::TestMoviePlayer::FrameColour(2));
    EXPECT_EQ(player.Log().frames, 3);
    EXPECT_TRUE(Engine().m_bMovieEndPosted);

    // The notice is the player's decision: the movie mode ends (to the
    // script or the title) and leaving it closes the movie.
    h.RunFrames(1);
    EXPECT_NE(Engine().m_nMode, MODE_MOVIE);
    EXPECT_EQ(player.Log().frames, 3);
    EXPECT_EQ(player.Log().stops, 1);
    EXPECT_EQ(player.Log().closes, 1);
    EXPECT_EQ(Engine().m_pMovie, nullptr);
    EXPECT_FALSE(Engine().m_bMovieOpen);
}

TEST_F(MoviePlayback, NamesThatDoNotPlay) {
    StartGame();
    struct Case {
        const char* name;
        bool movieMode;  // the mode becomes the movie mode
        bool reachesService;
    };
    const Case cases[] = {
        {"movie\\missing.mpg", true, false}, {"http://example.com/op.mpg", true, false},
        {"file:movie\\op.mpg", true, false}, {"C:\\movie\\op.mpg", true, false},
        {"..\\op.mpg", true, false},         {"movie", true, false},  // a folder
        {"movie\\empty.mpg", true, true},                             // the service cannot play it
        {"movie\\op.pss", false, false},                              // console movies: nothing at all
        {"movie\\OP.Pss", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine().SetMode(MODE_TITLE);
        player.ClearLog();
        Engine().PlayMovie(c.name);
        EXPECT_EQ(Engine().m_nMode, c.movieMode ? MODE_MOVIE : MODE_TITLE);
        EXPECT_EQ(Engine().m_pMovie, nullptr);
        EXPECT_TRUE(player.Log().opened.empty());
        EXPECT_EQ(player.Log().refused.size(), c.reachesService ? 1u : 0u);
        // Without a movie, the mode lasts and nothing is drawn or noticed.
        h.RunFrames(2);
        EXPECT_EQ(Engine().m_nMode, c.movieMode ? MODE_MOVIE : MODE_TITLE);
        EXPECT_FALSE(Engine().m_bMovieEndPosted);
    }
}

TEST_F(MoviePlayback, WithoutAMovieServiceTheModeStillStarts) {
    StartGame();
    player.SetAvailable(false);
    EXPECT_FALSE(Engine().OpenMovie());
    EXPECT_FALSE(Engine().m_bMovieOpen);
    Engine().PlayMovie("movie\\op.mpg");
    EXPECT_EQ(Engine().m_nMode, MODE_MOVIE);
    EXPECT_EQ(Engine().m_pMovie, nullptr);
    EXPECT_TRUE(player.Log().opened.empty());
    EXPECT_TRUE(player.Log().refused.empty());
    // The mode lasts until the player decides.
    h.RunFrames(2);
    EXPECT_EQ(Engine().m_nMode, MODE_MOVIE);
    h.Key(plat::VK_RETURN);
    h.RunFrames(1);
    EXPECT_NE(Engine().m_nMode, MODE_MOVIE);
}

TEST_F(MoviePlayback, OpeningMovie) {
    StartGame();
    Engine().SetMode(MODE_TITLE);
    SetSetting("オープニングムービー", "");
    EXPECT_FALSE(Engine().PlayOpeningMovie());
    SetSetting("オープニングムービー", "movie\\op.PSS");
    EXPECT_FALSE(Engine().PlayOpeningMovie());
    EXPECT_EQ(Engine().m_nMode, MODE_TITLE);
    SetSetting("オープニングムービー", "movie\\op.mpg");
    EXPECT_TRUE(Engine().PlayOpeningMovie());
    EXPECT_EQ(Engine().m_nMode, MODE_MOVIE);
    EXPECT_NE(Engine().m_pMovie, nullptr);
}

TEST_F(MoviePlayback, TheMovieTagPlaysItsFile) {
    StartGame();
    std::unique_ptr<CScriptData> script = ParseScriptText("<MOVIE SRC=\"movie\\op.mpg\">");
    ASSERT_EQ(script->GetSize(), 1);
    ASSERT_EQ(script->GetAt(0)->GetItemCount(), 1);
    auto* item = dynamic_cast<CMovieCommand*>(script->GetAt(0)->GetItem(0));
    ASSERT_NE(item, nullptr);
    item->Execute(&Engine());
    EXPECT_EQ(Engine().m_nMode, MODE_MOVIE);
    ASSERT_EQ(player.Log().opened.size(), 1u);
    EXPECT_EQ(player.Log().opened[0], folder.Host("movie/op.mpg"));
}

TEST(MovieVolume, FromTheMusicVolume) {
    EXPECT_EQ(CEngine::MovieVolume(256), 0);
    EXPECT_EQ(CEngine::MovieVolume(128), -693);
    EXPECT_EQ(CEngine::MovieVolume(64), -1386);
    EXPECT_EQ(CEngine::MovieVolume(1), -5545);
    EXPECT_EQ(CEngine::MovieVolume(0), -10000);
}

}  // namespace
