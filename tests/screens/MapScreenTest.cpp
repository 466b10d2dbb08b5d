// The map screen: which events the schedule gives which places (windows of
// dates and times that wrap, priorities, once-only and unlimited rows,
// conditions, messages), the states from fade-in to the event's script, the
// message reveal, the action-point marks, and damaged input.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Settings.h"
#include "media/SceneLayout.h"
#include "platform/Glyphs.h"
#include "platform/Platform.h"
#include "screens/MapScreen.h"
#include "support/DisplayFakes.h"
#include "support/ImageFixtures.h"
#include "support/SettingsGlobals.h"
#include "support/TempGameFolder.h"

namespace {

// The twelve column names stand in the same order as the members of Row. Csv writes cells by
// position, so a column moved here must move in Row and in Csv too.
const char kHeader[] =
    "開始日,終了日,開始時間,終了時間,場所,スクリプト,優先度,回数,条件,人物,メッセージ,移動後メッセージ";

// One schedule row by its cells, in the header's order.
struct Row {
    // Cells left off the end of an initialiser are empty, so a test row can stop at the last cell
    // it cares about: {"", "", "", "", "書斎", "a.adv"} has no dates, times, priority, count or
    // condition.
    std::string startDate{}, endDate{}, startTime{}, endTime{}, place{}, script{}, priority{}, count{}, condition{},
        person{}, message{}, after{};
};

// Cells are joined without quoting, so a comma or line break inside one would shift the columns
// after it. The header is not counted as a row: the event flags number rows[0] as 0.
std::string Csv(const std::vector<Row>& rows) {
    std::string text = std::string(kHeader) + "\r\n";
    for (const Row& r : rows)
        text += r.startDate + "," + r.endDate + "," + r.startTime + "," + r.endTime + "," + r.place + "," + r.script +
                "," + r.priority + "," + r.count + "," + r.condition + "," + r.person + "," + r.message + "," +
                r.after + "\r\n";
    return text;
}

// Builds one CONTROL block of a layout, with the position as left, top, right, bottom. Without an
// image the item is only an area, which is enough for hover and for the text box.
std::string Item(const std::string& name, int l, int t, int r, int b, const std::string& image = "") {
    std::string s = "CONTROL\nNAME " + name + "\nPOS " + std::to_string(l) + " " + std::to_string(t) + " " +
                    std::to_string(r) + " " + std::to_string(b) + "\n";
    if (!image.empty()) s += "IMAGE " + image + "\nALPHA 100\n";
    return s + "CONTROL END\n";
}

// The fixture gives every test the same layout and folder; a test supplies only its schedule
// through Open. The clock, variables and flags must be set before Open, because the constructor
// already chooses the events.
class Map : public ::testing::Test {
protected:
    void SetUp() override {
        // The glyph source is set before CreateFonts. The box object stays owned by the fixture,
        // and plat holds only its pointer.
        plat::SetGlyphs(box.get());
        ASSERT_TRUE(fakes.Create(engine, 800, 600));
        engine.m_nFontSize = 24;
        engine.CreateFonts();
        // The update counts in the tests rest on this value: four updates of one tick fill a fade
        // and a fifth changes the state.
        g_nFadeFrames = 4;
        // Three places side by side, a decoration over the garden's right
        // half (listed after it, so it hides that half), the message parts.
        folder.Write("map/map.scn", Item("書斎", 0, 0, 100, 100) + Item("食堂", 100, 0, 200, 100) +
                                        Item("庭", 200, 0, 300, 100) + Item("飾り", 250, 0, 300, 100) +
                                        Item("テキスト", 10, 500, 790, 590) + Item("AP1", 0, 200, 10, 210, "mark.png") +
                                        Item("AP2", 20, 200, 30, 210, "mark.png"));
        // 100 pixels of opaque red for a 10 x 10 picture, the exact size of the AP1 and AP2 areas,
        // so the mark test can look for pure red at their centres.
        folder.Write("map/mark.png", testsupport::BuildPngRgba(10, 10, std::vector<uint32_t>(100, 0xFFFF0000)));
        // The one script that exists on disk, for the tests that run an event. The a.adv, b.adv
        // and c.adv of the schedule tables are not written, since choosing an event does not need
        // its file.
        folder.Write("map/s.adv", "event\n");
    }

