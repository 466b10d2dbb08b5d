// The frame clock and the frame loop: one pass per idle turn of the main
// window, counting whole 1/60-second boundaries of absolute time, and the
// engine's message hook.
#include "engine/Engine.h"

#include <algorithm>

#include "media/Animation.h"
#include "media/SceneLayout.h"

namespace {

constexpr int kMaxFramesPerStep = 60;
constexpr uint32_t WM_MOVIE_NOTIFY = plat::WM_APP + 1;

plat::IClock& Clock() { return plat::Get().Clock(); }

}  // namespace

int CEngine::FramesSince(uint32_t last, uint32_t now) {
    // The counter wraps after 2^32 ms: take the elapsed time modulo 2^32 and
    // count the grid from last in 64 bits, where the products cannot overflow.
    const uint64_t from = last;
    const uint64_t to = from + static_cast<uint32_t>(now - last);
    const uint64_t frames = to * 60 / 1000 - from * 60 / 1000;
    return static_cast<int>(std::min<uint64_t>(frames, kMaxFramesPerStep));
}

uint32_t CEngine::MsToNextFrame(uint32_t last, uint32_t now) {
    // The grid of FramesSince: boundaries where floor(t x 60 / 1000) steps.
    const uint64_t from = last;
    const uint64_t to = from + static_cast<uint32_t>(now - last);
    const uint64_t next = to * 60 / 1000 + 1;
    return static_cast<uint32_t>((next * 1000 + 59) / 60 - to);
}

// The window title and, with the window class, the single-instance key.
std::string CEngine::GetGameTitle() { return GetParameter("タイトル", ""); }

int CEngine::ResyncClock() {
    const uint32_t now = Clock().GetTickCount();
    const int lost = FramesSince(m_dwLastTick, now);
    m_dwLastTick = now;
    m_nLagFrames += lost;
    m_bResyncPending = true;
    return lost;
}

bool CEngine::RunFrame(int mouseX, int mouseY) {
    // Paused: no idle passes until a message comes.  The tick stays, so the
    // first frame afterwards receives up to a second.
    if (m_bSuspended || !m_bVisible || !m_bReady) return false;
    plat::IClock& clock = Clock();
    // One reading serves the count and the new frame tick, so no boundary is lost.
    const uint32_t now = clock.GetTickCount();
    const int frames = FramesSince(m_dwLastTick, now);
    if (frames == 0) {
        // Asleep until the next boundary rather than a millisecond at a
        // time: the frames start at the same moments, and a waiting page
        // does not wake the program a thousand times a second.
        clock.Sleep(MsToNextFrame(m_dwLastTick, now));
        return true;
    }
    m_dwLastTick = now;

    auto step = [this, frames](FrameStep s) {
        if (m_pFrameProbe) m_pFrameProbe->OnFrameStep(s, frames);
    };
    step(FrameStep::Fades);
    StepSoundFades(frames);
    // While a movie plays nothing else of the engine runs; only its picture is drawn.
    if (m_nMode == MODE_MOVIE) {
        StepMovie();
        return true;
    }
    step(FrameStep::Update);
    Update(frames, mouseX, mouseY);
    step(FrameStep::Pictures);
    AdvanceLayerPictures(frames);
    if (m_nMode == MODE_MOVIE) return true;  // the update started a movie
    step(FrameStep::Render);
    Render(mouseX, mouseY);
    if (m_bResyncPending) {
        // The render that followed slow work is counted as lag too.
        const uint32_t after = clock.GetTickCount();
        m_nLagFrames += FramesSince(m_dwLastTick, after);
        m_dwLastTick = after;
        m_bResyncPending = false;
    }
    step(FrameStep::Present);
    Present();
    return true;
}

void CEngine::AdvanceLayerPictures(int ticks) {
    // The layer pictures, and the outgoing ones of running transitions.
    const size_t layers =
        std::min({static_cast<size_t>(std::max(g_nLayerCount, 0)), m_ppLayerAnim.size(), m_ppLayerPrevAnim.size()});
    for (size_t i = 0; i < layers; ++i) {
        if (m_ppLayerAnim[i]) m_ppLayerAnim[i]->Advance(ticks);
        if (m_ppLayerPrevAnim[i]) m_ppLayerPrevAnim[i]->Advance(ticks);
    }
    // The name-box faces sit at the window items "顔" and "顔2" (at the
    // screen's corner when the layout lacks them).
    static const char* const kFaceItems[2] = {"顔", "顔2"};
    for (int j = 0; j < 2; ++j) {
        CAnimation* face = m_pFaces[j].get();
        if (!face) continue;
        const int item = m_pWindowLayout ? m_pWindowLayout->FindItem(kFaceItems[j]) : -1;
        const RECT r = item >= 0 ? m_pWindowLayout->GetItemRect(item) : RECT{0, 0, 0, 0};
        face->SetPosition(r.left, r.top, 1.0f, 0);
        face->Advance(ticks);
    }
}

void CEngine::Repaint(int mouseX, int mouseY) {
    if (!m_bVisible || !m_bReady || m_nMode == MODE_MOVIE) return;
    MarkDirty(RECT{0, 0, g_nScreenWidth, g_nScreenHeight});
    Render(mouseX, mouseY);
    Present();
}

void CEngine::SetSuspended(bool suspended) {
    m_bSuspended = suspended;
    // A full-screen movie does not survive losing the focus: it ends when the
    // focus comes back.
    if (m_nMode == MODE_MOVIE && !suspended && !m_bWindowed) Decide();
    plat::Get().Window().Invalidate();
}

void CEngine::OnWindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == WM_MOVIE_NOTIFY) HandleMovieEvents();
    if (message == plat::WM_ENTERMENULOOP) SetSuspended(true);
    if (message == plat::WM_EXITMENULOOP) SetSuspended(false);
    // The movie draws into our own window, so there is no movie window to tell.
    // The only road by which characters and the input method reach a modal screen:
    if (m_nSystemScreen == 0) PassToScreen(message, wParam, lParam);
}
