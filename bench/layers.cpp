// The layer passes at 800 x 600 with two full-screen opaque pictures on a
// layer, halfway through a transition: the cross-fade (a whole-screen copy,
// both pictures drawn, the blend over their area), the rule mask at softness
// 50 (copy, both pictures, the ramp blend), and seven layers fading at once.
// items_per_second is frames drawn.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/SceneBench.h"
#include "scene/Effects.h"

namespace {

using benchsupport::SceneBench;
constexpr int kW = SceneBench::kW, kH = SceneBench::kH;

void RunTransition(benchmark::State& state, int kind, int vague, int layers) {
    SceneBench scene;
    CEngine& engine = scene.engine;
    scene.WritePicture("a.png", kW, kH, std::vector<uint32_t>(static_cast<size_t>(kW) * kH, 0xFF0064C8));
    scene.WritePicture("b.png", kW, kH, std::vector<uint32_t>(static_cast<size_t>(kW) * kH, 0xFFC86400));
    scene.WritePicture("rule.png", kW, kH, benchsupport::DiagonalRule(kW, kH));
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

void BM_Fade(benchmark::State& state) { RunTransition(state, fx::kTransFade, 0, 1); }
void BM_Mask(benchmark::State& state) { RunTransition(state, fx::kTransMask, 50, 1); }
void BM_SevenLayersFading(benchmark::State& state) { RunTransition(state, fx::kTransFade, 0, 7); }

}  // namespace

BENCHMARK(BM_Fade)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mask)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SevenLayersFading)->Unit(benchmark::kMillisecond);
