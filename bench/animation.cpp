// Seven layers of animations on an 800 x 600 screen, advanced and drawn for
// one frame with the whole screen dirty, as the frame render composes them:
// a full-screen opaque background ANM and six full-screen character ANMs,
// each with a translucent-edged body, blinking eyes and a moving mouth.
// items_per_second is frames per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/Random.h"
#include "media/Animation.h"
#include "media/Display.h"
#include "media/PngWrite.h"
#include "tests/support/DisplayFakes.h"
#include "tests/support/TempGameFolder.h"

namespace {

constexpr int kWidth = 800, kHeight = 600, kLayers = 7;

// A picture of w x h pixels; opaque when solid, else a body whose alpha
// falls off towards the edges (transparent corners, translucent rim).
void WritePicture(const TempGameFolder& folder, const std::string& rel, int w, int h, bool solid, uint32_t tint) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int dx = std::abs(2 * x - w) * 255 / w, dy = std::abs(2 * y - h) * 255 / h;
            const int edge = std::max(dx, dy);
            const uint32_t a = solid        ? 255u
                               : edge > 240 ? 0u
                               : edge > 200 ? static_cast<uint32_t>(240 - edge) * 6
                                            : 255u;
            px[static_cast<size_t>(y) * w + x] = a << 24 | ((tint ^ static_cast<uint32_t>(x * 3 + y * 5)) & 0xFFFFFF);
        }
    SavePng(folder.Host(rel), w, h, px.data(), w);
}

struct Scene {
    TempGameFolder folder;
    test::DisplayFakes fakes;
    CDisplay display;
    std::vector<std::unique_ptr<CAnimation>> layers;

    explicit Scene(int rotating, bool tiled) {
        fakes.Create(display, kWidth, kHeight);
        rnd::Seed(1);
        WritePicture(folder, "bg.png", kWidth, kHeight, true, 0x204060);
        WritePicture(folder, "body.png", kWidth, kHeight, false, 0x806040);
        WritePicture(folder, "face.png", 64 * 3, 64 * 2, false, 0xC0A080);
        WritePicture(folder, "tile.png", 64, 64, true, 0x102030);
        folder.Write("bg.anm",
                     "SIZE 800 600\nFRAME\nTIME 30\nSPRITE\nFILE bg.png\nSIZE 800 600\nSPRITE END\nFRAME END\n"
                     "FRAME\nTIME 30\nLOOP\nSPRITE\nFILE bg.png\nSIZE 800 600\nALPHA 99\nSPRITE END\nFRAME END\n");
        folder.Write(
            "chara.anm",
            "SIZE 800 600\nFRAME\nTIME 60\nLOOP\n"
            "SPRITE\nFILE body.png\nSIZE 800 600\nSPRITE END\n"
            "SPRITE\nFILE face.png\nDEST 368 120\nSIZE 64 64\nOFFSET 64 0\nTYPE EYE\nID 0\nSPRITE END\n"
            "SPRITE\nFILE face.png\nDEST 368 190\nSRC 0 64\nSIZE 64 64\nOFFSET 64 0\nTYPE MOUTH\nID 1\nSPRITE END\n"
            "FRAME END\n");
        for (int i = 0; i < kLayers; ++i) {
            const char* path = i == 0 ? (tiled ? "tile.png" : "bg.anm") : "chara.anm";
            layers.push_back(std::make_unique<CAnimation>(&display, i, path, "", 0));
            layers.back()->SetPosition(0, 0, 1.0f, i == 0 && tiled ? ANM_FLAG_TILE : (i % 2 ? ANM_FLAG_MIRROR : 0));
            // Every eye is mid-blink, so the blink cells are drawn too.
            for (int& t : layers.back()->m_nBlinkTimers) t = 200 + 7 * i;
        }
        for (int i = 0; i < rotating; ++i) layers[kLayers - 1 - i]->StartMotion(0, 0, 0.0f, 0.0f, 360, 600, true);
    }

    void Frame(int n) {
        display.MarkDirty(RECT{0, 0, kWidth, kHeight});
        display.ClearDirtyPixels();
        for (auto& layer : layers) layer->Advance(1);
        for (auto& layer : layers) layer->Draw(0, 0, 0xFFFFFFFF, (n / 6) % 3, 1, 0, false);
        display.ClearDirty();
    }
};

void Run(benchmark::State& state, int rotating, bool tiled) {
    Scene scene(rotating, tiled);
    int n = 0;
    for (auto _ : state) {
        scene.Frame(n++);
        benchmark::DoNotOptimize(scene.display.m_pBits[kWidth * kHeight / 2]);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("frames");
}

void BM_SevenLayers(benchmark::State& state) { Run(state, 0, false); }
BENCHMARK(BM_SevenLayers)->Unit(benchmark::kMillisecond);

// One layer turning: it goes through the textured triangles.
void BM_SevenLayersOneTurning(benchmark::State& state) { Run(state, 1, false); }
BENCHMARK(BM_SevenLayersOneTurning)->Unit(benchmark::kMillisecond);

// A 64 x 64 tile over the whole screen as the background.
void BM_SevenLayersTiledBackground(benchmark::State& state) { Run(state, 0, true); }
BENCHMARK(BM_SevenLayersTiledBackground)->Unit(benchmark::kMillisecond);

}  // namespace
