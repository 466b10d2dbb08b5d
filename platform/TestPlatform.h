// The test backend of every platform service: a fake clock, scripted messages
// delivered as that clock reaches their times, a window that keeps a "window
// image" and the rectangles copied to it, a scripted cursor and key state, a
// message box that answers from a queue, a single-instance service with
// scripted other processes, an input method fed with scripted text, a URL
// opener that records, and one log of every call made.  The headless
// program and the tests run on it; nothing here touches the host.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/MessageQueue.h"
#include "platform/Platform.h"

namespace plat {

class TestPlatform;

class FakeClock : public IClock {
public:
    uint32_t GetTickCount() override { return now; }
    // Sleeping moves the fake time on.
    void Sleep(uint32_t ms) override;
    void Advance(uint32_t ms) { now += ms; }

    uint32_t now = 0;              // may start near 2^32 to cross the wrap
    std::vector<uint32_t> sleeps;  // every Sleep, in order (while records are kept)
    bool keepSleeps = true;
};

class TestWindow : public IWindow {
public:
    explicit TestWindow(TestPlatform& owner) : m_owner(owner) {}

    bool Create(int width, int height, const std::string& titleCp932) override;
    void Destroy() override;
    bool Exists() const override { return exists; }
    void SetTitle(const std::string& titleCp932) override;
    void Show() override;
    bool IsMinimized() const override { return minimized; }
    bool HasFocus() const override { return focused; }
    void Focus() override;
    bool SetFullscreen(bool on) override;
    bool IsFullscreen() const override { return fullscreen; }
    void CopyRect(const uint32_t* bits, int width, int height, const Rect& r) override;
    void Flip() override;
    void Invalidate() override;
    VideoDriverInfo GetVideoDriverInfo() const override;

    // ---- set by tests ----
    bool failCreate = false;      // Create answers false
    bool failFullscreen = false;  // switching to full screen answers false

    // ---- state and record ----
    bool exists = false, shown = false, minimized = false, focused = false, fullscreen = false;
    int width = 0, height = 0;
    std::string title;            // CP932
    std::vector<uint32_t> image;  // the window's picture, width x height BGRA
    std::vector<Rect> copies;     // every CopyRect, in order
    int flips = 0;
    int invalidations = 0;

    uint32_t Pixel(int x, int y) const { return image[static_cast<size_t>(y) * width + x]; }

private:
    TestPlatform& m_owner;
};

class TestEvents : public IEvents {
public:
    explicit TestEvents(TestPlatform& owner) : m_owner(owner) {}

    // Without wait: delivers what is due.  With wait and nothing due: the clock
    // jumps to the next scripted time; with nothing scripted, nothing is
    // delivered and starved is set (the host would block for ever).
    int Pump(IMessageSink& sink, bool wait) override;
    void Post(const Message& msg) override;

    // Scripts a message for fake time t (wrap-aware: t is compared with the
    // clock as a distance, so scripts may cross 2^32).
    void At(uint32_t t, const Message& msg);
    // The same, relative to the clock now.
    void After(uint32_t ms, const Message& msg);
    bool HasScripted() const { return !m_script.empty(); }
    bool HasPending() const { return m_queue.HasPending(); }
    void RequestPaint() { m_queue.RequestPaint(); }
    void DropInput() { m_queue.DropInput(); }

    std::vector<Message> delivered;  // every message handed to the sink, in order
    bool starved = false;
    // Asked when a wait finds nothing more scripted (a modal dialog waiting
    // for input, say): what it posts is delivered at once.
    std::function<void()> onStarve;

private:
    void MoveDue();
    // What the host's window system would change as the message arrives.
    void Apply(const Message& msg);

    TestPlatform& m_owner;
    MessageQueue m_queue;
    std::deque<std::pair<uint32_t, Message>> m_script;
};

class TestCursor : public ICursor {
public:
    explicit TestCursor(TestPlatform& owner) : m_owner(owner) {}
    void GetPos(int& px, int& py) override { px = x, py = y; }
    void SetPos(int px, int py) override;
    void SetCapture() override;
    void ReleaseCapture() override;
    bool HasCapture() const override { return capture; }
    void SetVisible(bool on) override;

    int x = 0, y = 0;
    bool capture = false;
    bool visible = true;
    std::vector<std::pair<int, int>> warps;

private:
    TestPlatform& m_owner;
};

class TestKeys : public IKeyState {
public:
    bool IsShiftDown() override { return shift; }
    bool IsCtrlDown() override { return ctrl; }
    bool shift = false, ctrl = false;
};

class TestMessageBox : public IMessageBox {
public:
    explicit TestMessageBox(TestPlatform& owner) : m_owner(owner) {}
    // Answers the next queued answer; with none queued, IDOK for MB_OK and
    // IDYES for MB_YESNO.
    int Show(const std::string& textCp932, const std::string& captionCp932, uint32_t type) override;

