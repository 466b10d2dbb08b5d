/*
 * Turns dates into a signed day count and back, and does weekday and minute arithmetic on that
 * count. Both conversions work in 400-year eras of 146097 days, since the leap-year pattern
 * repeats exactly after each. Divisions that may see negative values go through the floor helpers,
 * so dates before 1970 come out right.
 */
#include "engine/Calendar.h"

#include <algorithm>
#include <climits>

namespace cal {

namespace {
// Plain division truncates toward zero; one is taken off when a remainder is left and the signs
// differ, so -1 by 1440 gives -1.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
int64_t FloorMod(int64_t a, int64_t b) { return a - FloorDiv(a, b) * b; }
}  // namespace

int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
    // Carry the month into the year first (month 0 = December before).
    year += FloorDiv(month - 1, 12);
    month = FloorMod(month - 1, 12) + 1;
    // Days of the first of the month, counting years from March so that the
    // leap day ends the year.
    const int64_t y = month <= 2 ? year - 1 : year;
    const int64_t era = FloorDiv(y, 400);
    const int64_t yoe = y - era * 400;                                        // 0..399
    const int64_t doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5;  // 0..365
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;                // 0..146096
    return era * 146097 + doe - 719468 + (day - 1);
}

void CivilFromDays(int64_t days, int& year, int& month, int& day) {
    const int64_t z = days + 719468;
    const int64_t era = FloorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    // The corrections remove leap days before dividing: day 1460, a 29 February, gives 1459 / 365
    // = 3, where 1460 / 365 would start year 4.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const int64_t y = yoe + era * 400 + (m <= 2);
    year = static_cast<int>(std::clamp<int64_t>(y, INT_MIN, INT_MAX));
    month = static_cast<int>(m);
    day = static_cast<int>(d);
}

int WeekdayOfDays(int64_t days) {
    return static_cast<int>(FloorMod(days + 4, 7));  // 1970-01-01 was a Thursday
}

DateTime AddMinutes(int year, int month, int day, int64_t minutes) {
    const int64_t total = DaysFromCivil(year, month, day) * 1440 + minutes;
    const int64_t days = FloorDiv(total, 1440);
    // Stays within 0 to 1439 for a negative total too: -1 leaves 1439, 23:59 the day before.
    const int64_t rest = total - days * 1440;
    DateTime t;
    CivilFromDays(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(rest / 60);
    t.minute = static_cast<int>(rest % 60);
    return t;
}

}  // namespace cal
