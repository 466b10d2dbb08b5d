// The whole program over the test platform: the application object and the
// main window (with the engine) run the real loop, on a fake clock, with
// scripted messages, and the window image can be read back.
//
//   TestHarness h;                         // installs its own test platform
//   ASSERT_TRUE(h.Start(DEMO_GAME_DIR));   // start-up; the first idle pass initialises
//   h.RunFrames(3);                        // loop turns until three frames have run
//   h.Click(100, 200);                     // a left click, delivered on the next turn
//   h.RunFor(500);                         // half a second of fake time
//   EXPECT_EQ(h.platform.window.Pixel(10, 10), 0xFF000000u) << h.DumpWindowImage("title");
//
// The current directory and the game folder are restored when it goes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/ScriptApp.h"
#include "platform/TestPlatform.h"

class TestHarness : public CEngine::IFrameProbe {
public:
    explicit TestHarness(uint32_t startTick = 0);
    ~TestHarness() override;
    TestHarness(const TestHarness&) = delete;
    TestHarness& operator=(const TestHarness&) = delete;

    // Start-up in the game folder (InitInstance).  No idle pass runs yet.
    bool Start(const std::string& gameFolder);
    // The main window; only after a successful Start.
    CMainFrame& Frame() { return *app.GetMainWnd(); }
    bool Running() const { return app.GetMainWnd() && app.GetMainWnd()->IsWindow() && !m_ended; }

    // One turn of the message loop; false once the loop has ended.
    bool Turn();
    // Turns until n more frames have run, the loop ends, or limitMs of fake
    // time pass.  Returns the frames that ran.
    int RunFrames(int n, uint32_t limitMs = 10000);
    // Turns until ms of fake time have passed or the loop ends.
    void RunFor(uint32_t ms);
    // Turns until the loop waits for a message (nothing more to do now).
    void RunUntilIdle(int maxTurns = 100000);

    // Input, posted now (delivered on the next turn).
    void Post(const plat::Message& msg) { platform.events.Post(msg); }
    void MoveMouse(int x, int y, uint32_t flags = 0);
    void Click(int x, int y);
    void RightClick(int x, int y);
    void Key(uint32_t vk, bool repeat = false);

    // Writes the window image to failed-pictures/<name>.png below the
    // directory the test started in (not the game folder, which goes when
    // the test ends), for a failing test to show.  The path, or "" on failure.
    std::string DumpWindowImage(const std::string& name) const;

    // The ticks handed to each frame that ran, in order.
    std::vector<int> frameTicks;
    // Called for every step of every frame (after the count above).
    std::function<void(CEngine::FrameStep, int)> onStep;

    plat::TestPlatform platform;
    CScriptApp app;

    void OnFrameStep(CEngine::FrameStep step, int ticks) override;

private:
    plat::IPlatform* m_pPrevious;
    std::string m_strOldDir;
    bool m_ended = false;
};
