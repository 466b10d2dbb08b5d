/*
 * Turns window messages into engine calls. OnMessage finds the map entry, a Msg function unpacks
 * wParam and lParam, and the matching On handler calls the engine and, in many cases, default
 * processing. m_current keeps the whole message for that last step, since the handlers receive
 * only the unpacked values. Engine methods with the same name need the CEngine:: prefix; without
 * it a handler would call itself.
 */
#include "app/MainFrame.h"

using plat::Message;

const char* const kWindowClassName = "PEL Script Window";

namespace {
int X(const Message& m) { return plat::LoWordSigned(m.lParam); }
int Y(const Message& m) { return plat::HiWordSigned(m.lParam); }
// Keeps the low word only, because a wheel message carries its delta in the high word.
uint32_t Flags(const Message& m) { return static_cast<uint32_t>(m.wParam & 0xFFFF); }
}  // namespace

const std::vector<CMainFrame::MessageMapEntry>& CMainFrame::GetMessageMap() {
    // A double-click message arrives in place of the second press, so it shares the press handler
    // and fast clicking loses no click.
    static const std::vector<MessageMapEntry> map = {
        {plat::WM_CREATE, 0, &CMainFrame::MsgCreate},
        {plat::WM_CLOSE, 0, &CMainFrame::MsgClose},
        {plat::WM_LBUTTONDOWN, 0, &CMainFrame::MsgLButtonDown},
        {plat::WM_LBUTTONUP, 0, &CMainFrame::MsgLButtonUp},
        {plat::WM_LBUTTONDBLCLK, 0, &CMainFrame::MsgLButtonDown},
        {plat::WM_MOUSEMOVE, 0, &CMainFrame::MsgMouseMove},
        {plat::WM_RBUTTONDOWN, 0, &CMainFrame::MsgRButtonDown},
        {plat::WM_RBUTTONDBLCLK, 0, &CMainFrame::MsgRButtonDown},
        {plat::WM_SETCURSOR, 0, &CMainFrame::MsgSetCursor},
        {plat::WM_COMMAND, plat::ID_TOGGLE_SCREEN_MODE, &CMainFrame::MsgToggleScreenMode},
        {plat::WM_KEYDOWN, 0, &CMainFrame::MsgKeyDown},
        {plat::WM_SIZE, 0, &CMainFrame::MsgSize},
        {plat::WM_PAINT, 0, &CMainFrame::MsgPaint},
        {plat::WM_MOUSEWHEEL, 0, &CMainFrame::MsgMouseWheel},
        {plat::WM_SETFOCUS, 0, &CMainFrame::MsgSetFocus},
        {plat::WM_KILLFOCUS, 0, &CMainFrame::MsgKillFocus},
        {plat::WM_ERASEBKGND, 0, &CMainFrame::MsgEraseBkgnd},
    };
    return map;
}

bool CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
    // The class needs no registration here; its name is half of the key.
    cs.className = kWindowClassName;
    // Single instance: the same class and title running already gets the
    // focus, and this start ends.
    if (!plat::Get().SingleInstance().Acquire(cs.className + "\n" + GetGameTitle())) {
        // Lets the caller tell this refusal from a failed creation and end with exit code 0.
        m_bFoundRunning = true;
        return false;
    }
    if (!CFrameWindow::PreCreateWindow(cs)) return false;
    // A fixed-size window whose client area is the screen, centred.
    cs.style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    cs.exStyle = 0;
    // Replaces the size taken from the rectangle given to Create, which reads cs.cx and cs.cy only
    // after this method returns.
    cs.cx = g_nScreenWidth;
    cs.cy = g_nScreenHeight;
    return true;
}

intptr_t CMainFrame::WindowProc(const Message& msg) {
    // Runs even for messages the map lacks, and gives back nothing that is looked at here, so it
    // cannot stop the dispatch.
    OnWindowMessage(msg.message, msg.wParam, msg.lParam);
    return CFrameWindow::WindowProc(msg);
}

bool CMainFrame::OnMessage(const Message& msg, intptr_t& result) {
    for (const MessageMapEntry& e : GetMessageMap()) {
        if (e.message != msg.message) continue;
        // Only the low word names the command: a wParam of 0x18003 still matches 32771 (0x8003).
        if (msg.message == plat::WM_COMMAND && e.commandId != (msg.wParam & 0xFFFF)) continue;
        // A handler may cause another message to be dispatched before it returns. Saving and
        // restoring m_current gives the outer handler its own message back for DefWindowProc. The
        // restore also touches this object after the handler, so a handler must not delete the
        // frame.
        const Message outer = m_current;
        m_current = msg;
        result = (this->*e.handler)(msg);
        m_current = outer;
        return true;
    }
    return false;
}

bool CMainFrame::RunEngineFrame() {
    int x = 0, y = 0;
    plat::Get().Cursor().GetPos(x, y);
    return RunFrame(x, y);
}

// ---- handlers ----

int CMainFrame::OnCreate() { return OnCreateFrame() == -1 ? -1 : 0; }

// Answering no leaves the game and the window untouched, because a mapped WM_CLOSE never reaches
// default processing by itself. After a yes, the game is reset and the engine shut down while the
// window still exists; the window goes last.
void CMainFrame::OnClose() {
    if (!ConfirmQuit()) return;
    ResetGame();
    Shutdown();
    OnCloseFrame();
}

