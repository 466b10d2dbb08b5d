// Pictures and text on an 800 x 600 screen with every row dirty: PNG decoding
// (and its overhead over libpng alone), the full-screen alpha blit (and its
// ratio to a plain copy of the same bytes), the stretched blit, and a line of
// 40 Japanese characters with a warm and with a cold glyph cache.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "media/Display.h"
#include "media/GlyphFont.h"
#include "media/ImageBlend.h"
#include "media/ImageBuffer.h"
#include "media/ImageDecode.h"
#include "media/PngWrite.h"
#include "tests/support/DisplayFakes.h"

namespace {

using benchsupport::NowNs;
using benchsupport::SpritePixels;

constexpr int kWidth = 800, kHeight = 600;
// The 64-bit type keeps the product with the iteration count from being computed in int.
constexpr int64_t kPixels = int64_t{kWidth} * kHeight;

// The fakes are declared before the display, so they are built first and destroyed last, and
// outlive the display created on them.
struct Screen {
    test::DisplayFakes fakes;
    CDisplay display;
    Screen() {
        fakes.Create(display, kWidth, kHeight);
        // The backdrop varies from pixel to pixel. The largest offset, 479,999, carries only into
        // the colour bytes, so the top byte stays 0xFF.
        for (int i = 0; i < kWidth * kHeight; ++i) display.m_pBits[i] = 0xFF402010u + static_cast<uint32_t>(i);
    }
};

// The file is encoded on the first call and kept for the whole run, so encoding never falls inside
// a timed loop and both decoders read identical bytes.
const std::vector<uint8_t>& PngFile() {
    static const std::vector<uint8_t> file = [] {
        const std::vector<uint32_t> px = SpritePixels(kWidth, kHeight);
        PngWriteSpec spec;
        spec.width = kWidth;
        spec.height = kHeight;
        // Pixels are words with alpha in the top byte, while the PNG rows take red, green, blue,
        // alpha. 0x80FF4020 is written as FF 40 20 80.
        for (uint32_t p : px)
            spec.rows.insert(spec.rows.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24)});
        std::vector<uint8_t> out;
        EncodePng(spec, out);
        return out;
    }();
    return file;
}

// Average time of one call, after one untimed call that lets caches and buffers warm up.
// Captureless lambdas convert to the plain function pointer, so whatever they need travels through
// arg. calls must be above zero, since it is the divisor.
double NsPerCall(void (*body)(void*), void* arg, int calls) {
    body(arg);
    const double start = NowNs();
    for (int i = 0; i < calls; ++i) body(arg);
    return (NowNs() - start) / calls;
}

void BM_PngDecode800x600(benchmark::State& state) {
    const std::vector<uint8_t>& file = PngFile();
    DecodedImage img;
    for (auto _ : state) {
        DecodePng(file.data(), file.size(), img);
        benchmark::DoNotOptimize(img.pixels.data());
    }
    // Our decode against libpng reading the same file into a plain buffer.
    struct Arg {
        const std::vector<uint8_t>* file;
        std::vector<uint8_t> rgba;
    };
    Arg arg{&file, {}};
    // Both averages are taken after the state loop has ended, so they add nothing to the
    // benchmark's own time.
    const double baseline = NsPerCall(
        [](void* p) {
            auto* a = static_cast<Arg*>(p);
            int w = 0, h = 0;
            DecodePngBaseline(a->file->data(), a->file->size(), a->rgba, w, h);
        },
        &arg, 20);
    Arg ours{&file, {}};
    const double mine = NsPerCall(
        [](void* p) {
            auto* a = static_cast<Arg*>(p);
            // This image is new in each call, so building and freeing it count towards our time;
            // the baseline keeps one rgba vector across its calls.
            DecodedImage d;
            DecodePng(a->file->data(), a->file->size(), d);
        },
        &ours, 20);
    // A value of 1.2 means our decode takes 20 percent longer than the baseline.
    state.counters["overhead_ratio"] = mine / baseline;
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_PngDecode800x600)->Unit(benchmark::kMillisecond);

