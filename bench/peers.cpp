// The engine's drawing beside the libraries a maintainer would otherwise
// pick, at 800 x 600, each pair timed alternately in the same run (the
// machines are noisy: only the ratio of two figures taken side by side is
// stable).  Every benchmark reports `ratio` = engine time / peer time (1.0 or
// less: at or ahead of the peer) and, where it says so, `ratio_to_copy`
// against a plain memcpy of the same bytes, the floor of any pass.
//
//   pictures, fades, masks: pixman (premultiplied a8r8g8b8, OVER / SRC with a
//   solid or an a8 mask);  glyphs: FreeType rendering into its own bitmaps,
//   drawn from a bitmap cache with the colour.
#include <benchmark/benchmark.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <pixman.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/Engine.h"
#include "engine/Settings.h"
#include "media/Display.h"
#include "media/GlyphFont.h"
#include "media/ImageBuffer.h"
#include "media/ImageDecode.h"
#include "media/PngWrite.h"
#include "platform/TextCodec.h"
#include "tests/support/DisplayFakes.h"
#include "tests/support/TempGameFolder.h"

namespace {

using benchsupport::NowNs;
using benchsupport::SpritePixels;

constexpr int kW = 800, kH = 600;
constexpr size_t kPixels = static_cast<size_t>(kW) * kH;

// The best of several rounds of each side, the sides taking turns: the
// ratio of the two bests.
template <class A, class B>
double AlternateRatio(A&& engine, B&& peer, int rounds = 15, int reps = 4) {
    double bestA = 1e300, bestB = 1e300;
    engine();
    peer();
    for (int r = 0; r < rounds; ++r) {
        double t = NowNs();
        for (int i = 0; i < reps; ++i) engine();
        bestA = std::min(bestA, NowNs() - t);
        t = NowNs();
        for (int i = 0; i < reps; ++i) peer();
        bestB = std::min(bestB, NowNs() - t);
    }
    return bestA / bestB;
}

uint32_t Premultiply(uint32_t p) {
    const uint32_t a = p >> 24;
    auto m = [a](uint32_t c) { return (c * a + 127) / 255; };
    return a << 24 | m((p >> 16) & 255) << 16 | m((p >> 8) & 255) << 8 | m(p & 255);
}

// Layer k of seven: every alpha from clear to opaque, in bands that move from
// layer to layer.
std::vector<uint32_t> MixedLayer(int k) {
    std::vector<uint32_t> px(kPixels);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const int band = ((x + 37 * k) / 50 + (y / 60)) % 4;
            const uint32_t a = band == 0 ? 0 : band == 1 ? 255 : static_cast<uint32_t>((x * 3 + y + 29 * k) & 255);
            px[static_cast<size_t>(y) * kW + x] = a << 24 | static_cast<uint32_t>((x + k * 40) & 255) << 16 |
                                                  static_cast<uint32_t>(y & 255) << 8 | static_cast<uint32_t>(k * 30);
        }
    return px;
}

struct PixmanImage {
    std::vector<uint32_t> bits;
    pixman_image_t* image = nullptr;
    PixmanImage(pixman_format_code_t format, int w, int h, std::vector<uint32_t> pixels) : bits(std::move(pixels)) {
        image = pixman_image_create_bits(format, w, h, bits.data(), w * 4);
    }
    ~PixmanImage() { pixman_image_unref(image); }
    PixmanImage(const PixmanImage&) = delete;
    PixmanImage& operator=(const PixmanImage&) = delete;
};

std::unique_ptr<PixmanImage> PremultipliedImage(const std::vector<uint32_t>& straight) {
    std::vector<uint32_t> pm(straight.size());
    std::transform(straight.begin(), straight.end(), pm.begin(), Premultiply);
    return std::make_unique<PixmanImage>(PIXMAN_a8r8g8b8, kW, kH, std::move(pm));
}

struct Screen {
    test::DisplayFakes fakes;
    CDisplay display;
    Screen() {
        fakes.Create(display, kW, kH);
        for (size_t i = 0; i < kPixels; ++i) display.m_pBits[i] = 0xFF402010u + static_cast<uint32_t>(i);
    }
};

CImageBuffer* Picture(CDisplay& display, std::vector<uint32_t> pixels) {
    DecodedImage d;
    d.width = kW;
    d.height = kH;
    d.pixels = std::move(pixels);
    return new CImageBuffer(&display, std::move(d));
}

// ---- pictures ----