void CMainFrame::OnLButtonDown(uint32_t flags, int x, int y) {
    CEngine::OnLButtonDown(flags, x, y);
    // The base class acts only on WM_CLOSE, so for this message the call does nothing unless
    // DefWindowProc is overridden.
    DefWindowProc(m_current);
}

void CMainFrame::OnLButtonUp(uint32_t flags, int x, int y) {
    CEngine::OnLButtonUp(flags, x, y);
    DefWindowProc(m_current);
}

void CMainFrame::OnMouseMove(uint32_t flags, int x, int y) {
    CEngine::OnMouseMove(flags, x, y);
    DefWindowProc(m_current);
}

void CMainFrame::OnRButtonDown(uint32_t flags, int x, int y) {
    CEngine::OnRButtonDown(flags, x, y);
    DefWindowProc(m_current);
}

bool CMainFrame::OnSetCursor(plat::IWindow* window, uint32_t hitTest, uint32_t message) {
    if (CEngine::OnSetCursor(window, hitTest, message)) return true;
    // The frame window's own handling: the class has no cursor to set.
    return DefWindowProc(m_current) != 0;
}

void CMainFrame::OnToggleScreenMode() { ToggleScreenMode(); }

void CMainFrame::OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) {
    CEngine::OnKeyDown(key, repeat, flags);
    DefWindowProc(m_current);
}

void CMainFrame::OnSize(uint32_t type, int, int) {
    DefWindowProc(m_current);
    // Any size type other than these two makes the frame visible again, so restoring needs no case
    // of its own.
    m_bVisible = !(type == plat::SIZE_MINIMIZED || type == plat::SIZE_MAXHIDE);
}

void CMainFrame::OnPaint() {
    int x = 0, y = 0;
    plat::Get().Cursor().GetPos(x, y);
    Repaint(x, y);
    // Handling the paint validates the window; nothing else is drawn.
}

int CMainFrame::OnMouseWheel(uint32_t flags, short delta, int x, int y) {
    // The engine's result becomes the message's result, and default processing is not called.
    return CEngine::OnMouseWheel(flags, delta, x, y);
}

void CMainFrame::OnSetFocus() {
    DefWindowProc(m_current);
    SetSuspended(false);
}

void CMainFrame::OnKillFocus() {
    DefWindowProc(m_current);
    SetSuspended(true);
}

// Claims the background is already erased, so no blank fill shows before the engine repaints.
bool CMainFrame::OnEraseBkgnd() { return true; }

// ---- crackers ----

intptr_t CMainFrame::MsgCreate(const Message&) { return OnCreate(); }
intptr_t CMainFrame::MsgClose(const Message&) {
    OnClose();
    return 0;
}
intptr_t CMainFrame::MsgLButtonDown(const Message& m) {
    OnLButtonDown(Flags(m), X(m), Y(m));
    return 0;
}
intptr_t CMainFrame::MsgLButtonUp(const Message& m) {
    OnLButtonUp(Flags(m), X(m), Y(m));
    return 0;
}
intptr_t CMainFrame::MsgMouseMove(const Message& m) {
    OnMouseMove(Flags(m), X(m), Y(m));
    return 0;
}
intptr_t CMainFrame::MsgRButtonDown(const Message& m) {
    OnRButtonDown(Flags(m), X(m), Y(m));
    return 0;
}
intptr_t CMainFrame::MsgSetCursor(const Message& m) {
    // Two values share lParam: 0x02010001 gives hit test 1 and mouse message 0x0201.
    const uint32_t hitTest = static_cast<uint32_t>(m.lParam) & 0xFFFF;
    const uint32_t mouseMessage = (static_cast<uint32_t>(m.lParam) >> 16) & 0xFFFF;
    // wParam is taken as a pointer, so whoever sends this message must put a plat::IWindow address
    // there.
    return OnSetCursor(reinterpret_cast<plat::IWindow*>(m.wParam), hitTest, mouseMessage) ? 1 : 0;
}
intptr_t CMainFrame::MsgToggleScreenMode(const Message&) {
    OnToggleScreenMode();
    return 0;
}
intptr_t CMainFrame::MsgKeyDown(const Message& m) {
    const uint32_t lp = static_cast<uint32_t>(m.lParam);
    // For lParam 0x401C0001 the repeat count is 1 and the flags are 0x401C.
    OnKeyDown(static_cast<uint32_t>(m.wParam), lp & 0xFFFF, lp >> 16);
    return 0;
}
intptr_t CMainFrame::MsgSize(const Message& m) {
    OnSize(static_cast<uint32_t>(m.wParam), X(m), Y(m));
    return 0;
}
intptr_t CMainFrame::MsgPaint(const Message&) {
    OnPaint();
    return 0;
}
intptr_t CMainFrame::MsgMouseWheel(const Message& m) {
    // The cast to short restores the sign: a high word of 0xFF88 becomes -120.
    const short delta = static_cast<short>((m.wParam >> 16) & 0xFFFF);
    return OnMouseWheel(Flags(m), delta, X(m), Y(m));
}
intptr_t CMainFrame::MsgSetFocus(const Message&) {
    OnSetFocus();
    return 0;
}
intptr_t CMainFrame::MsgKillFocus(const Message&) {
    OnKillFocus();
    return 0;
}
intptr_t CMainFrame::MsgEraseBkgnd(const Message&) { return OnEraseBkgnd() ? 1 : 0; }
