// The textured triangle: one triangle of a full-screen picture covering the
// whole 800 x 600 screen (its other half falls outside), blended and added,
// with every row dirty.  Reported as pixels of the screen per second.
#include <benchmark/benchmark.h>

#include <memory>

#include "media/Display.h"
#include "media/ImageBuffer.h"
#include "media/ImageDecode.h"
#include "tests/support/DisplayFakes.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;

void TexturedTriangle(benchmark::State& state, int flags) {
    test::DisplayFakes fakes;
    CDisplay display;
    fakes.Create(display, kWidth, kHeight);
    DecodedImage d;
    d.width = kWidth;
    d.height = kHeight;
    d.pixels.resize(static_cast<size_t>(kWidth) * kHeight);
    for (int i = 0; i < kWidth * kHeight; ++i) d.pixels[i] = 0xC0000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
    CImageBuffer img(&display, std::move(d));
    // A triangle twice the screen's size whose right angle is the top-left
    // corner covers the whole screen.
    const TEX_VERTEX a{0, 0, 0, 0};
    const TEX_VERTEX b{2.0f * kWidth, 0, 2.0f * kWidth, 0};
    const TEX_VERTEX c{0, 2.0f * kHeight, 0, 2.0f * kHeight};
    for (auto _ : state) {
        img.DrawTriangle(a, b, c, 0xFFFFFFFF, flags);
        benchmark::DoNotOptimize(display.m_pBits[0]);
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kWidth} * kHeight);
}

void BM_TexturedTriangleBlend(benchmark::State& state) { TexturedTriangle(state, 0); }
void BM_TexturedTriangleAdd(benchmark::State& state) { TexturedTriangle(state, 1); }
BENCHMARK(BM_TexturedTriangleBlend);
BENCHMARK(BM_TexturedTriangleAdd);

}  // namespace
