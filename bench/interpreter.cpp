// The interpreter's stepping over a generated script of 100,000 rows of
// conditions and assignments (rows per second), and the worst-case label
// jump across such a script beside a plain walk over the rows that
// compares each row's label (what a jump cost before the row index).  Nothing waits in these scripts, so one call of
// the stepping runs the per-frame step limit.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/Engine.h"
#include "script/ScriptParser.h"
#include "tests/support/DisplayFakes.h"

namespace {

constexpr int kRows = 100000;

// A LOOP around blocks of four rows: an assignment, an IF on it, an
// assignment in the IF's body, its END.  The loop never ends.
std::string GeneratedScript() {
    std::string text = "<LOOP>\n";
    for (int block = 0; block < (kRows - 2) / 4; ++block) {
        text += "<EXP EXP=\"a=a+1\">\n";
        text += "<IF COND=\"a%3==0\">\n";
        text += "<EXP EXP=\"b=b+a\">\n";
        text += "<END>\n";
    }
    text += "<END>";
    return text;
}

// Counts the rows finished: each head run and each line end.
class RowCounter : public CEngine::IScriptProbe {
public:
    int64_t rows = 0;
    void OnScriptStep(Step step, const std::string&, int, int) override {
        if (step != Step::Item) ++rows;
    }
};

void BM_StepConditionsAndAssignments(benchmark::State& state) {
    test::DisplayFakes fakes;
    CEngine engine;
    RowCounter counter;
    engine.m_pScriptProbe = &counter;
    engine.RunScript(Owned<CScriptData>(ParseScriptText(GeneratedScript()).release()), "bench.adv", 0, false);
    for (auto _ : state) engine.StepScript(1, 0, 0);
    state.SetItemsProcessed(counter.rows);
    state.counters["rows"] = benchmark::Counter(static_cast<double>(counter.rows), benchmark::Counter::kIsRate);
    engine.m_pScriptProbe = nullptr;
}
BENCHMARK(BM_StepConditionsAndAssignments)->Unit(benchmark::kMillisecond);

void BM_JumpToFarLabel(benchmark::State& state) {
    test::DisplayFakes fakes;
    CEngine engine;
    std::string text = "<LABEL LABEL=\"top\">\n" + GeneratedScript() + "\n<LABEL LABEL=\"bottom\">";
    engine.RunScript(Owned<CScriptData>(ParseScriptText(text).release()), "bench.adv", 0, false);
    for (auto _ : state) {
        engine.JumpToLabel("bottom");
        engine.JumpToLabel("top");
        benchmark::DoNotOptimize(engine.m_nPos);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_JumpToFarLabel)->Unit(benchmark::kMicrosecond);

// The peer: the first row of the label found by walking the rows.
void BM_FindFarLabelByWalkingTheRows(benchmark::State& state) {
    std::string text = "<LABEL LABEL=\"top\">\n" + GeneratedScript() + "\n<LABEL LABEL=\"bottom\">";
    auto script = ParseScriptText(text);
    auto find = [&](std::string_view label) {
        for (int r = 0; r < script->GetSize(); ++r)
            if (label == script->GetAt(r)->GetLabel()) return r;
        return -1;
    };
    for (auto _ : state) {
        benchmark::DoNotOptimize(find("bottom"));
        benchmark::DoNotOptimize(find("top"));
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_FindFarLabelByWalkingTheRows)->Unit(benchmark::kMicrosecond);

}  // namespace
