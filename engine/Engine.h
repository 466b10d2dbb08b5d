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
#include <string_view>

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

    // ---- variables, expressions and the in-game clock (engine/Evaluate.cpp) ----
    // Evaluates a script attribute or condition: TIME and NAME_CHANGE are set
    // first, and a TIME changed by the expression moves the clock.
    int Evaluate(std::string_view text, int nDefault);
    int Evaluate(const char* text, int nDefault) {
        return Evaluate(text ? std::string_view(text) : std::string_view(), nDefault);
    }

    int m_nYear = 2000, m_nMonth = 1, m_nDay = 1, m_nHour = 0, m_nMinute = 0;  // in-game clock

    // ---- dates (engine/Dates.cpp) ----
    // 0 Sunday to 6 Saturday; -1 unless 1 <= month <= 12 and 1 <= day <= 31
    // (a day beyond the month's end counts into the next month).
    static int GetWeekday(int year, int month, int day);
    // The format with its date letters replaced (y m d h H n s w A a); every
    // other byte, and every double-byte character, is copied.
    static std::string FormatDate(std::string_view format, int year, int month, int day, int hour,
                                  int minute, int second);
};
