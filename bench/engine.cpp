// One engine frame on an 800 x 600 screen over the test platform: the
// per-frame update, the render's clearing of dirty pixels and the
// presentation of dirty rows.  An idle frame (nothing dirty) must cost next
// to nothing; a full-screen redraw is bounded by clearing and copying the
// 1.9 MB frame.
#include <benchmark/benchmark.h>

#include "engine/Engine.h"
#include "tests/support/DisplayFakes.h"
#include "tests/support/TempGameFolder.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;

struct Game {
    TempGameFolder folder;
    test::DisplayFakes fakes;
    CEngine engine;
    Game() {
        g_nScreenWidth = kWidth;
        g_nScreenHeight = kHeight;
        engine.m_nConfig[0] = 1;
        engine.Initialize(&fakes.window);
        // A page wait with the message window open: the usual resting state.
        engine.m_bWindowShown = true;
        engine.SetMode(3);
        Frame(1);
    }
    ~Game() { engine.Shutdown(); }
    void Frame(int ticks) {
        engine.Update(ticks, 400, 300);
        engine.ClearDirtyPixels();
        engine.Render(400, 300);
        engine.Present();
    }
};

void BM_IdleFrame(benchmark::State& state) {
    Game game;
    for (auto _ : state) {
        game.Frame(1);
        benchmark::DoNotOptimize(game.engine.m_nMode);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IdleFrame);

void BM_FullScreenRedrawFrame(benchmark::State& state) {
    Game game;
    for (auto _ : state) {
        game.engine.MarkDirty(RECT{0, 0, kWidth, kHeight});
        game.Frame(1);
        benchmark::DoNotOptimize(game.engine.m_pBits[0]);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * int64_t{kWidth} * kHeight * 4);
}
BENCHMARK(BM_FullScreenRedrawFrame);

}  // namespace
