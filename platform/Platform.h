// The platform layer: every service the engine needs from the operating
// system, shaped the way the engine expects it (Win32-style messages and
// values), behind interfaces with a real backend (SDL2 and friends) and a test
// backend (fake clock, scripted input, recorded output).  Nothing outside
// platform/ includes SDL, FreeType, fontconfig, FFmpeg or iconv.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    // Whether the pixel (x, y) lies inside; right and bottom are outside.
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool operator==(const Rect&) const = default;
};

// ---- Window messages (Win32 numbering, so the message map reads as written) ----
enum : uint32_t {
    WM_CREATE = 0x0001,
    WM_SIZE = 0x0005,
    WM_SETFOCUS = 0x0007,
    WM_KILLFOCUS = 0x0008,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_ERASEBKGND = 0x0014,
    WM_SETCURSOR = 0x0020,
    WM_KEYDOWN = 0x0100,
    WM_CHAR = 0x0102,
    WM_COMMAND = 0x0111,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_LBUTTONDBLCLK = 0x0203,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_RBUTTONDBLCLK = 0x0206,
    WM_MOUSEWHEEL = 0x020A,
    WM_ENTERMENULOOP = 0x0211,
    WM_EXITMENULOOP = 0x0212,
    WM_IME_STARTCOMPOSITION = 0x010D,
    WM_IME_ENDCOMPOSITION = 0x010E,
    WM_IME_COMPOSITION = 0x010F,
    WM_APP = 0x8000,
};

// WM_SETCURSOR: wParam = the window (IWindow*), lParam = MakeLParam(hit test, mouse message).
enum : uint32_t { HTCLIENT = 1 };

// WM_SIZE types.
enum : uint32_t { SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2, SIZE_MAXSHOW = 3, SIZE_MAXHIDE = 4 };

// Mouse flags of the mouse messages.
enum : uint32_t {
    MK_LBUTTON = 0x0001,
    MK_RBUTTON = 0x0002,
    MK_SHIFT = 0x0004,
    MK_CONTROL = 0x0008,
    MK_MBUTTON = 0x0010
};

// Wheel: 120 per notch, positive away from the user.
constexpr int WHEEL_DELTA = 120;

// Key-message flag bit set on an auto-repeated key.
constexpr uint32_t KF_REPEAT_BIT = 0x4000;

// Virtual-key codes (Win32 values).
enum : uint32_t {
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_F1 = 0x70,
    VK_F10 = 0x79,
    VK_F24 = 0x87,
};

// The accelerator command that switches window / full screen (Alt+Enter).
constexpr uint32_t ID_TOGGLE_SCREEN_MODE = 32771;

// Message-box types and answers.
enum : uint32_t { MB_OK = 0x0, MB_YESNO = 0x4 };
enum : int { IDOK = 1, IDYES = 6, IDNO = 7 };