void BM_SpriteBlendVsPixmanOver(benchmark::State& state) {
    Screen s;
    const std::vector<uint32_t> sprite = SpritePixels(kW, kH);
    std::unique_ptr<CImageBuffer> img(Picture(s.display, sprite));
    auto src = PremultipliedImage(sprite);
    PixmanImage dst(PIXMAN_a8r8g8b8, kW, kH, std::vector<uint32_t>(kPixels, 0xFF402010u));
    auto engine = [&] {
        img->Blit(0, 0, kW, kH, 0, 0, 0xFFFFFFFF);
        benchmark::DoNotOptimize(s.display.m_pBits[0]);
    };
    auto peer = [&] {
        pixman_image_composite32(PIXMAN_OP_OVER, src->image, nullptr, dst.image, 0, 0, 0, 0, 0, 0, kW, kH);
        benchmark::DoNotOptimize(dst.bits[0]);
    };
    for (auto _ : state) engine();
    state.counters["ratio"] = AlternateRatio(engine, peer);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SpriteBlendVsPixmanOver)->Unit(benchmark::kMicrosecond);

void BM_SevenLayersVsPixmanOver(benchmark::State& state) {
    Screen s;
    std::vector<std::unique_ptr<CImageBuffer>> layers;
    std::vector<std::unique_ptr<PixmanImage>> peerLayers;
    for (int k = 0; k < 7; ++k) {
        const std::vector<uint32_t> px = MixedLayer(k);
        layers.emplace_back(Picture(s.display, px));
        peerLayers.push_back(PremultipliedImage(px));
    }
    PixmanImage dst(PIXMAN_a8r8g8b8, kW, kH, std::vector<uint32_t>(kPixels, 0xFF402010u));
    std::vector<uint32_t> copyDst(kPixels);
    auto engine = [&] {
        for (auto& l : layers) l->Blit(0, 0, kW, kH, 0, 0, 0xFFFFFFFF);
        benchmark::DoNotOptimize(s.display.m_pBits[0]);
    };
    auto peer = [&] {
        for (auto& l : peerLayers)
            pixman_image_composite32(PIXMAN_OP_OVER, l->image, nullptr, dst.image, 0, 0, 0, 0, 0, 0, kW, kH);
        benchmark::DoNotOptimize(dst.bits[0]);
    };
    auto copy = [&] {
        for (auto& l : layers) std::memcpy(copyDst.data(), l->Pixels(), kPixels * 4);
        benchmark::DoNotOptimize(copyDst[0]);
    };
    for (auto _ : state) engine();
    state.counters["ratio"] = AlternateRatio(engine, peer);
    state.counters["ratio_to_copy"] = AlternateRatio(engine, copy);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SevenLayersVsPixmanOver)->Unit(benchmark::kMicrosecond);

// ---- transitions through the layer drawing ----

