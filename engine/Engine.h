// CEngine: the whole running game.  It is the display (first base) and the
// variable store (second base); its operations make up the engine core, the
// scene, the system screens, the saves and the modal screens, each folder of
// the engine library holding its own part of the class.
//
// Members are grouped by the part of the engine that owns them; each group is
// added by the work that builds that part.
#pragma once

#include <cstdint>
#include <string>

#include "engine/VariableStore.h"
#include "media/Display.h"

class CEngine : public CDisplay, public CVariableStore {
public:
    CEngine();
    ~CEngine() override;

    // ---- frame clock and frame loop (app shell) ----
    bool RunFrame(int mouseX, int mouseY);
    void Repaint(int mouseX, int mouseY);
    void SetSuspended(bool suspended);
    void OnWindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
    uint32_t GetFrameTick() const { return m_dwLastTick; }
    int ResyncClock();
    std::string GetGameTitle();

    uint32_t m_dwLastTick = 0;
    int m_nLagFrames = 0;
    bool m_bResyncPending = false;
    bool m_bSuspended = false;
};
