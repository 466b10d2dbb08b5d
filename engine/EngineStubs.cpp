// Placeholders for the engine operations the main window and the frame loop
// call before the work that owns each one has built it.  Move a stub out of
// this file (into the file that builds it) when you build it.
//
// The input handlers already give the current modal screen its input while
// no prompt and no system screen is open; the mouse capture, the prompt, the
// system screens and the engine's own handling of the game come with the
// input work.
#include "engine/Engine.h"

namespace {
// Wheel delta not yet making a whole notch; it keeps the sign of the delta.
int g_nWheelRemainder = 0;
}  // namespace

void CEngine::OnMouseMove(uint32_t flags, int x, int y) {
    if (m_pszPrompt) return;
    ForwardMouseMove(flags, x, y);
}

int CEngine::OnMouseWheel(uint32_t flags, short delta, int x, int y) {
    if (m_pszPrompt || m_nSystemScreen != 0) return 0;
    const int sum = g_nWheelRemainder + delta;
    g_nWheelRemainder = sum % plat::WHEEL_DELTA;
    const int notches = sum / plat::WHEEL_DELTA;
    // A turn away from the player gives negative steps.
    ForwardMouseWheel(flags, -notches, x, y);
    return 0;
}

void CEngine::OnLButtonDown(uint32_t flags, int x, int y) {
    if (m_pszPrompt) return;
    ForwardLButtonDown(flags, x, y);
}

void CEngine::OnLButtonUp(uint32_t flags, int x, int y) {
    if (m_pszPrompt) return;
    ForwardLButtonUp(flags, x, y);
}

void CEngine::OnRButtonDown(uint32_t flags, int x, int y) {
    if (m_pszPrompt) return;
    // The right button reaches the screen, then as a cancel request.
    if (ForwardRButtonDown(flags, x, y)) Cancel();
}

void CEngine::OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) {
    if (m_pszPrompt) return;
    ForwardKeyDown(key, repeat, flags);
    // Escape is a cancel request whether or not the screen consumed the key.
    if (key == plat::VK_ESCAPE) Cancel();
}

bool CEngine::OnSetCursor(plat::IWindow*, uint32_t, uint32_t) { return false; }
// Without the quit question the window may always close.
bool CEngine::ConfirmQuit() { return true; }

void CEngine::PassToScreen(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    ForwardWindowMessage(message, wParam, lParam);
}