// Two pictures on layer 1 over an opaque background on layer 0, the layer
// halfway through a transition.  Opaque sides fill the screen; sprite sides
// (clear sides, soft edges, opaque middle, like a character) are narrower
// than the screen and stand at different places, so each covers part of the
// area and the background shows through.
struct LayerScene {
    static constexpr int kSpriteW = 480, kFromX = 120, kToX = 200;
    test::DisplayFakes fakes;
    TempGameFolder folder;
    CEngine engine;
    bool sprites;
    int width;  // of each side
    std::vector<uint32_t> background, a, b, rule;
    LayerScene(int kind, int vague, bool spriteSides) : sprites(spriteSides), width(spriteSides ? kSpriteW : kW) {
        fakes.Create(engine, kW, kH);
        g_nLayerCount = 7;
        engine.CreateLayerArrays();
        background = SpritePixels(kW, kH);
        for (uint32_t& p : background) p |= 0xFF000000u;  // an opaque background
        if (sprites) {
            a = SpritePixels(width, kH);
            b = SpritePixels(width, kH);
            for (uint32_t& p : b) p ^= 0x00A05030u;
        } else {
            a = background;
            b.assign(kPixels, 0xFFC86400u);
        }
        rule.resize(kPixels);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const uint32_t v = static_cast<uint32_t>((x + y) * 255 / (kW + kH));
                rule[static_cast<size_t>(y) * kW + x] = 0xFF000000u | v << 16 | v << 8 | v;
            }
        SavePng(folder.Host("bg.png"), kW, kH, background.data(), kW);
        SavePng(folder.Host("a.png"), width, kH, a.data(), width);
        SavePng(folder.Host("b.png"), width, kH, b.data(), width);
        SavePng(folder.Host("rule.png"), kW, kH, rule.data(), kW);
        if (sprites) engine.SetLayerImage("bg.png", "", 0, 0, 0, 0, 0, 1.0f, 0, 0, true, "", 0);
        engine.SetLayerImage("b.png", "", 1, 0, 0, FromX(), 0, 1.0f, 0, 0, true, "", 0);
        engine.SetLayerImage("a.png", "", 1, kind, 61, ToX(), 0, 1.0f, 0, 0, true, "rule.png", vague);
        engine.m_pLayerElapsed[1] = 31;  // halfway
    }
    int FromX() const { return sprites ? kFromX : 0; }
    int ToX() const { return sprites ? kToX : 0; }
    void Draw() {
        engine.MarkDirty(RECT{0, 0, kW, kH});
        engine.DrawAllLayers();
        benchmark::DoNotOptimize(engine.m_pBits[0]);
    }
    // The scene's ratio to pixman putting the outgoing side down (SRC, or
    // for sprites the background by SRC and the outgoing sprite OVER it) and
    // the incoming one over it through the mask.
    double RatioToPixman(pixman_image_t* mask) {
        const pixman_format_code_t sideFormat = sprites ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8;
        std::vector<uint32_t> pa(a.size()), pb(b.size());
        std::transform(a.begin(), a.end(), pa.begin(), Premultiply);
        std::transform(b.begin(), b.end(), pb.begin(), Premultiply);
        PixmanImage back(PIXMAN_x8r8g8b8, kW, kH, background);
        PixmanImage from(sideFormat, width, kH, pb);
        PixmanImage to(sideFormat, width, kH, pa);
        PixmanImage dst(PIXMAN_a8r8g8b8, kW, kH, std::vector<uint32_t>(kPixels));
        auto peer = [&] {
            if (sprites) {
                pixman_image_composite32(PIXMAN_OP_SRC, back.image, nullptr, dst.image, 0, 0, 0, 0, 0, 0, kW, kH);
                pixman_image_composite32(PIXMAN_OP_OVER, from.image, nullptr, dst.image, 0, 0, 0, 0, FromX(), 0, width,
                                         kH);
            } else {
                pixman_image_composite32(PIXMAN_OP_SRC, from.image, nullptr, dst.image, 0, 0, 0, 0, 0, 0, kW, kH);
            }
            pixman_image_composite32(PIXMAN_OP_OVER, to.image, mask, dst.image, 0, 0, ToX(), 0, ToX(), 0, width, kH);
            benchmark::DoNotOptimize(dst.bits[0]);
        };
        return AlternateRatio([&] { Draw(); }, peer);
    }
};

void FadeVsPixman(benchmark::State& state, bool sprites) {
    LayerScene scene(1, 0, sprites);
    const pixman_color_t half{0x8000, 0x8000, 0x8000, 0x8000};
    pixman_image_t* mask = pixman_image_create_solid_fill(&half);
    for (auto _ : state) scene.Draw();
    state.counters["ratio"] = scene.RatioToPixman(mask);
    pixman_image_unref(mask);
    state.SetItemsProcessed(state.iterations());
}
void BM_FadeVsPixmanSrcOverSolidMask(benchmark::State& state) { FadeVsPixman(state, false); }
BENCHMARK(BM_FadeVsPixmanSrcOverSolidMask)->Unit(benchmark::kMicrosecond);
// Two character sprites over a background.
void BM_SpriteFadeVsPixmanSrcOverSolidMask(benchmark::State& state) { FadeVsPixman(state, true); }
BENCHMARK(BM_SpriteFadeVsPixmanSrcOverSolidMask)->Unit(benchmark::kMicrosecond);

