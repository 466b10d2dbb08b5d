// The message page: runs laid out by the line-breaking rules (the hanging
// set and the set that takes the character before it along), line feeds and
// the 32-line limit, the caret, fonts and colours of runs, the dirty areas,
// the text wait at a speed in frames, the read sets, the skip and effects
// tests, and a line of the demo game laid out in its own window.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "media/ArcFileSystem.h"
#include "media/GlyphFont.h"
#include "media/HostPath.h"
#include "media/SceneLayout.h"
#include "script/ScriptData.h"
#include "script/ScriptParser.h"
#include "support/DemoStory.h"
#include "support/DisplayFakes.h"
#include "support/SettingsGlobals.h"
#include "support/TempGameFolder.h"
#include "support/TextPage.h"

namespace {

// The fake platform with a Ctrl key the test holds down.
class CtrlKeys : public plat::IKeyState {
public:
    bool IsShiftDown() override { return false; }
    bool IsCtrlDown() override { return ctrl; }
    bool ctrl = false;
};
class PageFakes : public test::DisplayFakes {
public:
    plat::IKeyState& Keys() override { return ctrlKeys; }
    CtrlKeys ctrlKeys;
};

// Text area (10, 100)-(250, 500): ten double-byte characters of the 24 px
// font fit a line exactly.  Pitch 36.
class Page : public ::testing::Test {
protected:
    void SetUp() override {
        test::SetUpTextPage(fakes, folder, engine);
        engine.m_strKinsoku = "、。";
        engine.m_strKinsokuBreak = "」ー";
        engine.m_strScript = "scenario\\main.adv";
    }

    // Runs the script from its start until it waits for a click (a KEYWAIT
    // at its end holds it there).
    void Play(const std::string& text, int ticksPerFrame = 60) {
        Owned<CScriptData> script(ParseScriptText(text + "\n<KEYWAIT>").release());
        ASSERT_TRUE(script);
        engine.RunScript(std::move(script), "scenario\\main.adv", 0, false);
        engine.SetMode(MODE_RUN);
        for (int frame = 0; frame < 1000 && engine.m_nMode != MODE_CLICK_LINE; ++frame)
            engine.StepScript(ticksPerFrame, 0, 0);
    }

    // The page as text: lines joined by "|", up to the last line with runs.
    std::string PageText() const {
        std::vector<std::string> lines;
        for (const CLogLine& line : engine.m_lines) {
            std::string s;
            for (const CLogRun& run : line) s += run.m_strText;
            lines.push_back(s);
        }
        while (!lines.empty() && lines.back().empty()) lines.pop_back();
        std::string out;
        for (size_t i = 0; i < lines.size(); ++i) out += (i ? "|" : "") + lines[i];
        return out;
    }

    int Runs() const {
        int n = 0;
        for (const CLogLine& line : engine.m_lines) n += static_cast<int>(line.size());
        return n;
    }

    void SetSetting(const std::string& item, const std::string& value) {
        engine.m_settings.m_header = {"項目", "パラメータ"};
        engine.m_settings.m_rows = {{item, value}};
    }

