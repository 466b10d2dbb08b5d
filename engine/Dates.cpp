/*
 * Expands a date pattern in one pass from left to right: certain single letters become fields of
 * the date and time, other characters are copied. There is no escape for a literal letter. The
 * weekday letter relies on GetWeekday, whose -1 becomes a question mark.
 */
#include "base/Number.h"
#include "base/Sjis.h"
#include "engine/Calendar.h"
#include "engine/Engine.h"

namespace {
const char* const kWeekdayNames[7] = {"日", "月", "火", "水", "木", "金", "土"};
}  // namespace

int CEngine::GetWeekday(int year, int month, int day) {
    // The calendar would carry a month or day of 0 into a real date, so these are refused first.
    // 31 February passes and gives the weekday of 2 or 3 March.
    if (month < 1 || month > 12 || day < 1 || day > 31) return -1;
    return cal::WeekdayOfDays(cal::DaysFromCivil(year, month, day));
}

std::string CEngine::FormatDate(std::string_view format, int year, int month, int day, int hour, int minute,
                                int second) {
    if (std::size_t nul = format.find('\0'); nul != std::string_view::npos) format = format.substr(0, nul);
    std::string out;
    out.reserve(format.size() + 16);
    for (std::size_t i = 0; i < format.size();) {
        const std::size_t n = sjis::CharLength(format, i);
        // The second byte of a two-byte character can equal a letter such as m, so the pair is
        // copied whole before the switch.
        if (n == 2) {
            out.append(format.substr(i, 2));
            i += 2;
            continue;
        }
        const char c = format[i++];
        switch (c) {
        case 'y': out += num::FormatInt("%.4d", year); break;
        case 'm':
            if (month == 0)
                out += "某";
            else
                out += num::FormatInt("%.2d", month);
            break;
        case 'd':
            if (day == 0)
                out += "某";
            else
                out += num::FormatInt("%.2d", day);
            break;
        case 'h': out += num::FormatInt("%.2d", hour); break;
        // Runs from 0 to 11, so noon and midnight both print 00.
        case 'H': out += num::FormatInt("%.2d", hour % 12); break;
        case 'n': out += num::FormatInt("%.2d", minute); break;
        case 's': out += num::FormatInt("%.2d", second); break;
        case 'w': {
            const int w = GetWeekday(year, month, day);
            out += w < 0 ? "？" : kWeekdayNames[w];
            break;
        }
        case 'A': out += hour >= 12 ? "午後" : "午前"; break;
        case 'a': out += hour >= 12 ? "PM" : "AM"; break;
        default: out += c; break;
        }
    }
    return out;
}
