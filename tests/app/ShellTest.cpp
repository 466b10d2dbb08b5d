// The application shell over the test platform: start-up, the idle loop and
// its paused states, the failed display, the single instance, the close road
// and the main window's message map.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/DemoCopy.h"
#include "support/TempGameFolder.h"
#include "support/TestHarness.h"

using namespace plat;

namespace {

class Shell : public testing::Test {
protected:
    Shell() { testsupport::CopyDemoGame(folder.Path()); }
    // Start-up and the first idle pass (the engine's initialisation).
    void StartGame() {
        ASSERT_TRUE(h.Start(folder.Path()));
        ASSERT_TRUE(h.Turn());
        ASSERT_TRUE(h.app.m_bStarted);
    }
    int Count(const std::string& call) const {
        const auto& calls = h.platform.calls;
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }

    TempGameFolder folder;
    TestHarness h;
};

}  // namespace

TEST_F(Shell, TheFirstIdlePassInitialisesAndRunsNoFrame) {
    ASSERT_TRUE(h.Start(folder.Path()));
    // The window exists and is shown; the engine is not initialised yet.
    EXPECT_EQ(Count("Window.Create 800 600"), 1);
    EXPECT_TRUE(h.platform.window.shown);
    EXPECT_TRUE(h.platform.window.title.empty());
    EXPECT_FALSE(h.app.m_bStarted);
    EXPECT_FALSE(h.Frame().m_bReady);

    ASSERT_TRUE(h.Turn());
    EXPECT_TRUE(h.app.m_bStarted);
    EXPECT_TRUE(h.Frame().m_bReady);
    EXPECT_TRUE(h.frameTicks.empty());

    // From the next pass on, one frame per boundary of the 60 Hz grid.
    EXPECT_EQ(h.RunFrames(5), 5);
    EXPECT_EQ(h.frameTicks, std::vector<int>(5, 1));
    EXPECT_GE(h.platform.window.flips, 1);
    // The picture reached the window, as a PNG can show.
    const std::string png = h.DumpWindowImage("shell-first-frames");
    EXPECT_FALSE(png.empty());
    std::filesystem::remove(png);
}

TEST_F(Shell, AFailedDisplayClosesTheWindowWithoutRunningAFrame) {
    ASSERT_TRUE(h.Start(folder.Path()));
    h.Frame().m_nConfig[0] = 0;  // full screen, which this window refuses
    h.platform.window.failFullscreen = true;
    h.platform.messageBox.answers = {IDNO, IDNO, IDNO};  // even a "no" to the quit question
    ASSERT_TRUE(h.Turn());
    EXPECT_FALSE(h.Frame().m_bReady);
    h.RunFor(2000);
    EXPECT_TRUE(h.frameTicks.empty());
    // The close came by the ordinary road.
    const auto& d = h.platform.events.delivered;
    EXPECT_TRUE(std::any_of(d.begin(), d.end(), [](const Message& m) { return m.message == WM_CLOSE; }));
}

TEST_F(Shell, PausedStatesRunNoFramesAndTheFirstFrameAfterGetsAtMostSixty) {
    StartGame();
    ASSERT_EQ(h.RunFrames(2), 2);
    const struct {
        const char* what;
        Message pause, resume;
        uint32_t ms;
        int first;
    } cases[] = {
        {"minimised 3 s", {WM_SIZE, SIZE_MINIMIZED, 0}, {WM_SIZE, SIZE_RESTORED, 0}, 3000, 60},
        {"hidden", {WM_SIZE, SIZE_MAXHIDE, 0}, {WM_SIZE, SIZE_MAXIMIZED, 0}, 100, 6},
        {"focus lost", {WM_KILLFOCUS, 0, 0}, {WM_SETFOCUS, 0, 0}, 500, 30},
        {"menu loop", {WM_ENTERMENULOOP, 0, 0}, {WM_EXITMENULOOP, 0, 0}, 250, 15},
    };
    for (const auto& c : cases) {
        // Start on a boundary so the expected count is exact.
        ASSERT_EQ(h.RunFrames(1), 1);
        const uint32_t t = h.Frame().GetFrameTick();
        h.Post(c.pause);
        h.platform.events.At(t + c.ms, c.resume);
        const size_t frames = h.frameTicks.size(), sleeps = h.platform.clock.sleeps.size();
        ASSERT_EQ(h.RunFrames(1), 1) << c.what;
        ASSERT_EQ(h.frameTicks.size(), frames + 1) << c.what;
        EXPECT_EQ(h.frameTicks.back(), std::min(60, CEngine::FramesSince(t, t + c.ms))) << c.what;
        EXPECT_EQ(h.frameTicks.back(), c.first) << c.what;
        // The loop waited for the message: no busy sleeping meanwhile.
        EXPECT_EQ(h.platform.clock.sleeps.size(), sleeps) << c.what;
    }
}

