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

// Runs call on the screen (when there is one) inside a counted call.
template <class Call>
bool CallScreen(CEngine& engine, CScreen* screen, Call call) {
    if (!screen) return false;
    ScreenCall guard(engine);
    call(*screen);
    return true;
}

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
    return CallScreen(*this, GetActiveScreen(), [&](CScreen& s) { s.OnWindowMessage(message, wParam, lParam); });
}

bool CEngine::ForwardMouseMove(uint32_t flags, int x, int y) {
    return CallScreen(*this, GetActiveScreen(), [&](CScreen& s) { s.OnMouseMove(flags, x, y); });
}

bool CEngine::ForwardMouseWheel(uint32_t flags, int steps, int x, int y) {
    return CallScreen(*this, GetActiveScreen(), [&](CScreen& s) { s.OnMouseWheel(flags, steps, x, y); });
}

bool CEngine::ForwardLButtonDown(uint32_t flags, int x, int y) {
    return CallScreen(*this, GetActiveScreen(), [&](CScreen& s) { s.OnLButtonDown(flags, x, y); });
}

bool CEngine::ForwardLButtonUp(uint32_t flags, int x, int y) {
    return CallScreen(*this, GetActiveScreen(), [&](CScreen& s) { s.OnLButtonUp(flags, x, y); });
}

bool CEngine::ForwardRButtonDown(uint32_t flags, int x, int y) {
    return CallScreen(*this, GetActiveScreen(), [&](CScreen& s) { s.OnRButtonDown(flags, x, y); });
}

bool CEngine::ForwardKeyDown(uint32_t virtualKey, uint32_t repeatCount, uint32_t flags) {
    bool consumed = false;
    CallScreen(*this, GetActiveScreen(),
               [&](CScreen& s) { consumed = s.OnKeyDown(virtualKey, repeatCount, flags) != 0; });
    return consumed;
}

bool CEngine::ForwardCancel() {
    bool consumed = false;
    CallScreen(*this, GetActiveScreen(), [&](CScreen& s) { consumed = s.OnCancel() != 0; });
    return consumed;
}

bool CEngine::ForwardDraw(int mouseX, int mouseY) {
    // The render draws the screen under an open system screen too.
    return CallScreen(*this, m_pScreen.get(), [&](CScreen& s) { s.Draw(mouseX, mouseY); });
}

int CEngine::ForwardUpdate(int ticks, int mouseX, int mouseY) {
    int result = 0;
    CallScreen(*this, GetActiveScreen(), [&](CScreen& s) { result = s.Update(ticks, mouseX, mouseY); });
    return result;
}

// The message hook hands the current modal screen the messages it has no
// handler of its own for.
void CEngine::PassToScreen(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    ForwardWindowMessage(message, wParam, lParam);
}
