/*
 * Creation can be refused at three points, and m_pWindow is set just before WM_CREATE, so a
 * handler of that message already finds a live window. The window object comes from the platform
 * and is not deleted here; a null m_pWindow means there is none.
 */
#include "app/FrameWindow.h"

CFrameWindow::~CFrameWindow() { DestroyWindow(); }

bool CFrameWindow::Create(const std::string& className, const std::string& title, uint32_t style,
                          const plat::Rect& rect) {
    CREATESTRUCT cs;
    cs.className = className;
    cs.title = title;
    cs.style = style;
    cs.x = rect.left, cs.y = rect.top, cs.cx = rect.Width(), cs.cy = rect.Height();
    if (!PreCreateWindow(cs)) return false;
    plat::IWindow& window = plat::Get().Window();
    if (!window.Create(cs.cx, cs.cy, cs.title)) return false;
    m_pWindow = &window;
    if (WindowProc({plat::WM_CREATE, 0, 0}) == -1) {
        DestroyWindow();
        return false;
    }
    return true;
}

void CFrameWindow::DestroyWindow() {
    if (!m_pWindow) return;
    plat::IWindow* window = m_pWindow;
    // Cleared before Destroy, so a nested DestroyWindow call returns at the guard above.
    m_pWindow = nullptr;
    if (window->Exists()) window->Destroy();
}

void CFrameWindow::PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // The message is queued for a later pump, not handled now; without a live window it is
    // silently dropped.
    if (IsWindow()) plat::Get().Events().Post({message, wParam, lParam});
}

intptr_t CFrameWindow::WindowProc(const plat::Message& msg) {
    intptr_t result = 0;
    if (OnMessage(msg, result)) return result;
    return DefWindowProc(msg);
}

bool CFrameWindow::PreCreateWindow(CREATESTRUCT&) { return true; }

bool CFrameWindow::OnMessage(const plat::Message&, intptr_t&) { return false; }

intptr_t CFrameWindow::DefWindowProc(const plat::Message& msg) {
    if (msg.message == plat::WM_CLOSE) DestroyWindow();
    return 0;
}
