// The backlog: a cleared page goes to it with its runs, window type, speaker
// and voice (an empty page or a clear without logging adds nothing and keeps
// the voice for the next page), a taken choice goes as a one-line page, the
// oldest page goes beyond the limit, and the log screen's layout is loaded
// per window type with its row count and the first page shown kept in range.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "media/GlyphFont.h"
#include "media/Paths.h"
#include "media/SceneLayout.h"
#include "platform/Audio.h"
#include "script/ScriptData.h"
#include "script/ScriptParser.h"
#include "support/DisplayFakes.h"
#include "support/SettingsGlobals.h"
#include "support/SoundFixtures.h"
#include "support/TempGameFolder.h"
#include "support/TextPage.h"

namespace {

class Backlog : public ::testing::Test {
protected:
    void SetUp() override {
        test::SetUpTextPage(fakes, folder, engine);
        engine.m_strScript = "scenario\\main.adv";
    }

    // The text of a page's line.
    static std::string LineText(const CLogPage& page, int line) {
        std::string s;
        for (const CLogRun& run : page.m_lines[static_cast<size_t>(line)]) s += run.m_strText;
        return s;
    }
    // The first line of every backlog page, oldest first.
    std::vector<std::string> FirstLines() const {
        std::vector<std::string> out;
        for (const CLogPage& page : engine.m_backlog) out.push_back(LineText(page, 0));
        return out;
    }
    // Writes a log layout with "ログ%d" items of those numbers.
    void WriteLogLayout(const std::string& file, std::initializer_list<int> rows) {
        std::string text;
        for (int i : rows)
            text += "CONTROL\nNAME ログ" + std::to_string(i) + "\nPOS 0 " + std::to_string(i * 40) + " 800 " +
                    std::to_string(i * 40 + 40) + "\nCONTROL END\n";
        folder.Write("system/log/" + file, text);
    }
    void AddPages(int n) {
        for (int i = 0; i < n; ++i) engine.AddLogLine(std::to_string(i));
    }

