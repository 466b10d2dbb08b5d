// Our own stand-in for the framework's frame window: it owns the platform
// window, offers PreCreateWindow before creation, dispatches every message
// through WindowProc (a subclass's message map first, then default
// processing), and closes by destroying the window.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Platform.h"

// Window styles the main window asks for (recorded; the platform window is
// always a fixed-size window with a caption, system menu and minimise box).
enum : uint32_t {
    WS_CAPTION = 0x00C00000,
    WS_SYSMENU = 0x00080000,
    WS_MINIMIZEBOX = 0x00020000,
};

// What PreCreateWindow may change before the window is made.
struct CREATESTRUCT {
    std::string className;  // CP932
    std::string title;      // CP932
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int x = 0, y = 0;    // ignored: the platform centres the window
    int cx = 0, cy = 0;  // the client area's size
};

class CFrameWindow : public plat::IMessageSink {
public:
    CFrameWindow() = default;
    ~CFrameWindow() override;
    CFrameWindow(const CFrameWindow&) = delete;
    CFrameWindow& operator=(const CFrameWindow&) = delete;

    // PreCreateWindow, then the platform window of the client size cs.cx x
    // cs.cy, then WM_CREATE.  false when any of them refuses.
    bool Create(const std::string& className, const std::string& title, uint32_t style, const plat::Rect& rect);
    void DestroyWindow();
    bool IsWindow() const { return m_pWindow && m_pWindow->Exists(); }
    // The window handle of this system: the platform window, null before Create.
    plat::IWindow* GetSafeHwnd() const { return m_pWindow; }
    void ShowWindow() {
        if (IsWindow()) m_pWindow->Show();
    }
    void PostMessage(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);

    // Every message of the window.  The frame window's own dispatch: OnMessage
    // (a subclass's message map) and, for what it leaves, DefWindowProc.
    intptr_t WindowProc(const plat::Message& msg) override;

protected:
    virtual bool PreCreateWindow(CREATESTRUCT& cs);
    // A subclass's message map: true when it handled msg (result set).
    virtual bool OnMessage(const plat::Message& msg, intptr_t& result);
    // Default processing: WM_CLOSE destroys the window; the rest need nothing.
    virtual intptr_t DefWindowProc(const plat::Message& msg);
    // The frame window's own creation (WM_CREATE): 0, or -1 to fail.
    int OnCreateFrame() { return 0; }
    // The frame window's own close: destroys the window.
    void OnCloseFrame() { DestroyWindow(); }

private:
    plat::IWindow* m_pWindow = nullptr;
};