void RuleMaskVsPixman(benchmark::State& state, bool sprites) {
    LayerScene scene(18, 50, sprites);
    // The ramp of the rule halfway, as an a8 mask (four pixels per word).
    std::vector<uint32_t> maskBits(kPixels / 4);
    auto* m8 = reinterpret_cast<uint8_t*>(maskBits.data());
    for (size_t i = 0; i < kPixels; ++i) {
        const int v = static_cast<int>(scene.rule[i] & 255);
        m8[i] = static_cast<uint8_t>(std::clamp((v - 64) * 2, 0, 255));
    }
    pixman_image_t* mask = pixman_image_create_bits(PIXMAN_a8, kW, kH, maskBits.data(), kW);
    for (auto _ : state) scene.Draw();
    state.counters["ratio"] = scene.RatioToPixman(mask);
    pixman_image_unref(mask);
    // The same ramp in the alpha of a 32-bit picture, the form the engine
    // reads its rule from (four times the bytes of the a8 mask).
    std::vector<uint32_t> wideBits(kPixels);
    for (size_t i = 0; i < kPixels; ++i) wideBits[i] = static_cast<uint32_t>(m8[i]) << 24;
    pixman_image_t* wide = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, wideBits.data(), kW * 4);
    state.counters["ratio_to_argb_mask"] = scene.RatioToPixman(wide);
    pixman_image_unref(wide);
    state.SetItemsProcessed(state.iterations());
}
void BM_RuleMaskVsPixmanA8Mask(benchmark::State& state) { RuleMaskVsPixman(state, false); }
BENCHMARK(BM_RuleMaskVsPixmanA8Mask)->Unit(benchmark::kMicrosecond);
// Two character sprites over a background.
void BM_SpriteRuleMaskVsPixmanA8Mask(benchmark::State& state) { RuleMaskVsPixman(state, true); }
BENCHMARK(BM_SpriteRuleMaskVsPixmanA8Mask)->Unit(benchmark::kMicrosecond);

// ---- text ----

// 200 double-byte characters, five lines of 40.
const std::vector<std::string>& PageLines() {
    static const std::vector<std::string> lines = {
        "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。薄暗い所で泣く",
        "じめじめした所でニャーニャー泣いていた事だけは記憶している。吾輩はここで始めて人",
        "間というものを見た。しかもあとで聞くとそれは書生という人間中で一番獰悪な種族であ",
        "ったそうだ。この書生というのは時々我々を捕えて煮て食うという話である。しかしその",
        "当時は何という考もなかったから別段恐しいとも思わなかった。ただ彼の掌に載せられて",
    };
    return lines;
}
constexpr ARGB kTextColour = 0xFFFFE0A0;
constexpr int kTextSize = 24;

// The FreeType side: the same face file fontconfig gives the engine, its
// glyphs rendered anti-aliased at the text size, kept as bitmaps and drawn
// with the colour by the usual integer blend.
struct FreeTypePeer {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    struct Glyph {
        int left = 0, top = 0, width = 0, rows = 0, advance = 0;
        std::vector<uint8_t> coverage;
    };
    std::unordered_map<uint32_t, Glyph> cache;
    std::vector<uint32_t> codes[5];
    std::vector<uint32_t> target = std::vector<uint32_t>(kPixels, 0xFF402010u);

    FreeTypePeer() {
        FT_Init_FreeType(&library);
        FcInit();
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(":lang=ja:spacing=mono"));
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result;
        FcPattern* match = FcFontMatch(nullptr, pattern, &result);
        FcChar8* file = nullptr;
        if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
            FT_New_Face(library, reinterpret_cast<const char*>(file), 0, &face);
        if (match) FcPatternDestroy(match);
        FcPatternDestroy(pattern);
        if (face) FT_Set_Pixel_Sizes(face, 0, kTextSize);
        for (int i = 0; i < 5; ++i) {
            const std::string utf8 = codec::Cp932ToUtf8(PageLines()[i]);
            for (size_t k = 0; k < utf8.size();) {
                const auto c = static_cast<unsigned char>(utf8[k]);
                const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
                uint32_t cp = n == 1 ? c : c & (0xFF >> (n + 1));
                for (int j = 1; j < n; ++j) cp = cp << 6 | (static_cast<unsigned char>(utf8[k + j]) & 0x3F);
                codes[i].push_back(cp);
                k += static_cast<size_t>(n);
            }
        }
    }
    ~FreeTypePeer() {
        if (face) FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    Glyph Render(uint32_t code, int32_t flags) {
        Glyph g;
        if (!face || FT_Load_Char(face, code, FT_LOAD_RENDER | flags) != 0) return g;
        const FT_Bitmap& bm = face->glyph->bitmap;
        g.left = face->glyph->bitmap_left;
        g.top = face->glyph->bitmap_top;
        g.width = static_cast<int>(bm.width);
        g.rows = static_cast<int>(bm.rows);
        g.advance = static_cast<int>(face->glyph->advance.x >> 6);
        g.coverage.resize(static_cast<size_t>(g.width) * g.rows);
        for (int y = 0; y < g.rows; ++y)
            std::memcpy(g.coverage.data() + static_cast<size_t>(y) * g.width, bm.buffer + y * bm.pitch,
                        static_cast<size_t>(g.width));
        return g;
    }
    void DrawGlyph(const Glyph& g, int x, int baseline) {
        const uint32_t cr = (kTextColour >> 16) & 255, cg = (kTextColour >> 8) & 255, cb = kTextColour & 255;
        for (int y = 0; y < g.rows; ++y) {
            const int ty = baseline - g.top + y;
            if (ty < 0 || ty >= kH) continue;
            const uint8_t* cov = g.coverage.data() + static_cast<size_t>(y) * g.width;
            uint32_t* row = target.data() + static_cast<size_t>(ty) * kW;
            for (int i = 0; i < g.width; ++i) {
                const int tx = x + g.left + i;
                const uint32_t a = cov[i];
                if (a == 0 || tx < 0 || tx >= kW) continue;
                if (a == 255) {
                    row[tx] = 0xFF000000u | cr << 16 | cg << 8 | cb;
                    continue;
                }
                const uint32_t d = row[tx];
                auto mix = [a](uint32_t s, uint32_t dc) {
                    const uint32_t t = s * a + dc * (255 - a) + 128;
                    return (t + (t >> 8)) >> 8;
                };
                row[tx] =
                    0xFF000000u | mix(cr, (d >> 16) & 255) << 16 | mix(cg, (d >> 8) & 255) << 8 | mix(cb, d & 255);
            }
        }
    }
    void DrawPage() {
        for (int line = 0; line < 5; ++line) {
            int x = 40;
            const int baseline = 100 + line * 30 + kTextSize - 4;
            for (uint32_t code : codes[line]) {
                auto it = cache.find(code);
                if (it == cache.end()) it = cache.emplace(code, Render(code, FT_LOAD_DEFAULT)).first;
                DrawGlyph(it->second, x, baseline);
                x += it->second.advance;
            }
        }
        benchmark::DoNotOptimize(target[0]);
    }
    void RenderPage(int32_t flags) {
        for (const auto& line : codes)
            for (uint32_t code : line) benchmark::DoNotOptimize(Render(code, flags).advance);
    }
};