    PageFakes fakes;
    TempGameFolder folder;
    CEngine engine;
};

// ---------------------------------------------------------------------------
// Line breaking, on script lines (the look-ahead reads the row's items).

struct BreakCase {
    const char* name;
    const char* script;
    const char* page;  // the page's lines joined by "|"
};
void PrintTo(const BreakCase& c, std::ostream* os) { *os << c.name; }

class Breaks : public Page, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(Breaks, LayOutThePage) {
    Play(GetParam().script);
    EXPECT_EQ(PageText(), GetParam().page);
}

INSTANTIATE_TEST_SUITE_P(
    Page, Breaks,
    ::testing::Values(
        BreakCase{"TenFitTheEleventhBreaks", "あいうえおかきくけこさ", "あいうえおかきくけこ|さ"},
        BreakCase{"SingleBytesAreHalfWidth", "abcdefghijklmnopqrstu", "abcdefghijklmnopqrst|u"},
        // A character of the hanging set stays past the right edge.
        BreakCase{"HangingCharacterStays", "あいうえおかきくけこ。さ", "あいうえおかきくけこ。|さ"},
        // A character of the break set that would end past the edge takes
        // the character before it along, although that one fits.
        BreakCase{"BreakSetTakesThePrecedingCharacter", "あいうえおかきくけこ」", "あいうえおかきくけ|こ」"},
        BreakCase{"BreakSetThatFitsBreaksNothing", "あいうえおかきくけ」さ", "あいうえおかきくけ」|さ"},
        // Hanging characters between them count.
        BreakCase{"ChainThroughAHangingCharacter", "あいうえおかきくけこ。」", "あいうえおかきくけ|こ。」"},
        BreakCase{"ChainAfterTheEdgeCharacter", "あいうえおかきく、ー", "あいうえおかきく、ー"},
        // The look-ahead stops at a ruby, keyword, command or tab item: the
        // character stays and the next one breaks alone.
        BreakCase{"RubyEndsTheLookAhead", "あいうえおかきくけこ<RUBY TEXT=\"」\" RUBY=\"x\">",
                  "あいうえおかきくけこ|」"},
        // (a keyword that names no variable prints its name)
        BreakCase{"KeywordEndsTheLookAhead", "あいうえおかきくけこ<KEYWORD KEYWORD=\"x\">」",
                  "あいうえおかきくけこ|x」"},
        BreakCase{"CommandEndsTheLookAhead", "あいうえおかきくけこ<EXP EXP=\"n=1\">」", "あいうえおかきくけこ|」"},
        BreakCase{"TabEndsTheLookAhead", "あいうえおかきくけこ\t」", "あいうえおかきくけこ|」"},
        // Following items are measured in the font of the run being placed:
        // a half-size こ ends at 228, the full-size 」 counted at half size
        // ends at 240 and forces nothing (it then breaks alone).
        BreakCase{"LookAheadUsesThisRunsFont", "あいうえおかきくけ<FONT SIZE=50>こ<FONT SIZE=100>」",
                  "あいうえおかきくけこ|」"},
        // A line end moves to the next line; the next line starts at the left.
        BreakCase{"LineEndsStartNewLines", "あい\nう", "あい|う"}));

// ---------------------------------------------------------------------------
// Line feeds, tabs and the 32-line limit.

TEST_F(Page, LineFeedsAdvanceOnlyPastALineWithText) {
    engine.AddMessageText("\n", 0, -1, "");
    EXPECT_EQ(engine.m_nLine, 0);  // an empty page stays at line 0
    engine.AddMessageText("あ", 100, -1, "");
    engine.AddMessageText("\n", 0, -1, "");
    engine.AddMessageText("\n", 0, -1, "");
    EXPECT_EQ(engine.m_nLine, 1);  // no blank line
    // Tabs and carriage returns print nothing.
    engine.AddMessageText("\t", 100, -1, "");
    engine.AddMessageText("\rx", 100, -1, "");
    EXPECT_EQ(Runs(), 1);
    EXPECT_EQ(engine.m_nLine, 1);
}

TEST_F(Page, AFullPageDropsEveryFurtherRunWithoutAWait) {
    engine.m_nTextSpeedBase = 3;
    for (int i = 0; i < kPageLines; ++i) {
        engine.AddMessageText("あ", 100, -1, "");
        EXPECT_EQ(engine.m_nMode, MODE_TEXT);
        if (i + 1 < kPageLines) engine.AddMessageText("\n", 0, -1, "");
    }
    EXPECT_EQ(engine.m_nLine, 31);
    for (int i = 0; i < 9; ++i) engine.AddMessageText("い", 100, -1, "");
    EXPECT_EQ(Runs(), 41);
    engine.m_nMode = MODE_CLICK_LINE;
    // The run that breaks line 31 is lost and the page is over.
    engine.AddMessageText("う", 100, -1, "");
    EXPECT_EQ(engine.m_nLine, kPageLines);
    EXPECT_EQ(Runs(), 41);
    EXPECT_EQ(engine.m_nMode, MODE_CLICK_LINE);  // no text wait: the mode stays
    engine.AddMessageText("え", 100, -1, "");
    engine.AddMessageText("\n", 0, -1, "");
    EXPECT_EQ(engine.m_nLine, kPageLines);
    EXPECT_EQ(Runs(), 41);
    EXPECT_EQ(engine.m_nMode, MODE_CLICK_LINE);
    // The caret of an overflowed page stands below line 31.
    EXPECT_EQ(engine.GetTextCaret().y, 100 + 32 * 36);

    engine.ClearMessage(false);
    EXPECT_EQ(engine.m_nLine, 0);
    EXPECT_EQ(Runs(), 0);
}

TEST_F(Page, WithoutATextAreaEveryRunBreaks) {
    engine.m_pWindowLayout.reset();
    EXPECT_EQ(engine.GetTextArea(), RECT{});
    for (int i = 0; i < 40; ++i) engine.AddMessageText("あ", 100, -1, "");
    EXPECT_EQ(engine.m_nLine, kPageLines);
    EXPECT_EQ(Runs(), 31);  // line 0 stays empty: the first run already broke
    // A hanging character never breaks.
    engine.ClearMessage(false);
    engine.AddMessageText("。", 100, -1, "");
    EXPECT_EQ(engine.m_nLine, 0);
}

TEST_F(Page, ALineIndexFromOutsideThePageIsNeverUsed) {
    engine.m_nLine = -3;  // as a damaged save could leave it
    engine.AddMessageText("あ", 100, -1, "");
    engine.AddMessageText("\n", 0, -1, "");
    EXPECT_EQ(Runs(), 0);
    EXPECT_EQ(engine.GetTextCaret().x, 10);
}

// ---------------------------------------------------------------------------
// Caret, fonts and colours.

TEST_F(Page, TheCaretAddsEachLinesTallestRunTruncatedApart) {
    engine.m_lines[0] = {CLogRun{"a", "", 150, 0}, CLogRun{"b", "", 60, 0}};
    engine.m_lines[1] = {CLogRun{"c", "", 75, 0}};
    engine.m_lines[3] = {CLogRun{"d", "", 51, 0}};  // line 2 is empty and adds nothing
    engine.m_lines[4] = {CLogRun{"あ", "", 100, 0}, CLogRun{"bc", "", 150, 0}, CLogRun{"い", "", 60, 0}};
    engine.m_nLine = 4;
    const POINT caret = engine.GetTextCaret();
    // 54 + 27 + 0 + 18 (51 x 36 / 100 = 18.36)
    EXPECT_EQ(caret.y, 100 + 99);
    // 24 (100 %) + 2 x 18 (150 % font, single bytes) + 18 (75 % font)
    EXPECT_EQ(caret.x, 10 + 24 + 36 + 18);
}

TEST_F(Page, SizesPickTheFirstFontThatIsLargeEnough) {
    const struct {
        int size;
        int font;
    } cases[] = {{-5, 0}, {0, 0},   {50, 0},  {51, 1},  {60, 1},  {75, 1},
                 {76, 2}, {100, 2}, {101, 3}, {150, 3}, {151, 4}, {400, 4}};
    const int pixels[5] = {12, 18, 24, 36, 48};
    for (const auto& c : cases) {
        EXPECT_EQ(CEngine::TextFontIndex(c.size), c.font) << c.size;
        ASSERT_NE(engine.GetTextFont(c.size), nullptr);
        EXPECT_EQ(engine.GetTextFont(c.size)->GetSize(), pixels[c.font]) << c.size;
    }
}

TEST_F(Page, RunsKeepTextRubySizeAndTheStoredColour) {
    const struct {
        int colour;
        uint32_t stored;
    } cases[] = {{-1, 0}, {0x112233, 0xFF332211}, {0x7F112233, 0xFF332211}, {0, 0xFF000000}, {0xFFFFFF, 0xFFFFFFFF}};
    for (const auto& c : cases) EXPECT_EQ(static_cast<uint32_t>(CEngine::RunColor(c.colour)), c.stored) << c.colour;

    engine.AddMessageText("漢字", 150, 0x112233, "かんじ");
    ASSERT_EQ(engine.m_lines[0].size(), 1u);
    const CLogRun& run = engine.m_lines[0].front();
    EXPECT_EQ(run.m_strText, "漢字");
    EXPECT_EQ(run.m_strRuby, "かんじ");
    EXPECT_EQ(run.m_nSize, 150);
    EXPECT_EQ(static_cast<uint32_t>(run.m_nColor), 0xFF332211u);
}

TEST_F(Page, ARunAndItsRubyAreMarkedDirty) {
    engine.ClearDirty();
    // "あ" at (10, 100) is 24 x 24; its ruby "かんじ" in the 12 px font is
    // 36 x 12, centred: x0 = 10 - (36 - 24) / 2 = 4.
    engine.AddMessageText("あ", 100, -1, "かんじ");
    const auto& spans = engine.m_pDirtySpans;
    EXPECT_GE(spans[87].left, spans[87].right);  // above the ruby
    EXPECT_EQ(spans[88].left, 4);                // ruby
    EXPECT_EQ(spans[88].right, 42);
    EXPECT_EQ(spans[101].left, 4);  // both
    EXPECT_EQ(spans[101].right, 42);
    EXPECT_EQ(spans[110].left, 10);  // the run
    EXPECT_EQ(spans[110].right, 36);
    EXPECT_EQ(spans[125].right, 36);
    EXPECT_GE(spans[126].left, spans[126].right);

    // A break marks the whole screen.
    for (int i = 0; i < 9; ++i) engine.AddMessageText("い", 100, -1, "");
    engine.ClearDirty();
    engine.AddMessageText("う", 100, -1, "");
    EXPECT_EQ(engine.m_nLine, 1);
    EXPECT_EQ(spans[0].left, 0);
    EXPECT_EQ(spans[599].right, 800);
}

TEST(StartsWithAnyChar, DoubleByteCharactersAreWhole) {
    const struct {
        const char* set;
        const char* text;
        bool match;
    } cases[] = {
        {"、。", "。です", true},
        {"、。", "、", true},
        {"、。", "あ", false},
        {"ab", "b", true},
        {"", "a", false},
        {"a", "", false},
        // "ー" is 81 5B: its trail byte is not the character "[".
        {"ー", "[", false},
        {"ー", "\x81", false},
        {"ー", "ーx", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CEngine::StartsWithAnyChar(c.set, c.text), c.match) << c.set << " / " << c.text;
}

// ---------------------------------------------------------------------------
// The wait after a run, and typing at a speed.

TEST_F(Page, TheWaitDecision) {
    const struct {
        const char* name;
        int base;
        int speed;
        bool clickCancel;
        bool skip;
        int mode;
    } cases[] = {
        {"speed base waits", 3, 50, false, false, MODE_TEXT}, {"speed 100 never waits", 3, 100, false, false, MODE_RUN},
        {"base 0 never waits", 0, 0, false, false, MODE_RUN}, {"a click cancels", 3, 0, true, false, MODE_RUN},
        {"skipping cancels", 3, 0, false, true, MODE_RUN},
    };
    CScriptData target;
    for (const auto& c : cases) {
        engine.ClearMessage(false);
        engine.m_nTextSpeedBase = c.base;
        engine.m_nConfig[CONFIG_SPED] = c.speed;
        engine.m_bClickCancel = c.clickCancel;
        engine.m_pSkipToScript = c.skip ? &target : nullptr;
        engine.m_nMode = MODE_RUN;
        engine.AddMessageText("あ", 100, -1, "");
        EXPECT_EQ(engine.m_nMode, c.mode) << c.name;
    }
    engine.m_pSkipToScript = nullptr;
    engine.m_bClickCancel = false;

    // An empty text places nothing but still decides the wait.
    engine.m_nTextSpeedBase = 0;
    engine.m_nMode = MODE_CLICK_LINE;
    engine.AddMessageText("", 100, -1, "");
    EXPECT_EQ(engine.m_nMode, MODE_RUN);
    // A line feed leaves an empty current line: the mode does not change.
    engine.m_nTextSpeedBase = 3;
    engine.m_nConfig[CONFIG_SPED] = 0;
    engine.m_nMode = MODE_CLICK_LINE;
    engine.AddMessageText("\n", 0, -1, "");
    EXPECT_EQ(engine.m_nLine, 1);
    EXPECT_EQ(engine.m_nMode, MODE_CLICK_LINE);
}

TEST_F(Page, SpeedTypesOneCharacterPerWait) {
    // SPEED TIME=3 at speed 50: ((100 - 50) x 3 + 49) / 50 = 3 frames a character.
    engine.m_nConfig[CONFIG_SPED] = 50;
    Owned<CScriptData> script(ParseScriptText("<SPEED TIME=\"3\">あいうえお\n<KEYWAIT>").release());
    engine.RunScript(std::move(script), "scenario\\main.adv", 0, false);
    engine.SetMode(MODE_RUN);
    std::vector<int> counts;
    for (int frame = 0; frame < 14; ++frame) {
        engine.StepScript(1, 0, 0);
        counts.push_back(Runs());
    }
    EXPECT_EQ(engine.m_nTextSpeedBase, 3);
    // The first character comes at once; each further one after its 3 frames.
    const std::vector<int> expected = {1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5};
    EXPECT_EQ(counts, expected);
    EXPECT_EQ(engine.m_nMode, MODE_TEXT);

    // A frame of many ticks types as many characters as its ticks pay for.
    engine.ClearMessage(false);
    script.reset(ParseScriptText("<SPEED TIME=\"3\">あいうえお\n<KEYWAIT>").release());
    engine.RunScript(std::move(script), "scenario\\main.adv", 0, false);
    engine.SetMode(MODE_RUN);
    engine.StepScript(7, 0, 0);
    EXPECT_EQ(Runs(), 3);  // at once, after 3 ticks and after 6; 1 tick into the next wait

    // SPEED TIME=0 prints the whole line in one frame.
    engine.ClearMessage(false);
    Play("<SPEED TIME=\"0\">あいうえお", 1);
    EXPECT_EQ(engine.m_nTextSpeedBase, 0);
    EXPECT_EQ(PageText(), "あいうえお");
}

// ---------------------------------------------------------------------------
// Read sets and the page clear.

TEST_F(Page, ReadSetsStartAt32BitsAndDouble) {
    engine.MarkRead(40);
    const CFlagBits& set = engine.m_mapScriptReadFlags.at("scenario\\main.adv");
    EXPECT_EQ(set.m_nBits, 64);
    EXPECT_EQ(set.m_bits.size(), 8u);
    engine.MarkRead(64);
    EXPECT_EQ(set.m_nBits, 128);
    EXPECT_TRUE(engine.IsRead(40));
    EXPECT_TRUE(engine.IsRead(64));
    EXPECT_FALSE(engine.IsRead(41));
    EXPECT_FALSE(engine.IsRead(-1));
    EXPECT_FALSE(engine.IsRead(128));
    EXPECT_EQ(set.m_bits[5], 0x01);  // bit 40: bit 0 of byte 5

    // Each script has its own set; a negative row still makes a set.
    engine.m_strScript = "scenario\\other.adv";
    EXPECT_FALSE(engine.IsRead(40));
    engine.MarkRead(-1);
    const CFlagBits& other = engine.m_mapScriptReadFlags.at("scenario\\other.adv");
    EXPECT_EQ(other.m_nBits, 32);
    EXPECT_EQ(other.m_bits, std::vector<uint8_t>(4, 0));
}

TEST_F(Page, ReadSetsFromAFileGrowSafely) {
    // No bits at all: the capacity grows from one bit.
    engine.m_mapScriptReadFlags["scenario\\main.adv"] = CFlagBits();
    engine.MarkRead(5);
    EXPECT_EQ(engine.m_mapScriptReadFlags["scenario\\main.adv"].m_nBits, 8);
    EXPECT_TRUE(engine.IsRead(5));
    // A count larger than its bytes: the buffer gets the whole capacity.
    CFlagBits& odd = engine.m_mapScriptReadFlags["scenario\\main.adv"];
    odd.m_nBits = 100;
    odd.m_bits.assign(2, 0xFF);
    EXPECT_FALSE(engine.IsRead(50));
    engine.MarkRead(50);
    EXPECT_EQ(odd.m_nBits, 100);
    EXPECT_EQ(odd.m_bits.size(), 13u);
    EXPECT_TRUE(engine.IsRead(50));
    EXPECT_TRUE(engine.IsRead(15));  // the old bytes are kept
    // A capacity that is not a power of two doubles: 100 -> 200.
    engine.MarkRead(150);
    EXPECT_EQ(odd.m_nBits, 200);
    // Rows beyond the flag sets' bound ask for nothing.
    engine.MarkRead(CFlagBits::kMaxBits);
    EXPECT_EQ(odd.m_nBits, 200);
}

TEST_F(Page, ClearingWithLoggingMarksThePageStartRead) {
    // An empty page: nothing is logged or marked (no set is made).
    engine.m_nPageStartPos = 3;
    engine.m_nPos = 9;
    engine.ClearMessage(true);
    EXPECT_TRUE(engine.m_mapScriptReadFlags.empty());
    EXPECT_EQ(engine.m_nPageStartPos, 3);

    engine.AddMessageText("あ", 100, -1, "");
    engine.ClearDirty();
    engine.ClearMessage(true);
    EXPECT_TRUE(engine.IsRead(3));
    EXPECT_EQ(engine.m_nPageStartPos, 9);
    EXPECT_EQ(Runs(), 0);
    EXPECT_EQ(engine.m_nLine, 0);
    EXPECT_EQ(engine.m_pDirtySpans[599].right, 800);

    // A page whose text stands past line 0 counts as text too.
    engine.m_nLine = 1;
    engine.m_nPos = 12;
    engine.ClearMessage(true);
    EXPECT_TRUE(engine.IsRead(9));
    EXPECT_EQ(engine.m_nPageStartPos, 12);
    // Without logging nothing is marked.
    engine.AddMessageText("あ", 100, -1, "");
    engine.ClearMessage(false);
    EXPECT_FALSE(engine.IsRead(12));
}

TEST_F(Page, ReadPagesTurnSkippingOnAndUnreadOnesOff) {
    engine.m_nConfig[CONFIG_SKON] = 1;
    engine.MarkRead(0);
    // Steps in order: the page start, the player's skip state, the text,
    // the skip state afterwards.
    const struct {
        const char* name;
        int pageStart;
        bool skipBefore;
        const char* text;
        bool skipAfter;
        bool fullPage = false;
    } steps[] = {
        {"an empty text checks nothing", 0, false, "", false},
        {"entering a read page turns it on", 0, false, "あ", true},
        {"the player's choice stands within the page", 0, false, "い", false},
        {"entering an unread page turns it off", 5, true, "う", false},
        {"and only once", 5, true, "え", true},
        {"a full page still checks", 0, false, "お", true, true},
    };
    for (const auto& step : steps) {
        if (step.fullPage) engine.m_nLine = kPageLines;
        engine.m_nPageStartPos = step.pageStart;
        engine.m_bSkip = step.skipBefore;
        engine.AddMessageText(step.text, 100, -1, "");
        EXPECT_EQ(engine.m_bSkip, step.skipAfter) << step.name;
    }

    // Neither without the setting nor in a scene replay.
    for (int replay = 0; replay < 2; ++replay) {
        engine.m_nConfig[CONFIG_SKON] = replay;
        engine.m_bReplay = replay == 1;
        engine.m_bPageWasRead = false;
        engine.m_bSkip = false;
        engine.AddMessageText("か", 100, -1, "");
        EXPECT_FALSE(engine.m_bSkip);
    }
}

TEST_F(Page, TheSkipButtonIsRedrawnWheneverSkippingChanges) {
    folder.Write("wq.scn",
                 "CONTROL\nNAME テキスト\nPOS 10 100 250 500\nCONTROL END\n"
                 "CONTROL\nNAME スキップ\nPOS 600 550 700 590\nCONTROL END\n"
                 "CONTROL\nNAME オート\nPOS 500 550 580 590\nCONTROL END\n");
    engine.m_pWindowLayout.reset(new CSceneLayout(&engine, "wq.scn"));
    const auto dirtyAt = [&](int x, int y) {
        const DIRTY_SPAN& span = engine.m_pDirtySpans[static_cast<size_t>(y)];
        return span.left <= x && x < span.right;
    };
    engine.m_nConfig[CONFIG_SKON] = 1;
    engine.MarkRead(0);
    engine.m_nPageStartPos = 0;
    engine.ClearDirty();
    engine.AddMessageText("あ", 100, -1, "");
    ASSERT_TRUE(engine.m_bSkip);
    EXPECT_TRUE(dirtyAt(650, 570)) << "skipping turned on by read text";

    engine.m_nPageStartPos = 5;
    engine.ClearDirty();
    engine.AddMessageText("い", 100, -1, "");
    ASSERT_FALSE(engine.m_bSkip);
    EXPECT_TRUE(dirtyAt(650, 570)) << "skipping turned off by unread text";

    // The choice that ends auto or skip redraws its button.
    engine.m_nConfig[CONFIG_SKCN] = 1;
    for (const bool skip : {true, false}) {
        engine.m_nMode = MODE_CHOICE;
        engine.m_bSkip = skip;
        engine.m_bAuto = !skip;
        engine.ClearDirty();
        engine.SetMode(MODE_RUN);
        EXPECT_FALSE(engine.m_bSkip || engine.m_bAuto);
        EXPECT_TRUE(dirtyAt(skip ? 650 : 540, 570)) << (skip ? "skip" : "auto");
    }
}

// ---------------------------------------------------------------------------
// IsSkipping and AreEffectsOff.

TEST_F(Page, IsSkippingRulesInOrder) {
    CScriptData target;
    class QuietScreen : public CScreen {};
    const struct {
        const char* name;
        bool demo, opening;
        int mode;
        bool screen, target, forceWait, clickCancel, waitCancelSetting, skip, ctrl, skipAll, read;
        bool skipping;
    } cases[] = {
        // name                 demo   open   mode  screen target force  click  set    skip   ctrl   all    read   =
        {"demo", true, false, 0, false, true, false, false, false, true, true, true, true, false},
        {"opening script", false, true, 0, false, true, false, false, false, true, true, true, true, false},
        {"choice", false, false, MODE_CHOICE, false, true, false, false, false, true, true, true, true, false},
        {"click regions", false, false, MODE_CLICK_REGIONS, false, true, false, false, false, true, true, true, true,
         false},
        {"modal screen", false, false, 0, true, true, false, false, false, true, true, true, true, false},
        {"fast-forward", false, false, MODE_TIMED_WAIT, false, true, true, false, false, false, false, false, false,
         true},
        {"forced wait", false, false, MODE_TIMED_WAIT, false, false, true, true, true, true, true, true, true, false},
        {"forced flag outside a wait", false, false, MODE_TEXT, false, false, true, false, false, true, false, true,
         false, true},
        {"click cancels waits", false, false, 0, false, false, false, true, true, false, false, false, false, true},
        {"click without the setting", false, false, 0, false, false, false, true, false, false, false, true, true,
         false},
        {"no skip, no ctrl", false, false, 0, false, false, false, false, false, false, false, true, true, false},
        {"ctrl skips all", false, false, 0, false, false, false, false, false, false, true, true, false, true},
        {"skip mode skips all", false, false, 0, false, false, false, false, false, true, false, true, false, true},
        {"skip mode on read text", false, false, 0, false, false, false, false, false, true, false, false, true, true},
        {"skip mode on unread text", false, false, 0, false, false, false, false, false, true, false, false, false,
         false},
        {"ctrl on read text", false, false, 0, false, false, false, false, false, false, true, false, true, true},
    };
    engine.MarkRead(7);
    for (const auto& c : cases) {
        engine.m_bDemo = c.demo;
        engine.m_bOpeningScript = c.opening;
        engine.m_nMode = c.mode;
        engine.SetScreen(c.screen ? new QuietScreen : nullptr);
        engine.m_pSkipToScript = c.target ? &target : nullptr;
        engine.m_bForceWait = c.forceWait;
        engine.m_bClickCancel = c.clickCancel;
        SetSetting(c.waitCancelSetting ? "ウェイトのキャンセル" : "other", "あり");
        engine.m_bSkip = c.skip;
        fakes.ctrlKeys.ctrl = c.ctrl;
        engine.m_nConfig[CONFIG_SKNW] = c.skipAll ? 1 : 0;
        engine.m_nPageStartPos = c.read ? 7 : 8;
        EXPECT_EQ(engine.IsSkipping(), c.skipping) << c.name;
    }
    engine.SetScreen(nullptr);
    engine.m_pSkipToScript = nullptr;
}

TEST_F(Page, EffectsAreOffByConfigurationOutsideDemoMode) {
    EXPECT_FALSE(engine.AreEffectsOff());
    engine.m_nConfig[CONFIG_SKEF] = 1;
    EXPECT_TRUE(engine.AreEffectsOff());
    engine.m_bDemo = true;
    EXPECT_FALSE(engine.AreEffectsOff());
}

// ---------------------------------------------------------------------------
// The demo game: its first page in its own window layout and settings.

TEST(DemoPage, TheFirstPageOfTheDemoIsLaidOutInItsWindow) {
    test::SettingsGlobals globals;
    test::DisplayFakes fakes;
    GetArcFileSystem()->UnmountAll();
    hostpath::SetGameFolder(DEMO_GAME_DIR);
    {
        CEngine engine;
        ASSERT_TRUE(fakes.Create(engine, 800, 600));
        ASSERT_TRUE(engine.LoadSettings());
        engine.CreateFonts();
        engine.m_pWindowLayout.reset(new CSceneLayout(&engine, "system\\window\\window.scn"));
        EXPECT_EQ(engine.GetTextArea(), (RECT{60, 446, 740, 554}));
        ASSERT_TRUE(test::StartDemoStory(engine));
        for (int frame = 0; frame < 5000 && engine.m_nMode != MODE_CLICK_PAGE; ++frame) engine.StepScript(1, 0, 0);
        ASSERT_EQ(engine.m_nMode, MODE_CLICK_PAGE);
        ASSERT_EQ(engine.m_nLine, 2);
        std::string lines[2];
        for (int i = 0; i < 2; ++i)
            for (const CLogRun& run : engine.m_lines[static_cast<size_t>(i)]) {
                lines[i] += run.m_strText;
                EXPECT_EQ(run.m_nSize, 100);
                EXPECT_EQ(run.m_nColor, 0);
            }
        EXPECT_EQ(lines[0], "霧の深い夜、わたしは丘の上の古い館にたどり着いた。");
        EXPECT_EQ(lines[1], "門灯はとうに消え、窓にもひとつの明かりも見えない。");
        // Two lines of the 24 px font at the default pitch of 1.5 x the size.
        const POINT caret = engine.GetTextCaret();
        EXPECT_EQ(caret.x, 60);
        EXPECT_EQ(caret.y, 446 + 2 * 36);
        // The page wait's click logs the page and marks its first row read.
        const int start = engine.m_nPageStartPos;
        engine.ClearMessage(true);
        EXPECT_TRUE(engine.IsRead(start));
    }
    GetArcFileSystem()->UnmountAll();
    hostpath::SetGameFolder(std::filesystem::current_path().string());
}

}  // namespace
