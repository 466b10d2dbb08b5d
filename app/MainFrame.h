// The main window: our frame window (first base) and the engine (second
// base) in one object.  Its message map hands each message to the engine's
// handler; every message passes the engine's message hook first.
#pragma once

#include <cstdint>
#include <vector>

#include "app/FrameWindow.h"
#include "engine/Engine.h"

// The window class name: with the game's title it is the single-instance key.
extern const char* const kWindowClassName;

class CMainFrame : public CFrameWindow, public CEngine {
public:
    CMainFrame() = default;
    ~CMainFrame() override = default;

    // The cursor position in client coordinates -> RunFrame.
    bool RunEngineFrame();
    intptr_t WindowProc(const plat::Message& msg) override;
    // Whether creation was refused because the game already runs (the running
    // one has been given the focus).
    bool FoundRunningInstance() const { return m_bFoundRunning; }

    // ---- the message map, in order ----
    using Handler = intptr_t (CMainFrame::*)(const plat::Message&);
    struct MessageMapEntry {
        uint32_t message;
        uint32_t commandId;  // WM_COMMAND only: the command (low word of wParam)
        Handler handler;
    };
    static const std::vector<MessageMapEntry>& GetMessageMap();

    // ---- handlers ----
    int OnCreate();
    void OnClose();
    void OnLButtonDown(uint32_t flags, int x, int y);
    void OnLButtonUp(uint32_t flags, int x, int y);
    void OnMouseMove(uint32_t flags, int x, int y);
    void OnRButtonDown(uint32_t flags, int x, int y);
    bool OnSetCursor(plat::IWindow* window, uint32_t hitTest, uint32_t message);
    void OnToggleScreenMode();
    void OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags);
    void OnSize(uint32_t type, int cx, int cy);
    void OnPaint();
    int OnMouseWheel(uint32_t flags, short delta, int x, int y);
    void OnSetFocus();
    void OnKillFocus();
    bool OnEraseBkgnd();

    // Message crackers: unpack the message for the handler above.
    intptr_t MsgCreate(const plat::Message& msg);
    intptr_t MsgClose(const plat::Message& msg);
    intptr_t MsgLButtonDown(const plat::Message& msg);
    intptr_t MsgLButtonUp(const plat::Message& msg);
    intptr_t MsgMouseMove(const plat::Message& msg);
    intptr_t MsgRButtonDown(const plat::Message& msg);
    intptr_t MsgSetCursor(const plat::Message& msg);
    intptr_t MsgToggleScreenMode(const plat::Message& msg);
    intptr_t MsgKeyDown(const plat::Message& msg);
    intptr_t MsgSize(const plat::Message& msg);
    intptr_t MsgPaint(const plat::Message& msg);
    intptr_t MsgMouseWheel(const plat::Message& msg);
    intptr_t MsgSetFocus(const plat::Message& msg);
    intptr_t MsgKillFocus(const plat::Message& msg);
    intptr_t MsgEraseBkgnd(const plat::Message& msg);

protected:
    bool PreCreateWindow(CREATESTRUCT& cs) override;
    bool OnMessage(const plat::Message& msg, intptr_t& result) override;

private:
    bool m_bFoundRunning = false;
    plat::Message m_current;  // the message being handled, for default processing
};
