// The script interpreter, traced: small scripts run through the engine's
// stepping with scripted clicks and choices, and the sequence of block heads,
// items and line ends they run is compared with the expected one.  Further
// groups cover the block stack after jumps, calls and returns across scripts,
// the map frame and its calendar, the waits, the endings, and bad input.
// Under AddressSanitizer the cases whose item deletes its own script (GOTO,
// EXIT, MAP GOTO) also show that no freed row is touched.
#include <gtest/gtest.h>

#include <climits>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Calendar.h"
#include "engine/Engine.h"
#include "script/ScriptData.h"
#include "script/ScriptParser.h"
#include "support/DisplayFakes.h"
#include "support/TempGameFolder.h"

namespace {

// Records every step as a token: "h3" head of row 3 ran, "3.1" item 1 of
// row 3, "e3" row 3 ended.  Steps of scripts other than main.adv carry the
// script's stem: "sub:0.0".
class TraceProbe : public CEngine::IScriptProbe {
public:
    std::vector<std::string> tokens;
    // The integer variables as the last step saw them: the end of the game
    // resets them afterwards.
    CEngine* engine = nullptr;
    std::map<std::string, int> lastValues;
    int LastValue(const std::string& name) const {
        auto it = lastValues.find(name);
        return it == lastValues.end() ? 0 : it->second;
    }

    void OnScriptStep(Step step, const std::string& script, int row, int item) override {
        if (engine) {
            lastValues.clear();
            for (const auto& [name, variable] : engine->m_mapIntVars) lastValues[name] = variable.m_nValue;
        }
        std::string token;
        switch (step) {
        case Step::Head: token = "h" + std::to_string(row); break;
        case Step::Item: token = std::to_string(row) + "." + std::to_string(item); break;
        case Step::LineEnd: token = "e" + std::to_string(row); break;
        }
        std::string stem = script.substr(script.rfind('\\') + 1);
        stem = stem.substr(0, stem.find('.'));
        if (stem != "main") token = stem + ":" + token;
        tokens.push_back(token);
    }
    std::string Text() const {
        std::string out;
        for (const std::string& t : tokens) out += (out.empty() ? "" : " ") + t;
        return out;
    }
};

class Interp : public ::testing::Test {
protected:
    void SetUp() override {
        engine = std::make_unique<CEngine>();
        engine->m_pScriptProbe = &probe;
        probe.engine = engine.get();
        // Text without a typing wait: the traces count items, not characters.
        engine->SetTextSpeedBase(0);
        // The logo and the title the game's end and start lead to (empty, so
        // no layout is reported missing).
        folder.Write("system/logo/bg.scn", "");
        folder.Write("system/title/bg.scn", "");
    }
    void TearDown() override { engine->m_pScriptProbe = nullptr; }

    void Write(const std::string& name, const std::string& text) { folder.Write("scenario/" + name, text); }
    // Loads a script as the title's start does: rows run from then on.
    bool Start(const std::string& name = "main.adv") {
        if (!engine->LoadScript("scenario\\" + name, 0, true)) return false;
        engine->SetMode(MODE_RUN);
        return true;
    }

    bool Idle() const { return !engine->m_pScript && engine->m_callStack.empty(); }

    // Runs frames of one tick, answering the waits with the inputs in order:
    // "click" ends a click wait, "choose N" takes the Nth choice listed,
    // "region N" the Nth click region.  Each input also enters the trace, as
    // "[click]", "[choose N]", "[region N]".  Stops when nothing runs any
    // more, when a wait has no input left, or in a mode no input ends.
    std::string Run(std::vector<std::string> inputs = {}, int frames = 200) {
        size_t next = 0;
        for (int frame = 0; frame < frames && !Idle(); ++frame) {
            engine->StepScript(1, 0, 0);
            const int mode = engine->m_nMode;
            if (mode != MODE_CLICK_LINE && mode != MODE_CLICK_PAGE && mode != MODE_CHOICE &&
                mode != MODE_CLICK_REGIONS) {
                if (mode == MODE_MAP || mode == MODE_DATE || mode == MODE_LOGO) break;
                continue;
            }
            if (next >= inputs.size()) break;
            const std::string input = inputs[next++];
            probe.tokens.push_back("[" + input + "]");
            if (input == "click") {
                // What the click on a wait does: the page is cleared, rows run.
                for (CLogLine& line : engine->m_lines) line.clear();
                engine->m_nLine = 0;
                engine->SetMode(MODE_RUN);
            } else if (input.rfind("choose ", 0) == 0) {
                auto it = engine->m_choices.begin();
                std::advance(it, std::stoi(input.substr(7)));
                engine->m_nResult = it->m_nValue;
            } else if (input.rfind("region ", 0) == 0) {
                auto it = engine->m_regions.begin();
                std::advance(it, std::stoi(input.substr(7)));
                engine->m_nResult = it->m_nValue;
            }
        }
        return probe.Text();
    }

    // The block stack, oldest first: "{8,0} {4,0}".
    std::string Stack() const {
        std::string out;
        for (const CGosubEntry& e : engine->m_gosubStack)
            out += (out.empty() ? "{" : " {") + std::to_string(e.m_nPos) + "," + std::to_string(e.m_nKind) + "}";
        return out;
    }