struct TextScreen {
    Screen screen;
    CGlyphFont font{&screen.display, "ＭＳ ゴシック", kTextSize};
    explicit TextScreen(int effect) {
        g_nFontEffect = effect;
        g_crFontEffect = 0xFF000000;
        DrawPage();
    }
    ~TextScreen() { g_nFontEffect = 0; }
    void DrawPage() {
        for (int line = 0; line < 5; ++line) font.DrawString(40, 100 + line * 30, PageLines()[line], kTextColour);
        benchmark::DoNotOptimize(screen.display.m_pBits[0]);
    }
};

void BM_TextPageVsFreeTypeCache(benchmark::State& state) {
    TextScreen text(0);
    FreeTypePeer peer;
    for (auto _ : state) text.DrawPage();
    state.counters["ratio"] = AlternateRatio([&] { text.DrawPage(); }, [&] { peer.DrawPage(); });
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_TextPageVsFreeTypeCache)->Unit(benchmark::kMicrosecond);

void BM_OutlinedTextPage(benchmark::State& state) {
    TextScreen outlined(2);
    FreeTypePeer peer;
    for (auto _ : state) outlined.DrawPage();
    state.counters["ratio"] = AlternateRatio([&] { outlined.DrawPage(); }, [&] { peer.DrawPage(); });
    // Against the plain page drawn by the same engine.
    TextScreen plain(0);
    state.counters["ratio_to_plain"] = AlternateRatio(
        [&] {
            g_nFontEffect = 2;
            outlined.DrawPage();
        },
        [&] {
            g_nFontEffect = 0;
            plain.DrawPage();
        });
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_OutlinedTextPage)->Unit(benchmark::kMicrosecond);

void BM_ColdTextPageVsFreeType(benchmark::State& state) {
    TextScreen text(0);
    FreeTypePeer peer;
    auto engine = [&] {
        text.font.ResetCache();
        text.DrawPage();
    };
    for (auto _ : state) engine();
    state.counters["ratio"] = AlternateRatio(
        engine, [&] { peer.RenderPage(FT_LOAD_DEFAULT); }, 5, 1);
    // The engine's render is monochrome at four times the size, then reduced:
    // FreeType doing that same render is the like-for-like peer.
    if (peer.face) FT_Set_Pixel_Sizes(peer.face, 0, 4 * kTextSize);
    state.counters["ratio_to_4x_mono"] = AlternateRatio(
        engine, [&] { peer.RenderPage(FT_LOAD_TARGET_MONO); }, 5, 1);
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_ColdTextPageVsFreeType)->Unit(benchmark::kMicrosecond);

}  // namespace