// One window message, as the Win32 window procedure would see it.
// Mouse messages: wParam = flags, lParam = MakeLParam(x, y) in game pixels.
// WM_MOUSEWHEEL: wParam = flags | (delta << 16), lParam = position.
// WM_KEYDOWN: wParam = virtual key, lParam = repeat count | (flags << 16).
struct Message {
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

constexpr intptr_t MakeLParam(int lo, int hi) {
    return static_cast<intptr_t>(
        static_cast<uint32_t>((static_cast<uint32_t>(lo) & 0xFFFF) | ((static_cast<uint32_t>(hi) & 0xFFFF) << 16)));
}
constexpr int LoWordSigned(intptr_t v) { return static_cast<int16_t>(static_cast<uint32_t>(v) & 0xFFFF); }
constexpr int HiWordSigned(intptr_t v) { return static_cast<int16_t>((static_cast<uint32_t>(v) >> 16) & 0xFFFF); }

// The main window's receiver of every message (CMainFrame implements it).
class IMessageSink {
public:
    virtual ~IMessageSink() = default;
    virtual intptr_t WindowProc(const Message& msg) = 0;
};

// ---- Services ----

class IClock {
public:
    virtual ~IClock() = default;
    // Millisecond tick counter; wraps at 2^32.
    virtual uint32_t GetTickCount() = 0;
    virtual void Sleep(uint32_t ms) = 0;
};

// Facts about the video driver behind the window, written to the start-up log.
struct VideoDriverInfo {
    std::string name;          // the video driver (for example "x11", "wayland", "dummy")
    std::string description;   // the renderer that presents the picture
    uint16_t version[4] = {};  // driver version, most significant part first
    uint32_t vendorId = 0, deviceId = 0, subSysId = 0, revision = 0;
};

// How the presentation fared, asked after each Flip.
enum class PresentState {
    Ok,      // the picture reached the screen
    Busy,    // the screen cannot be used now (hidden, occluded full screen): try again later
    Lost,    // the output was reset behind our back: set the window mode up again, repaint all
    Failed,  // any other failure: try again next frame
};

class IWindow {
public:
    virtual ~IWindow() = default;
    // Creates the window with a client area of width x height, centred, not
    // resizable, title in CP932.  The window is hidden until Show.
    virtual bool Create(int width, int height, const std::string& titleCp932) = 0;
    virtual void Destroy() = 0;
    virtual bool Exists() const = 0;
    virtual void SetTitle(const std::string& titleCp932) = 0;
    virtual void Show() = 0;
    virtual bool IsMinimized() const = 0;
    virtual bool HasFocus() const = 0;
    virtual void Focus() = 0;
    // Desktop full screen (letterboxed) on or off; false keeps the old mode.
    virtual bool SetFullscreen(bool fullscreen) = 0;
    virtual bool IsFullscreen() const = 0;
    // Copies the rectangle r of a 32-bit BGRA top-down back buffer of the
    // given width and height to the window (one call per merged row run).
    virtual void CopyRect(const uint32_t* bits, int width, int height, const Rect& r) = 0;
    // Shows what has been copied since the last call.
    virtual void Flip() = 0;
    // Asks for a WM_PAINT (the whole client area).
    virtual void Invalidate() = 0;
    // Display set-up facts and presentation state (read by CDisplay).
    // GetVideoDriverInfo: what the start-up log shows about the video output.
    // TestPresentState: asked after the dirty rows went out; the display keeps
    // its dirty spans unless the answer is Ok, and on Lost sets the window
    // mode up again and marks the whole screen.
    virtual VideoDriverInfo GetVideoDriverInfo() const { return {}; }
    virtual PresentState TestPresentState() { return PresentState::Ok; }
};

class IEvents {
public:
    virtual ~IEvents() = default;
    // Delivers every pending message to the sink, in order; a requested paint
    // comes last, as WM_PAINT does.  With wait set and nothing pending, first
    // blocks until something arrives.  Returns the number delivered.  Once the
    // window is destroyed, what was still queued for it is dropped.
    virtual int Pump(IMessageSink& sink, bool wait) = 0;
    // Queues a message for a later Pump (PostMessage); safe from any thread.
    // A close request already waiting is not queued twice.
    virtual void Post(const Message& msg) = 0;
};

class ICursor {
public:
    virtual ~ICursor() = default;
    // Logical position in game pixels (client coordinates).
    virtual void GetPos(int& x, int& y) = 0;
    // Sets the logical position at once and delivers one WM_MOUSEMOVE there.
    virtual void SetPos(int x, int y) = 0;
    virtual void SetCapture() = 0;
    virtual void ReleaseCapture() = 0;
    virtual bool HasCapture() const = 0;
    // true: the system arrow; false: hidden.
    virtual void SetVisible(bool visible) = 0;
};

class IKeyState {
public:
    virtual ~IKeyState() = default;
    virtual bool IsShiftDown() = 0;
    virtual bool IsCtrlDown() = 0;
};

class IMessageBox {
public:
    virtual ~IMessageBox() = default;
    // Modal box with CP932 text and caption; type MB_OK or MB_YESNO.  Returns IDOK, IDYES or IDNO.
    virtual int Show(const std::string& textCp932, const std::string& captionCp932, uint32_t type) = 0;
    // true: once the program's window shows a picture, the program draws its
    // boxes itself over it (they then work in full screen) and Show serves
    // only before that.  false: every box goes to Show.
    virtual bool DrawnByProgram() const { return false; }
};

// Text input through the host's input method.  Off at start-up.  While it is
// on, committed text arrives as WM_CHAR messages, one per CP932 byte (a
// double-byte character as its lead byte, then its trail byte); characters
// that have no CP932 form are dropped.  Backspace, Tab, Return and Escape
// also give WM_CHAR 8, 9, 13 and 27 after their WM_KEYDOWN, as the original
// window system translates them.  The text being composed is not committed:
// each change of it posts WM_IME_COMPOSITION and Composition() reads it.
// Keys the input method uses for the composition (Return to commit, Escape
// to cancel it, Backspace inside it) do not reach the program.
class ITextInput {
public:
    virtual ~ITextInput() = default;
    virtual void Start() = 0;
    // Ends input; a composition in progress is dropped.
    virtual void Stop() = 0;
    virtual bool IsActive() const = 0;
    // Where the text being edited is shown (game pixels): the input method
    // puts its candidate list beside it.
    virtual void SetRect(const Rect& r) = 0;
    // The composition (CP932; empty when none) and its caret as a byte offset.
    virtual std::string Composition() const = 0;
    virtual int CompositionCaret() const = 0;
};

// Opens a web address in the desktop's browser.
class IUrlOpener {
public:
    virtual ~IUrlOpener() = default;
    // Only addresses IsWebAddress accepts are opened; false for every other
    // text and when the desktop cannot open it.
    virtual bool Open(const std::string& urlCp932) = 0;
};

// An address that may be handed to the desktop: "http://" or "https://"
// (scheme in any letter case) followed by at least one byte, and no control
// code or space anywhere, so a data cell can name a page but never a program,
// a local file or an argument.
bool IsWebAddress(std::string_view urlCp932);

class ISingleInstance {
public:
    virtual ~ISingleInstance() = default;
    // Claims the key (window class + title).  When another process holds it,
    // that process's window is asked to take the focus and false is returned.
    virtual bool Acquire(const std::string& keyCp932) = 0;
    virtual void Release() = 0;
};

// The whole platform.  The real program builds the SDL one; tests build the
// test one.  Text input and the URL opener have quiet defaults (nothing typed,
// nothing opened) for platforms that do without them.
class IPlatform {
public:
    virtual ~IPlatform() = default;
    virtual IClock& Clock() = 0;
    virtual IWindow& Window() = 0;
    virtual IEvents& Events() = 0;
    virtual ICursor& Cursor() = 0;
    virtual IKeyState& Keys() = 0;
    virtual IMessageBox& MessageBox() = 0;
    virtual ISingleInstance& SingleInstance() = 0;
    virtual ITextInput& TextInput();
    virtual IUrlOpener& Urls();
};

// The process-wide platform used by the engine; set by main or a test.  Until
// one is set (or after Set(nullptr)), Get gives a process-wide test platform.
IPlatform& Get();
void Set(IPlatform* platform);

}  // namespace plat
