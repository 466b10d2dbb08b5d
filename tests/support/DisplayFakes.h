// Small recording fakes for tests that need a CDisplay: a window that keeps
// every copied rectangle and a window image, and a platform whose clock and
// message box record what they were asked.  Header-only.
//
//   test::DisplayFakes fakes;              // installs the fake platform
//   CDisplay display;
//   fakes.Create(display, 16, 12);         // screen 16 x 12, window mode
#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "media/Display.h"
#include "platform/Platform.h"

namespace test {

// A window with no screen behind it: its state is plain public data that a test sets before a call
// and reads after it.
class RecordingWindow : public plat::IWindow {
public:
    // ---- what the tests set ----
    bool exists = true;
    // Refuses only a real change into full screen; asking for it while already there still
    // succeeds. failLeaveFullscreen mirrors this for the way back.
    bool failEnterFullscreen = false;
    bool failLeaveFullscreen = false;
    plat::VideoDriverInfo driver;
    std::deque<plat::PresentState> presentStates;  // answers of TestPresentState; Ok when empty

    // ---- what the tests read ----
    std::vector<plat::Rect> copies;  // every CopyRect since the last ResetRecord
    int flips = 0;
    int fullscreenCalls = 0;
    bool fullscreen = false;
    // Rows from the top, imageWidth pixels each, with no gap between them; empty until the first
    // CopyRect.
    std::vector<uint32_t> image;  // the window's picture
    int imageWidth = 0;

    // Starts a new count but keeps the picture, the full-screen state and any queued
    // presentStates, so a test can set up a scene and then record just the step it checks.
    void ResetRecord() {
        copies.clear();
        flips = 0;
        fullscreenCalls = 0;
    }

    bool Create(int, int, const std::string&) override { return exists = true; }
    void Destroy() override { exists = false; }
    bool Exists() const override { return exists; }
    void SetTitle(const std::string&) override {}
    void Show() override {}
    bool IsMinimized() const override { return false; }
    bool HasFocus() const override { return true; }
    void Focus() override {}
    // The call is counted before the refusals, so fullscreenCalls includes failed and redundant
    // requests. A refused call leaves the state as it was.
    bool SetFullscreen(bool on) override {
        ++fullscreenCalls;
        if (on && !fullscreen && failEnterFullscreen) return false;
        if (!on && fullscreen && failLeaveFullscreen) return false;
        fullscreen = on;
        return true;
    }
    bool IsFullscreen() const override { return fullscreen; }
    // bits is the whole source picture, not the rectangle's own pixels, so one offset serves both
    // sides: with width 16, row 3 and left 2 it is 50. Nothing is clipped; r must lie inside width
    // x height.
    void CopyRect(const uint32_t* bits, int width, int height, const plat::Rect& r) override {
        copies.push_back(r);
        // A picture of another size starts again from zeros, since old rows would not line up with
        // the new width. At the same size, pixels outside r keep what earlier copies left.
        if (imageWidth != width || image.size() != static_cast<size_t>(width) * height) {
            image.assign(static_cast<size_t>(width) * height, 0);
            imageWidth = width;
        }
        for (int y = r.top; y < r.bottom; ++y) {
            const size_t at = static_cast<size_t>(y) * width + r.left;
            std::memcpy(image.data() + at, bits + at, static_cast<size_t>(r.Width()) * sizeof(uint32_t));
        }
    }
    void Flip() override { ++flips; }
    void Invalidate() override {}
    plat::VideoDriverInfo GetVideoDriverInfo() const override { return driver; }
    // Each call uses up one queued answer, so a test can script a loss followed by a recovery;
    // once the queue is empty the answer stays Ok.
    plat::PresentState TestPresentState() override {
        if (presentStates.empty()) return plat::PresentState::Ok;
        plat::PresentState s = presentStates.front();
        presentStates.pop_front();
        return s;
    }
};

// Time stands still except when Sleep is called or a test changes now, so timings are exact and no
// real waiting happens. A loop that polls GetTickCount without sleeping sees no progress.
class RecordingClock : public plat::IClock {
public:
    uint32_t now = 0;
    std::vector<uint32_t> sleeps;
    uint32_t GetTickCount() override { return now; }
    void Sleep(uint32_t ms) override {
        sleeps.push_back(ms);
        now += ms;
    }
};

class RecordingMessageBox : public plat::IMessageBox {
public:
    struct Shown {
        std::string text, caption;
        uint32_t type;
    };
    std::vector<Shown> shown;
    // Answers at once: yes to a type that equals MB_YESNO exactly, OK to every other value.
    int Show(const std::string& text, const std::string& caption, uint32_t type) override {
        shown.push_back({text, caption, type});
        return type == plat::MB_YESNO ? plat::IDYES : plat::IDOK;
    }
};

class NullEvents : public plat::IEvents {
public:
    int Pump(plat::IMessageSink&, bool) override { return 0; }
    void Post(const plat::Message&) override {}
};

// Remembers the position and capture it is given, so reading them back agrees with the last call.
class NullCursor : public plat::ICursor {
public:
    int x = 0, y = 0;
    bool captured = false;
    void GetPos(int& ox, int& oy) override { ox = x, oy = y; }
    void SetPos(int nx, int ny) override { x = nx, y = ny; }
    void SetCapture() override { captured = true; }
    void ReleaseCapture() override { captured = false; }
    bool HasCapture() const override { return captured; }
    void SetVisible(bool) override {}
};

class NullKeys : public plat::IKeyState {
public:
    bool IsShiftDown() override { return false; }
    bool IsCtrlDown() override { return false; }
};

class NullSingleInstance : public plat::ISingleInstance {
public:
    bool Acquire(const std::string&) override { return true; }
    void Release() override {}
};

// Installs itself as the process-wide platform for its lifetime.
class DisplayFakes : public plat::IPlatform {
public:
    // The accessors below hand out references to these members, so whatever keeps one, or the
    // window pointer passed by Create, must not use it after this object is gone.
    RecordingWindow window;
    RecordingClock clock;
    RecordingMessageBox messageBox;
    NullEvents events;
    NullCursor cursor;
    NullKeys keys;
    NullSingleInstance single;

    DisplayFakes() { plat::Set(this); }
    // Restores fixed values, not the ones found at construction: no platform and an 800 x 600
    // screen. Two of these must therefore not overlap, as the first to end would take the platform
    // from the other.
    ~DisplayFakes() override {
        plat::Set(nullptr);
        g_nScreenWidth = 800;
        g_nScreenHeight = 600;
    }

    // Sets the screen size and creates the display over the fake window.
    bool Create(CDisplay& display, int width, int height, bool windowed = true) {
        // The size goes into the globals first, so it is in place when CreateDisplay runs.
        g_nScreenWidth = width;
        g_nScreenHeight = height;
        return display.CreateDisplay(&window, windowed);
    }

    plat::IClock& Clock() override { return clock; }
    plat::IWindow& Window() override { return window; }
    plat::IEvents& Events() override { return events; }
    plat::ICursor& Cursor() override { return cursor; }
    plat::IKeyState& Keys() override { return keys; }
    plat::IMessageBox& MessageBox() override { return messageBox; }
    plat::ISingleInstance& SingleInstance() override { return single; }
};

}  // namespace test