void BM_PngDecodeBaseline800x600(benchmark::State& state) {
    const std::vector<uint8_t>& file = PngFile();
    std::vector<uint8_t> rgba;
    for (auto _ : state) {
        int w = 0, h = 0;
        DecodePngBaseline(file.data(), file.size(), rgba, w, h);
        benchmark::DoNotOptimize(rgba.data());
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_PngDecodeBaseline800x600)->Unit(benchmark::kMillisecond);

// A full-screen picture that is half-transparent everywhere, so every pixel blends.
CImageBuffer* HalfTransparent(CDisplay& display) {
    // The caller owns the returned image and must delete it.
    DecodedImage d;
    d.width = kWidth;
    d.height = kHeight;
    d.pixels = SpritePixels(kWidth, kHeight);
    // SpritePixels alone would leave the outer 100 columns on each side transparent and the middle
    // 400 opaque. Overwriting alpha with 0x80 gives all pixels the same half coverage and keeps
    // their colours.
    for (uint32_t& p : d.pixels) p = (p & 0x00FFFFFF) | 0x80000000u;
    return new CImageBuffer(&display, std::move(d));
}

void AlphaBlit(benchmark::State& state, bool simd) {
    Screen s;
    // Declared after the screen, so the image is destroyed before the display it was made for.
    std::unique_ptr<CImageBuffer> img(HalfTransparent(s.display));
    // The switch is global rather than per image, so it stays in force for the extra timings below
    // and must be set back to true at the end, or later benchmarks would run with it off.
    blend::SetSimdEnabled(simd);
    for (auto _ : state) {
        img->Blit(0, 0, kWidth, kHeight, 0, 0, 0xFFFFFFFF);
        benchmark::DoNotOptimize(s.display.m_pBits[0]);
    }
    // Against the memory-bandwidth floor: a plain copy of the same bytes.
    struct Arg {
        Screen* s;
        CImageBuffer* img;
    };
    Arg arg{&s, img.get()};
    const double copy = NsPerCall(
        [](void* p) {
            auto* a = static_cast<Arg*>(p);
            // One memcpy of 1,920,000 bytes covers the screen because picture and screen have the
            // same size and their rows follow each other without gaps.
            std::memcpy(a->s->display.m_pBits, a->img->Pixels(), kPixels * 4);
            benchmark::DoNotOptimize(a->s->display.m_pBits[0]);
        },
        &arg, 200);
    // The call counts differ, 200 copies against 50 blits, but NsPerCall returns time per call, so
    // the two can be divided.
    const double blit = NsPerCall(
        [](void* p) {
            auto* a = static_cast<Arg*>(p);
            a->img->Blit(0, 0, kWidth, kHeight, 0, 0, 0xFFFFFFFF);
            benchmark::DoNotOptimize(a->s->display.m_pBits[0]);
        },
        &arg, 50);
    state.counters["ratio_to_memcpy"] = blit / copy;
    state.SetItemsProcessed(state.iterations() * kPixels);
    blend::SetSimdEnabled(true);
}
void BM_AlphaBlitFullScreen(benchmark::State& state) { AlphaBlit(state, true); }
void BM_AlphaBlitFullScreenReference(benchmark::State& state) { AlphaBlit(state, false); }
BENCHMARK(BM_AlphaBlitFullScreen);
BENCHMARK(BM_AlphaBlitFullScreenReference);

void BM_OpaqueBlitFullScreen(benchmark::State& state) {
    Screen s;
    DecodedImage d;
    d.width = kWidth;
    d.height = kHeight;
    // Alpha is 0xFF in every pixel, the opposite case to HalfTransparent, with the same blit call
    // and size.
    d.pixels.assign(kPixels, 0xFF336699u);
    CImageBuffer img(&s.display, std::move(d));
    for (auto _ : state) {
        img.Blit(0, 0, kWidth, kHeight, 0, 0, 0xFFFFFFFF);
        benchmark::DoNotOptimize(s.display.m_pBits[0]);
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_OpaqueBlitFullScreen);

// A 534 x 400 picture stretched 1.5 times over the whole screen, tinted.
void BM_ZoomedBlitFullScreen(benchmark::State& state) {
    Screen s;
    DecodedImage d;
    d.width = 534;
    d.height = 400;
    d.pixels = SpritePixels(534, 400);
    CImageBuffer img(&s.display, std::move(d));
    for (auto _ : state) {
        // The scale is about 1.498 across (800 / 534) and exactly 1.5 down (600 / 400), so source
        // and screen pixels do not line up one to one on either axis.
        img.DrawQuad(0, 0, kWidth, kHeight, 0, 0, 534, 400, 0xE0FFE0C0, 0);
        benchmark::DoNotOptimize(s.display.m_pBits[0]);
    }
    // Items are screen pixels written, not the 213,600 source pixels, which keeps the rate
    // comparable with the unscaled blits.
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_ZoomedBlitFullScreen);

// 40 double-byte characters at size 24, outlined, in a colour.
const std::string& JapaneseLine() {
    // TextLine multiplies by a fixed 40 for its rate, so a changed text must keep 40 characters or
    // that factor must change too.
    static const std::string line = "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。薄暗い所で泣く";
    return line;
}

void TextLine(benchmark::State& state, bool cold) {
    Screen s;
    CGlyphFont font(&s.display, "ＭＳ ゴシック", 24);
    // The effect settings are globals, set before the first draw so that the untimed draw uses the
    // same outline as the timed ones.
    g_nFontEffect = 2;
    g_crFontEffect = 0xFF000000;
    font.DrawString(0, 100, JapaneseLine(), 0xFFFFE0A0);  // warm
    for (auto _ : state) {
        // The reset sits inside the timed loop, so the cold figure includes emptying the cache as
        // well as making the glyphs again.
        if (cold) font.ResetCache();
        font.DrawString(0, 100, JapaneseLine(), 0xFFFFE0A0);
        benchmark::DoNotOptimize(s.display.m_pBits[0]);
    }
    // Without this, text drawn by later code in the same process would still get the effect.
    g_nFontEffect = 0;
    state.SetItemsProcessed(state.iterations() * 40);
}
void BM_TextLine40WarmCache(benchmark::State& state) { TextLine(state, false); }
void BM_TextLine40ColdCache(benchmark::State& state) { TextLine(state, true); }
BENCHMARK(BM_TextLine40WarmCache)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextLine40ColdCache)->Unit(benchmark::kMicrosecond);

}  // namespace
