// The display's solid primitives and presentation on an 800 x 600 screen with
// every row dirty; each reports pixels per second (items_per_second).
#include <benchmark/benchmark.h>

#include <vector>

#include "media/BlendSpans.h"
#include "media/Display.h"
#include "tests/support/DisplayFakes.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr int64_t kPixels = int64_t{kWidth} * kHeight;

struct Screen {
    test::DisplayFakes fakes;
    CDisplay display;
    Screen() {
        fakes.Create(display, kWidth, kHeight);
        for (int i = 0; i < kWidth * kHeight; ++i) display.m_pBits[i] = 0x80402010u + static_cast<uint32_t>(i);
    }
};

void BM_FillColorRect(benchmark::State& state) {
    Screen s;
    for (auto _ : state) {
        s.display.FillColorRect(RECT{0, 0, kWidth, kHeight}, 0x80FF8040);
        benchmark::DoNotOptimize(s.display.m_pBits[0]);
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_FillColorRect);

// The plain reference loop over the same pixels, for the SIMD form's gain.
void BM_FillColorRectReference(benchmark::State& state) {
    Screen s;
    for (auto _ : state) {
        for (int y = 0; y < kHeight; ++y)
            blend::SolidSpanScalar(s.display.m_pBits + y * kWidth, kWidth, 0x80FF8040, 128);
        benchmark::DoNotOptimize(s.display.m_pBits[0]);
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_FillColorRectReference);

// A triangle whose hypotenuse runs from (1600, 0) to (0, 1200) covers the screen.
void BM_FillTriangleFlat(benchmark::State& state) {
    Screen s;
    for (auto _ : state) {
        s.display.FillTriangle(0, 0, 1600, 0, 0, 1200, 0x80FF8040, 0x80FF8040, 0x80FF8040);
        benchmark::DoNotOptimize(s.display.m_pBits[0]);
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_FillTriangleFlat);

void BM_FillTriangleGouraud(benchmark::State& state) {
    Screen s;
    for (auto _ : state) {
        s.display.FillTriangle(0, 0, 1600, 0, 0, 1200, 0xFFFF0000, 0x8000FF00, 0x400000FF);
        benchmark::DoNotOptimize(s.display.m_pBits[0]);
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_FillTriangleGouraud);

void BM_ClearDirtyPixels(benchmark::State& state) {
    Screen s;
    for (auto _ : state) {
        s.display.ClearDirtyPixels();
        benchmark::DoNotOptimize(s.display.m_pBits[0]);
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_ClearDirtyPixels);

// 600 dirty rows with one span: one copy of the whole screen into the
// recording window's picture.
void BM_Present600Rows(benchmark::State& state) {
    Screen s;
    for (auto _ : state) {
        s.display.MarkDirty(RECT{0, 0, kWidth, kHeight});
        s.display.Present();
        s.fakes.window.copies.clear();
        benchmark::DoNotOptimize(s.fakes.window.image.data());
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_Present600Rows);

}  // namespace
