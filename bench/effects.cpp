// One frame under the layers at 800 x 600 with every screen effect, side by
// side with the plain frame: a full-screen background and a character, the
// dirty spans cleared, the layers drawn (the blurs draw from their capture
// instead), then the effect over them.  Timed transitions are measured at
// half time; the lasting ones at level HIGH with their particles spread over
// the screen.  items_per_second is frames drawn.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/Random.h"
#include "bench/SceneBench.h"
#include "scene/Effects.h"
#include "script/Commands.h"

namespace {

using benchsupport::SceneBench;
constexpr int kW = SceneBench::kW, kH = SceneBench::kH;

std::vector<uint32_t> Picture(int w, int h, bool cells) {
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[static_cast<size_t>(y) * w + x] =
                cells ? 0xFFFFFFFFu
                      : 0xFF000000u | static_cast<uint32_t>((x + y) & 0xFF) << 16 | (y & 0xFFu) << 8 | (x & 0xFFu);
    return pixels;
}

void RunEffect(benchmark::State& state) {
    const int effect = static_cast<int>(state.range(0));
    SceneBench scene;
    CEngine& engine = scene.engine;
    scene.WritePicture("bg.png", kW, kH, Picture(kW, kH, false));
    scene.WritePicture("chara.png", 300, 500, Picture(300, 500, false));
    scene.WritePicture("system/particle/snow.png", 32, 32, Picture(32, 32, true));
    scene.WritePicture("system/particle/sakura.png", 256, 256, Picture(256, 256, true));
    engine.SetLayerImage("bg.png", "", 0, 0, 0, 0, 0, 1.0f, 0, 0, true, "", 0);
    engine.SetLayerImage("chara.png", "", 1, 0, 0, 250, 100, 1.0f, 0, 0, true, "", 0);
    rnd::Seed(1);
    if (effect != fx::kNone) {
        const bool timed = effect <= fx::kNegative;
        engine.StartTransition(true, effect, timed ? 61 : 0, -1, 0x203040, 2);
        if (timed) engine.m_nWaitCount = 31;
        // The drops, flakes and petals all on the screen.
        if (effect >= fx::kRain)
            for (size_t k = 1; k < engine.m_pParticles.size(); k += 3) engine.m_pParticles[k] = rnd::Rand() % kH;
    }
    state.SetLabel(effect == fx::kNone ? "plain frame" : SCREEN_EFFECT_NAMES[effect]);
    int64_t frames = 0;
    for (auto _ : state) {
        engine.MarkDirty(RECT{0, 0, kW, kH});
        engine.ClearDirtyPixels();
        if (engine.m_pCapture.empty()) engine.DrawAllLayers();
        engine.DrawScreenTransition();
        benchmark::DoNotOptimize(engine.m_pBits[0]);
        ++frames;
    }
    state.SetItemsProcessed(frames);
}

}  // namespace

BENCHMARK(RunEffect)->DenseRange(0, 33)->Unit(benchmark::kMillisecond);
