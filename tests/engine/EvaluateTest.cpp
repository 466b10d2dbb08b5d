// The engine's Evaluate: TIME and NAME_CHANGE around the evaluator, and the
// clock carried through the calendar when an expression changes TIME.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "support/DisplayFakes.h"

namespace {

struct ClockCase {
    int year, month, day, hour, minute;
    const char* text;
    int expected;
    int year2, month2, day2, hour2, minute2;
};

TEST(Evaluate, TimeMovesTheClock) {
    const ClockCase cases[] = {
        {2000, 1, 1, 23, 0, "TIME += 90", 1470, 2000, 1, 2, 0, 30},
        {2000, 1, 1, 0, 0, "TIME = -1", -1, 1999, 12, 31, 23, 59},
        {2000, 2, 28, 23, 59, "TIME += 1", 1440, 2000, 2, 29, 0, 0},
        {2000, 12, 31, 12, 0, "TIME = 1440 * 2 + 61", 2941, 2001, 1, 2, 1, 1},
        {2000, 5, 5, 10, 15, "TIME = TIME", 615, 2000, 5, 5, 10, 15},
        {2000, 5, 5, 10, 15, "TIME >= 600", 1, 2000, 5, 5, 10, 15},
        {2000, 5, 5, 10, 15, "TIME < 600", 0, 2000, 5, 5, 10, 15},
    };
    for (const ClockCase& c : cases) {
        CEngine engine;
        engine.m_nYear = c.year, engine.m_nMonth = c.month, engine.m_nDay = c.day;
        engine.m_nHour = c.hour, engine.m_nMinute = c.minute;
        EXPECT_EQ(engine.Evaluate(c.text, 0), c.expected) << c.text;
        EXPECT_EQ(engine.m_nYear, c.year2) << c.text;
        EXPECT_EQ(engine.m_nMonth, c.month2) << c.text;
        EXPECT_EQ(engine.m_nDay, c.day2) << c.text;
        EXPECT_EQ(engine.m_nHour, c.hour2) << c.text;
        EXPECT_EQ(engine.m_nMinute, c.minute2) << c.text;
    }
}

TEST(Evaluate, ChangedClockMarksTheWholeScreen) {
    test::DisplayFakes fakes;
    CEngine engine;
    ASSERT_TRUE(fakes.Create(engine, 16, 8));
    engine.ClearDirty();
    engine.Evaluate("TIME", 0);
    for (int row = 0; row < 8; ++row) EXPECT_LE(engine.m_pDirtySpans[row].right, engine.m_pDirtySpans[row].left);
    engine.Evaluate("TIME = 5", 0);
    for (int row = 0; row < 8; ++row) {
        EXPECT_EQ(engine.m_pDirtySpans[row].left, 0);
        EXPECT_EQ(engine.m_pDirtySpans[row].right, 16);
    }
}

TEST(Evaluate, NameChangeComparesTheHeroNameWithItsDefault) {
    CEngine engine;
    EXPECT_EQ(engine.Evaluate("NAME_CHANGE", 7), 0);
    // Both maps now hold the key (the lookups insert an empty string).
    EXPECT_EQ(engine.m_mapStrVars.count("主人公の名前"), 1u);
    EXPECT_EQ(engine.m_mapStrDefaults.count("主人公の名前"), 1u);

    engine.m_mapStrDefaults["主人公の名前"] = "霧島";
    engine.m_mapStrVars["主人公の名前"] = "霧島";
    EXPECT_EQ(engine.Evaluate("NAME_CHANGE", 7), 0);
    engine.m_mapStrVars["主人公の名前"] = "葵";
    EXPECT_EQ(engine.Evaluate("NAME_CHANGE", 7), 1);
    EXPECT_EQ(engine.Evaluate("", 7), 7);
    EXPECT_EQ(engine.GetVariable("NAME_CHANGE"), 1);
}

// TIME, NAME_CHANGE and the hero's name are looked up once and reached
// through the found entries: a reset of the variables (a new game, a load)
// must not leave them pointing at entries that are gone.
TEST(Evaluate, ClockAndNameSurviveAResetOfTheVariables) {
    CEngine engine;
    engine.m_nHour = 1;
    EXPECT_EQ(engine.Evaluate("TIME", 0), 60);
    engine.m_mapIntVars.clear();
    engine.m_mapStrVars.clear();
    engine.m_mapStrDefaults = {{"主人公の名前", "葵"}};
    engine.m_nHour = 2;
    EXPECT_EQ(engine.Evaluate("TIME + NAME_CHANGE * 1000", 0), 1120);
    EXPECT_EQ(engine.m_mapIntVars.at("TIME").m_nValue, 120);
    EXPECT_EQ(engine.m_mapStrVars.at("主人公の名前"), "");
    engine.m_mapStrVars = {{"主人公の名前", "葵"}};
    EXPECT_EQ(engine.Evaluate("NAME_CHANGE", 7), 0);
    EXPECT_EQ(engine.Evaluate("TIME += 60", 0), 180);
    EXPECT_EQ(engine.m_nHour, 3);
}

}  // namespace