    test::SettingsGlobals globals;
    test::DisplayFakes fakes;
    TempGameFolder folder;
    CEngine engine;
};

void ExpectPage(const CLogPage& page, int windowType, const std::string& name, const std::string& voice) {
    EXPECT_EQ(page.m_nWindowType, windowType);
    EXPECT_EQ(page.m_strName, name);
    EXPECT_EQ(page.m_strVoice, voice);
}
void ExpectRun(const CLogRun& run, const std::string& text, const std::string& ruby, int size, uint32_t colour) {
    EXPECT_EQ(run.m_strText, text);
    EXPECT_EQ(run.m_strRuby, ruby);
    EXPECT_EQ(run.m_nSize, size);
    EXPECT_EQ(static_cast<uint32_t>(run.m_nColor), colour);
}

// ---------------------------------------------------------------------------
// Pages from the message page.

TEST_F(Backlog, AClearedPageKeepsItsRunsWindowTypeSpeakerAndVoice) {
    engine.m_nWindowType = 1;
    engine.m_strSpeakerName = "葵";
    engine.m_strLastVoice = "voice\\aoi_001.wav";
    engine.m_bClickCancel = true;
    engine.AddMessageText("漢字", 150, 0x112233, "かんじ");
    engine.AddMessageText("a", 50, -1, "");
    engine.AddMessageText("\n", 100, -1, "");
    engine.AddMessageText("い", 100, 0xFF0000, "");
    engine.ClearMessage(true);

    ASSERT_EQ(engine.m_backlog.size(), 1u);
    const CLogPage& page = engine.m_backlog.back();
    ExpectPage(page, 1, "葵", "voice\\aoi_001.wav");
    ASSERT_EQ(page.m_lines[0].size(), 2u);
    ExpectRun(page.m_lines[0].front(), "漢字", "かんじ", 150, 0xFF332211u);
    ExpectRun(page.m_lines[0].back(), "a", "", 50, 0);
    ASSERT_EQ(page.m_lines[1].size(), 1u);
    ExpectRun(page.m_lines[1].front(), "い", "", 100, 0xFF0000FFu);
    for (int i = 2; i < kPageLines; ++i) EXPECT_TRUE(page.m_lines[static_cast<size_t>(i)].empty()) << i;

    // The voice belongs to this page alone, the click's cut is used up, and
    // the backlog keeps its copy while the page starts again empty.
    EXPECT_EQ(engine.m_strLastVoice, "");
    EXPECT_FALSE(engine.m_bClickCancel);
    EXPECT_TRUE(engine.m_lines[0].empty());
    engine.AddMessageText("う", 100, -1, "");
    EXPECT_EQ(LineText(engine.m_backlog.back(), 0), "漢字a");
    engine.ClearMessage(true);
    ASSERT_EQ(engine.m_backlog.size(), 2u);
    EXPECT_EQ(engine.m_backlog.back().m_strVoice, "");
    EXPECT_EQ(engine.m_backlog.back().m_nWindowType, 1);
}

// What a clear does to the backlog, the voice, the click's cut and the read
// mark of the page start, by the page's content and the logging flag.
TEST_F(Backlog, WhatAClearLogsAndMarks) {
    const struct {
        const char* name;
        bool text;  // a run on line 0
        int line;   // m_nLine before the clear
        bool log;
        bool pushed;
    } cases[] = {
        {"EmptyPageLogged", false, 0, true, false},
        {"TextNotLogged", true, 0, false, false},
        {"TextLogged", true, 0, true, true},
        // A page that has only moved past line 0 (a line feed ended a line
        // of text that ran out) is still a page.
        {"BlankFirstLineLogged", false, 1, true, true},
        {"OverflowedPageLogged", true, kPageLines, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine.m_backlog.clear();
        engine.m_mapScriptReadFlags.clear();
        engine.ClearMessage(false);
        if (c.text) engine.AddMessageText("あ", 100, -1, "");
        engine.m_nLine = c.line;
        engine.m_strLastVoice = "voice\\v.wav";
        engine.m_bClickCancel = true;
        engine.m_nPageStartPos = 4;
        engine.m_nPos = 7;
        engine.ClearMessage(c.log);

        EXPECT_EQ(engine.m_backlog.size(), c.pushed ? 1u : 0u);
        EXPECT_EQ(engine.IsRead(4), c.pushed);
        EXPECT_EQ(engine.m_nPageStartPos, c.pushed ? 7 : 4);
        // A page not logged leaves the voice and the cut for the next one.
        EXPECT_EQ(engine.m_strLastVoice, c.pushed ? "" : "voice\\v.wav");
        EXPECT_EQ(engine.m_bClickCancel, !c.pushed);
        if (c.pushed) {
            EXPECT_EQ(engine.m_backlog.back().m_strVoice, "voice\\v.wav");
        }
        // Either way the page is empty afterwards.
        EXPECT_EQ(engine.m_nLine, 0);
        EXPECT_TRUE(engine.m_lines[0].empty());
    }
}

TEST_F(Backlog, PushingAnEmptyPageDirectlyAddsNothing) {
    engine.m_strLastVoice = "voice\\v.wav";
    engine.m_bClickCancel = true;
    engine.PushLogPage();
    EXPECT_TRUE(engine.m_backlog.empty());
    EXPECT_EQ(engine.m_strLastVoice, "voice\\v.wav");
    EXPECT_TRUE(engine.m_bClickCancel);
}

// ---------------------------------------------------------------------------
// Choices and the limit.

TEST_F(Backlog, ATakenChoiceIsAOneRunPageWithoutNameOrVoice) {
    engine.m_nWindowType = 1;
    engine.m_strSpeakerName = "葵";
    engine.m_strLastVoice = "voice\\v.wav";
    engine.m_bClickCancel = true;
    engine.AddLogLine("館に入る");
    ASSERT_EQ(engine.m_backlog.size(), 1u);
    const CLogPage& page = engine.m_backlog.back();
    ExpectPage(page, 0, "", "");
    ASSERT_EQ(page.m_lines[0].size(), 1u);
    ExpectRun(page.m_lines[0].front(), "館に入る", "", 100, 0);
    for (int i = 1; i < kPageLines; ++i) EXPECT_TRUE(page.m_lines[static_cast<size_t>(i)].empty()) << i;
    // The voice waits for the page the choice leads to; the text wait's cut
    // is left alone.
    EXPECT_EQ(engine.m_strLastVoice, "voice\\v.wav");
    EXPECT_TRUE(engine.m_bClickCancel);
    // Even an empty choice text is a page.
    engine.AddLogLine("");
    EXPECT_EQ(engine.m_backlog.size(), 2u);
}

TEST_F(Backlog, TheOldestPageGoesBeyondTheLimit) {
    // Cleared pages and choices count alike.
    for (int i = 0; i < CEngine::kBacklogPages; ++i) {
        if (i % 2) {
            engine.AddLogLine(std::to_string(i));
        } else {
            engine.AddMessageText(std::to_string(i), 100, -1, "");
            engine.ClearMessage(true);
        }
    }
    ASSERT_EQ(engine.m_backlog.size(), 100u);
    EXPECT_EQ(FirstLines().front(), "0");
    EXPECT_EQ(FirstLines().back(), "99");

    engine.AddMessageText("100", 100, -1, "");
    engine.ClearMessage(true);
    engine.AddLogLine("101");
    const std::vector<std::string> lines = FirstLines();
    ASSERT_EQ(lines.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(lines[static_cast<size_t>(i)], std::to_string(i + 2));
}

// ---------------------------------------------------------------------------
// The log screen's layout.

TEST_F(Backlog, TheLayoutsRowsCountWhileTheyFollowOn) {
    const struct {
        const char* name;
        std::vector<int> items;  // "ログ%d" items of bg.scn; none: no file
        bool file;
        int rows;
    } cases[] = {
        {"EightRows", {0, 1, 2, 3, 4, 5, 6, 7}, true, 8},
        {"AGapEndsTheCount", {0, 1, 3}, true, 2},
        // Row 0 is taken to be there.
        {"RowZeroIsAssumed", {1}, true, 2},
        {"NoRowItems", {}, true, 1},
        {"OutOfOrderItems", {2, 0, 1}, true, 3},
        {"NoFile", {}, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(folder.Host("system/log/bg.scn"));
        if (c.file) {
            std::string text;
            for (int i : c.items) text += "CONTROL\nNAME ログ" + std::to_string(i) + "\nCONTROL END\n";
            folder.Write("system/log/bg.scn", text);
        }
        fakes.messageBox.shown.clear();
        engine.m_pLogLayout.reset();
        engine.SetLogLayout(0);
        ASSERT_TRUE(engine.m_pLogLayout);
        EXPECT_EQ(engine.m_nLogRows, c.rows);
        EXPECT_EQ(engine.m_nLogLayoutType, 0);
        // A missing layout says so and leaves an empty one.
        EXPECT_EQ(fakes.messageBox.shown.size(), c.file ? 0u : 1u);
        if (!c.file) {
            EXPECT_EQ(engine.m_pLogLayout->GetItemCount(), 0);
        }
    }
}

TEST_F(Backlog, EachWindowTypeHasItsLayout) {
    WriteLogLayout("bg.scn", {0, 1, 2, 3});
    WriteLogLayout("bg1.scn", {0, 1});
    const struct {
        int type;
        int rows;
    } cases[] = {{0, 4}, {1, 2}, {0, 4}, {2, 2}, {-1, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        engine.SetLogLayout(c.type);
        EXPECT_EQ(engine.m_nLogLayoutType, c.type);
        EXPECT_EQ(engine.m_nLogRows, c.rows);
    }
}

TEST_F(Backlog, TheLayoutIsLoadedFromTheGameFolderAndMarksTheScreen) {
    WriteLogLayout("bg.scn", {0, 1, 2});
    // A stray copy next to a script must not be taken.
    folder.Write("scenario/system/log/bg.scn", "CONTROL\nNAME ログ1\nCONTROL END\n");
    SetBaseFolder("scenario\\main.adv");
    engine.ClearDirty();
    engine.SetLogLayout(0);
    EXPECT_EQ(engine.m_nLogRows, 3);
    EXPECT_EQ(g_strBaseFolder, "scenario\\");
    for (int y : {0, 599}) {
        EXPECT_EQ(engine.m_pDirtySpans[static_cast<size_t>(y)].left, 0) << y;
        EXPECT_EQ(engine.m_pDirtySpans[static_cast<size_t>(y)].right, 800) << y;
    }
}

TEST_F(Backlog, TheFirstPageShownStaysWithinTheBacklog) {
    WriteLogLayout("bg.scn", {0, 1, 2, 3, 4, 5, 6, 7});
    const struct {
        int pages, top, expected;
    } cases[] = {
        {5, 4, 0},                  // fewer pages than rows
        {20, 15, 12},               // the last rows show the newest page
        {20, 3, 3},                 // already within
        {9, 5, 1},    {8, 1, 0},    // exactly one screen
        {0, 0, 0},    {20, -3, 0},  // never above the first page
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pages << " pages, top " << c.top);
        engine.m_backlog.clear();
        AddPages(c.pages);
        engine.m_pLogLayout.reset();
        engine.m_nLogTop = c.top;
        engine.SetLogLayout(0);
        EXPECT_EQ(engine.m_nLogTop, c.expected);
    }
}

TEST_F(Backlog, TheSameWindowTypeKeepsTheLoadedLayout) {
    WriteLogLayout("bg.scn", {0, 1, 2, 3, 4, 5, 6, 7});
    WriteLogLayout("bg1.scn", {0, 1, 2});
    AddPages(20);
    engine.m_nLogTop = 15;
    engine.SetLogLayout(0);
    ASSERT_EQ(engine.m_nLogRows, 8);
    ASSERT_EQ(engine.m_nLogTop, 12);
    const CSceneLayout* loaded = engine.m_pLogLayout.get();

    // The file changes and the top runs past the end: neither is looked at
    // again, and nothing is marked.
    WriteLogLayout("bg.scn", {0, 1});
    engine.m_nLogTop = 19;
    engine.ClearDirty();
    engine.SetLogLayout(0);
    EXPECT_EQ(engine.m_pLogLayout.get(), loaded);
    EXPECT_EQ(engine.m_nLogRows, 8);
    EXPECT_EQ(engine.m_nLogTop, 19);
    EXPECT_LE(engine.m_pDirtySpans[0].right, engine.m_pDirtySpans[0].left);  // an empty span

    // Another type loads its own.
    engine.SetLogLayout(1);
    EXPECT_EQ(engine.m_nLogRows, 3);
    EXPECT_EQ(engine.m_nLogTop, 17);
    // Once the log screen has dropped its layout, the same type loads the
    // file again.
    engine.m_pLogLayout.reset();
    WriteLogLayout("bg1.scn", {0, 1, 2, 3, 4});
    engine.SetLogLayout(1);
    EXPECT_EQ(engine.m_nLogRows, 5);
    EXPECT_EQ(engine.m_nLogTop, 15);
}

// ---------------------------------------------------------------------------
// A script's pages with a voice, through the SOUND and CLEAR tags.

TEST(BacklogScript, TheVoiceGoesWithThePageItWasPlayedFor) {
    constexpr uint32_t kRate = 22050;
    test::SettingsGlobals globals;
    test::DisplayFakes fakes;
    TempGameFolder folder;
    plat::TestAudio audio;
    plat::SetAudio(&audio);
    {
        const auto frames = static_cast<uint32_t>(0.5 * kRate);
        folder.Write(
            "voice/aoi_001.wav",
            fixture::MakeWave(1, kRate, 16, fixture::PcmBytes(fixture::Sine(300, kRate, frames, 1, 8000), 16)));
        CEngine engine;
        test::SetUpTextPage(fakes, folder, engine);
        for (int row : {8, 9, 10}) engine.m_nConfig[row] = 256;
        engine.StartSound(nullptr);

        // The voice starts before a clear of an empty page, which keeps it;
        // the next page takes it, and the page after that has none.
        Owned<CScriptData> script(ParseScriptText("<SOUND SRC=\"voice\\aoi_001.wav\" CHANNEL=3>\n"
                                                  "<CLEAR>\n"
                                                  "あい\n"
                                                  "<CLEAR>\n"
                                                  "う\n"
                                                  "<CLEAR>\n"
                                                  "<KEYWAIT>")
                                      .release());
        ASSERT_TRUE(script);
        engine.RunScript(std::move(script), "scenario\\main.adv", 0, false);
        engine.SetMode(MODE_RUN);
        for (int frame = 0; frame < 1000 && engine.m_nMode != MODE_CLICK_LINE; ++frame) engine.StepScript(60, 0, 0);
        ASSERT_EQ(engine.m_nMode, MODE_CLICK_LINE);

        ASSERT_EQ(engine.m_backlog.size(), 2u);
        const CLogPage& first = engine.m_backlog.front();
        const CLogPage& second = engine.m_backlog.back();
        std::string text;
        for (const CLogRun& run : first.m_lines[0]) text += run.m_strText;
        EXPECT_EQ(text, "あい");
        EXPECT_EQ(first.m_strVoice, "voice\\aoi_001.wav");
        ASSERT_FALSE(second.m_lines[0].empty());
        EXPECT_EQ(second.m_lines[0].front().m_strText, "う");
        EXPECT_EQ(second.m_strVoice, "");
        // Each logged page marked the row where it began.
        EXPECT_TRUE(engine.IsRead(0));
        EXPECT_TRUE(engine.IsRead(3));
        EXPECT_FALSE(engine.IsRead(1));
    }
    plat::SetAudio(nullptr);
}

}  // namespace
