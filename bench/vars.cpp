// Variables and settings: evaluating the conditions scripts test on every
// row (ns per Evaluate, with the TIME and NAME_CHANGE set-up), and loading a
// settings table of a thousand rows.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "bench/BenchSupport.h"
#include "engine/Engine.h"
#include "media/ArcFileSystem.h"
#include "media/ArcWriter.h"
#include "media/HostPath.h"
#include "platform/TextCodec.h"

namespace {

const char* const kConditions[] = {
    "FLAG==1&&COUNT<3",
    "TIME>=720",
    "a=b=3",
    "rand 6 + 1",
    "(霧島の信頼 >= 3 && 手掛かり数 > 4) || (黒田の証言 == 2 && !書斎の鍵) || (DAY == 3 && TIME < 1080 && AP > 0)",
};

void BM_Evaluate(benchmark::State& state) {
    CEngine engine;
    engine.SetVariable("FLAG", 1);
    engine.SetVariable("COUNT", 2);
    engine.SetVariable("霧島の信頼", 3);
    engine.SetVariable("手掛かり数", 5);
    const char* text = kConditions[state.range(0)];
    state.SetLabel(codec::Cp932ToUtf8(text));
    for (auto _ : state) benchmark::DoNotOptimize(engine.Evaluate(text, 0));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Evaluate)->DenseRange(0, 4);

// The bare evaluator, without the engine's TIME and NAME_CHANGE: the
// program a script row keeps against reading the text and looking every
// name up each time (the way before programs), timed alternately in one
// run; ratio = kept program / read each time.
void BM_EvaluateExpression(benchmark::State& state) {
    CVariableStore store;
    store.SetVariable("FLAG", 1);
    store.SetVariable("COUNT", 2);
    store.SetVariable("霧島の信頼", 3);
    store.SetVariable("手掛かり数", 5);
    const std::string text = kConditions[state.range(0)];
    state.SetLabel(codec::Cp932ToUtf8(text));
    CExpressionProgram program;
    constexpr int kBatch = 2000;
    double programTime = 1e300, readTime = 1e300;
    for (auto _ : state) {
        const double t0 = benchsupport::NowNs();
        for (int k = 0; k < kBatch; ++k) benchmark::DoNotOptimize(store.EvaluateExpression(text, 0, &program));
        const double t1 = benchsupport::NowNs();
        for (int k = 0; k < kBatch; ++k) benchmark::DoNotOptimize(store.InterpretExpression(text, 0));
        const double t2 = benchsupport::NowNs();
        programTime = std::min(programTime, t1 - t0);
        readTime = std::min(readTime, t2 - t1);
    }
    state.counters["program_ns"] = programTime / kBatch;
    state.counters["read_ns"] = readTime / kBatch;
    state.counters["ratio"] = programTime / readTime;
    state.SetItemsProcessed(state.iterations() * kBatch * 2);
}
BENCHMARK(BM_EvaluateExpression)->DenseRange(0, 4);

// A game folder whose "system" archive holds a settings table of 1000 rows
// of the kinds games have most: sounds, keywords, shared variables, presets.
class ThousandRowGame {
public:
    ThousandRowGame() {
        char tmpl[] = "/tmp/bench-vars-XXXXXX";
        m_dir = mkdtemp(tmpl);
        std::string table = "項目,パラメータ,,,\r\n画面解像度,800,600\r\n時刻,7:00,12:00,17:30,21:00\r\n";
        for (int i = 0; table.size() < 200000 && i < 997; ++i) {
            switch (i % 5) {
            case 0: table += "効果音" + std::to_string(i) + ",system\\se\\se" + std::to_string(i) + ".wav\r\n"; break;
            case 1: table += "キーワード,語" + std::to_string(i) + ",霧の館の言葉\r\n"; break;
            case 2: table += "共有変数,SHARED" + std::to_string(i) + ",0,セーブしない\r\n"; break;
            case 3: table += "マップ" + std::to_string(i / 5) + ",a.scn,b.scn,c.scn,d.scn\r\n"; break;
            default: table += "コンフィグ,BGM,80\r\n"; break;
            }
        }
        CArcWriter w;
        w.Add("setting.csv", std::string_view(table));
        w.WriteHostFile(m_dir + "/system");
        hostpath::SetGameFolder(m_dir);
    }
    ~ThousandRowGame() {
        GetArcFileSystem()->UnmountAll();
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

private:
    std::string m_dir;
};

void BM_LoadSettings1000Rows(benchmark::State& state) {
    ThousandRowGame game;
    CEngine engine;
    for (auto _ : state) {
        GetArcFileSystem()->UnmountAll();
        if (!engine.LoadSettings()) state.SkipWithError("settings did not load");
    }
    state.SetItemsProcessed(state.iterations() * engine.m_settings.GetRowCount());
}
BENCHMARK(BM_LoadSettings1000Rows)->Unit(benchmark::kMicrosecond);

}  // namespace