    TempGameFolder folder;
    test::DisplayFakes fakes;
    TraceProbe probe;
    std::unique_ptr<CEngine> engine;
};

// ---------------------------------------------------------------------------
// Traces: one script each, its inputs and the steps it runs.

struct TraceCase {
    const char* name;
    const char* script;
    std::vector<std::string> inputs;
    bool pageHasText;      // a run stands on the page when the script starts
    const char* trace;     // expected steps
    const char* variable;  // checked afterwards when not null
    int value;
};

void PrintTo(const TraceCase& c, std::ostream* os) { *os << c.name; }

class Traces : public Interp, public ::testing::WithParamInterface<TraceCase> {};

TEST_P(Traces, RunTheExpectedSteps) {
    const TraceCase& c = GetParam();
    Write("main.adv", c.script);
    ASSERT_TRUE(Start());
    if (c.pageHasText) engine->m_lines[0].push_back(CLogRun{"x", "", 100, 0});
    EXPECT_EQ(Run(c.inputs), c.trace);
    if (c.variable) {
        EXPECT_EQ(probe.LastValue(c.variable), c.value);
    }
    // Every script ended: the game went to the title, nothing is left over.
    EXPECT_TRUE(Idle());
    EXPECT_TRUE(engine->m_gosubStack.empty());
    EXPECT_EQ(engine->m_nMode, MODE_TITLE);
}

INSTANTIATE_TEST_SUITE_P(
    Interpreter, Traces,
    ::testing::Values(
        // A ";" makes the rest of its line a comment.
        TraceCase{"CommentEndsTheLine", "abc;def", {}, false, "0.0 0.1 0.2 e0", nullptr, 0},
        // A line that starts with ";" ran no item: a page break.
        TraceCase{"LineOfOnlyAComment", ";abc\nd", {"click"}, true, "e0 [click] 1.0 e1", nullptr, 0},
        // An empty line waits for a page click only with text on the page.
        TraceCase{"EmptyLineOnEmptyPage", "<EXP EXP=\"x=1\">\n\nb", {}, false, "0.0 e0 e1 2.0 e2", nullptr, 0},
        TraceCase{"EmptyLineWithText", "a\n\nb", {"click"}, true, "0.0 e0 e1 [click] 2.0 e2", nullptr, 0},
        // KEYWAIT waits where it stands, on the same line.
        TraceCase{"KeyWait", "a<KEYWAIT>b", {"click"}, false, "0.0 0.1 [click] 0.2 e0", nullptr, 0},
        // WAIT holds the script for its frames, then the line goes on.
        TraceCase{"TimedWait", "<WAIT TIME=\"3\">a", {}, false, "0.0 0.1 e0", nullptr, 0},
        // Two choices, one with a false condition: one is listed; its body
        // runs and its END continues after both blocks.
        TraceCase{"ChoiceWithFalseCondition",
                  "<SELECT TEXT=\"A\" COND=\"0\">\na\n<END>\n<SELECT TEXT=\"B\">\nb\n<END>\nz",
                  {"choose 0", "click"},
                  false,
                  "h0 h3 [choose 0] 4.0 e4 e5 [click] 6.0 e6",
                  nullptr,
                  0},
        TraceCase{"SecondChoice",
                  "<SELECT TEXT=\"A\">\na\n<END>\n<SELECT TEXT=\"B\">\nb\n<END>\nz",
                  {"choose 1", "click"},
                  false,
                  "h0 h3 [choose 1] 4.0 e4 e5 [click] 6.0 e6",
                  nullptr,
                  0},
        // Click regions form a group like choices.
        TraceCase{"ClickRegions",
                  "<CLICK COLOR=\"FF0000\" COMMAND=\"look\">\na\n<END>\n<CLICK COLOR=\"00FF00\">\nb\n<END>\nz",
                  {"region 0", "click"},
                  false,
                  "h0 h3 [region 0] 1.0 e1 e2 [click] 6.0 e6",
                  nullptr,
                  0},
        // The first true IF wins; the later conditions are not evaluated
        // (the assignment in the second one never runs).
        TraceCase{"IfFirstTrueWins",
                  "<EXP EXP=\"x=1\">\n<IF COND=\"x==1\">\na\n<END>\n<IF COND=\"y=5\">\nb\n<END>\nc",
                  {"click"},
                  false,
                  "0.0 e0 h1 h4 2.0 e2 e3 [click] 7.0 e7",
                  "y",
                  0},
        TraceCase{"IfNoneTrue",
                  "<IF COND=\"x==1\">\na\n<END>\n<IF COND=\"x==2\">\nb\n<END>\nc",
                  {},
                  false,
                  "h0 h3 6.0 e6",
                  nullptr,
                  0},
        // An IF without condition is the last alternative.
        TraceCase{"IfElse",
                  "<IF COND=\"x==1\">\na\n<END>\n<IF>\nb\n<END>\nc",
                  {"click"},
                  false,
                  "h0 h3 4.0 e4 e5 [click] 6.0 e6",
                  nullptr,
                  0},
        // A loop runs until BREAK; BREAK inside an IF inside the loop leaves
        // both and goes on after the loop's END.
        TraceCase{"LoopWithBreakInIf",
                  "<EXP EXP=\"n=0\">\n<LOOP>\n<EXP EXP=\"n++\">\n<IF COND=\"n==2\">\n<BREAK>\n<END>\n<END>\nz",
                  {},
                  false,
                  "0.0 e0 h1 2.0 e2 h3 e6 h1 2.0 e2 h3 4.0 7.0 e7",
                  "n",
                  2},
        // A JUMP out of a choice body to a label after the group: the body's
        // entry goes, no stale entry pops later.
        TraceCase{"JumpOutOfChoiceBody",
                  "<SELECT TEXT=\"A\">\n<JUMP LABEL=\"out\">\n<END>\n<SELECT TEXT=\"B\">\nb\n<END>\nx\n"
                  "<LABEL LABEL=\"out\">\ny",
                  {"choose 0"},
                  false,
                  "h0 h3 [choose 0] 1.0 e7 8.0 e8",
                  nullptr,
                  0},
        // A JUMP into a loop body from outside runs the LOOP head on the way:
        // the loop's END loops back to it.
        TraceCase{"JumpIntoLoop",
                  "<JUMP LABEL=\"in\">\n<LOOP>\n<LABEL LABEL=\"in\">\n<EXP EXP=\"n++\">\n<IF COND=\"n==2\">\n<BREAK>\n"
                  "<END>\n<END>\nz",
                  {},
                  false,
                  "0.0 e2 3.0 e3 h4 e7 h1 e2 3.0 e3 h4 5.0 8.0 e8",
                  "n",
                  2},
        // A JUMP into a choice body from outside: leaving the body continues
        // after the whole group, and no choice is offered.
        TraceCase{"JumpIntoChoiceBody",
                  "<JUMP LABEL=\"in\">\n<SELECT TEXT=\"A\">\n<LABEL LABEL=\"in\">\na\n<END>\n<SELECT TEXT=\"B\">\nb\n"
                  "<END>\nz",
                  {"click"},
                  false,
                  "0.0 e2 3.0 e3 e4 [click] 8.0 e8",
                  nullptr,
                  0},
        // A backward jump from inside one loop (and an IF in it) into the
        // loop before it: both entries of the loop left go, the loop entered
        // is pushed once.
        TraceCase{"BackwardJumpIntoSiblingLoop",
                  "<LOOP>\n<LABEL LABEL=\"x\">\n<EXP EXP=\"n++\">\n<IF COND=\"n==2||n==4\">\n<BREAK>\n<END>\n<END>\n"
                  "<LOOP>\n<IF COND=\"n<4\">\n<JUMP LABEL=\"x\">\n<END>\n<BREAK>\n<END>\nz",
                  {},
                  false,
                  "h0 e1 2.0 e2 h3 e6 h0 e1 2.0 e2 h3 4.0 h7 h8 9.0 e1 2.0 e2 h3 e6 h0 e1 2.0 e2 h3 4.0 h7 h8 "
                  "11.0 13.0 e13",
                  "n",
                  4},
        // BREAK outside any loop empties the block stack and does not move the
        // counter; the closing row then finds no block and ends the script.
        TraceCase{
            "BreakOutsideALoop", "<IF COND=\"1\">\n<BREAK>a\n<END>\nz", {}, false, "h0 1.0 1.1 e1 e2", nullptr, 0},
        // Missing label: nothing happens, the line goes on after the JUMP.
        TraceCase{"JumpToMissingLabel", "a<JUMP LABEL=\"nope\">b", {}, false, "0.0 0.1 0.2 e0", nullptr, 0},
        // Labels are compared byte for byte: the first equal one wins.
        TraceCase{"LabelsAreCaseSensitive",
                  "<JUMP LABEL=\"L\">\n<LABEL LABEL=\"l\">\na\n<LABEL LABEL=\"L\">\nb\n<LABEL LABEL=\"L\">\nc",
                  {"click"},
                  false,
                  "0.0 e3 4.0 e4 e5 [click] 6.0 e6",
                  nullptr,
                  0},
        // WAIT of 0 or less (an unset variable) ends at once.
        TraceCase{
            "WaitOfZeroOrLess", "<WAIT TIME=\"unset\"><WAIT TIME=\"0-5\">a", {}, false, "0.0 0.1 0.2 e0", nullptr, 0},
        // EXIT ends the game from the middle of a line; so does an EXIT
        // whose TYPE names nothing it knows.
        TraceCase{"ExitGame", "a<EXIT>b", {}, false, "0.0 0.1", nullptr, 0},
        TraceCase{"ExitOfUnknownType", "a<EXIT TYPE=\"script\">b", {}, false, "0.0 0.1", nullptr, 0}));

TEST_F(Interp, TimedWaitLastsItsFrames) {
    Write("main.adv", "<WAIT TIME=\"3\">a");
    ASSERT_TRUE(Start());
    // The frame that starts the wait counts its tick towards it.
    engine->StepScript(1, 0, 0);
    engine->StepScript(1, 0, 0);
    EXPECT_EQ(engine->m_nMode, MODE_TIMED_WAIT);
    EXPECT_EQ(probe.Text(), "0.0");
    engine->StepScript(1, 0, 0);
    EXPECT_EQ(probe.Text(), "0.0 0.1 e0");
}

TEST_F(Interp, PageStartFollowsLabelsAndClosingRowsOnAnEmptyPage) {
    // rows: 0 EXP (no text), 1 LABEL, 2 KEYWAIT, 3 IF, 4 END, 5 KEYWAIT
    Write("main.adv", "<EXP EXP=\"x=1\">\n<LABEL LABEL=\"L\">\n<KEYWAIT>\n<IF>\n<END>\n<KEYWAIT>");
    ASSERT_TRUE(Start());
    Run();
    ASSERT_EQ(engine->m_nPos, 2);
    EXPECT_EQ(engine->m_nPageStartPos, 1);  // the labelled row
    Run({"click"});
    ASSERT_EQ(engine->m_nPos, 5);
    EXPECT_EQ(engine->m_nPageStartPos, 5);  // where the IF body's END went on

    // With text on the page neither moves the page start: the label row is
    // a page break, and the END's row is left while the text stands.
    probe.tokens.clear();
    ASSERT_TRUE(Start());
    engine->m_lines[0].push_back(CLogRun{"x", "", 100, 0});
    Run();
    EXPECT_EQ(engine->m_nMode, MODE_CLICK_PAGE);
    EXPECT_EQ(engine->m_nPos, 2);
    EXPECT_EQ(engine->m_nPageStartPos, 0);
}

TEST_F(Interp, StateCommandsSetTheEngine) {
    // The second DATE gives every field it lacks its default.
    Write("main.adv",
          "<DATE YEAR=1999 MONTH=12 DAY=31 HOUR=23 MINUTE=59><DATE HOUR=12><SAVETITLE TITLE=\"第一章\">"
          "<DATE_WINDOW VISIBLE=FALSE><DEMO DEMO=FALSE><KEYWAIT CURSOR=on>"
          "<DATE_WINDOW><DEMO SKIP=\"end\"><KEYWAIT><DATE DAY=5 SCREEN=TRUE BG=\"d.png\">x");
    engine->m_bDemo = true;
    engine->m_bDateWindow = true;
    engine->m_strDemoSkipLabel = "old";
    engine->m_nLagFrames = 7;
    ASSERT_TRUE(Start());
    Run();
    // DATE without SCREEN showed nothing.
    EXPECT_EQ(engine->m_nMode, MODE_CLICK_LINE);
    EXPECT_FALSE(engine->m_bWaitIcon);
    EXPECT_EQ((cal::DateTime{engine->m_nYear, engine->m_nMonth, engine->m_nDay, engine->m_nHour, engine->m_nMinute}),
              (cal::DateTime{2000, 1, 1, 12, 0}));
    EXPECT_EQ(engine->m_strSaveTitle, "第一章");
    EXPECT_FALSE(engine->m_bDateWindow);
    // DEMO DEMO=FALSE still sets the skip label (empty) and the lost frames.
    EXPECT_FALSE(engine->m_bDemo);
    EXPECT_EQ(engine->m_strDemoSkipLabel, "");
    EXPECT_EQ(engine->m_nLagFrames, 0);

    engine->m_nLagFrames = 7;
    Run({"click"});
    EXPECT_TRUE(engine->m_bWaitIcon);
    EXPECT_TRUE(engine->m_bDateWindow);
    EXPECT_TRUE(engine->m_bDemo);
    EXPECT_EQ(engine->m_strDemoSkipLabel, "end");
    EXPECT_EQ(engine->m_nLagFrames, 0);
    Run({"click"});
    // With SCREEN the date screen follows the clock.
    EXPECT_EQ(engine->m_nMode, MODE_DATE);
    EXPECT_EQ(engine->m_nDay, 5);
    EXPECT_EQ(engine->m_nHour, 0);
    EXPECT_EQ(probe.Text(), "0.0 0.1 0.2 0.3 0.4 0.5 [click] 0.6 0.7 0.8 [click] 0.9");
}

// ---------------------------------------------------------------------------
// The block stack after jumps (with the counter placed by hand).

TEST_F(Interp, JumpsKeepTheBlockStackInStep) {
    struct Case {
        const char* name;
        const char* script;
        std::list<CGosubEntry> before;
        int from, target;
        const char* after;
    };
    const Case cases[] = {
        // rows: 0 LOOP, 1 a, 2 END, 3 LOOP, 4 b, 5 END: from the second
        // loop's body back into the first one's.
        {"BackIntoSiblingLoop", "<LOOP>\na\n<END>\n<LOOP>\nb\n<END>", {{3, 1}}, 4, 1, "{0,1}"},
        // rows: 0 SELECT, 1 IF, 2 a, 3 END, 4 END, 5 SELECT, 6 b, 7 END, 8 z
        {"OutOfTwoBlocks", "<SELECT>\n<IF>\na\n<END>\n<END>\n<SELECT>\nb\n<END>\nz", {{8, 0}, {4, 0}}, 2, 8, ""},
        {"IntoTwoBlocks", "<SELECT>\n<IF>\na\n<END>\n<END>\n<SELECT>\nb\n<END>\nz", {}, 8, 2, "{8,0} {4,0}"},
        {"FromOneBodyIntoTheNext",
         "<SELECT>\n<IF>\na\n<END>\n<END>\n<SELECT>\nb\n<END>\nz",
         {{8, 0}, {4, 0}},
         2,
         6,
         "{8,0}"},
        // Only what the stack holds is removed.
        {"LeavingMoreThanTheStackHolds", "<LOOP>\na\n<END>\nz", {}, 1, 3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine->RunScript(Owned<CScriptData>(ParseScriptText(c.script).release()), "scenario\\main.adv", 0, false);
        engine->m_gosubStack = c.before;
        engine->m_nPos = c.from;
        engine->m_nSubPos = 1;
        engine->JumpTo(c.target);
        EXPECT_EQ(Stack(), c.after);
        EXPECT_EQ(engine->m_nPos, c.target);
        EXPECT_EQ(engine->m_nSubPos, 0);
        EXPECT_EQ(engine->m_nPageStartPos, c.target);
    }
}

// Jumps ask the script's row index: a script read again (the same file
// changed, a load) or changed after a jump must be jumped in as it is now.
TEST_F(Interp, JumpsFollowTheScriptAsItIsNow) {
    const char* versions[] = {
        "<LABEL LABEL=\"a\">\n<LOOP>\nx\n<LABEL LABEL=\"b\">\ny\n<END>\nz",
        "q\nq\n<SELECT>\n<LABEL LABEL=\"b\">\n<END>\n<LABEL LABEL=\"a\">\n<LABEL LABEL=\"b\">",
    };
    const int labelB[] = {3, 3};
    const char* stackB[] = {"{1,1}", "{5,0}"};
    for (int round = 0; round < 4; ++round) {
        const int v = round % 2;
        SCOPED_TRACE(round);
        engine->RunScript(Owned<CScriptData>(ParseScriptText(versions[v]).release()), "scenario\\main.adv", 0, false);
        engine->m_gosubStack.clear();
        engine->JumpToLabel("b");
        EXPECT_EQ(engine->m_nPos, labelB[v]);
        EXPECT_EQ(Stack(), stackB[v]);
        engine->JumpToLabel("a");
        EXPECT_EQ(engine->m_nPos, v == 0 ? 0 : 5);
        EXPECT_EQ(Stack(), "");
    }
    // A label row put in front after the first jump takes the jumps.
    CAttributeMap attributes;
    attributes.Set("LABEL", "b");
    engine->m_pScript->InsertRow(0, std::make_unique<CLabelRow>(attributes));
    engine->JumpToLabel("b");
    EXPECT_EQ(engine->m_nPos, 0);
}

TEST_F(Interp, BreakLoopMovesPastTheLoopAndStartsThePageThere) {
    // rows: 0 x, 1 LOOP, 2 IF, 3 BREAK, 4 END, 5 END, 6 z
    engine->RunScript(Owned<CScriptData>(ParseScriptText("x\n<LOOP>\n<IF>\n<BREAK>\n<END>\n<END>\nz").release()),
                      "scenario\\main.adv", 0, false);
    engine->m_gosubStack = {{1, 1}, {5, 0}};
    engine->m_nPos = 3;
    engine->m_nSubPos = 1;
    engine->m_nMode = MODE_TEXT;
    engine->BreakLoop();
    EXPECT_TRUE(engine->m_gosubStack.empty());
    EXPECT_EQ(engine->m_nPos, 6);
    EXPECT_EQ(engine->m_nSubPos, 0);
    EXPECT_EQ(engine->m_nPageStartPos, 1);
    EXPECT_EQ(engine->m_nMode, MODE_RUN);
}

// ---------------------------------------------------------------------------
// Calls and returns across scripts.

TEST_F(Interp, CallsAndReturnsAcrossThreeScripts) {
    // main calls sub, sub calls deep; deep ends by itself, sub leaves with
    // EXIT TYPE=SCRIPT; each caller goes on with the item after its call.
    Write("main.adv", "a<SCRIPT SRC=\"sub.adv\">b");
    Write("sub.adv", "c<SCRIPT SRC=\"deep.adv\">d<EXIT TYPE=\"SCRIPT\">e");
    Write("deep.adv", "f");
    ASSERT_TRUE(Start());
    engine->StepScript(1, 0, 0);
    EXPECT_EQ(probe.Text(), "0.0 0.1 sub:0.0 sub:0.1 deep:0.0 deep:e0 sub:0.2 sub:0.3 0.2 e0");
    EXPECT_TRUE(Idle());
}

TEST_F(Interp, CallFramesHoldTheCallers) {
    Write("main.adv", "a<SCRIPT SRC=\"sub.adv\">b");
    Write("sub.adv", "c<SCRIPT SRC=\"deep.adv\">d");
    Write("deep.adv", "<KEYWAIT>");
    ASSERT_TRUE(Start());
    engine->StepScript(1, 0, 0);
    ASSERT_EQ(engine->m_nMode, MODE_CLICK_LINE);
    EXPECT_EQ(engine->m_strScript, "scenario\\deep.adv");
    ASSERT_EQ(engine->m_callStack.size(), 2u);
    const CScriptCallFrame& outer = engine->m_callStack.front();
    const CScriptCallFrame& inner = engine->m_callStack.back();
    EXPECT_EQ(outer.m_nKind, FRAME_SCRIPT);
    EXPECT_EQ(outer.m_strScript, "scenario\\main.adv");
    EXPECT_EQ(outer.m_nPos, 0);
    EXPECT_EQ(outer.m_nSubPos, 2);  // the item after the call
    EXPECT_NE(outer.m_pScript, nullptr);
    EXPECT_EQ(inner.m_strScript, "scenario\\sub.adv");
    EXPECT_EQ(inner.m_nSubPos, 2);
}

TEST_F(Interp, GotoReplacesOnlyTheRunningScript) {
    Write("main.adv", "a<SCRIPT SRC=\"sub.adv\">b");
    Write("sub.adv", "c<SCRIPT SRC=\"other.adv\" GOTO=\"ON\">d");
    Write("other.adv", "f");
    ASSERT_TRUE(Start());
    engine->StepScript(1, 0, 0);
    EXPECT_EQ(probe.Text(), "0.0 0.1 sub:0.0 sub:0.1 other:0.0 other:e0 0.2 e0");
}

TEST_F(Interp, GotoLeavesTheBlocksOfTheReplacedScript) {
    // The GOTO stands in a choice body: the body's entry goes with its script.
    Write("main.adv", "<SELECT TEXT=\"A\">\n<SCRIPT SRC=\"other.adv\" GOTO=\"ON\">\n<END>\nz");
    Write("other.adv", "<KEYWAIT>");
    ASSERT_TRUE(Start());
    Run({"choose 0"});
    EXPECT_EQ(engine->m_strScript, "scenario\\other.adv");
    EXPECT_TRUE(engine->m_gosubStack.empty());
    EXPECT_TRUE(engine->m_callStack.empty());
}

TEST_F(Interp, ScriptWithLabelStartsThere) {
    Write("main.adv", "<SCRIPT SRC=\"sub.adv\" LABEL=\"L\">");
    Write("sub.adv", "x\n<LABEL LABEL=\"L\">\ny");
    // A label the new script lacks: it starts at its first row.
    Write("other.adv", "<SCRIPT SRC=\"sub.adv\" LABEL=\"none\">");
    ASSERT_TRUE(Start());
    EXPECT_EQ(Run(), "0.0 sub:e1 sub:2.0 sub:e2 e0");
    probe.tokens.clear();
    ASSERT_TRUE(Start("other.adv"));
    // The label row after the text "x" is a page break.
    EXPECT_EQ(Run({"click"}), "other:0.0 sub:0.0 sub:e0 sub:e1 [click] sub:2.0 sub:e2 other:e0");
}

TEST_F(Interp, MissingScriptIsReportedAndChangesNothing) {
    Write("main.adv", "a<SCRIPT SRC=\"none.adv\" LABEL=\"L\">b\n<LABEL LABEL=\"L\">\nc");
    ASSERT_TRUE(Start());
    // The label is then looked up in the running script.
    // The label row after the text "a" is a page break.
    EXPECT_EQ(Run({"click"}), "0.0 0.1 e1 [click] 2.0 e2");
    ASSERT_EQ(fakes.messageBox.shown.size(), 1u);
    EXPECT_EQ(fakes.messageBox.shown[0].text, "scenario\\none.adv スクリプトファイルが開けません");
    EXPECT_EQ(fakes.messageBox.shown[0].caption, "error");

    // A direct load of a missing file keeps the running script and its frames.
    Write("wait.adv", "<KEYWAIT>");
    ASSERT_TRUE(Start("wait.adv"));
    engine->StepScript(1, 0, 0);
    EXPECT_FALSE(engine->LoadScript("scenario\\gone.adv", 0, true));
    EXPECT_EQ(engine->m_strScript, "scenario\\wait.adv");
    EXPECT_NE(engine->m_pScript, nullptr);
    EXPECT_TRUE(engine->m_callStack.empty());
    EXPECT_EQ(engine->m_nSubPos, 1);
}

TEST_F(Interp, FastForwardTargetClearsAtItsRow) {
    Write("main.adv", "a\nb\nc\n<KEYWAIT>");
    ASSERT_TRUE(engine->LoadScript("scenario\\main.adv", 2, true));
    EXPECT_EQ(engine->m_pSkipToScript, engine->m_pScript.get());
    EXPECT_EQ(engine->m_nSkipToRow, 2);
    engine->StepScript(1, 0, 0);
    EXPECT_EQ(engine->m_pSkipToScript, nullptr);
    // A target whose script goes is cleared with it.
    ASSERT_TRUE(engine->LoadScript("scenario\\main.adv", 3, false));
    engine->ReturnOne();
    EXPECT_EQ(engine->m_pSkipToScript, nullptr);
}

// ---------------------------------------------------------------------------
// The map frame.

class MapFrame : public Interp {
protected:
    void SetUp() override {
        Interp::SetUp();
        Write("main.adv", "a<MAP SRC=\"map.csv\" MAP=\"2\" BGM=\"m.ogg\">b");
        Write("event.adv", "e");
        Write("leave.adv", "<EXIT TYPE=\"MAP\">x");
    }
    // The map screen starts an event script and lets rows run.
    void StartEvent(const char* name) {
        ASSERT_EQ(engine->m_nMode, MODE_MAP);
        ASSERT_TRUE(engine->LoadScript(std::string("scenario\\") + name, 0, true));
        engine->SetMode(MODE_RUN);
    }
};

TEST_F(MapFrame, EventsReturnToTheMapAndExitLeavesIt) {
    engine->m_nTimeStep = 30;
    ASSERT_TRUE(Start());
    Run();
    // On the map: the script waits in a frame, the schedule is the "script".
    EXPECT_EQ(engine->m_nMode, MODE_MAP);
    EXPECT_EQ(engine->m_pScript, nullptr);
    EXPECT_EQ(engine->m_strScript, "scenario\\map.csv");
    EXPECT_EQ(engine->m_strMapBgm, "scenario\\m.ogg");
    EXPECT_EQ(engine->GetVariable("MAP"), 2);
    ASSERT_EQ(engine->m_callStack.size(), 1u);
    EXPECT_EQ(engine->m_callStack.back().m_nKind, FRAME_SCRIPT);

    // An event: the map waits in a map frame below it.
    StartEvent("event.adv");
    ASSERT_EQ(engine->m_callStack.size(), 2u);
    const CScriptCallFrame& map = engine->m_callStack.back();
    EXPECT_EQ(map.m_nKind, FRAME_MAP);
    EXPECT_EQ(map.m_pScript, nullptr);
    EXPECT_EQ(map.m_strScript, "scenario\\map.csv");
    EXPECT_EQ(map.m_strMapBgm, "scenario\\m.ogg");
    engine->m_strMapBgm.clear();
    Run();
    // Back on the map, half an hour later, with its music.
    EXPECT_EQ(engine->m_nMode, MODE_MAP);
    EXPECT_EQ(engine->m_nMinute, 30);
    EXPECT_EQ(engine->m_strScript, "scenario\\map.csv");
    EXPECT_EQ(engine->m_strMapBgm, "scenario\\m.ogg");
    EXPECT_EQ(engine->m_callStack.size(), 1u);

    // EXIT TYPE=MAP from an event leaves the map: the script that entered it
    // goes on after its MAP.
    StartEvent("leave.adv");
    EXPECT_EQ(Run(), "0.0 0.1 event:0.0 event:e0 leave:0.0 0.2 e0");
    EXPECT_TRUE(Idle());
}

TEST_F(MapFrame, ExitFromAScriptAnEventCalledLeavesBothAndTheMap) {
    Write("event.adv", "e<SCRIPT SRC=\"leave.adv\">f");
    ASSERT_TRUE(Start());
    Run();
    StartEvent("event.adv");
    ASSERT_EQ(engine->m_callStack.size(), 2u);
    EXPECT_EQ(Run(), "0.0 0.1 event:0.0 event:0.1 leave:0.0 0.2 e0");
    EXPECT_TRUE(Idle());
    EXPECT_EQ(engine->m_nMode, MODE_TITLE);
}

TEST_F(MapFrame, WithoutActionPointsTheMapIsLeftToo) {
    engine->m_bActionPoints = true;
    engine->SetVariable("AP", 1);
    ASSERT_TRUE(Start());
    Run();
    StartEvent("event.adv");  // leaving the map used the last action point
    EXPECT_EQ(engine->GetVariable("AP"), 0);
    EXPECT_EQ(Run(), "0.0 0.1 event:0.0 event:e0 0.2 e0");
}

TEST_F(MapFrame, MapIsRefusedWithoutActionPointsOrUnderAScreen) {
    engine->m_bActionPoints = true;
    engine->SetVariable("AP", 0);
    ASSERT_TRUE(Start());
    EXPECT_EQ(Run(), "0.0 0.1 0.2 e0");

    // Printed text settles the mode, which ends a modal screen: here the
    // MAP stands first on its line.
    class QuietScreen : public CScreen {};
    engine->m_bActionPoints = false;
    probe.tokens.clear();
    Write("main.adv", "<MAP SRC=\"map.csv\" MAP=\"2\" BGM=\"m.ogg\">b");
    ASSERT_TRUE(Start());
    engine->SetScreen(new QuietScreen);
    EXPECT_EQ(Run(), "0.0 0.1 e0");
    EXPECT_EQ(engine->GetVariable("MAP"), 0);
}

TEST_F(MapFrame, GotoDeletesTheScript) {
    // The MAP stands in a loop body inside an IF body: both blocks go with
    // the script.
    Write("main.adv", "<IF>\n<LOOP>\na<MAP SRC=\"map.csv\" GOTO=\"ON\">b\n<END>\n<END>");
    ASSERT_TRUE(Start());
    Run();
    EXPECT_EQ(engine->m_nMode, MODE_MAP);
    EXPECT_TRUE(engine->m_callStack.empty());
    EXPECT_EQ(engine->m_pScript, nullptr);
    EXPECT_TRUE(engine->m_bMapGoto);
    EXPECT_EQ(Stack(), "");
    // An event's EXIT TYPE=MAP has nothing below the map: the game ends.
    StartEvent("leave.adv");
    Run();
    EXPECT_TRUE(Idle());
    EXPECT_EQ(engine->m_nMode, MODE_TITLE);
}

TEST_F(MapFrame, TheClockAdvancesWithFullCarry) {
    struct Case {
        cal::DateTime from;
        int step;
        cal::DateTime to;
    };
    const Case cases[] = {
        {{2000, 1, 1, 23, 50}, 30, {2000, 1, 2, 0, 20}},   {{2000, 2, 28, 23, 50}, 30, {2000, 2, 29, 0, 20}},
        {{2001, 2, 28, 23, 50}, 30, {2001, 3, 1, 0, 20}},  {{2003, 12, 31, 23, 0}, 90, {2004, 1, 1, 0, 30}},
        {{2000, 1, 31, 12, 0}, 1500, {2000, 2, 1, 13, 0}}, {{2000, 3, 1, 0, 10}, -30, {2000, 2, 29, 23, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        engine->m_nYear = c.from.year;
        engine->m_nMonth = c.from.month;
        engine->m_nDay = c.from.day;
        engine->m_nHour = c.from.hour;
        engine->m_nMinute = c.from.minute;
        engine->m_nTimeStep = c.step;
        engine->m_nMode = MODE_MAP;
        engine->PushCallFrame();
        ASSERT_TRUE(engine->ReturnFromCall());
        EXPECT_EQ(
            (cal::DateTime{engine->m_nYear, engine->m_nMonth, engine->m_nDay, engine->m_nHour, engine->m_nMinute}),
            c.to);
    }
}

TEST_F(Interp, AScriptFrameWithoutItsScriptIsNotTheMap) {
    // A saved game whose calling script can no longer be read: the frame is
    // returned past, to the frame below.
    Write("main.adv", "a<SCRIPT SRC=\"sub.adv\">b");
    Write("sub.adv", "<KEYWAIT>");
    ASSERT_TRUE(Start());
    engine->StepScript(1, 0, 0);
    ASSERT_EQ(engine->m_callStack.size(), 1u);
    CScriptCallFrame lost;
    lost.m_nKind = FRAME_SCRIPT;
    lost.m_strScript = "scenario\\lost.adv";
    engine->m_callStack.push_back(std::move(lost));
    Run({"click"});
    EXPECT_EQ(probe.Text(), "0.0 0.1 sub:0.0 [click] sub:e0 0.2 e0");
    EXPECT_NE(engine->m_nMode, MODE_MAP);
}

TEST_F(Interp, UnpushCallFrameGivesTheScriptBack) {
    Write("main.adv", "a\nb");
    ASSERT_TRUE(Start());
    CScriptData* script = engine->m_pScript.get();
    engine->m_nPos = 1;
    engine->PushCallFrame();
    EXPECT_EQ(engine->m_pScript, nullptr);
    engine->UnpushCallFrame();
    EXPECT_EQ(engine->m_pScript.get(), script);
    EXPECT_TRUE(engine->m_callStack.empty());
    EXPECT_EQ(engine->m_nPos, 1);
}

// ---------------------------------------------------------------------------
// Endings.

TEST_F(Interp, EndGameLeavesEveryScript) {
    Write("main.adv", "a<SCRIPT SRC=\"sub.adv\">b");
    Write("sub.adv", "<IF>\n<KEYWAIT>\n<END>");
    ASSERT_TRUE(Start());
    engine->StepScript(1, 0, 0);
    ASSERT_EQ(engine->m_nMode, MODE_CLICK_LINE);
    ASSERT_FALSE(engine->m_gosubStack.empty());
    engine->EndGame();
    EXPECT_TRUE(Idle());
    EXPECT_TRUE(engine->m_gosubStack.empty());
    EXPECT_TRUE(engine->m_strScript.empty());
    EXPECT_EQ(engine->m_nMode, MODE_TITLE);
}

TEST_F(Interp, ExitTypeMapWithoutAMapEndsTheGame) {
    Write("main.adv", "a<SCRIPT SRC=\"sub.adv\">b");
    Write("sub.adv", "c<EXIT TYPE=\"MAP\">d");
    ASSERT_TRUE(Start());
    EXPECT_EQ(Run(), "0.0 0.1 sub:0.0 sub:0.1");
    EXPECT_TRUE(Idle());
    EXPECT_EQ(engine->m_nMode, MODE_TITLE);
}

TEST_F(Interp, OpeningScript) {
    engine->m_settings.m_header = {"項目", "パラメータ"};
    // None set: the logo screen.
    engine->RunOpeningScript();
    EXPECT_EQ(engine->m_nMode, MODE_LOGO);
    EXPECT_FALSE(engine->m_bOpeningScript);
    // A missing one is reported, and the logo follows as if none were set.
    engine->m_settings.m_rows = {{"オープニングスクリプト", "scenario\\main.adv"}};
    engine->m_nMode = MODE_RUN;
    engine->RunOpeningScript();
    EXPECT_EQ(fakes.messageBox.shown.size(), 1u);
    EXPECT_EQ(engine->m_nMode, MODE_LOGO);
    EXPECT_FALSE(engine->m_bOpeningScript);
    // Found: it runs as the opening script.
    Write("main.adv", "a");
    engine->m_nMode = MODE_RUN;
    engine->RunOpeningScript();
    EXPECT_TRUE(engine->m_bOpeningScript);
    EXPECT_EQ(engine->m_strScript, "scenario\\main.adv");
    EXPECT_EQ(Run(), "0.0 e0");
    EXPECT_EQ(engine->m_nMode, MODE_TITLE);
    // Its end ends it: the game started from the title next is no opening
    // script (whose clicks would end it, and whose end would play the
    // opening movie).
    EXPECT_FALSE(engine->m_bOpeningScript);
    ASSERT_TRUE(Start());
    EXPECT_FALSE(engine->m_bOpeningScript);
    // Ended from outside (a click during the opening script) likewise.
    engine->m_nMode = MODE_RUN;
    engine->RunOpeningScript();
    ASSERT_TRUE(engine->m_bOpeningScript);
    engine->EndGame();
    EXPECT_FALSE(engine->m_bOpeningScript);
    EXPECT_EQ(engine->m_nMode, MODE_TITLE);
}

TEST_F(Interp, ReturnSnapshotIsUsedOnce) {
    // The snapshot is taken at a click wait of another script.
    Write("base.adv", "a<KEYWAIT>b");
    Write("main.adv", "<EXP EXP=\"DP=90\">");
    ASSERT_TRUE(Start("base.adv"));
    Run();
    ASSERT_EQ(engine->m_nMode, MODE_CLICK_LINE);
    ASSERT_TRUE(engine->SaveGame(-3));
    ASSERT_TRUE(engine->LoadScript("scenario\\main.adv", 0, false));
    engine->SetMode(MODE_RUN);
    g_nFixedMug = 4;
    Run();
    EXPECT_TRUE(engine->m_pReturnSnapshot.empty());
    // Back at the wait, with what the script did to the variables and the
    // meter's face.
    EXPECT_EQ(engine->m_strScript, "scenario\\base.adv");
    EXPECT_EQ(engine->m_nMode, MODE_CLICK_LINE);
    EXPECT_EQ(engine->GetVariable("DP"), 90);
    EXPECT_EQ(g_nFixedMug, 4);
    g_nFixedMug = -1;
}

// ---------------------------------------------------------------------------
// Waits.

TEST_F(Interp, WaitLengths) {
    struct Case {
        bool demo;
        int frames, lag;
        bool force;
        int length, lagAfter;
    };
    const Case cases[] = {
        {true, 40, 30, false, 20, 10},  // at most half the wait is paid back
        {true, 40, 5, false, 35, 0},           {true, 1, 5, false, 1, 5},
        {false, 40, 30, false, 40, 30},        {false, 0, 0, true, 0, 0},  // holds mode 11
        {true, INT_MAX, 0, false, INT_MAX, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        engine->m_bDemo = c.demo;
        engine->m_nLagFrames = c.lag;
        engine->m_nMode = MODE_RUN;
        engine->Wait(c.frames, c.force);
        EXPECT_EQ(engine->m_nMode, MODE_TIMED_WAIT);
        EXPECT_EQ(engine->m_nWaitFrames, c.length);
        EXPECT_EQ(engine->m_nLagFrames, c.lagAfter);
        EXPECT_EQ(engine->m_bForceWait, c.force);
    }
}

TEST_F(Interp, ZeroWaitHoldsUntilTheModeChanges) {
    Write("main.adv", "a");
    ASSERT_TRUE(Start());
    engine->Wait(0, true);
    for (int i = 0; i < 10; ++i) engine->StepScript(5, 0, 0);
    EXPECT_EQ(engine->m_nMode, MODE_TIMED_WAIT);
    EXPECT_EQ(probe.Text(), "");
    engine->SetMode(MODE_RUN);
    EXPECT_EQ(Run(), "0.0 e0");
}

TEST_F(Interp, ChoicesAndRegionsClearThePageAndResetTheResult) {
    engine->m_nHover = engine->m_nResult = 3;
    engine->AddChoice("A", 1, "");
    engine->AddChoice("B", 4, "0");
    engine->AddChoice("C", 7, "1");
    EXPECT_EQ(engine->m_nMode, MODE_CHOICE);
    ASSERT_EQ(engine->m_choices.size(), 2u);
    EXPECT_EQ(engine->m_choices.back().m_strText, "C");
    EXPECT_EQ(engine->m_choices.back().m_nValue, 7);
    EXPECT_EQ(engine->m_nHover, -1);
    EXPECT_EQ(engine->m_nResult, -1);

    engine->AddClickRegion(2, 3, 0x00FF00, 9);
    EXPECT_EQ(engine->m_nMode, MODE_CLICK_REGIONS);
    EXPECT_TRUE(engine->m_choices.empty());
    ASSERT_EQ(engine->m_regions.size(), 1u);
    EXPECT_EQ(engine->m_regions.front().m_nCommand, 2);
    EXPECT_EQ(engine->m_regions.front().m_nLayer, 3);
    EXPECT_EQ(engine->m_regions.front().m_crKey, 0x00FF00u);
    EXPECT_EQ(engine->m_regions.front().m_nValue, 9);
}

TEST_F(Interp, PageWaitOnlyWithTextButLineWaitAlways) {
    engine->WaitClick(true, true);
    EXPECT_EQ(engine->m_nMode, MODE_RUN);
    engine->m_bClickCancel = true;
    engine->WaitClick(false, false);
    EXPECT_EQ(engine->m_nMode, MODE_CLICK_LINE);
    EXPECT_FALSE(engine->m_bWaitIcon);
    EXPECT_FALSE(engine->m_bClickCancel);
    engine->m_lines[0].push_back(CLogRun{"x", "", 100, 0});
    engine->WaitClick(true, true);
    EXPECT_EQ(engine->m_nMode, MODE_CLICK_PAGE);
    EXPECT_TRUE(engine->m_bWaitIcon);
}

// ---------------------------------------------------------------------------
// Bad input.

TEST_F(Interp, PositionsOutsideTheScript) {
    struct Case {
        const char* name;
        int pos, subPos;
        const char* trace;
    };
    // rows: 0 "ab", 1 LOOP, 2 "c<KEYWAIT>", 3 END, 4 "d"
    const Case cases[] = {
        {"PastTheEndOfTheItems", 0, 9, "e0 h1 2.0 2.1"},
        {"Negative", -4, -2, "0.0 0.1 e0 h1 2.0 2.1"},
        {"HeadEnteredPartWay", 1, 3, "h1 2.0 2.1"},
        {"PastTheEnd", 100, 0, ""},
    };
    Write("main.adv", "ab\n<LOOP>\nc<KEYWAIT>\n<END>\nd");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        probe.tokens.clear();
        ASSERT_TRUE(Start());
        engine->m_nPos = c.pos;
        engine->m_nSubPos = c.subPos;
        EXPECT_EQ(Run(), c.trace);
        engine->EndGame();
    }
}

TEST_F(Interp, SavedCallerPositionPastItsEnd) {
    Write("main.adv", "a<SCRIPT SRC=\"sub.adv\">b");
    Write("sub.adv", "<KEYWAIT>");
    Write("outer.adv", "o<SCRIPT SRC=\"main.adv\">p");
    ASSERT_TRUE(Start("outer.adv"));
    engine->StepScript(1, 0, 0);
    ASSERT_EQ(engine->m_callStack.size(), 2u);
    engine->m_callStack.back().m_nPos = 100;  // main's saved position
    Run({"click"});
    EXPECT_EQ(probe.Text(), "outer:0.0 outer:0.1 0.0 0.1 sub:0.0 [click] sub:e0 outer:0.2 outer:e0");
    EXPECT_TRUE(Idle());
}

TEST_F(Interp, LoopThatNeverWaitsDoesNotHoldTheFrame) {
    Write("main.adv", "<LOOP>\n<END>");
    ASSERT_TRUE(Start());
    engine->m_pScriptProbe = nullptr;
    for (int frame = 0; frame < 3; ++frame) engine->StepScript(1, 0, 0);  // each returns
    EXPECT_EQ(engine->m_nMode, MODE_RUN);
    EXPECT_NE(engine->m_pScript, nullptr);
    // Still in the loop: at its head or its END.
    EXPECT_LE(engine->m_gosubStack.size(), 1u);
    EXPECT_LE(engine->m_nPos, 1);
}

TEST_F(Interp, ScriptsOfOddShape) {
    // An empty file, a file of one block left open, a head as the last row.
    const char* scripts[] = {"", "<LOOP>", "<SELECT TEXT=\"A\">", "<IF COND=\"1\">", "a\n<IF COND=\"0\">"};
    for (const char* text : scripts) {
        SCOPED_TRACE(text);
        Write("main.adv", text);
        ASSERT_TRUE(Start());
        Run({"choose 0"}, 5);
        engine->EndGame();
        EXPECT_TRUE(Idle());
    }
}

}  // namespace