TEST_F(Shell, ASecondStartFocusesTheFirstAndEndsWithZero) {
    StartGame();
    // The key is the window class and the game's title.
    const std::string key = h.platform.instance.held;
    EXPECT_EQ(key, std::string(kWindowClassName) + "\n" + h.Frame().GetGameTitle());

    TestHarness second;
    second.platform.instance.otherProcesses.insert(key);
    EXPECT_FALSE(second.Start(folder.Path()));
    EXPECT_EQ(second.app.GetExitCode(), 0);
    EXPECT_EQ(second.platform.instance.focusRequests, std::vector<std::string>{key});
    EXPECT_TRUE(second.platform.calls.end() ==
                std::find(second.platform.calls.begin(), second.platform.calls.end(), "Window.Create 800 600"));
    EXPECT_EQ(second.app.GetMainWnd(), nullptr);
}

TEST_F(Shell, AWindowThatCannotBeMadeEndsTheStartAndFreesTheGame) {
    h.platform.window.failCreate = true;
    EXPECT_FALSE(h.Start(folder.Path()));
    EXPECT_EQ(h.app.GetExitCode(), 1);
    EXPECT_EQ(h.app.GetMainWnd(), nullptr);
    EXPECT_EQ(Count("Window.Create 800 600"), 1);
    EXPECT_TRUE(h.platform.instance.held.empty());  // a later start is not refused
}

TEST_F(Shell, AMissingGameFolderEndsTheStartWithAMessage) {
    // A missing folder, and a file given as the folder: the message shows in
    // a box too, for a start from a launcher has no terminal.
    for (const std::string& path : {folder.Path() + "/no such folder", folder.Path() + "/system"}) {
        SCOPED_TRACE(path);
        h.platform.messageBox.shown.clear();
        EXPECT_FALSE(h.Start(path));
        EXPECT_EQ(h.app.GetExitCode(), 1);
        EXPECT_EQ(Count("Window.Create 800 600"), 0);
        ASSERT_EQ(h.platform.messageBox.shown.size(), 1u);
        EXPECT_NE(h.platform.messageBox.shown[0].text.find(path), std::string::npos);
        EXPECT_EQ(h.platform.messageBox.shown[0].caption, "error");
    }
}

