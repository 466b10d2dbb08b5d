#include <cstdint>

#include "engine/Calendar.h"
#include "engine/Engine.h"

namespace {
// The string variable whose change from its default NAME_CHANGE reports.
const char kHeroNameVariable[] = "主人公の名前";

const std::string& Lookup(std::map<std::string, std::string, std::less<>>& map) {
    auto it = map.find(std::string_view(kHeroNameVariable));
    if (it == map.end()) it = map.emplace(kHeroNameVariable, std::string()).first;
    return it->second;
}
}  // namespace

int CEngine::Evaluate(std::string_view text, int nDefault) {
    const int clock = static_cast<int>(static_cast<int64_t>(m_nHour) * 60 + m_nMinute);
    SetVariable("TIME", clock);
    // Both lookups insert: a missing entry becomes an empty string.
    const bool changed = Lookup(m_mapStrVars) != Lookup(m_mapStrDefaults);
    SetVariable("NAME_CHANGE", changed ? 1 : 0);

    const int result = EvaluateExpression(text, nDefault);

    const int time = GetVariable("TIME");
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