    struct Shown {
        std::string text, caption;  // CP932
        uint32_t type;
    };
    bool DrawnByProgram() const override { return drawn; }

    std::deque<int> answers;
    std::vector<Shown> shown;
    bool echo = false;   // also write each box to stderr (the headless program)
    bool drawn = false;  // the program draws its boxes itself (answered by scripted input)

private:
    TestPlatform& m_owner;
};

class TestSingleInstance : public ISingleInstance {
public:
    explicit TestSingleInstance(TestPlatform& owner) : m_owner(owner) {}
    bool Acquire(const std::string& keyCp932) override;
    void Release() override;

    std::set<std::string> otherProcesses;    // keys held by "another running program"
    std::vector<std::string> focusRequests;  // keys whose holder was asked to take the focus
    std::string held;                        // the key this program holds; empty = none

private:
    TestPlatform& m_owner;
};

// The host's input method.  Scripted text and compositions are posted like
// other input; what the program receives is decided as each is delivered:
// nothing while text input is off, and while a composition is open the keys
// the input method takes (Return commits it, Escape cancels it, Backspace
// deletes its last character, any other key is swallowed).
class TestTextInput : public ITextInput {
public:
    explicit TestTextInput(TestPlatform& owner) : m_owner(owner) {}
    void Start() override;
    void Stop() override;
    bool IsActive() const override { return active; }
    void SetRect(const Rect& r) override;
    std::string Composition() const override { return composition; }
    int CompositionCaret() const override { return caret; }

    // ---- scripted input, posted now ----
    // Text typed and committed (UTF-8): one WM_CHAR per CP932 byte;
    // characters without a CP932 form are dropped.
    void Type(std::string_view utf8);
    void Type(std::u8string_view utf8) {
        Type(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
    }
    // The composition becomes utf8 with its caret after caretChars
    // characters (-1: at its end).
    void Compose(std::string_view utf8, int caretChars = -1);
    void Compose(std::u8string_view utf8, int caretChars = -1) {
        Compose(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()), caretChars);
    }

    // The messages the program gets for one delivered message.
    void Filter(const Message& in, std::vector<Message>& out);

    bool active = false;
    Rect rect;                // the last SetRect
    std::string composition;  // CP932
    int caret = 0;            // byte offset in composition
    int starts = 0, stops = 0;

private:
    TestPlatform& m_owner;
    std::vector<std::pair<std::string, int>> m_scripted;  // compositions posted, by id - 1
};

class TestUrlOpener : public IUrlOpener {
public:
    explicit TestUrlOpener(TestPlatform& owner) : m_owner(owner) {}
    bool Open(const std::string& urlCp932) override;

    std::vector<std::string> requests;  // every address asked for, in order
    std::vector<std::string> opened;    // those handed to the "desktop"
    bool failOpen = false;              // the desktop cannot open anything

private:
    TestPlatform& m_owner;
};

class TestPlatform : public IPlatform {
public:
    TestPlatform();
    IClock& Clock() override { return clock; }
    IWindow& Window() override { return window; }
    IEvents& Events() override { return events; }
    ICursor& Cursor() override { return cursor; }
    IKeyState& Keys() override { return keys; }
    IMessageBox& MessageBox() override { return messageBox; }
    ISingleInstance& SingleInstance() override { return instance; }
    ITextInput& TextInput() override { return textInput; }
    IUrlOpener& Urls() override { return urls; }

    void Record(std::string call) {
        if (m_bKeepRecords) calls.push_back(std::move(call));
    }
    // The records (calls, sleeps, copies, delivered messages, warps, boxes
    // shown, addresses, focus requests) are there for the tests that read
    // them.  The headless program reads none and turns them off, or a long
    // run would grow by every frame's calls.
    void KeepRecords(bool on) { m_bKeepRecords = clock.keepSleeps = on; }
    bool KeepsRecords() const { return m_bKeepRecords; }

    FakeClock clock;
    TestWindow window;
    TestEvents events;
    TestCursor cursor;
    TestKeys keys;
    TestMessageBox messageBox;
    TestSingleInstance instance;
    TestTextInput textInput;
    TestUrlOpener urls;
    std::vector<std::string> calls;  // "Window.Create 800 600", "Cursor.SetPos 10 20", ...

private:
    bool m_bKeepRecords = true;
};

}  // namespace plat
