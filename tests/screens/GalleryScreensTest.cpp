// The CG album and the music room in the running demo: their states and
// input, and their bad cases (a fade of one frame, 40 variant cells, a step
// search with nothing heard, a font size of 0, an empty list, cancel on a
// picture with several seen variants and a wallpaper cell, a music room
// without thumbnails); the scene-replay gallery's empty category; and the
// three galleries without their layouts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "media/Animation.h"
#include "media/ArcWriter.h"
#include "platform/Audio.h"
#include "screens/AlbumScreen.h"
#include "screens/FlashbackScreen.h"
#include "screens/MusicScreen.h"
#include "screens/TitleScreen.h"
#include "support/DemoCopy.h"
#include "support/ImageFixtures.h"
#include "support/MissingFiles.h"
#include "support/SettingsGlobals.h"
#include "support/TempGameFolder.h"
#include "support/TestHarness.h"

namespace {

class Galleries : public testing::Test {
protected:
    Galleries() {
        plat::SetAudio(&audio);
        testsupport::CopyDemoGame(folder.Path());
        ResetTitleState();
    }
    ~Galleries() override { plat::SetAudio(nullptr); }

    void Start() {
        ASSERT_TRUE(h.Start(folder.Path()));
        ASSERT_TRUE(h.Turn());
        ASSERT_TRUE(h.app.m_bStarted);
        E().SetMode(MODE_TITLE);
        h.RunFrames(1);
    }
    CEngine& E() { return h.Frame(); }
    void Frames(int n) { h.RunFrames(n); }
    template <class S, class... Args>
    S* Open(Args... args) {
        auto* screen = new S(&E(), args...);
        E().SetScreen(screen);
        while (screen->State() == 0) Frames(1);
        return screen;
    }
    // Runs input that asks the wallpaper question, answers the engine-drawn
    // box with a key while it waits, and returns the window's centre pixel
    // of that moment.  The desktop's box is never used.
    template <class Input>
    uint32_t AnswerWallpaper(uint32_t key, Input input) {
        h.platform.messageBox.drawn = true;
        const size_t desktop = h.platform.messageBox.shown.size();
        uint32_t centre = 0;
        bool asked = false;
        h.platform.events.onStarve = [&] {
            if (asked) return;
            asked = true;
            centre = h.platform.window.Pixel(400, 300);
            h.Key(key);
        };
        input();
        Frames(1);
        h.platform.events.onStarve = nullptr;
        EXPECT_TRUE(asked) << "the question waited for an answer";
        EXPECT_EQ(h.platform.messageBox.shown.size(), desktop);
        return centre;
    }
    std::string LastMessage() const {
        return h.platform.messageBox.shown.empty() ? "" : h.platform.messageBox.shown.back().text;
    }
    // Presses the keys and clicks the points given, a frame after each.
    void Poke(std::initializer_list<uint32_t> keys, std::initializer_list<POINT> clicks) {
        for (uint32_t key : keys) {
            h.Key(key);
            Frames(1);
        }
        for (POINT p : clicks) {
            h.MoveMouse(p.x, p.y);
            h.Click(p.x, p.y);
            Frames(1);
        }
    }
    void Unlock(int list, int row, int flags) { E().m_unlockFlags[list][static_cast<size_t>(row)] = flags; }
    CCsvTable& List(int n) { return *E().GetListTable(n); }
    // Replaces the cells of a list row.
    void SetRow(int list, int row, std::vector<std::string> cells) {
        List(list).m_rows[static_cast<size_t>(row)] = std::move(cells);
    }

