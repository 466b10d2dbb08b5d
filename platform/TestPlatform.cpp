/*
 * Imitates the desktop in memory, with the services calling one another through the shared
 * TestPlatform. A scripted message waits in a time-ordered list until the fake clock reaches it,
 * then joins the same queue as messages posted directly. Pump delivers that queue through the
 * input method's filter, updates window and cursor state from what comes out, and only then calls
 * the program's sink. Time moves only by Sleep, Advance, a direct write to the clock, or a waiting
 * Pump that jumps to the next scripted message.
 */
#include "platform/TestPlatform.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <tuple>

#include "base/Sjis.h"
#include "platform/InputTranslator.h"
#include "platform/TextCodec.h"

namespace plat {

namespace {
// a is at or after b on the wrapping clock (within half its range).
bool Reached(uint32_t now, uint32_t t) { return static_cast<int32_t>(now - t) >= 0; }
std::string Num(int v) { return std::to_string(v); }
}  // namespace

// The addition may wrap past 2^32. Scripted messages that fall due during the sleep stay in the
// script until the next Pump.
void FakeClock::Sleep(uint32_t ms) {
    if (keepSleeps) sleeps.push_back(ms);
    now += ms;
}

// ---- window ----

bool TestWindow::Create(int w, int h, const std::string& titleCp932) {
    m_owner.Record("Window.Create " + Num(w) + " " + Num(h));
    if (failCreate) return false;
    exists = true;
    width = w, height = h;
    title = titleCp932;
    image.assign(static_cast<size_t>(w) * h, 0);
    return true;
}

// Size, title and picture keep their last values. Queued messages are thrown away by the next
// Pump, which finds no window.
void TestWindow::Destroy() {
    m_owner.Record("Window.Destroy");
    exists = shown = focused = false;
}

void TestWindow::SetTitle(const std::string& titleCp932) {
    m_owner.Record("Window.SetTitle " + titleCp932);
    title = titleCp932;
}

void TestWindow::Show() {
    m_owner.Record("Window.Show");
    shown = true;
    // A shown window takes the focus and is painted, as on the desktop.
    if (!focused) {
        // Set at once, so HasFocus answers true before the message is delivered. Focus below only
        // posts, and the flag then changes on delivery.
        focused = true;
        m_owner.events.Post({WM_SETFOCUS, 0, 0});
    }
    m_owner.events.RequestPaint();
}

void TestWindow::Focus() {
    m_owner.Record("Window.Focus");
    if (exists && !focused) m_owner.events.Post({WM_SETFOCUS, 0, 0});
}

bool TestWindow::SetFullscreen(bool on) {
    m_owner.Record(std::string("Window.SetFullscreen ") + (on ? "1" : "0"));
    // Only entering full screen can fail; leaving it, or asking again while already in it, still
    // succeeds.
    if (on && !fullscreen && failFullscreen) return false;
    fullscreen = on;
    return true;
}

void TestWindow::CopyRect(const uint32_t* bits, int w, int h, const Rect& r) {
    if (m_owner.KeepsRecords()) copies.push_back(r);
    if (w != width || h != height) return;  // not the window's size: recorded, not shown
    // The rectangle is clipped to the picture: with w 800, a span from -10 to 820 becomes 0 to
    // 800. An empty span must leave before the copy, because a negative width cast to size_t would
    // become a huge length.
    const int left = std::max(0, r.left), right = std::min(w, r.right);
    if (right <= left) return;
    for (int y = std::max(0, r.top); y < std::min(h, r.bottom); ++y) {
        const size_t at = static_cast<size_t>(y) * w + left;
        std::memcpy(image.data() + at, bits + at, static_cast<size_t>(right - left) * sizeof(uint32_t));
    }
}

void TestWindow::Flip() { ++flips; }

void TestWindow::Invalidate() {
    ++invalidations;
    m_owner.Record("Window.Invalidate");
    if (exists) m_owner.events.RequestPaint();
}

VideoDriverInfo TestWindow::GetVideoDriverInfo() const {
    VideoDriverInfo info;
    info.name = "test";
    info.description = "test window";
    return info;
}

// ---- events ----

void TestEvents::Post(const Message& msg) { m_queue.Post(msg); }

void TestEvents::At(uint32_t t, const Message& msg) {
    const uint32_t now = m_owner.clock.now;
    // Keep the script in time order; equal times stay in the order given.
    const int32_t at = static_cast<int32_t>(t - now);
    // Distances from now give the order across the wrap: with now 0xFFFFFFF0, time 0x10 is 32
    // ahead and goes after 0xFFFFFFF8, which is 8 ahead. The strict comparison is what places a
    // new entry behind those of equal time.
    auto later = std::find_if(m_script.begin(), m_script.end(),
                              [&](const auto& e) { return static_cast<int32_t>(e.first - now) > at; });
    m_script.insert(later, {t, msg});
}

void TestEvents::After(uint32_t ms, const Message& msg) { At(m_owner.clock.now + ms, msg); }

// Stops at the first entry not yet due, which is enough only because At keeps the script sorted.
void TestEvents::MoveDue() {
    while (!m_script.empty() && Reached(m_owner.clock.now, m_script.front().first)) {
        m_queue.Post(m_script.front().second);
        m_script.pop_front();
    }
}

void TestEvents::Apply(const Message& msg) {
    TestWindow& window = m_owner.window;
    TestCursor& cursor = m_owner.cursor;
    switch (msg.message) {
    case WM_SETFOCUS: window.focused = true; break;
    case WM_KILLFOCUS:
        window.focused = false;
        cursor.capture = false;
        break;
    case WM_SIZE: window.minimized = msg.wParam == SIZE_MINIMIZED || msg.wParam == SIZE_MAXHIDE; break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
        // The words are read as signed, since a captured cursor can be left of or above the
        // window: 0xFFFB means -5.
        cursor.x = LoWordSigned(msg.lParam);
        cursor.y = HiWordSigned(msg.lParam);
        break;
    default: break;
    }
    // Recorded after filtering, so typed text shows up here as WM_CHAR.
    if (m_owner.KeepsRecords()) delivered.push_back(msg);
}

namespace {
// Hands each delivered message through the input method to the program.
struct TextInputSink : IMessageSink {
    TestPlatform& owner;
    IMessageSink& sink;
    std::function<void(const Message&)> apply;
    TextInputSink(TestPlatform& o, IMessageSink& s, std::function<void(const Message&)> a)
        : owner(o), sink(s), apply(std::move(a)) {}
    intptr_t WindowProc(const Message& msg) override {
        // One message can turn into none, one or several. Filtering at delivery lets a Start or
        // Stop made by an earlier handler count for this message.
        std::vector<Message> out;
        owner.textInput.Filter(msg, out);
        for (const Message& m : out) {
            // A handler may destroy the window partway through; the remaining messages of the
            // batch are then dropped.
            if (!owner.window.exists) break;
            apply(m);
            sink.WindowProc(m);
        }
        return 0;
    }
};
}  // namespace

int TestEvents::Pump(IMessageSink& sink, bool wait) {
    if (!m_owner.window.exists) {
        m_queue.Clear();
        return 0;
    }
    MoveDue();
    // The callback may post messages or script them for the current time, hence the second
    // MoveDue.
    if (wait && !m_queue.HasPending() && m_script.empty() && onStarve) {
        onStarve();
        MoveDue();
    }
    if (wait && !m_queue.HasPending()) {
        if (m_script.empty()) {
            starved = true;
            return 0;
        }
        // Everything due has already moved, so this only goes forward: at 100 with the next entry
        // at 250, the clock becomes 250 and all entries for 250 are released together.
        m_owner.clock.now = m_script.front().first;
        MoveDue();
    }
    TextInputSink filtered(m_owner, sink, [this](const Message& m) { Apply(m); });
    return m_queue.Deliver(filtered, [this] { return m_owner.window.exists; });
}

// ---- cursor ----

void TestCursor::SetPos(int px, int py) {
    m_owner.Record("Cursor.SetPos " + Num(px) + " " + Num(py));
    x = px, y = py;
    if (m_owner.KeepsRecords()) warps.emplace_back(px, py);
    // GetPos sees the new place immediately; the program hears of the move when this message is
    // delivered.
    m_owner.events.Post({WM_MOUSEMOVE, 0, MakeLParam(px, py)});
}

void TestCursor::SetCapture() {
    m_owner.Record("Cursor.SetCapture");
    capture = true;
}

void TestCursor::ReleaseCapture() {
    m_owner.Record("Cursor.ReleaseCapture");
    capture = false;
}

void TestCursor::SetVisible(bool on) {
    m_owner.Record(std::string("Cursor.SetVisible ") + (on ? "1" : "0"));
    visible = on;
}

// ---- message box ----

int TestMessageBox::Show(const std::string& textCp932, const std::string& captionCp932, uint32_t type) {
    m_owner.Record("MessageBox " + captionCp932 + ": " + textCp932);
    if (m_owner.KeepsRecords()) shown.push_back({textCp932, captionCp932, type});
    if (echo)
        std::fprintf(stderr, "%s: %s\n", codec::Cp932ToUtf8(captionCp932).c_str(),
                     codec::Cp932ToUtf8(textCp932).c_str());
    // Input made while a modal box is up is not replayed afterwards.
    m_owner.events.DropInput();
    // A queued answer is returned without a check against type, so a test must queue a button the
    // box really has.
    if (!answers.empty()) {
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    return type == MB_YESNO ? IDYES : IDOK;
}

// ---- text input ----

void TestTextInput::Start() {
    m_owner.Record("TextInput.Start");
    active = true;
    ++starts;
}

// An open composition is discarded without a message to the program.
void TestTextInput::Stop() {
    m_owner.Record("TextInput.Stop");
    active = false;
    composition.clear();
    caret = 0;
    ++stops;
}

void TestTextInput::SetRect(const Rect& r) { rect = r; }

namespace {
// The scripted input method's own messages; the program never sees them.
constexpr uint32_t kTyped = WM_APP + 0x3F01;     // wParam: one CP932 byte
constexpr uint32_t kComposed = WM_APP + 0x3F02;  // lParam: scripted composition id
}  // namespace

void TestTextInput::Type(std::string_view utf8) {
    // The unsigned type keeps bytes above 0x7F from turning negative in wParam. A two-byte
    // character posts two messages, lead byte first.
    for (unsigned char c : codec::Utf8ToCp932(utf8)) m_owner.events.Post({kTyped, c, 1});
}

void TestTextInput::Compose(std::string_view utf8, int caretChars) {
    const std::string text = codec::Utf8ToCp932(utf8);
    int at = static_cast<int>(text.size());
    if (caretChars >= 0) {
        // The byte offset after caretChars characters of the CP932 text.
        size_t i = 0;
        // For a one-byte character followed by a two-byte one, caretChars 2 gives offset 3. A
        // count past the end stops at the end.
        for (int n = 0; n < caretChars && i < text.size(); ++n) i += sjis::CharLength(text, i);
        at = static_cast<int>(i);
    }
    m_scripted.emplace_back(text, at);
    // The id is the list size after adding, so the first is 1. Entries are never removed, which
    // keeps the ids of waiting messages valid.
    m_owner.events.Post({kComposed, 0, static_cast<intptr_t>(m_scripted.size())});
}

void TestTextInput::Filter(const Message& in, std::vector<Message>& out) {
    switch (in.message) {
    case kComposed:
        if (!active || in.lParam <= 0 || static_cast<size_t>(in.lParam) > m_scripted.size()) return;
        std::tie(composition, caret) = m_scripted[static_cast<size_t>(in.lParam) - 1];
        out.push_back({WM_IME_COMPOSITION, 0, 0});
        return;
    case kTyped:
        if (active) out.push_back({WM_CHAR, in.wParam, 1});
        return;
    case WM_KEYDOWN:
        if (active && !composition.empty()) {
            // The input method takes the key.
            if (in.wParam == VK_ESCAPE) {
                composition.clear();
                caret = 0;
                out.push_back({WM_IME_COMPOSITION, 0, 0});
            } else if (in.wParam == VK_RETURN) {
                // Copied first because the composition is emptied before the text is sent: a
                // program reading Composition during these messages already finds it empty.
                const std::string text = composition;
                composition.clear();
                caret = 0;
                out.push_back({WM_IME_COMPOSITION, 0, 0});
                for (unsigned char c : text) out.push_back({WM_CHAR, c, 1});
            } else if (in.wParam == VK_BACK) {
                size_t last = 0;
                // Walking from the front finds where the last character starts, so a two-byte
                // character goes whole: with characters at offsets 0 and 1, erasing from 1 leaves
                // the first, and a caret at 3 is pulled back to 1.
                sjis::ForEachChar(composition, [&](size_t i, size_t) { last = i; });
                composition.erase(last);
                caret = std::min(caret, static_cast<int>(composition.size()));
                out.push_back({WM_IME_COMPOSITION, 0, 0});
            }
            return;
        }
        out.push_back(in);
        // The key message comes first and its control character, if it has one, follows, but only
        // while text input is on.
        if (active)
            if (const uint32_t c = InputTranslator::ControlChar(static_cast<uint32_t>(in.wParam)))
                out.push_back({WM_CHAR, c, in.lParam});
        return;
    // Key releases pass here too, even for a key whose press the input method took.
    default: out.push_back(in); return;
    }
}

// ---- URL ----

bool TestUrlOpener::Open(const std::string& urlCp932) {
    m_owner.Record("Url.Open " + urlCp932);
    if (m_owner.KeepsRecords()) requests.push_back(urlCp932);
    // A refused address stays in requests but never reaches opened.
    if (!IsWebAddress(urlCp932) || failOpen) return false;
    if (m_owner.KeepsRecords()) opened.push_back(urlCp932);
    return true;
}

// ---- single instance ----

bool TestSingleInstance::Acquire(const std::string& keyCp932) {
    m_owner.Record("SingleInstance.Acquire " + keyCp932);
    // A refusal leaves held as it was.
    if (otherProcesses.count(keyCp932)) {
        if (m_owner.KeepsRecords()) focusRequests.push_back(keyCp932);
        return false;
    }
    held = keyCp932;
    return true;
}

void TestSingleInstance::Release() {
    m_owner.Record("SingleInstance.Release");
    held.clear();
}

// The services receive a reference to a platform still under construction, so their constructors
// may only store it; members declared later do not exist yet.
TestPlatform::TestPlatform()
    : window(*this), events(*this), cursor(*this), messageBox(*this), instance(*this), textInput(*this), urls(*this) {}

}  // namespace plat
