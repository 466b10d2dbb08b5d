// The system file with a long play's read flags (500 scripts of 4096 rows):
// it is written before every save to a file and at shutdown, so its write
// (including the flush to disk) is what a save costs on top of the game's
// own file; the read runs once at start-up.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/Engine.h"
#include "tests/support/DisplayFakes.h"
#include "tests/support/TempGameFolder.h"

namespace {

struct Player {
    TempGameFolder folder;
    test::DisplayFakes fakes;
    CEngine engine;
    Player() {
        engine.ResetConfig(false);
        for (int n = 0; n < kListTableCount; ++n) engine.m_unlockFlags[n].assign(200, -1);
        for (int s = 0; s < 500; ++s) {
            CFlagBits& bits = engine.m_mapScriptReadFlags["scenario\\chapter" + std::to_string(s) + ".txt"];
            for (int row = 0; row < 4096; row += 3) bits.Set(row);
        }
        for (int v = 0; v < 100; ++v) engine.m_mapIntVars["SHARED" + std::to_string(v)] = {v, true, false};
    }
};

void BM_SaveSystemData(benchmark::State& state) {
    Player p;
    for (auto _ : state) benchmark::DoNotOptimize(p.engine.SaveSystemData());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 500 * 4096 / 8);
}
BENCHMARK(BM_SaveSystemData)->Unit(benchmark::kMillisecond);

void BM_LoadSystemData(benchmark::State& state) {
    Player p;
    p.engine.SaveSystemData();
    for (auto _ : state) benchmark::DoNotOptimize(p.engine.LoadSystemData());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 500 * 4096 / 8);
}
BENCHMARK(BM_LoadSystemData)->Unit(benchmark::kMillisecond);

}  // namespace