TEST_F(Shell, ADamagedSystemArchiveEndsTheStartWithOneMessage) {
    const std::string archive = folder.Host("system");
    const auto size = std::filesystem::file_size(archive);
    // Cut inside its table, or with the table's first offset past the end.
    const struct {
        const char* name;
        bool cut;
    } cases[] = {{"table cut short", true}, {"entry past the end", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::CopyDemoGame(folder.Path());
        if (c.cut) {
            std::filesystem::resize_file(archive, 20);
        } else {
            FILE* f = std::fopen(archive.c_str(), "r+b");
            ASSERT_TRUE(f);
            const uint8_t past[4] = {0xF0, 0xFF, 0xFF, 0x7F};
            std::fseek(f, 8, SEEK_SET);
            std::fwrite(past, 1, 4, f);
            std::fclose(f);
            ASSERT_EQ(std::filesystem::file_size(archive), size);
        }
        TestHarness run;
        EXPECT_FALSE(run.Start(folder.Path()));
        EXPECT_EQ(run.app.GetExitCode(), 1);
        ASSERT_EQ(run.platform.messageBox.shown.size(), 1u);
        EXPECT_EQ(run.platform.messageBox.shown[0].text, "system ファイルが開けません");
    }
}

TEST_F(Shell, CloseTwiceClosesOnceAndTheRunEnds) {
    StartGame();
    h.RunFrames(1);
    h.Post({WM_CLOSE, 0, 0});
    h.platform.events.After(0, {WM_CLOSE, 0, 0});
    h.RunFor(1000);
    EXPECT_FALSE(h.Running());
    EXPECT_EQ(Count("Window.Destroy"), 1);
    EXPECT_FALSE(h.platform.window.exists);
    h.app.ExitInstance();
    EXPECT_TRUE(h.platform.instance.held.empty());
}

namespace {

// Records what reaches the current modal screen.
class RecordingScreen : public CScreen {
public:
    explicit RecordingScreen(std::vector<std::string>& log) : m_log(log) {}
    void OnWindowMessage(uint32_t message, uintptr_t, intptr_t) override { Add("hook", message); }
    int Update(int, int, int) override { return 1; }
    void OnMouseMove(uint32_t f, int x, int y) override { Add("MouseMove", f, x, y); }
    void OnMouseWheel(uint32_t f, int steps, int x, int y) override { Add("MouseWheel", f, steps, x, y); }
    void OnLButtonDown(uint32_t f, int x, int y) override { Add("LButtonDown", f, x, y); }
    void OnLButtonUp(uint32_t f, int x, int y) override { Add("LButtonUp", f, x, y); }
    void OnRButtonDown(uint32_t f, int x, int y) override { Add("RButtonDown", f, x, y); }
    int OnKeyDown(uint32_t k, uint32_t r, uint32_t f) override {
        Add("KeyDown", k, r, f);
        return 1;
    }
    int OnCancel() override {
        m_log.push_back("Cancel");
        return 1;
    }

private:
    template <class... A>
    void Add(const char* what, A... args) {
        std::string s = what;
        ((s += " " + std::to_string(args)), ...);
        m_log.push_back(s);
    }
    std::vector<std::string>& m_log;
};

}  // namespace

TEST_F(Shell, EveryMessageOfTheMapReachesItsHandler) {
    StartGame();
    CMainFrame& f = h.Frame();
    std::vector<std::string> log;
    f.SetScreen(new RecordingScreen(log));
    const intptr_t at = MakeLParam(10, 20);
    const struct {
        Message msg;
        std::vector<std::string> screen;  // after the hook's own line
    } routes[] = {
        {{WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, at}, {"LButtonDown 5 10 20"}},
        {{WM_LBUTTONDBLCLK, MK_LBUTTON, at}, {"LButtonDown 1 10 20"}},
        {{WM_LBUTTONUP, 0, at}, {"LButtonUp 0 10 20"}},
        {{WM_MOUSEMOVE, MK_CONTROL, MakeLParam(-4, 700)}, {"MouseMove 8 -4 700"}},
        {{WM_RBUTTONDOWN, MK_RBUTTON, at}, {"RButtonDown 2 10 20", "Cancel"}},
        {{WM_RBUTTONDBLCLK, MK_RBUTTON, at}, {"RButtonDown 2 10 20", "Cancel"}},
        {{WM_KEYDOWN, VK_SPACE, static_cast<intptr_t>(1u | (0x4039u << 16))}, {"KeyDown 32 1 16441"}},
        {{WM_MOUSEWHEEL, static_cast<uintptr_t>(static_cast<uint16_t>(-240)) << 16, at}, {"MouseWheel 0 2 10 20"}},
        {{WM_CHAR, 0x82, 0}, {}},  // the hook is the only road of characters
        {{WM_RBUTTONUP, 0, at}, {}},
    };
    for (const auto& r : routes) {
        log.clear();
        f.WindowProc(r.msg);
        std::vector<std::string> want = {"hook " + std::to_string(r.msg.message)};
        want.insert(want.end(), r.screen.begin(), r.screen.end());
        EXPECT_EQ(log, want) << std::hex << r.msg.message;
    }
    // While a system screen is open, the hook gives the screen nothing.
    log.clear();
    f.m_nSystemScreen = 1;
    f.WindowProc({WM_CHAR, 0x41, 0});
    EXPECT_TRUE(log.empty());
    f.m_nSystemScreen = 0;

    // The window's own messages.
    EXPECT_EQ(f.WindowProc({WM_ERASEBKGND, 0, 0}), 1);
    EXPECT_EQ(f.WindowProc({WM_MOUSEWHEEL, 120u << 16, at}), 0);
    EXPECT_EQ(f.WindowProc(
                  {WM_SETCURSOR, reinterpret_cast<uintptr_t>(&h.platform.window), MakeLParam(HTCLIENT, WM_MOUSEMOVE)}),
              f.OnSetCursor(&h.platform.window, HTCLIENT, WM_MOUSEMOVE) ? 1 : 0);
    const struct {
        uint32_t type;
        bool visible;
    } sizes[] = {{SIZE_MINIMIZED, false}, {SIZE_RESTORED, true}, {SIZE_MAXHIDE, false},
                 {SIZE_MAXIMIZED, true},  {SIZE_MAXHIDE, false}, {SIZE_MAXSHOW, true}};
    for (const auto& s : sizes) {
        f.WindowProc({WM_SIZE, s.type, MakeLParam(800, 600)});
        EXPECT_EQ(f.m_bVisible, s.visible) << s.type;
    }
    f.WindowProc({WM_KILLFOCUS, 0, 0});
    EXPECT_TRUE(f.m_bSuspended);
    f.WindowProc({WM_SETFOCUS, 0, 0});
    EXPECT_FALSE(f.m_bSuspended);

    // Alt+Enter's command switches the screen mode; other commands do nothing.
    h.platform.calls.clear();
    f.WindowProc({WM_COMMAND, 40000, 0});
    EXPECT_EQ(Count("Window.SetFullscreen 1"), 0);
    f.WindowProc({WM_COMMAND, ID_TOGGLE_SCREEN_MODE | (1u << 16), 0});
    EXPECT_EQ(Count("Window.SetFullscreen 1"), 1);
    f.WindowProc({WM_COMMAND, ID_TOGGLE_SCREEN_MODE, 0});

    // A paint sends the whole screen.
    h.platform.window.copies.clear();
    f.WindowProc({WM_PAINT, 0, 0});
    const std::vector<Rect> whole = {Rect{0, 0, 800, 600}};
    EXPECT_EQ(h.platform.window.copies, whole);

    // Close: the quit question, then the window goes.
    f.WindowProc({WM_CLOSE, 0, 0});
    EXPECT_FALSE(f.IsWindow());
}

TEST_F(Shell, WhatAHandlerPostsIsDispatchedBeforeTheNextFrame) {
    StartGame();
    ASSERT_EQ(h.RunFrames(1), 1);
    std::vector<std::string> log;
    // A screen that moves the cursor to an item when a key is pressed, as
    // keyboard navigation does.
    class WarpingScreen : public RecordingScreen {
    public:
        using RecordingScreen::RecordingScreen;
        int OnKeyDown(uint32_t k, uint32_t r, uint32_t f) override {
            plat::Get().Cursor().SetPos(123, 45);
            return RecordingScreen::OnKeyDown(k, r, f);
        }
    };
    h.Frame().SetScreen(new WarpingScreen(log));
    h.onStep = [&](CEngine::FrameStep s, int) {
        if (s == CEngine::FrameStep::Update) log.push_back("frame");
    };
    h.Key(VK_DOWN);
    h.platform.clock.Advance(17);  // a frame is due on the very turn the key arrives
    ASSERT_EQ(h.RunFrames(1), 1);
    std::vector<std::string> seen;
    for (const std::string& line : log)
        if (line.rfind("hook", 0) != 0) seen.push_back(line);
    const std::vector<std::string> want = {"KeyDown 40 1 0", "MouseMove 0 123 45", "frame"};
    EXPECT_EQ(seen, want);
}
