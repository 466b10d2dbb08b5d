// Proleptic Gregorian calendar arithmetic for the in-game clock: days are
// counted from 1970-01-01 in 64 bits, so no date a script or save can produce
// overflows.  Months and days outside their ranges carry the way the C
// runtime's mktime normalises them: month 0 is December of the year before,
// month 13 January of the next; day 0 is the last day of the month before, and
// a day beyond the month's end counts into the next month.
#pragma once

#include <cstdint>

namespace cal {

struct DateTime {
    int year = 2000, month = 1, day = 1, hour = 0, minute = 0;
    bool operator==(const DateTime&) const = default;
};

int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day);
// The date of a day count; the year saturates at the int range.
void CivilFromDays(int64_t days, int& year, int& month, int& day);
// 0 Sunday to 6 Saturday.
int WeekdayOfDays(int64_t days);
// The given date at 00:00 plus minutes (negative minutes go to earlier days).
DateTime AddMinutes(int year, int month, int day, int64_t minutes);

}  // namespace cal