    // Runs before the fixture's members are destroyed, so plat never keeps a pointer to a deleted
    // glyph object.
    void TearDown() override { plat::SetGlyphs(nullptr); }

    // Each call overwrites the same sched.csv. Flags are kept by that name and the row number, so
    // one left from an earlier map in the same test also counts for the next.
    std::unique_ptr<CMapScreen> Open(const std::vector<Row>& rows, bool bGoto = false) {
        folder.Write("map/sched.csv", Csv(rows));
        return std::make_unique<CMapScreen>(&engine, "map\\sched.csv", "map\\map.scn", "", bGoto);
    }
    void Clock(int y, int m, int d, int h, int mi) {
        engine.m_nYear = y;
        engine.m_nMonth = m;
        engine.m_nDay = d;
        engine.m_nHour = h;
        engine.m_nMinute = mi;
    }
    // The scripts of the three places, "-" for none.
    static std::string Scripts(const CMapScreen& map) {
        // Reads the first three entries, which are 書斎, 食堂 and 庭 only because the layout lists them
        // first. The caller must know that the map has at least three.
        std::string s;
        for (int i = 0; i < 3; ++i)
            s += (i ? " " : "") +
                 (map.m_pPlaces[i].m_strScript.empty() ? std::string("-") : map.m_pPlaces[i].m_strScript);
        return s;
    }

