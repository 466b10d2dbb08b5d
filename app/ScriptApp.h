// The application object: start-up, the message loop with its idle
// processing, and the end of the run.
//
// The loop is the framework's: every pending message is dispatched; then,
// while idle work is wanted, OnIdle runs with a count that starts at 0 after
// each message; when OnIdle answers false the loop waits for the next message.
// A paint or a mouse move to the same place does not restart idle work.
#pragma once

#include <memory>
#include <string>

#include "app/MainFrame.h"

class CScriptApp {
public:
    CScriptApp() = default;
    ~CScriptApp();
    CScriptApp(const CScriptApp&) = delete;
    CScriptApp& operator=(const CScriptApp&) = delete;

    // The game folder becomes the current directory, the main window (and
    // with it the engine) is built, the settings are read, the window is
    // created and shown.  false: the program ends (GetExitCode says how).
    bool InitInstance(const std::string& gameFolder);
    // The idle hook; true asks for a further idle pass.
    bool OnIdle(long count);
    // One turn of the loop: the pending messages (and those their handlers
    // post), then one idle pass when
    // idle work is wanted, else a wait for the next message.  false once the
    // main window is gone (or the host has nothing more to deliver).
    bool PumpOnce();
    // Turns until the main window is gone; the program's exit code.
    int Run();
    // 0, or 1 when the start failed (a start that found the game running
    // already ends with 0).
    int GetExitCode() const { return m_nExitCode; }

    // The end of the run: the main window and the engine go, the game's
    // single-instance key is released.  Run does it; safe to repeat.
    void ExitInstance();

    CMainFrame* GetMainWnd() const { return m_pMainWnd.get(); }

    bool m_bStarted = false;  // the first idle pass has run the engine's initialisation

private:
    class LoopSink;
    bool IsIdleMessage(const plat::Message& msg);

    std::unique_ptr<CMainFrame> m_pMainWnd;
    bool m_bInitFailed = false;  // no frame ever runs after a failed initialisation
    bool m_bIdle = true;
    long m_lIdleCount = 0;
    plat::Message m_lastMouseMove{0, 0, -1};
    int m_nExitCode = 0;
};
