#include <cstdint>

#include "engine/Calendar.h"
#include "engine/Engine.h"

int CEngine::Evaluate(std::string_view text, int nDefault, CExpressionProgram* program) {
    const int clock = static_cast<int>(static_cast<int64_t>(m_nHour) * 60 + m_nMinute);
    SetVariable(m_evalSlots.time, clock);
    // Both lookups insert: a missing entry becomes an empty string.
    const bool changed = m_evalSlots.heroName.Get(m_mapStrVars, std::string()) !=
                         m_evalSlots.heroNameDefault.Get(m_mapStrDefaults, std::string());
    SetVariable(m_evalSlots.nameChange, changed ? 1 : 0);

    const int result = EvaluateExpression(text, nDefault, program);

    const int time = GetVariable(m_evalSlots.time);
    if (time != clock) {
        // The current date at 00:00 plus TIME minutes, carried through the calendar.
        const cal::DateTime t = cal::AddMinutes(m_nYear, m_nMonth, m_nDay, time);
        m_nYear = t.year;
        m_nMonth = t.month;
        m_nDay = t.day;
        m_nHour = t.hour;
        m_nMinute = t.minute;
        MarkDirty(RECT{0, 0, g_nScreenWidth, g_nScreenHeight});  // the date panel shows the clock
    }
    return result;
}