    test::SettingsGlobals globals;
    std::unique_ptr<plat::IGlyphs> box = plat::CreateBoxGlyphs();
    test::DisplayFakes fakes;
    TempGameFolder folder;
    // Declared last and so destroyed first, while the display fakes and the game folder still
    // exist.
    CEngine engine;
};

TEST_F(Map, TheScheduleChoosesEventsByClockPriorityFlagsAndConditions) {
    struct Case {
        const char* name;
        int y, m, d, h, mi;
        std::vector<Row> rows;
        std::vector<int> flags;  // rows whose event has run
        const char* scripts;     // 書斎 食堂 庭
    };
    // A window whose end lies before its start wraps: 12/20 to 1/10 holds 12/31 and 1/5 but not
    // 2/1, and 22:00 to 2:00 holds 23:30 and 1:00 but not 3:00. Impossible dates are still
    // compared by order, so 0/0 to 12/32 holds 12/31 while 13/40 to 13/41 does not. A count of "2"
    // is used up by one run just like an empty one; only 無制限 survives the flag.
    const Case cases[] = {
        {"lower priority first",
         2000,
         5,
         1,
         12,
         0,
         {{"", "", "", "", "書斎", "a.adv", "1"}, {"", "", "", "", "書斎", "b.adv", "0"}},
         {},
         "b.adv - -"},
        {"equal priority: the later row",
         2000,
         5,
         1,
         12,
         0,
         {{"", "", "", "", "書斎", "a.adv"}, {"", "", "", "", "書斎", "b.adv"}},
         {},
         "b.adv - -"},
        {"priorities at the ends of int",
         2000,
         5,
         1,
         12,
         0,
         {{"", "", "", "", "書斎", "a.adv", "2147483647"},
          {"", "", "", "", "書斎", "b.adv", "-2147483648"},
          {"", "", "", "", "食堂", "c.adv", "99999999999"}},
         {},
         "b.adv c.adv -"},
        {"a date window over the new year, in December",
         2000,
         12,
         31,
         12,
         0,
         {{"12/20", "1/10", "", "", "書斎", "a.adv"}},
         {},
         "a.adv - -"},
        {"... in January", 2000, 1, 5, 12, 0, {{"12/20", "1/10", "", "", "書斎", "a.adv"}}, {}, "a.adv - -"},
        {"... not in February", 2000, 2, 1, 12, 0, {{"12/20", "1/10", "", "", "書斎", "a.adv"}}, {}, "- - -"},
        {"a start date alone is one day",
         2000,
         5,
         1,
         12,
         0,
         {{"5/1", "", "", "", "書斎", "a.adv"}, {"5/2", "", "", "", "食堂", "b.adv"}},
         {},
         "a.adv - -"},
        {"an end date alone is no window", 2000, 5, 1, 12, 0, {{"", "4/1", "", "", "書斎", "a.adv"}}, {}, "a.adv - -"},
        {"years count",
         2000,
         5,
         1,
         12,
         0,
         {{"2001/1/1", "2001/12/31", "", "", "書斎", "a.adv"}, {"1999/6/1", "2000/5/1", "", "", "食堂", "b.adv"}},
         {},
         "- b.adv -"},
        {"dates that are no dates",
         2000,
         12,
         31,
         12,
         0,
         {{"13/40", "13/41", "", "", "書斎", "a.adv"}, {"0/0", "12/32", "", "", "食堂", "b.adv"}},
         {},
         "- b.adv -"},
        {"a time window over midnight",
         2000,
         5,
         1,
         23,
         30,
         {{"", "", "22:00", "2:00", "書斎", "a.adv"}},
         {},
         "a.adv - -"},
        {"... after midnight", 2000, 5, 1, 1, 0, {{"", "", "22:00", "2:00", "書斎", "a.adv"}}, {}, "a.adv - -"},
        {"... not at three", 2000, 5, 1, 3, 0, {{"", "", "22:00", "2:00", "書斎", "a.adv"}}, {}, "- - -"},
        {"a start time alone is one minute",
         2000,
         5,
         1,
         10,
         0,
         {{"", "", "10:00", "", "書斎", "a.adv"}, {"", "", "10:01", "", "食堂", "b.adv"}},
         {},
         "a.adv - -"},
        {"a run once-only event is gone, an unlimited one stays",
         2000,
         5,
         1,
         12,
         0,
         {{"", "", "", "", "書斎", "a.adv"},
          {"", "", "", "", "食堂", "b.adv", "", "無制限"},
          {"", "", "", "", "庭", "c.adv", "", "2"}},
         {0, 1, 2},
         "- b.adv -"},
        {"a gone event leaves its place to the next row",
         2000,
         5,
         1,
         12,
         0,
         {{"", "", "", "", "書斎", "a.adv", "1"}, {"", "", "", "", "書斎", "b.adv", "0"}},
         {1},
         "a.adv - -"},
        {"conditions",
         2000,
         5,
         1,
         12,
         0,
         {{"", "", "", "", "書斎", "a.adv", "", "", "0"},
          {"", "", "", "", "食堂", "b.adv", "", "", "X == 3"},
          {"", "", "", "", "庭", "c.adv", "", "", "X == 4"}},
         {},
         "- b.adv -"},
        {"an unknown place and a row without a script",
         2000,
         5,
         1,
         12,
         0,
         {{"", "", "", "", "屋根", "a.adv"}, {"", "", "", "", "食堂", ""}},
         {},
         "- - -"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.ResetVariables();
        // All cases share one schedule name, so a row flagged in one case would otherwise be gone
        // in the next.
        engine.m_mapEventFlags.clear();
        engine.SetVariable("X", 3);
        for (int row : c.flags) engine.SetFlag("map\\sched.csv", row);
        Clock(c.y, c.m, c.d, c.h, c.mi);
        auto map = Open(c.rows);
        // The decoration, the text box and the two marks count as places as well: 3 + 1 + 1 + 2 =
        // 7. The assertion also guards the indexing in Scripts.
        ASSERT_EQ(map->m_pPlaces.size(), 7u);
        EXPECT_EQ(Scripts(*map), c.scripts);
        EXPECT_EQ(map->m_nState, CMapScreen::STATE_FADE_IN);
    }
}

TEST_F(Map, EachMessageIsTheFirstInOrderOfThePlaceOrThePlacelessRows) {
    // By priority the order is the third row (-1), the second (0), the first (1). For 書斎 the third
    // row gives the message, but its after-move cell is empty, so the search goes on to the
    // placeless second row and never reaches 書斎の後.
    auto map = Open({
        {"", "", "", "", "書斎", "a.adv", "1", "", "", "", "", "書斎の後"},
        {"", "", "", "", "", "", "0", "", "", "", "どこでも", "どこでも後"},
        {"", "", "", "", "書斎", "", "-1", "", "", "", "書斎だけ"},
    });
    ASSERT_EQ(map->m_pPlaces.size(), 7u);
    EXPECT_EQ(map->m_pPlaces[0].m_strMessage, "書斎だけ");
    EXPECT_EQ(map->m_pPlaces[0].m_strAfterMessage, "どこでも後");
    EXPECT_EQ(map->m_pPlaces[1].m_strMessage, "どこでも");
    // The placeless row comes earlier in the order but has no script, so it does not stop a later
    // row from giving its place an event.
    EXPECT_EQ(map->m_pPlaces[0].m_strScript, "a.adv");
    EXPECT_TRUE(map->m_pPlaces[1].m_strScript.empty());
}

TEST_F(Map, FromFadeInThroughHoverClickAndMessageToTheEvent) {
    auto map = Open({{"", "", "", "", "庭", "s.adv", "", "", "", "", "庭です", "庭へ/行く"}});
    // The fade-in: the state changes on the update after the count is full.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(map->Update(1, 0, 0), 1);
    EXPECT_EQ(map->m_nTicks, 4);
    EXPECT_EQ(map->m_nState, CMapScreen::STATE_FADE_IN);
    map->Update(1, 0, 0);
    EXPECT_EQ(map->m_nState, CMapScreen::STATE_CHOOSE);
    // Hover: a place without an event is none; the decoration hides the
    // garden's right half.
    map->Update(1, 50, 50);
    EXPECT_EQ(map->m_nSelected, -1);
    // x = 260 lies in both the garden (200 to 300) and the decoration (250 to 300). The decoration
    // wins and has no event, so nothing is selected.
    map->Update(1, 260, 50);
    EXPECT_EQ(map->m_nSelected, -1);
    map->Update(1, 210, 50);
    EXPECT_EQ(map->m_nSelected, 2);
    // The click acts on the hover of the last update; the after-move message
    // is revealed a byte a frame, then whole by Enter, then closed.
    map->OnLButtonDown(0, 0, 0);
    // The click was at (0, 0), inside 書斎, yet the garden's message opens: the click's own
    // coordinates are not used.
    EXPECT_EQ(map->m_nState, CMapScreen::STATE_MOVE_MESSAGE);
    EXPECT_EQ(map->m_strMessage, "庭へ/行く");
    map->Update(3, 0, 0);
    EXPECT_EQ(map->m_nReveal, 3);
    EXPECT_EQ(map->m_nState, CMapScreen::STATE_MOVE_MESSAGE);
    EXPECT_EQ(map->OnKeyDown(plat::VK_RETURN, 1, 0x4000), 0) << "a held key does nothing";
    // The first press only completes the reveal and leaves the text up; closing it takes a second
    // input, here the click below.
    EXPECT_EQ(map->OnKeyDown(plat::VK_RETURN, 1, 0), 1);
    EXPECT_EQ(map->m_nReveal, static_cast<int>(map->m_strMessage.size()));
    map->Draw(0, 0);
    map->OnLButtonDown(0, 0, 0);
    EXPECT_TRUE(map->m_strMessage.empty());
    // Then the fade-out and the event, flagged as run.
    map->Update(1, 0, 0);
    EXPECT_EQ(map->m_nState, CMapScreen::STATE_FADE_OUT);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(map->Update(1, 0, 0), 1);
    // The flag is still clear after four updates of fade-out. It is set by the update that returns
    // 0, together with the script.
    EXPECT_FALSE(engine.TestFlag("map\\sched.csv", 0));
    EXPECT_EQ(map->Update(1, 0, 0), 0);
    EXPECT_TRUE(engine.TestFlag("map\\sched.csv", 0));
    // The schedule names the script as a bare s.adv; the engine receives it with the map's folder
    // in front.
    EXPECT_EQ(engine.m_strScript, "map\\s.adv");
}

TEST_F(Map, CancelCallsTheMoveOff) {
    auto map = Open({{"", "", "", "", "書斎", "s.adv", "", "", "", "", "", "行く"}});
    // Five updates finish the fade-in. The sixth, below, runs in the choosing state and so picks
    // up the place under the cursor.
    for (int i = 0; i < 5; ++i) map->Update(1, 50, 50);
    map->Update(1, 50, 50);
    ASSERT_EQ(map->m_nSelected, 0);
    map->OnLButtonDown(0, 50, 50);
    ASSERT_EQ(map->m_nState, CMapScreen::STATE_MOVE_MESSAGE);
    EXPECT_EQ(map->OnCancel(), 1);
    EXPECT_EQ(map->m_nState, CMapScreen::STATE_CHOOSE);
    EXPECT_TRUE(map->m_strMessage.empty());
    // With no message open there is nothing to call off, and the 0 tells the caller that the
    // cancel was not used.
    EXPECT_EQ(map->OnCancel(), 0);
    // An empty after-move message goes straight on to the fade-out.
    map->m_pPlaces[0].m_strAfterMessage.clear();
    map->Update(1, 50, 50);
    map->OnLButtonDown(0, 50, 50);
    map->Update(1, 50, 50);
    EXPECT_EQ(map->m_nState, CMapScreen::STATE_FADE_OUT);
}

TEST_F(Map, APlacelessEventRunsAtOnceAndLaterRowsGiveNoPlaces) {
    // The placeless row has the lower priority number and comes first, so its event runs inside
    // the constructor and 書斎 gets none. With the priorities swapped the order would differ.
    auto map = Open({{"", "", "", "", "", "s.adv", "0"}, {"", "", "", "", "書斎", "a.adv", "1"}});
    EXPECT_EQ(map->m_nState, CMapScreen::STATE_FINISHED);
    EXPECT_TRUE(map->m_pPlaces[0].m_strScript.empty());
    EXPECT_TRUE(engine.TestFlag("map\\sched.csv", 0));
    EXPECT_EQ(engine.m_strScript, "map\\s.adv");
    EXPECT_EQ(map->Update(1, 0, 0), 0);
    // Its script missing: the message, and the map still finishes.
    engine.m_mapEventFlags.clear();
    auto missing = Open({{"", "", "", "", "", "none.adv", "", "無制限"}});
    EXPECT_EQ(missing->m_nState, CMapScreen::STATE_FINISHED);
    ASSERT_FALSE(fakes.messageBox.shown.empty());
    EXPECT_NE(fakes.messageBox.shown.back().text.find("none.adv"), std::string::npos);
}

TEST_F(Map, MessagesBreakAtSlashesAndRevealWholeCharacters) {
    auto map = Open({{"", "", "", "", "書斎", "s.adv", "", "", "", "", "", ""}});
    for (int i = 0; i < 6; ++i) map->Update(1, 0, 0);
    // Returns the first and last pixel row with anything but black, or -1 and -1 for none. The
    // scan starts 20 rows above the text box, so text drawn too high is found too.
    const auto inkRows = [&]() {
        int top = -1, bottom = -1;
        for (int y = 480; y < 600; ++y)
            for (int x = 10; x < 400; ++x)
                if ((engine.m_pBits[y * 800 + x] & 0xFFFFFF) != 0) {
                    if (top < 0) top = y;
                    bottom = y;
                }
        return std::make_pair(top, bottom);
    };
    // A reveal of -1 stands for the whole message. A reveal of 1 ends in the middle of the
    // two-byte メ, and the character is still drawn.
    const struct {
        const char* text;
        int reveal;
        bool twoLines;
    } cases[] = {
        {"メモ/次", -1, true}, {"メモ/次", 1, false}, {"メモ", 2, false}, {"あ\x82", -1, false}, {"/", -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        map->m_strMessage = c.text;
        map->m_nReveal = c.reveal < 0 ? static_cast<int>(map->m_strMessage.size()) : c.reveal;
        // The pixels are written straight into the bitmap, so MarkDirty has to tell the engine
        // that the area changed.
        std::fill_n(engine.m_pBits, 800 * 600, 0xFF000000u);
        engine.MarkDirty(RECT{0, 0, 800, 600});
        map->Draw(0, 0);
        const auto [top, bottom] = inkRows();
        if (std::string(c.text) == "/") {
            EXPECT_EQ(top, -1) << "a slash is never drawn";
            continue;
        }
        ASSERT_GE(top, 500);
        // One line of the 24-pixel font spans fewer than 32 rows; only a second line below it can
        // reach that.
        EXPECT_EQ(bottom - top >= 32, c.twoLines) << top << " " << bottom;
    }
}

TEST_F(Map, ActionPointMarksStopAtTheLastMarkOfTheLayout) {
    auto map = Open({});
    EXPECT_EQ(map->m_nApItems, 2);
    const auto marks = [&]() {
        std::fill_n(engine.m_pBits, 800 * 600, 0xFF000000u);
        engine.MarkDirty(RECT{0, 0, 800, 600});
        // Set directly to skip the fade-in, which would otherwise change the red that is compared
        // below.
        map->m_nState = CMapScreen::STATE_CHOOSE;
        map->Draw(0, 0);
        return int((engine.m_pBits[205 * 800 + 5] & 0xFFFFFF) == 0xFF0000) +
               int((engine.m_pBits[205 * 800 + 25] & 0xFFFFFF) == 0xFF0000);
    };
    // The map stays open while AP changes, so each Draw must read the variable afresh. Negative
    // values draw nothing, and 2000000000 must stop at the two marks instead of running past them.
    for (const auto& [ap, drawn] : std::vector<std::pair<int, int>>{{0, 0}, {-5, 0}, {1, 1}, {2, 2}, {2000000000, 2}}) {
        engine.SetVariable("AP", ap);
        EXPECT_EQ(marks(), drawn) << ap;
    }
}

TEST_F(Map, DamagedInputGivesAMapWithoutEvents) {
    // A missing schedule: its message, no event.
    auto none = std::make_unique<CMapScreen>(&engine, "map\\none.csv", "map\\map.scn", "", false);
    ASSERT_EQ(fakes.messageBox.shown.size(), 1u);
    EXPECT_EQ(fakes.messageBox.shown[0].text, "map\\none.csv ファイルが開けません");
    for (const CMapPlace& p : none->m_pPlaces) EXPECT_TRUE(p.m_strScript.empty());
    // No layout at all (a map cell outside the table): an empty map.
    auto empty = std::make_unique<CMapScreen>(&engine, "map\\none.csv", "", "", false);
    EXPECT_TRUE(empty->m_pPlaces.empty());
    // Eight updates are more than the five of the fade-in, so the hover and the click below meet
    // the choosing state with an empty list of places.
    for (int i = 0; i < 8; ++i) empty->Update(1, 10, 10);
    empty->OnLButtonDown(0, 10, 10);
    empty->Draw(10, 10);
    // A missing person stands nowhere but harms nothing; a message that ends
    // in a lead byte draws what it has.
    auto map = Open({{"", "", "", "", "書斎", "s.adv", "", "", "", "nobody", "書斎\x82"}});
    for (int i = 0; i < 6; ++i) map->Update(1, 50, 50);
    // The unknown person does not cost the row its event: the place can still be selected.
    ASSERT_EQ(map->m_nSelected, 0);
    map->Draw(50, 50);
    ASSERT_TRUE(map->m_pPlaces[0].m_pPerson);
}

}  // namespace
