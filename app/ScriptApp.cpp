#include "app/ScriptApp.h"

#include <cstdio>

#include "media/Paths.h"
#include "platform/Platform.h"
#include "platform/TextCodec.h"

namespace {
constexpr uint32_t WM_SYSTIMER = 0x0118;
constexpr int kMaxPumpRounds = 64;
}

// Hands each message to the main window and notes whether one of them
// restarts idle processing.
class CScriptApp::LoopSink : public plat::IMessageSink {
public:
    explicit LoopSink(CScriptApp& app) : m_app(app) {}
    intptr_t WindowProc(const plat::Message& msg) override {
        if (m_app.IsIdleMessage(msg)) restartIdle = true;
        CMainFrame* frame = m_app.GetMainWnd();
        return frame ? frame->WindowProc(msg) : 0;
    }
    bool restartIdle = false;

private:
    CScriptApp& m_app;
};

CScriptApp::~CScriptApp() { ExitInstance(); }

void CScriptApp::ExitInstance() {
    if (!m_pMainWnd) return;
    m_pMainWnd.reset();
    plat::Get().SingleInstance().Release();
}

bool CScriptApp::InitInstance(const std::string& gameFolder) {
    m_nExitCode = 1;
    // Every engine file is named from the game folder.
    // Started from a launcher there is no terminal: the box says it (and
    // without a display the box falls back to standard error).
    if (!SetCurrentDirToModule(gameFolder)) {
        plat::Get().MessageBox().Show(codec::Utf8ToCp932(gameFolder) + " ゲームフォルダが開けません", "error",
                                      plat::MB_OK);
        return false;
    }
    m_pMainWnd = std::make_unique<CMainFrame>();
    // The settings loader shows its own message when it fails.
    if (!m_pMainWnd->LoadSettings()) {
        m_pMainWnd.reset();
        return false;
    }
    // Style and size are replaced in PreCreateWindow.
    if (!m_pMainWnd->Create(kWindowClassName, "", 0, plat::Rect{0, 0, 200, 200})) {
        if (m_pMainWnd->FoundRunningInstance()) m_nExitCode = 0;
        m_pMainWnd.reset();
        // A window that could not be made leaves the game free for the next start.
        plat::Get().SingleInstance().Release();
        return false;
    }
    // Alt+Enter reaches the window as the command 32771 (the platform's
    // translation plays the accelerator table's part).
    m_pMainWnd->ShowWindow();
    m_nExitCode = 0;
    return true;
}

bool CScriptApp::OnIdle(long count) {
    // The framework's own idle work wants one more pass only at count 0.
    const bool result = count < 1;
    CMainFrame* frame = m_pMainWnd.get();
    if (!frame || !frame->IsWindow()) return result;
    if (!m_bStarted) {
        m_bStarted = true;
        if (frame->Initialize(frame->GetSafeHwnd())) return true;  // no frame on this pass
        // The close takes the ordinary road (the quit question).
        m_bInitFailed = true;
        frame->PostMessage(plat::WM_CLOSE);
    }
    // A failed initialisation leaves nothing to run a frame with.
    if (m_bInitFailed) return result;
    const bool more = frame->RunEngineFrame();
    return result || more;
}

bool CScriptApp::IsIdleMessage(const plat::Message& msg) {
    if (msg.message == plat::WM_PAINT || msg.message == WM_SYSTIMER) return false;
    if (msg.message == plat::WM_MOUSEMOVE) {
        if (msg.lParam == m_lastMouseMove.lParam && msg.wParam == m_lastMouseMove.wParam) return false;
        m_lastMouseMove = msg;
    }
    return true;
}

bool CScriptApp::PumpOnce() {
    CMainFrame* frame = m_pMainWnd.get();
    if (!frame || !frame->IsWindow()) return false;
    const bool wait = !m_bIdle;
    LoopSink sink(*this);
    plat::IEvents& events = plat::Get().Events();
    int delivered = events.Pump(sink, wait);
    // Idle work runs only once the queue is empty: what the handlers posted
    // meanwhile (a warp's mouse move, for one) is dispatched first.  A bounded
    // number of rounds, so a handler that always posts cannot stop the frames.
    for (int round = 0, more = delivered; more > 0 && round < kMaxPumpRounds && frame->IsWindow(); ++round) {
        more = events.Pump(sink, false);
        delivered += more;
    }
    if (!frame->IsWindow()) return false;
    if (sink.restartIdle) {
        m_bIdle = true;
        m_lIdleCount = 0;
    }
    // A wait that brought nothing: the host has nothing more to deliver.
    if (wait && delivered == 0 && !m_bIdle) return false;
    if (m_bIdle && !OnIdle(m_lIdleCount++)) m_bIdle = false;
    return frame->IsWindow();
}

int CScriptApp::Run() {
    while (PumpOnce()) {}
    ExitInstance();
    return m_nExitCode;
}
