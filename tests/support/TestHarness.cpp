/*
 * Runs the application on a fake platform and steps its message loop under test control.
 * Construction installs that platform and destruction puts the former one back, so harnesses must
 * nest. After a successful start the main window reports its frame steps here, and the run loops
 * measure progress by that record or by the fake clock. Input is only queued; a later turn
 * delivers it.
 */
#include "support/TestHarness.h"

#include <unistd.h>

#include <filesystem>

#include "media/HostPath.h"
#include "media/PngWrite.h"
#include "support/PictureDump.h"

TestHarness::TestHarness(uint32_t startTick) : m_pPrevious(&plat::Get()) {
    platform.clock.now = startTick;
    plat::Set(&platform);
    std::error_code ec;
    m_strOldDir = std::filesystem::current_path(ec).string();
}

TestHarness::~TestHarness() {
    // The probe is detached first so that no frame step during shutdown reaches a harness being
    // destroyed.
    if (CMainFrame* frame = app.GetMainWnd()) frame->m_pFrameProbe = nullptr;
    // The main window (and the engine with it) goes while the platform is set.
    app.ExitInstance();
    if (!m_strOldDir.empty() && chdir(m_strOldDir.c_str()) == 0) hostpath::SetGameFolder(m_strOldDir);
    // Null replaces a pointer to this harness's own platform, which is about to be destroyed.
    plat::Set(m_pPrevious == &platform ? nullptr : m_pPrevious);
}

bool TestHarness::Start(const std::string& gameFolder) {
    if (!app.InitInstance(gameFolder)) return false;
    Frame().m_pFrameProbe = this;
    return true;
}

void TestHarness::OnFrameStep(CEngine::FrameStep step, int ticks) {
    // One step stands for the whole frame, so a frame adds one entry however many steps it
    // reports.
    if (step == CEngine::FrameStep::Fades) frameTicks.push_back(ticks);
    if (onStep) onStep(step, ticks);
}

bool TestHarness::Turn() {
    if (m_ended) return false;
    if (!app.PumpOnce()) m_ended = true;
    return !m_ended;
}

int TestHarness::RunFrames(int n, uint32_t limitMs) {
    const size_t goal = frameTicks.size() + static_cast<size_t>(n);
    const uint32_t start = platform.clock.now;
    while (frameTicks.size() < goal && platform.clock.now - start < limitMs && Turn()) {}
    // Counts from the old size: with 5 entries and n = 3 the goal is 8, and stopping at 7 returns
    // 2.
    return static_cast<int>(frameTicks.size() - (goal - static_cast<size_t>(n)));
}

void TestHarness::RunFor(uint32_t ms) {
    const uint32_t start = platform.clock.now;
    while (platform.clock.now - start < ms && Turn()) {}
}

void TestHarness::RunUntilIdle(int maxTurns) {
    for (int i = 0; i < maxTurns && Turn(); ++i) {
        if (platform.events.starved) break;
    }
}

void TestHarness::MoveMouse(int x, int y, uint32_t flags) { Post({plat::WM_MOUSEMOVE, flags, plat::MakeLParam(x, y)}); }

void TestHarness::Click(int x, int y) {
    Post({plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, plat::MakeLParam(x, y)});
    Post({plat::WM_LBUTTONUP, 0, plat::MakeLParam(x, y)});
}

void TestHarness::RightClick(int x, int y) {
    Post({plat::WM_RBUTTONDOWN, plat::MK_RBUTTON, plat::MakeLParam(x, y)});
    Post({plat::WM_RBUTTONUP, 0, plat::MakeLParam(x, y)});
}

void TestHarness::Key(uint32_t vk, bool repeat) {
    const uint32_t flags = repeat ? plat::KF_REPEAT_BIT : 0u;
    // The low word holds a repeat count of 1 and the flags go in the high word.
    Post({plat::WM_KEYDOWN, vk, static_cast<intptr_t>(1u | (flags << 16))});
}

std::string TestHarness::DumpWindowImage(const std::string& name) const {
    const plat::TestWindow& w = platform.window;
    if (w.image.empty()) return std::string();
    const std::string path = testsupport::FailedPicturePath(name);
    return SavePng(path, w.width, w.height, w.image.data(), w.width) ? path : std::string();
}
