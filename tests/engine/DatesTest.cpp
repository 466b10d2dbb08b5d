/*
 * Checks the engine's date formatting and weekday lookup, then the calendar arithmetic that moves
 * a date by minutes. Formatting and weekday take a date as given and must cope with impossible
 * ones, while the minute arithmetic normalises them into a real date. The last loop checks that
 * the two day-number conversions undo each other.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Calendar.h"
#include "engine/Engine.h"

TEST(Dates, FormatDateLetters) {
    struct Case {
        std::string format;
        int year, month, day, hour, minute, second;
        std::string expected;
    };
    // A month or day of 0 prints as 某, while an impossible month makes the weekday ？. H is the
    // 12-hour clock and h the 24-hour one, so 13 prints as 01 with H. Letters without a meaning,
    // such as x and z, are copied.
    const std::vector<Case> cases = {
        {"y/m/d(w) h:n", 2000, 1, 1, 9, 5, 0, "2000/01/01(土) 09:05"},
        {"y/m/d", 2000, 0, 7, 0, 0, 0, "2000/某/07"},
        {"m/d", 3, 4, 0, 0, 0, 0, "04/某"},
        {"y", 33, 1, 1, 0, 0, 0, "0033"},
        {"H:n:s A a", 2000, 1, 1, 13, 7, 9, "01:07:09 午後 PM"},
        {"H A a", 2000, 1, 1, 11, 0, 0, "11 午前 AM"},
        {"h", 2000, 1, 1, 0, 0, 0, "00"},
        {"w", 2000, 13, 1, 0, 0, 0, "？"},
        {"(w)", 2000, 2, 30, 0, 0, 0, "(水)"},  // 2000-03-01
        {"xyz%%", 2000, 1, 1, 0, 0, 0, "x2000z%%"},
        // Double-byte characters are copied whole, even when their trail byte
        // is one of the letters: ド is 83 68 ('h'), ヂ 83 61 ('a'), ム 83 80.
        {"y年m月d日（w）ド", 2024, 12, 25, 0, 0, 0, "2024年12月25日（水）ド"},
        {"ヂa", 2000, 1, 1, 15, 0, 0, "ヂPM"},
        {"d\x83", 2000, 1, 9, 0, 0, 0, "09\x83"},  // a lone lead byte at the end
    };
    for (const Case& c : cases)
        EXPECT_EQ(CEngine::FormatDate(c.format, c.year, c.month, c.day, c.hour, c.minute, c.second), c.expected)
            << c.format;
}

TEST(Dates, Weekday) {
    EXPECT_EQ(CEngine::GetWeekday(2000, 1, 1), 6);  // Saturday
    EXPECT_EQ(CEngine::GetWeekday(1970, 1, 1), 4);  // Thursday
    EXPECT_EQ(CEngine::GetWeekday(2024, 2, 29), 4);
    EXPECT_EQ(CEngine::GetWeekday(2000, 2, 30), CEngine::GetWeekday(2000, 3, 1));
    EXPECT_EQ(CEngine::GetWeekday(1900, 3, 1), 4);
    EXPECT_EQ(CEngine::GetWeekday(1, 1, 1), 1);  // proleptic Gregorian Monday
    // Only months outside 1 to 12 and days outside 1 to 31 are refused; February 30 passes and
    // rolls into March.
    EXPECT_EQ(CEngine::GetWeekday(2000, 13, 1), -1);
    EXPECT_EQ(CEngine::GetWeekday(2000, 0, 1), -1);
    EXPECT_EQ(CEngine::GetWeekday(2000, 1, 0), -1);
    EXPECT_EQ(CEngine::GetWeekday(2000, 1, 32), -1);
}

TEST(Calendar, MinutesCarryThroughTheCalendar) {
    using cal::AddMinutes;
    using cal::DateTime;
    // 23 * 60 + 90 is 1470 minutes, one day of 1440 and 30 minutes over.
    EXPECT_EQ(AddMinutes(2000, 1, 1, 23 * 60 + 90), (DateTime{2000, 1, 2, 0, 30}));
    EXPECT_EQ(AddMinutes(2000, 1, 1, -1), (DateTime{1999, 12, 31, 23, 59}));
    EXPECT_EQ(AddMinutes(2000, 2, 28, 24 * 60), (DateTime{2000, 2, 29, 0, 0}));
    // 1900 is divisible by 100 but not by 400, so it has no February 29.
    EXPECT_EQ(AddMinutes(1900, 2, 28, 24 * 60), (DateTime{1900, 3, 1, 0, 0}));
    EXPECT_EQ(AddMinutes(2000, 12, 31, 1440), (DateTime{2001, 1, 1, 0, 0}));
    EXPECT_EQ(AddMinutes(2000, 1, 1, -1440 * 365), (DateTime{1999, 1, 1, 0, 0}));
    // Out-of-range months and days carry as mktime does.
    EXPECT_EQ(AddMinutes(2000, 0, 1, 0), (DateTime{1999, 12, 1, 0, 0}));
    EXPECT_EQ(AddMinutes(2000, 3, 0, 0), (DateTime{2000, 2, 29, 0, 0}));
    EXPECT_EQ(AddMinutes(2000, 13, 1, 0), (DateTime{2001, 1, 1, 0, 0}));
    // Extreme values stay defined.
    DateTime far = AddMinutes(2000, 1, 1, INT64_C(2147483647));
    // 2147483647 minutes are about 1491308 days, or a little over 4083 years after 2000.
    EXPECT_EQ(far.year, 6083);
    for (int64_t days = -800000; days <= 800000; days += 997) {
        int y, m, d;
        cal::CivilFromDays(days, y, m, d);
        ASSERT_EQ(cal::DaysFromCivil(y, m, d), days);
    }
}
