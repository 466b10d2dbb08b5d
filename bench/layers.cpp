// The layer passes at 800 x 600 with two full-screen opaque pictures on a
// layer, halfway through a transition: the cross-fade (a whole-screen copy,
// both pictures drawn, the blend over their area), the rule mask at softness
// 50 (copy, both pictures, the ramp blend), and seven layers fading at once.
// items_per_second is frames drawn.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Settings.h"
#include "media/PngWrite.h"
#include "tests/support/DisplayFakes.h"
#include "tests/support/TempGameFolder.h"

namespace {

constexpr int kW = 800, kH = 600;

void WriteSolid(const TempGameFolder& folder, const std::string& name, uint32_t colour) {
    const std::vector<uint32_t> pixels(static_cast<size_t>(kW) * kH, colour);
    SavePng(folder.Host(name), kW, kH, pixels.data(), kW);
}

void RunTransition(benchmark::State& state, int kind, int vague, int layers) {
    test::DisplayFakes fakes;
    TempGameFolder folder;
    CEngine engine;
    fakes.Create(engine, kW, kH);
    g_nLayerCount = 7;
    engine.CreateLayerArrays();
    WriteSolid(folder, "a.png", 0xFF0064C8);
    WriteSolid(folder, "b.png", 0xFFC86400);
    std::vector<uint32_t> rule(static_cast<size_t>(kW) * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const uint32_t v = static_cast<uint32_t>((x + y) * 255 / (kW + kH));
            rule[static_cast<size_t>(y) * kW + x] = 0xFF000000u | v << 16 | v << 8 | v;
        }
    SavePng(folder.Host("rule.png"), kW, kH, rule.data(), kW);
    for (int i = 0; i < layers; ++i) {
        engine.SetLayerImage("b.png", "", i, 0, 0, 0, 0, 1.0f, 0, 0, true, "", 0);
        engine.SetLayerImage("a.png", "", i, kind, 61, 0, 0, 1.0f, 0, 0, true, "rule.png", vague);
        engine.m_pLayerElapsed[i] = 31;
    }
    int64_t frames = 0;
    for (auto _ : state) {
        engine.MarkDirty(RECT{0, 0, kW, kH});
        engine.DrawAllLayers();
        benchmark::DoNotOptimize(engine.m_pBits[0]);
        ++frames;
    }
    state.SetItemsProcessed(frames);
}

void BM_Fade(benchmark::State& state) { RunTransition(state, 1, 0, 1); }
void BM_Mask(benchmark::State& state) { RunTransition(state, 18, 50, 1); }
void BM_SevenLayersFading(benchmark::State& state) { RunTransition(state, 1, 0, 7); }

}  // namespace

BENCHMARK(BM_Fade)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mask)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SevenLayersFading)->Unit(benchmark::kMillisecond);