    test::SettingsGlobals globals;
    plat::TestAudio audio;
    TempGameFolder folder;
    TestHarness h;
};

// ---- CG album ----
// The demo's list: category 0 the mansion (with a wallpaper cell) and the
// girl; category 1 a row of three variant cells with a wallpaper cell.

TEST_F(Galleries, AlbumVariantsDissolveAndCancelLeavesTheView) {
    Start();
    Unlock(LIST_ALBUM, 2, 0b101);  // variants 0 and 2 seen
    auto* album = Open<CAlbumScreen>();
    EXPECT_EQ(album->PageCount(), 1);
    EXPECT_EQ(album->Rate(), 0);
    album->SetCategory(1);
    EXPECT_EQ(album->Rate(), 66);  // two of three variants ("アルバム差分判定" is on)
    album->Decide();
    ASSERT_EQ(album->State(), CAlbumScreen::VIEW);
    EXPECT_EQ(album->m_nVariant, 0);
    EXPECT_EQ(E().m_strLastSystemSE, "決定SE");
    // Decisions show 0, 2, 0, each with a dissolve of F ticks.
    for (int expected : {2, 0}) {
        album->Decide();
        ASSERT_EQ(album->State(), CAlbumScreen::DISSOLVE);
        EXPECT_EQ(album->m_nVariant, expected);
        EXPECT_NE(album->m_pPrevImage, nullptr);
        Frames(g_nFadeFrames);
        EXPECT_EQ(album->State(), CAlbumScreen::DISSOLVE);
        Frames(1);
        EXPECT_EQ(album->State(), CAlbumScreen::VIEW);
        EXPECT_EQ(album->m_pPrevImage, nullptr);
    }
    // Cancel on it asks the wallpaper question in the engine's own box and
    // leaves the view, whatever its variants; "N" answers no.
    Frames(g_nFadeFrames);
    const uint32_t picture = h.platform.window.Pixel(400, 300);
    EXPECT_NE(AnswerWallpaper('N', [&] { h.RightClick(400, 300); }), picture) << "the box is drawn over the picture";
    EXPECT_EQ(album->State(), CAlbumScreen::THUMBNAILS);
    EXPECT_EQ(album->m_nCursor, 0);
    EXPECT_EQ(E().Evaluate("TRUE_END", 0), 0);
}

TEST_F(Galleries, AlbumOneSeenVariantAndLockedEntries) {
    Start();
    Unlock(LIST_ALBUM, 2, 0b001);
    auto* album = Open<CAlbumScreen>();
    // A locked entry: the decision is silent.
    E().m_strLastSystemSE.clear();
    album->Decide();
    EXPECT_EQ(album->State(), CAlbumScreen::THUMBNAILS);
    EXPECT_EQ(E().m_strLastSystemSE, "");
    // One seen variant of several: a decision on it does nothing.
    album->SetCategory(1);
    album->Decide();
    ASSERT_EQ(album->State(), CAlbumScreen::VIEW);
    E().m_strLastSystemSE.clear();
    album->Decide();
    EXPECT_EQ(album->State(), CAlbumScreen::VIEW);
    EXPECT_EQ(E().m_strLastSystemSE, "");
    // Stepping with one seen entry reopens it through black.
    h.Key(plat::VK_RIGHT);
    Frames(1);
    EXPECT_EQ(album->State(), CAlbumScreen::STEP);
    EXPECT_EQ(album->m_nEntry, 0);
    Frames(g_nFadeFrames + 1);
    EXPECT_EQ(album->State(), CAlbumScreen::VIEW);
}

TEST_F(Galleries, AlbumPansALargePictureAndBack) {
    const std::vector<uint32_t> pixels(1000u * 600u, 0xFF336699u);
    folder.Write("cg/wide.png", testsupport::BuildPngRgba(1000, 600, pixels));
    const std::vector<uint32_t> low(1000u * 500u, 0xFF996633u);
    folder.Write("cg/low.png", testsupport::BuildPngRgba(1000, 500, low));
    Start();
    SetRow(LIST_ALBUM, 1, {"0", "system\\album\\thumb_02.png", "", "cg\\wide.png"});
    Unlock(LIST_ALBUM, 1, 1);
    auto* album = Open<CAlbumScreen>();
    h.Key(plat::VK_RIGHT);
    Frames(1);
    ASSERT_EQ(album->m_nCursor, 1);
    album->Decide();
    ASSERT_EQ(album->State(), CAlbumScreen::VIEW);
    ASSERT_EQ(album->m_pImage->m_nWidth, 1000);
    album->Decide();
    ASSERT_EQ(album->State(), CAlbumScreen::PAN);
    Frames(50);  // 200 pixels at 4 a tick
    EXPECT_EQ(album->m_nScrollX, 200);
    EXPECT_EQ(album->m_nScrollY, 0);
    Frames(1);
    EXPECT_EQ(album->State(), CAlbumScreen::VIEW);
    EXPECT_TRUE(album->m_bPanBack);
    album->Decide();
    Frames(25);
    EXPECT_EQ(album->m_nScrollX, 100);
    Frames(26);
    EXPECT_EQ(album->m_nScrollX, 0);
    EXPECT_EQ(album->State(), CAlbumScreen::VIEW);
    // Wider but shorter than the screen: the picture also moves down.
    SetRow(LIST_ALBUM, 1, {"0", "system\\album\\thumb_02.png", "", "cg\\low.png"});
    album->OpenImage(1, -1);
    album->Decide();
    ASSERT_EQ(album->State(), CAlbumScreen::PAN);
    Frames(50);
    EXPECT_EQ(album->m_nScrollX, 200);
    EXPECT_EQ(album->m_nScrollY, -100);
}

TEST_F(Galleries, AlbumShiftHidesTheOverlayAndEveryClickDecides) {
    Start();
    Unlock(LIST_ALBUM, 0, 1);
    auto* album = Open<CAlbumScreen>();
    album->Decide();
    ASSERT_EQ(album->State(), CAlbumScreen::VIEW);
    Frames(g_nFadeFrames);
    // The overlay's 戻る (660, 24)-(760, 60) cancels while it shows.
    h.platform.keys.shift = true;
    Frames(1);
    EXPECT_FALSE(album->m_bShowOverlay);
    AnswerWallpaper('Y', [&] { h.Click(700, 40); });  // a decision: the wallpaper question of the mansion
    EXPECT_EQ(album->State(), CAlbumScreen::THUMBNAILS);
    EXPECT_EQ(E().Evaluate("wallpaper", 0), 1) << "yes evaluates the wallpaper expression";
    h.platform.keys.shift = false;
}

TEST_F(Galleries, AlbumBadInput) {
    Start();
    g_nFadeFrames = 1;  // half a fade of 0 frames: no division by it
    std::vector<std::string> forty = {"1", "system\\album\\thumb_03.png", ""};
    for (int v = 0; v < 40; ++v) forty.push_back("cg\\v" + std::to_string(v) + ".png");
    SetRow(LIST_ALBUM, 2, forty);
    Unlock(LIST_ALBUM, 2, -1);  // bits 0-31; the cells past them are never seen
    auto* album = Open<CAlbumScreen>();
    EXPECT_EQ(album->VariantCount(2), 40);
    EXPECT_EQ(album->SeenVariantCount(2), 32);
    album->SetCategory(1);
    EXPECT_EQ(album->Rate(), 80);
    album->Decide();
    ASSERT_EQ(album->State(), CAlbumScreen::VIEW);
    album->m_nVariant = 31;
    album->Decide();  // the cyclic search passes the unseen cells and wraps to 0
    EXPECT_EQ(album->m_nVariant, 0);
    h.Key(plat::VK_LEFT);
    Frames(4);  // the step through black with a half of one frame
    EXPECT_EQ(album->State(), CAlbumScreen::VIEW);
    // A category without entries has one page; cancel fades to the title.
    album->OnCancel();
    album->SetCategory(5);
    EXPECT_EQ(album->PageCount(), 1);
    album->Decide();
    EXPECT_EQ(album->State(), CAlbumScreen::THUMBNAILS);
    album->OnCancel();
    Frames(4);
    EXPECT_NE(dynamic_cast<CTitleScreen*>(E().m_pScreen.get()), nullptr);
}

// The category tabs (カテゴリ0 at (120, 80)-(260, 116), カテゴリ1 at
// (270, 80)-(410, 116)) by click and by PageUp / PageDown.
TEST_F(Galleries, AlbumCategoriesByClickAndKey) {
    Start();
    auto* album = Open<CAlbumScreen>();
    struct Case {
        const char* what;
        uint32_t key;  // 0: a click at x, y
        int x, y;
        int category;
        const char* se;
    };
    const Case cases[] = {
        {"the other tab", 0, 300, 100, 1, "ページSE"},
        {"the same tab: page 0, cursor 0, silently", 0, 300, 100, 1, ""},
        {"PageDown to a category without a tab", plat::VK_NEXT, 0, 0, 1, ""},
        {"PageUp", plat::VK_PRIOR, 0, 0, 0, "ページSE"},
        {"PageUp below 0", plat::VK_PRIOR, 0, 0, 0, ""},
        {"PageDown", plat::VK_NEXT, 0, 0, 1, "ページSE"},
        {"the first tab", 0, 130, 90, 0, "ページSE"},
    };
    for (const Case& c : cases) {
        album->m_nCursor = 1;
        E().m_strLastSystemSE.clear();
        if (c.key) {
            h.Key(c.key);
        } else {
            h.MoveMouse(c.x, c.y);
            h.Click(c.x, c.y);
        }
        Frames(1);
        EXPECT_EQ(album->m_nCategory, c.category) << c.what;
        EXPECT_EQ(E().m_strLastSystemSE, c.se) << c.what;
        if (!c.key || *c.se) {
            EXPECT_EQ(album->m_nCursor, 0) << c.what;
            EXPECT_EQ(album->m_nPage, 0) << c.what;
        }
    }
}

// ---- music room ----
// The demo's list: three tracks; the list item is five rows of the 24-pixel
// font at (400, 130)-(760, 250); thumbnails 0-2.

TEST_F(Galleries, MusicListGeometryScrollingAndDrag) {
    Start();
    CCsvTable& list = List(LIST_MUSIC);
    const auto row = list.m_rows[0];
    list.m_rows.assign(20, row);
    E().m_unlockFlags[LIST_MUSIC].assign(20, 0);
    auto* music = Open<CMusicScreen>();
    const CMusicScreen::LIST_GEOMETRY g = music->Geometry();
    EXPECT_EQ(g.h, 24);
    EXPECT_EQ(g.v, 5);
    ASSERT_TRUE(g.column);
    // The thumb is 5/20 of the groove (250 - 48 - 130 = 72 pixels).
    EXPECT_EQ(g.thumbTop, 154);
    EXPECT_EQ(g.thumbBottom, 154 + 18);
    struct Case {
        int y;
        int top;  // first row after the click
    };
    // Below the thumb: +4, again; the down arrow +1; the up arrow -1, again;
    // above the thumb -4; the down arrow; below the thumb up to the clamp at
    // 15 (20 tracks, 5 rows), and the down arrow there.
    const Case cases[] = {{200, 4}, {200, 8}, {240, 9},  {140, 8},  {135, 7}, {160, 3},
                          {240, 4}, {200, 8}, {215, 12}, {220, 15}, {240, 15}};
    for (const Case& c : cases) {
        h.Click(750, c.y);
        Frames(1);
        EXPECT_EQ(music->m_nTopRow, c.top) << c.y;
    }
    // Dragging the thumb d pixels moves the first row d * n / (B - 2h - T).
    music->m_nTopRow = 0;
    h.Post(plat::Message{plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, plat::MakeLParam(750, 160)});
    Frames(1);
    ASSERT_TRUE(h.platform.cursor.HasCapture());
    h.MoveMouse(750, 160 + 10, plat::MK_LBUTTON);
    Frames(1);
    EXPECT_EQ(music->m_nTopRow, 10 * 20 / 72);
    h.MoveMouse(750, 160 + 400, plat::MK_LBUTTON);
    Frames(1);
    EXPECT_EQ(music->m_nTopRow, 15);
    h.Post(plat::Message{plat::WM_LBUTTONUP, 0, plat::MakeLParam(750, 560)});
    Frames(1);
    EXPECT_FALSE(h.platform.cursor.HasCapture());
}

TEST_F(Galleries, MusicPlaysHeardTracksAndSteps) {
    Start();
    for (int r = 0; r < 3; ++r) Unlock(LIST_MUSIC, r, 0);
    Unlock(LIST_MUSIC, 0, -1);
    Unlock(LIST_MUSIC, 2, -1);
    auto* music = Open<CMusicScreen>();
    EXPECT_EQ(music->Rate(), 66);
    // Hovering a list row moves the cursor; a click on it plays it.
    h.MoveMouse(500, 130 + 2 * 24 + 5);
    Frames(1);
    EXPECT_EQ(music->m_nCursor, 2);
    h.Click(500, 130 + 2 * 24 + 5);
    Frames(1);
    EXPECT_EQ(E().m_mapLoopFiles[kSoundChannelMusic], "bgm\\garden.ogg");
    ASSERT_NE(music->m_pPicture, nullptr);
    // 次の曲 wraps from the last heard track to the first, 前の曲 back.
    h.Click(560, 330);
    Frames(1);
    EXPECT_EQ(music->m_nCursor, 0);
    EXPECT_EQ(E().m_mapLoopFiles[kSoundChannelMusic], "bgm\\kiri_theme.ogg");
    h.Click(440, 330);
    Frames(1);
    EXPECT_EQ(music->m_nCursor, 2);
    // An unheard track does not play.
    h.Key(plat::VK_UP);
    Frames(1);
    EXPECT_EQ(music->m_nCursor, 1);
    h.Key(plat::VK_RETURN);
    Frames(1);
    EXPECT_EQ(E().m_mapLoopFiles[kSoundChannelMusic], "bgm\\garden.ogg");
    // 停止 clears the picture and fades the music out; the cursor stays.
    h.Click(560, 280);
    Frames(1);
    EXPECT_EQ(music->m_pPicture, nullptr);
    EXPECT_EQ(music->m_nCursor, 1);
    // The only heard track: the step buttons do nothing.
    Unlock(LIST_MUSIC, 2, 0);
    music->m_nCursor = 0;
    h.Click(560, 330);
    Frames(1);
    EXPECT_EQ(music->m_nCursor, 0);
    // Leaving does not stop the music; cancel fades to the title.
    E().m_strLastSystemSE.clear();
    h.Click(700, 40);
    Frames(1);
    EXPECT_EQ(music->State(), CMusicScreen::FADE_OUT);
    EXPECT_EQ(E().m_strLastSystemSE, "キャンセルSE");
}

TEST_F(Galleries, MusicBadInput) {
    Start();
    // Nothing heard and the cursor on a position past the list's end: the
    // step search ends.
    for (int r = 0; r < 3; ++r) Unlock(LIST_MUSIC, r, 0);
    List(LIST_MUSIC).m_rows.resize(2);
    E().m_unlockFlags[LIST_MUSIC].resize(2);
    auto* music = Open<CMusicScreen>();
    music->m_nCursor = 2;  // the third thumbnail: no track
    h.Click(560, 330);
    h.Click(440, 330);
    Frames(1);
    EXPECT_EQ(music->m_nCursor, 2);
    // Keys keep the cursor on a track.
    for (int i = 0; i < 5; ++i) h.Key(plat::VK_DOWN);
    Frames(1);
    EXPECT_EQ(music->m_nCursor, 1);
    // A font size of 0: the line height stays 1 pixel.
    E().m_pFonts[2].reset();
    E().m_nFontSize = 0;
    EXPECT_EQ(music->Geometry().h, 1);
    Frames(2);
    // An empty list: no rows, rate 0, nothing plays, keys and steps do nothing.
    List(LIST_MUSIC).m_rows.clear();
    E().m_unlockFlags[LIST_MUSIC].clear();
    E().CreateFonts();
    music = Open<CMusicScreen>();
    EXPECT_EQ(music->Rate(), 0);
    EXPECT_EQ(music->PageCount(), 0);
    h.Key(plat::VK_DOWN);
    h.Key(plat::VK_RETURN);
    h.Click(560, 330);
    Frames(2);
    EXPECT_EQ(music->m_nCursor, 0);
    EXPECT_EQ(music->m_pPicture, nullptr);
}

// The music room of a layout without thumbnail items (the demo's with those
// items left out): one page, the cursor is the track number, keys scroll the
// list to it, and the step buttons move it directly.
TEST_F(Galleries, MusicWithoutThumbnails) {
    std::ifstream in(std::string(PROJECT_SOURCE_DIR) + "/demo/system/music/bg.scn", std::ios::binary);
    const std::string demo((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(demo.empty());
    std::string scn;  // the CONTROL blocks naming a thumbnail are dropped
    for (size_t at = 0; at < demo.size();) {
        const size_t begin = demo.find("CONTROL\n", at);
        const size_t end = begin == std::string::npos ? std::string::npos : demo.find("CONTROL END", begin);
        if (end == std::string::npos) {
            scn += demo.substr(at);
            break;
        }
        const size_t next = demo.find('\n', end) + 1;
        scn += demo.substr(at, begin - at);
        const std::string block = demo.substr(begin, next - begin);
        if (block.find("NAME サムネイル") == std::string::npos) scn += block;
        at = next;
    }
    CArcWriter arc;
    ASSERT_TRUE(arc.Add("system\\music\\bg.scn", scn));
    ASSERT_TRUE(arc.WriteHostFile(folder.Path() + "/system_extension.dat"));
    Start();
    CCsvTable& list = List(LIST_MUSIC);
    const auto rows = list.m_rows;
    list.m_rows.clear();
    for (int i = 0; i < 20; ++i) list.m_rows.push_back(rows[static_cast<size_t>(i % 3)]);
    E().m_unlockFlags[LIST_MUSIC].assign(20, 0);
    Unlock(LIST_MUSIC, 0, -1);
    Unlock(LIST_MUSIC, 12, -1);
    auto* music = Open<CMusicScreen>();
    EXPECT_EQ(music->ThumbCount(), 0);
    EXPECT_EQ(music->PageCount(), 1);
    ASSERT_EQ(music->Geometry().v, 5);
    // Down from row 4 of the view at the top: the first row becomes 1.
    for (int i = 0; i < 5; ++i) h.Key(plat::VK_DOWN);
    Frames(1);
    EXPECT_EQ(music->m_nCursor, 5);
    EXPECT_EQ(music->m_nTopRow, 1);
    // 次の曲 moves the cursor to the next heard track itself and plays it;
    // the list follows; 前の曲 goes back past the unheard ones.
    h.Click(560, 330);
    Frames(1);
    EXPECT_EQ(music->m_nCursor, 12);
    EXPECT_EQ(music->m_nTopRow, 8);
    EXPECT_EQ(music->m_nPage, 0);
    EXPECT_EQ(E().m_mapLoopFiles[kSoundChannelMusic], "bgm\\kiri_theme.ogg");  // row 12: the first track's cells
    h.Click(440, 330);
    Frames(1);
    EXPECT_EQ(music->m_nCursor, 0);
    EXPECT_EQ(music->m_nTopRow, 0);
    // Up at the top and Down at the last track stop there.
    h.Key(plat::VK_UP);
    Frames(1);
    EXPECT_EQ(music->m_nCursor, 0);
    music->m_nCursor = 19;
    h.Key(plat::VK_DOWN);
    Frames(1);
    EXPECT_EQ(music->m_nCursor, 19);
    EXPECT_EQ(music->m_nTopRow, 15);
}

// A click on "ページ0" (a layout item the demo's room has not) reloads the
// current page's thumbnails: a thumbnail file changed meanwhile shows.
TEST_F(Galleries, MusicPageItemReloadsTheCurrentPage) {
    std::ifstream in(std::string(PROJECT_SOURCE_DIR) + "/demo/system/music/bg.scn", std::ios::binary);
    const std::string demo((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CArcWriter arc;
    ASSERT_TRUE(arc.Add("system\\music\\bg.scn", demo + "CONTROL\nNAME ページ0\nPOS 40 400 100 430\nCONTROL END\n"));
    ASSERT_TRUE(arc.WriteHostFile(folder.Path() + "/system_extension.dat"));
    auto thumb = [&](uint32_t colour) {
        folder.Write("thumbs/t.png", testsupport::BuildPngRgba(160, 120, std::vector<uint32_t>(160u * 120u, colour)));
    };
    thumb(0xFFFF0000u);
    Start();
    SetRow(LIST_MUSIC, 0, {"bgm\\kiri_theme.ogg", "霧の館", "", "thumbs\\t.png"});
    Unlock(LIST_MUSIC, 0, -1);
    Open<CMusicScreen>();
    h.MoveMouse(70, 415);
    Frames(1);
    EXPECT_EQ(h.platform.window.Pixel(120, 190), 0xFFFF0000u);
    thumb(0xFF0000FFu);
    Frames(1);
    EXPECT_EQ(h.platform.window.Pixel(120, 190), 0xFFFF0000u) << "loaded once per page";
    h.Click(70, 415);
    Frames(1);
    EXPECT_EQ(h.platform.window.Pixel(120, 190), 0xFF0000FFu) << "reloaded by its page item";
}

// ---- scene replay ----
// The demo's list: category 0 the story and the hall, category 1 the study;
// 2 x 2 thumbnails.

TEST_F(Galleries, FlashbackEmptyCategory) {
    Start();
    for (int r = 0; r < 3; ++r) Unlock(LIST_FLASHBACK, r, 1);
    auto* gallery = Open<CFlashbackScreen>(true);
    h.MoveMouse(790, 590);  // on no item
    // The offset pixels of thumbnail positions 1-3, as drawn.
    const RECT thumbs[] = {{440, 130, 680, 310}, {120, 340, 360, 520}, {440, 340, 680, 520}};
    auto look = [&] {
        Frames(1);
        std::vector<uint32_t> seen;
        for (const RECT& r : thumbs) seen.push_back(h.platform.window.Pixel(r.left + 20, r.top + 20));
        return seen;
    };
    // Category 0: the hall at position 1, positions 2 and 3 past the end (blank).
    const std::vector<uint32_t> full = look();
    EXPECT_EQ(full[1], full[2]) << "the blank picture";
    EXPECT_NE(full[0], full[1]);
    gallery->SetCategory(7, 0, 0);
    EXPECT_EQ(gallery->Entries(), 0);
    EXPECT_EQ(gallery->PageCount(), 0);
    EXPECT_EQ(gallery->Rate(), 0);
    const std::vector<uint32_t> empty = look();
    for (uint32_t pixel : empty) EXPECT_EQ(pixel, full[2]) << "every position shows the blank picture";
    // No key, button or page item changes the page; a decision is silent.
    E().m_strLastSystemSE.clear();
    const uint32_t next = h.platform.window.Pixel(630, 558);
    Poke({plat::VK_RIGHT, plat::VK_DOWN, plat::VK_LEFT, plat::VK_RETURN, plat::VK_SPACE},
         {{630, 558}, {170, 558}, {240, 220}});
    h.MoveMouse(630, 558);
    Frames(1);
    EXPECT_EQ(h.platform.window.Pixel(630, 558), next) << "次 is not drawn";
    EXPECT_EQ(g_nFlashbackPage, 0);
    EXPECT_EQ(g_nFlashbackCategory, 7);
    EXPECT_EQ(gallery->State(), CFlashbackScreen::ACTIVE);
    EXPECT_EQ(E().m_strLastSystemSE, "カーソルSE") << "only the cursor moved";
    EXPECT_EQ(E().m_nMode, MODE_TITLE) << "no replay";
}

// A replay whose script cannot be read says so and ends at once, as a script
// end would: the gallery comes back on the same entry, still in replay.
TEST_F(Galleries, FlashbackReplayOfAMissingScript) {
    Start();
    SetRow(LIST_FLASHBACK, 1, {"0", "system\\flashback\\thumb_02.png", "scenario\\gone.adv"});
    Unlock(LIST_FLASHBACK, 1, 1);
    g_nFlashbackCategory = g_nFlashbackPage = g_nFlashbackCursor = 0;
    Open<CFlashbackScreen>(true);
    h.Key(plat::VK_RIGHT);
    h.Key(plat::VK_RETURN);
    Frames(2);
    ASSERT_EQ(g_nFlashbackCursor, 1);
    Frames(g_nFadeFrames + 2);
    EXPECT_EQ(LastMessage(), "scenario\\gone.adv スクリプトファイルが開けません");
    auto* gallery = dynamic_cast<CFlashbackScreen*>(E().m_pScreen.get());
    ASSERT_NE(gallery, nullptr) << "back in the gallery";
    EXPECT_EQ(g_nFlashbackCursor, 1);
    EXPECT_EQ(g_nTitleReturn, -1);
    EXPECT_TRUE(E().m_bReplay);
    Frames(g_nFadeFrames + 2);
    EXPECT_EQ(gallery->State(), CFlashbackScreen::ACTIVE);
}

// Without their layouts the galleries report the file, have one thumbnail
// position without a rectangle (none in the music room) and no buttons; keys,
// clicks and drawing do no harm and cancel still goes back to the title.
// Without the album's overlay layout the picture view has no buttons: a
// click there is a decision, cancel leaves.
TEST_F(Galleries, MissingLayouts) {
    Start();
    struct Case {
        const char* path;
        int which;   // 0 scene replay, 1 music room, 2 album
        int thumbs;  // positions counted
    };
    const Case cases[] = {
        {"system\\flashback\\bg.scn", 0, 1},
        {"system\\music\\bg.scn", 1, 0},
        {"system\\album\\image.scn", 2, 4},
        {"system\\album\\bg.scn", 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_EQ(test::ForgetArchiveMember(c.path), 1u);
        E().SetMode(MODE_TITLE);
        Frames(1);
        CScreen* screen = nullptr;
        int thumbs = -1;
        const size_t shown = h.platform.messageBox.shown.size();
        auto state = [&] {
            if (auto* f = dynamic_cast<CFlashbackScreen*>(screen)) return f->State();
            if (auto* m = dynamic_cast<CMusicScreen*>(screen)) return m->State();
            return dynamic_cast<CAlbumScreen*>(screen)->State();
        };
        if (c.which == 0) {
            auto* f = Open<CFlashbackScreen>(true);
            thumbs = f->ThumbCount();
            screen = f;
        } else if (c.which == 1) {
            auto* m = Open<CMusicScreen>();
            thumbs = m->ThumbCount();
            screen = m;
        } else {
            Unlock(LIST_ALBUM, 1, -1);  // the girl: one variant, no wallpaper cell
            auto* a = Open<CAlbumScreen>();
            thumbs = a->ThumbCount();
            screen = a;
        }
        bool reported = false;
        for (size_t i = shown; i < h.platform.messageBox.shown.size(); ++i)
            reported |= h.platform.messageBox.shown[i].text == std::string(c.path) + " ファイルが開けません";
        EXPECT_TRUE(reported) << LastMessage();
        EXPECT_EQ(thumbs, c.thumbs);
        if (c.thumbs == 4) {
            // The view without its overlay.
            auto* album = dynamic_cast<CAlbumScreen*>(screen);
            album->m_nCursor = 1;
            album->Decide();
            ASSERT_EQ(album->State(), CAlbumScreen::VIEW);
            Frames(g_nFadeFrames);
            Poke({}, {{700, 40}, {30, 300}, {770, 300}});
            EXPECT_EQ(album->State(), CAlbumScreen::VIEW);
            EXPECT_EQ(album->m_nEntry, 1);
            h.RightClick(400, 300);
            Frames(1);
            EXPECT_EQ(album->State(), CAlbumScreen::THUMBNAILS);
        } else {
            Poke({plat::VK_DOWN, plat::VK_RIGHT, plat::VK_UP, plat::VK_LEFT, plat::VK_NEXT, plat::VK_PRIOR,
                  plat::VK_RETURN},
                 {{700, 40}, {400, 300}, {630, 558}, {750, 200}});
            ASSERT_EQ(E().m_pScreen.get(), screen) << "the gallery stays";
            EXPECT_EQ(state(), 1);
        }
        h.RightClick(400, 300);
        Frames(g_nFadeFrames + 2);
        EXPECT_NE(dynamic_cast<CTitleScreen*>(E().m_pScreen.get()), nullptr) << "cancel goes back to the title";
    }
}

}  // namespace
