// The engine's side of the modal-screen interface: installing and deleting
// the current screen, and forwarding frames, drawing and input to it.
//
// A screen may end or replace itself from inside one of its own operations
// (SetMode from its Update, SetScreen to open another screen).  While the
// engine is inside a call to a screen, a screen that is replaced is only
// retired; it is deleted as soon as the outermost call returns, so no code
// ever runs in a deleted screen and the engine never holds a dangling pointer.
#include <algorithm>

#include "engine/Engine.h"

namespace {

// Counts the engine's calls into screens; the last one out deletes the
// screens retired meanwhile.
class ScreenCall {
public:
    explicit ScreenCall(CEngine& engine) : m_engine(engine) { ++m_engine.m_nScreenCallDepth; }
    ~ScreenCall() {
        if (--m_engine.m_nScreenCallDepth == 0) {
            // A retired screen's destructor may retire further screens only
            // through calls that are themselves finished by now.
            while (!m_engine.m_retiredScreens.empty()) {
                std::unique_ptr<CScreen> screen = std::move(m_engine.m_retiredScreens.back());
                m_engine.m_retiredScreens.pop_back();
                screen.reset();
            }
        }
    }
    ScreenCall(const ScreenCall&) = delete;
    ScreenCall& operator=(const ScreenCall&) = delete;

private:
    CEngine& m_engine;
};

}  // namespace

void CEngine::SetScreen(CScreen* screen) {
    // Installing the current screen again keeps it.
    if (screen == m_pScreen.get()) return;
    // A screen being installed again after it was replaced is current once more.
    for (auto it = m_retiredScreens.begin(); it != m_retiredScreens.end(); ++it) {
        if (it->get() == screen) {
            it->release();
            m_retiredScreens.erase(it);
            break;
        }
    }
    // The member is empty while the old screen goes, so that anything its
    // destructor calls sees no current screen.
    std::unique_ptr<CScreen> old = std::move(m_pScreen);
    if (old) {
        if (m_nScreenCallDepth > 0)
            m_retiredScreens.push_back(std::move(old));
        else
            old.reset();
    }
    m_pScreen.reset(screen);
}

bool CEngine::ForwardWindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    CScreen* screen = GetActiveScreen();
    if (!screen) return false;
    ScreenCall call(*this);
    screen->OnWindowMessage(message, wParam, lParam);
    return true;
}

bool CEngine::ForwardMouseMove(uint32_t flags, int x, int y) {
    CScreen* screen = GetActiveScreen();
    if (!screen) return false;
    ScreenCall call(*this);
    screen->OnMouseMove(flags, x, y);
    return true;
}

bool CEngine::ForwardMouseWheel(uint32_t flags, int steps, int x, int y) {
    CScreen* screen = GetActiveScreen();
    if (!screen) return false;
    ScreenCall call(*this);
    screen->OnMouseWheel(flags, steps, x, y);
    return true;
}

bool CEngine::ForwardLButtonDown(uint32_t flags, int x, int y) {
    CScreen* screen = GetActiveScreen();
    if (!screen) return false;
    ScreenCall call(*this);
    screen->OnLButtonDown(flags, x, y);
    return true;
}

bool CEngine::ForwardLButtonUp(uint32_t flags, int x, int y) {
    CScreen* screen = GetActiveScreen();
    if (!screen) return false;
    ScreenCall call(*this);
    screen->OnLButtonUp(flags, x, y);
    return true;
}

bool CEngine::ForwardRButtonDown(uint32_t flags, int x, int y) {
    CScreen* screen = GetActiveScreen();
    if (!screen) return false;
    ScreenCall call(*this);
    screen->OnRButtonDown(flags, x, y);
    return true;
}

bool CEngine::ForwardKeyDown(uint32_t virtualKey, uint32_t repeatCount, uint32_t flags) {
    CScreen* screen = GetActiveScreen();
    if (!screen) return false;
    ScreenCall call(*this);
    return screen->OnKeyDown(virtualKey, repeatCount, flags) != 0;
}

bool CEngine::ForwardCancel() {
    CScreen* screen = GetActiveScreen();
    if (!screen) return false;
    ScreenCall call(*this);
    return screen->OnCancel() != 0;
}

bool CEngine::ForwardDraw(int mouseX, int mouseY) {
    // The render draws the screen under an open system screen too.
    CScreen* screen = m_pScreen.get();
    if (!screen) return false;
    ScreenCall call(*this);
    screen->Draw(mouseX, mouseY);
    return true;
}

int CEngine::ForwardUpdate(int ticks, int mouseX, int mouseY) {
    CScreen* screen = GetActiveScreen();
    if (!screen) return 0;
    ScreenCall call(*this);
    return screen->Update(ticks, mouseX, mouseY);
}
