// The screen effects: the SCREEN command's entry in every state (effects
// off, skipping, demo lag, lengths of 0 and below), the switch between
// effects and what each keeps, and every full-screen effect drawn at chosen
// frames on small screens against pixels worked out from its formula.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "base/Random.h"
#include "engine/Engine.h"
#include "engine/Settings.h"
#include "media/BlendSpans.h"
#include "media/ImageBlend.h"
#include "media/ImageBuffer.h"
#include "media/Paths.h"
#include "scene/EffectKernels.h"
#include "script/ScriptData.h"
#include "script/ScriptParser.h"
#include "support/DisplayFakes.h"
#include "support/ImageFixtures.h"
#include "support/TempGameFolder.h"

namespace {

constexpr uint32_t kBlack = 0xFF000000;

// A picture whose every pixel differs from its neighbours.
uint32_t Pattern(int x, int y) {
    return 0xFF000000u | static_cast<uint32_t>((x * 7 + y * 3) & 0xFF) << 16 |
           static_cast<uint32_t>((y * 5 + 40) & 0xFF) << 8 | static_cast<uint32_t>((x * 3 + 11) & 0xFF);
}

// An engine on a screen of its own size with the pattern as its background.
class EffectScene {
public:
    EffectScene(int w, int h) : W(w), H(h) {
        created = fakes.Create(engine, w, h);
        g_nLayerCount = 7;
        engine.CreateLayerArrays();
        std::vector<uint32_t> pixels;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) pixels.push_back(Pattern(x, y));
        folder.Write("bg.png", testsupport::BuildPngRgba(w, h, pixels));
        engine.SetLayerImage("bg.png", "", 0, 0, 0, 0, 0, 1.0f, 0, 0, false, "", 0);
    }
    // What the frame render does under the message window.
    void Compose() {
        engine.MarkDirty(RECT{0, 0, W, H});
        engine.ClearDirtyPixels();
        if (engine.m_pCapture.empty()) engine.DrawAllLayers();
        engine.DrawScreenTransition();
    }
    uint32_t Pixel(int x, int y) const { return engine.m_pBits[static_cast<size_t>(y) * W + x]; }
    std::vector<uint32_t> Frame() const {
        return std::vector<uint32_t>(engine.m_pBits, engine.m_pBits + static_cast<size_t>(W) * H);
    }
    // The wait of an effect at count of frames, without running its steps.
    void At(int mode, int count, int frames) {
        engine.m_nMode = mode;
        engine.m_nWaitCount = count;
        engine.m_nWaitFrames = frames;
    }

    int W, H;
    bool created = false;
    test::DisplayFakes fakes;
    TempGameFolder folder;
    CEngine engine;
};

// A solid fill of the pattern pixel with colour c at alpha a, as the
// solid rectangle primitive blends it.
uint32_t Covered(uint32_t under, uint32_t c, uint32_t a) {
    uint32_t p = under;
    blend::SolidSpanScalar(&p, 1, (c & 0xFFFFFF) | a << 24, static_cast<int>(a * 256 / 255));
    return p;
}

// The same pixel under a shaded triangle of the one opaque colour c.
uint32_t Shaded(uint32_t under, uint32_t c) {
    blend::ShadeSpan span{};
    for (int k = 0; k < 4; ++k) span.value[k] = blend::Wrap16(static_cast<int>((c >> (8 * k)) & 0xFF) * 128);
    uint32_t p = under;
    blend::ShadeSpanScalar(&p, 1, span);
    return p;
}

// ---- the entry ----

TEST(ScreenEffects, StartTransitionInEveryState) {
    struct Row {
        const char* what;
        bool off, skipping, demo;
        int lag;
        bool out;
        int frames;
        int mode, waitFrames, effect, lagAfter;
    };
    const Row rows[] = {
        {"OUT waits", false, false, false, 0, true, 30, MODE_EFFECT_OUT, 30, 1, 0},
        {"IN waits", false, false, false, 0, false, 30, MODE_EFFECT_IN, 30, 1, 0},
        {"OUT with effects off: at once", true, false, false, 0, true, 30, MODE_RUN, -1, 1, 0},
        {"IN with effects off: cleared", true, false, false, 0, false, 30, MODE_RUN, -1, 0, 0},
        {"OUT while skipping", false, true, false, 0, true, 30, MODE_RUN, -1, 1, 0},
        {"IN while skipping", false, true, false, 0, false, 30, MODE_RUN, -1, 0, 0},
        {"OUT of no length", false, false, false, 0, true, 0, MODE_RUN, -1, 1, 0},
        {"IN of no length", false, false, false, 0, false, 0, MODE_RUN, -1, 0, 0},
        {"OUT of negative length", false, false, false, 0, true, -5, MODE_RUN, -1, 1, 0},
        {"IN of negative length ends the effect", false, false, false, 0, false, -5, MODE_RUN, -1, 0, 0},
        {"demo pays back half at most", false, false, true, 20, true, 30, MODE_EFFECT_OUT, 15, 1, 5},
        {"demo pays back all it can", false, false, true, 3, false, 30, MODE_EFFECT_IN, 27, 1, 0},
        {"demo mode ignores switched-off effects", true, false, true, 0, true, 10, MODE_EFFECT_OUT, 10, 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EffectScene s(16, 16);
        ASSERT_TRUE(s.created);
        s.engine.m_nScreenEffect = 1;  // an OUT before this one
        s.engine.m_nWaitFrames = -1;
        s.engine.m_nConfig[CONFIG_SKEF] = row.off ? 1 : 0;
        s.engine.m_bSkip = row.skipping;
        s.engine.m_nConfig[CONFIG_SKNW] = 1;
        s.engine.m_bDemo = row.demo;
        s.engine.m_nLagFrames = row.lag;
        s.engine.StartTransition(row.out, 1, row.frames, -1, 0, 1);
        EXPECT_EQ(s.engine.m_nMode, row.mode);
        EXPECT_EQ(s.engine.m_nWaitFrames, row.waitFrames);
        EXPECT_EQ(s.engine.m_nScreenEffect, row.effect);
        EXPECT_EQ(s.engine.m_nLagFrames, row.lagAfter);
    }
}

TEST(ScreenEffects, TheColourIsSwappedAndAnInLeavesTheStateAlone) {
    EffectScene s(16, 16);
    s.engine.StartTransition(true, 22, 0, 2, 0x112233, 2);
    EXPECT_EQ(s.engine.m_crEffect, 0xFF332211u);
    EXPECT_EQ(s.engine.m_nEffectLayer, 2);
    EXPECT_EQ(s.engine.m_nEffectLevel, 2);
    EXPECT_EQ(s.engine.m_nScreenEffect, 22);
    // An immediate IN only ends the effect.
    s.engine.StartTransition(false, 1, 0, 5, 0x445566, 0);
    EXPECT_EQ(s.engine.m_nScreenEffect, 0);
    EXPECT_EQ(s.engine.m_crEffect, 0xFF332211u);
    EXPECT_EQ(s.engine.m_nEffectLayer, 2);
    EXPECT_EQ(s.engine.m_nEffectLevel, 2);
}

TEST(ScreenEffects, AnEffectModeWithoutLengthEndsAtOnce) {
    for (int mode : {MODE_EFFECT_OUT, MODE_EFFECT_IN}) {
        EffectScene s(16, 16);
        s.engine.m_nScreenEffect = 1;
        s.engine.m_nWaitFrames = 0;
        s.engine.SetMode(mode);
        EXPECT_EQ(s.engine.UpdateWait(1, 0, 0), 1);
        EXPECT_EQ(s.engine.m_nMode, MODE_RUN);
        // Leaving the IN mode ends the effect; the OUT effect stays.
        EXPECT_EQ(s.engine.m_nScreenEffect, mode == MODE_EFFECT_IN ? 0 : 1);
    }
}

TEST(ScreenEffects, TheScreenCommandFromAParsedScript) {
    EffectScene s(16, 16);
    auto parsed = ParseScriptText(
        "<SCREEN EFFECT=\"FADE\" DIR=\"OUT\" TIME=\"5+5\" COLOR=\"0000FF\" PLACE=\"PERSON3\" LEVEL=\"HIGH\">\n"
        "<SCREEN EFFECT=\"FADE\" DIR=\"IN\" TIME=\"0\">\n"
        "<SCREEN EFFECT=\"SNOW_LOW\" DIR=\"OUT\" TIME=\"-5\">\n"
        "<SCREEN EFFECT=\"FADE\" DIR=\"IN\" TIME=\"-5\">\n"
        "<KEYWAIT>");
    ASSERT_TRUE(parsed);
    Owned<CScriptData> script(parsed.release());
    s.engine.RunScript(std::move(script), "scenario\\main.adv", 0, false);
    s.engine.SetMode(MODE_RUN);
    s.engine.StepScript(1, 0, 0);
    EXPECT_EQ(s.engine.m_nMode, MODE_EFFECT_OUT);
    EXPECT_EQ(s.engine.m_nWaitFrames, 10);
    EXPECT_EQ(s.engine.m_nScreenEffect, 1);
    EXPECT_EQ(s.engine.m_crEffect, 0xFFFF0000u);  // red
    EXPECT_EQ(s.engine.m_nEffectLayer, 3);
    EXPECT_EQ(s.engine.m_nEffectLevel, 2);
    // Ten frames of the fade, one more to show its end; then the three
    // commands without length run through to the click wait.
    for (int i = 0; i < 11; ++i) s.engine.StepScript(1, 0, 0);
    for (int i = 0; i < 5 && s.engine.m_nMode != MODE_CLICK_LINE; ++i) s.engine.StepScript(1, 0, 0);
    EXPECT_EQ(s.engine.m_nMode, MODE_CLICK_LINE);
    EXPECT_EQ(s.engine.m_nScreenEffect, 0);
}

// ---- fade and wipes ----

TEST(ScreenEffects, FadeOutGoesFromUntouchedToTheColourAndStays) {
    EffectScene s(16, 12);
    s.engine.StartTransition(true, 1, 30, -1, 0x000000, 1);
    ASSERT_EQ(s.engine.m_nMode, MODE_EFFECT_OUT);
    // count -> alpha trunc(255 (count - 1) / 29)
    for (int count = 1; count <= 30; ++count) {
        s.engine.UpdateWait(1, 0, 0);
        ASSERT_EQ(s.engine.m_nWaitCount, count);
        s.Compose();
        const uint32_t a = static_cast<uint32_t>(255.0 * (count - 1) / 29);
        ASSERT_EQ(s.Pixel(5, 7), Covered(Pattern(5, 7), kBlack, a)) << count;
    }
    EXPECT_EQ(s.Pixel(3, 3), kBlack);
    s.engine.UpdateWait(1, 0, 0);  // the last state was drawn: back to rows
    EXPECT_EQ(s.engine.m_nMode, MODE_RUN);
    s.Compose();
    EXPECT_EQ(s.Pixel(3, 3), kBlack);
    // In again: falling to nothing, and the effect ends with the mode.
    s.engine.StartTransition(false, 1, 10, -1, 0x000000, 1);
    s.engine.UpdateWait(4, 0, 0);
    s.Compose();
    EXPECT_EQ(s.Pixel(3, 3), Covered(Pattern(3, 3), kBlack, static_cast<uint32_t>(255.0 * (1.0 - 3.0 / 9))));
    s.engine.UpdateWait(6, 0, 0);
    s.engine.UpdateWait(1, 0, 0);
    EXPECT_EQ(s.engine.m_nMode, MODE_RUN);
    EXPECT_EQ(s.engine.m_nScreenEffect, 0);
    s.Compose();
    EXPECT_EQ(s.Pixel(3, 3), Pattern(3, 3));
}

// Which lines a blind covers at progress p, from the formula.
std::vector<bool> BlindLines(int D, double p, bool grown, bool far) {
    const int s = (D + 31) / 32;
    std::vector<bool> covered(static_cast<size_t>(D), false);
    for (int i = 0; i < 32; ++i) {
        const int v = std::clamp(static_cast<int>(2 * s * p) - i * s / 32, 0, s);
        int a = grown ? i * s : i * s + v, b = grown ? i * s + v : (i + 1) * s;
        if (far) {
            const int e = 32 * s - b;
            b = 32 * s - a;
            a = e;
        }
        for (int e = std::max(a, 0); e < std::min(b, D); ++e) covered[static_cast<size_t>(e)] = true;
    }
    return covered;
}

TEST(ScreenEffects, BlindWipesAtHalfTimeAndAQuarter) {
    struct Row {
        int effect;
        int mode;
        int count, frames;
    };
    // (count - 1) / (frames - 1): 0.5 and 0.25.
    const Row rows[] = {{7, MODE_EFFECT_OUT, 16, 31}, {6, MODE_EFFECT_OUT, 16, 31}, {8, MODE_EFFECT_IN, 16, 31},
                        {9, MODE_EFFECT_IN, 6, 21},   {7, MODE_EFFECT_IN, 6, 21},   {9, MODE_EFFECT_OUT, 6, 21}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.effect * 100 + row.mode);
        const bool vertical = row.effect == 6 || row.effect == 7;
        EffectScene s(vertical ? 4 : 600, vertical ? 600 : 4);
        s.engine.StartTransition(row.mode == MODE_EFFECT_OUT, row.effect, row.frames, -1, 0x00FF00, 1);
        s.At(row.mode, row.count, row.frames);
        s.Compose();
        const double p = (row.count - 1.0) / (row.frames - 1.0);
        const std::vector<bool> lines =
            BlindLines(600, p, row.mode == MODE_EFFECT_OUT, row.effect == 6 || row.effect == 8);
        for (int e = 0; e < 600; ++e) {
            const int x = vertical ? 1 : e, y = vertical ? e : 2;
            ASSERT_EQ(s.Pixel(x, y), lines[static_cast<size_t>(e)] ? 0xFF00FF00u : Pattern(x, y)) << e;
        }
    }
    // A worked case: DOWN at half time covers all of band 0 and the
    // first 19 - 19 i / 32 rows of band i.
    const std::vector<bool> down = BlindLines(600, 0.5, true, false);
    EXPECT_TRUE(down[18]);
    EXPECT_TRUE(down[19 * 31 + 19 - 18 - 1]);
    EXPECT_FALSE(down[19 * 31 + 19 - 18]);
}

TEST(ScreenEffects, ScrollWipeUpAtFourFifthsReachesTheTop) {
    for (bool in : {false, true}) {
        EffectScene s(8, 40);
        s.engine.StartTransition(!in, 2, 11, -1, 0x000000, 1);
        s.At(in ? MODE_EFFECT_IN : MODE_EFFECT_OUT, 9, 11);  // p = 0.8: e1 = 40, e0 = 30
        s.Compose();
        // OUT: gradient clear (top) to black over rows 0..9, black below.
        // IN: black above going clear, nothing below.
        for (int y = 10; y < 40; ++y) EXPECT_EQ(s.Pixel(3, y), in ? Pattern(3, y) : kBlack) << y;
        int previous = in ? -1 : 256;
        for (int y = 0; y < 10; ++y) {
            const int green = static_cast<int>((s.Pixel(3, y) >> 8) & 0xFF);
            const int under = static_cast<int>((Pattern(3, y) >> 8) & 0xFF);
            // The share of the pattern left grows (OUT: shrinks) down the edge.
            const int share = under ? green * 256 / under : 0;
            if (in)
                EXPECT_GE(share, previous) << y;
            else
                EXPECT_LE(share, previous) << y;
            previous = share;
        }
    }
}

TEST(ScreenEffects, SpotClosesFromClearToCovered) {
    EffectScene s(64, 48);
    s.engine.StartTransition(true, 14, 11, -1, 0x0000FF, 1);
    s.At(MODE_EFFECT_OUT, 1, 11);  // q = 0: inside the clear circle
    s.Compose();
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) ASSERT_EQ(s.Pixel(x, y), Pattern(x, y)) << x << "," << y;
    s.At(MODE_EFFECT_OUT, 6, 11);  // q = 0.5: clear within 16 of the centre, covered beyond 32
    s.Compose();
    EXPECT_EQ(s.Pixel(32, 24), Pattern(32, 24));
    EXPECT_EQ(s.Pixel(40, 30), Pattern(40, 30));
    EXPECT_EQ(s.Pixel(0, 0), Shaded(Pattern(0, 0), 0xFFFF0000u));
    EXPECT_EQ(s.Pixel(63, 47), Shaded(Pattern(63, 47), 0xFFFF0000u));
    EXPECT_NE(s.Pixel(32 + 24, 24), Pattern(32 + 24, 24));  // in the soft edge
    s.At(MODE_EFFECT_OUT, 11, 11);                          // q = 1: covered everywhere
    s.Compose();
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) ASSERT_EQ(s.Pixel(x, y), Shaded(Pattern(x, y), 0xFFFF0000u)) << x << "," << y;
}

// ---- mosaic ----

TEST(ScreenEffects, MosaicBlocks) {
    {
        // q = 0 leaves the picture; q = 1 on 102 x 102: four blocks of 51.
        EffectScene s(102, 102);
        s.engine.StartTransition(true, 15, 11, -1, 0, 1);
        s.At(MODE_EFFECT_OUT, 1, 11);
        s.Compose();
        for (int y = 0; y < 102; ++y)
            for (int x = 0; x < 102; ++x) ASSERT_EQ(s.Pixel(x, y), Pattern(x, y));
        s.At(MODE_RUN, 0, 0);
        s.Compose();
        for (int y = 0; y < 102; ++y)
            for (int x = 0; x < 102; ++x) ASSERT_EQ(s.Pixel(x, y), Pattern(x / 51 * 51, y / 51 * 51));
    }
    {
        // In place equals the formula read out of a copy, at q = 0.5 (k = 26).
        EffectScene s(64, 48);
        s.engine.StartTransition(true, 15, 11, -1, 0, 1);
        s.At(MODE_EFFECT_OUT, 6, 11);
        s.Compose();
        const int nx = static_cast<int>(64 / 26.0), ny = static_cast<int>(48 / 26.0);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                ASSERT_EQ(s.Pixel(x, y), Pattern(x * nx / 64 * 64 / nx, y * ny / 48 * 48 / ny));
        // Switched off: no mosaic.
        s.engine.m_nConfig[CONFIG_SKEF] = 1;
        s.Compose();
        EXPECT_EQ(s.Frame()[64 * 10 + 33], Pattern(33, 10));
    }
    {
        // A screen under 51 pixels keeps one block instead of dividing by 0.
        EffectScene s(20, 12);
        s.engine.StartTransition(true, 15, 0, -1, 0, 1);
        s.Compose();
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 20; ++x) ASSERT_EQ(s.Pixel(x, y), Pattern(0, 0));
    }
}

// ---- flash and negative ----

TEST(ScreenEffects, FlashAndNegativeTables) {
    uint8_t t[256];
    fx::FlashTable(1.0, t);
    EXPECT_EQ(t[100], 200);
    EXPECT_EQ(t[200], 255);
    EXPECT_EQ(t[0], 0);
    fx::FlashTable(0.5, t);
    EXPECT_EQ(t[100], 150);
    EXPECT_EQ(t[171], 255);
    fx::NegativeTable(1.0, t);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(t[i], 255 - i);
    fx::NegativeTable(0.5, t);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(t[i], 127);
    fx::NegativeTable(0.0, t);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(t[i], i);
}

TEST(ScreenEffects, FlashAndNegativeOnTheScreen) {
    for (int effect : {19, 20}) {
        EffectScene s(16, 12);
        s.engine.StartTransition(true, effect, 5, -1, 0, 1);
        s.At(MODE_EFFECT_OUT, 3, 5);  // q = 0.5
        s.Compose();
        uint8_t t[256];
        if (effect == 19)
            fx::FlashTable(0.5, t);
        else
            fx::NegativeTable(0.5, t);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x) {
                const uint32_t p = Pattern(x, y);
                const uint32_t want = (p & 0xFF000000u) | uint32_t{t[(p >> 16) & 0xFF]} << 16 |
                                      uint32_t{t[(p >> 8) & 0xFF]} << 8 | t[p & 0xFF];
                ASSERT_EQ(s.Pixel(x, y), want);
            }
        s.engine.m_nConfig[CONFIG_SKEF] = 1;  // switched off: not drawn
        s.Compose();
        EXPECT_EQ(s.Pixel(4, 4), Pattern(4, 4));
    }
}

// ---- blurs ----

// The blur formulas read out of a captured frame (B, G, R; alpha of dst).
std::vector<uint32_t> BlurReference(int effect, const std::vector<uint32_t>& cap, const std::vector<uint32_t>& dst,
                                    int W, int H, double q, int w, int L) {
    auto at = [&](int x, int y) {
        return cap[static_cast<size_t>(std::clamp(y, 0, H - 1)) * W + std::clamp(x, 0, W - 1)];
    };
    auto ch = [](uint32_t p, int c) { return static_cast<int>((p >> (8 * c)) & 0xFF); };
    std::vector<uint32_t> out(dst.size());
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const uint32_t d = dst[static_cast<size_t>(y) * W + x];
            uint32_t result = d & 0xFF000000u;
            for (int c = 0; c < 3; ++c) {
                int v;
                if (effect == 16) {
                    const int r = static_cast<int>(((8 << L) - 1) * q);
                    const int S = ch(at(x - r, y), c) + ch(at(x + r, y), c) + ch(at(x, y - r), c) + ch(at(x, y + r), c);
                    v = (S * w + ch(d, c) * 4 * (256 - w)) >> 10;
                } else if (effect == 17) {
                    const int Z = 32 << L, cx = W / 2, cy = H / 2;
                    const double kx = cx / (cx + Z * q), ky = cy / (cy + Z * q * H / W);
                    const int sx = static_cast<int>((x - cx) * kx) + cx, sy = static_cast<int>((y - cy) * ky) + cy;
                    v = ((ch(at(x, y), c) + ch(at(sx, sy), c)) * w + ch(d, c) * 2 * (256 - w)) >> 9;
                } else {
                    const int r = static_cast<int>(((16 << L) - 1) * q);
                    v = ((ch(at(x - r, y), c) + ch(at(x + r, y), c)) * w + ch(d, c) * 2 * (256 - w)) >> 9;
                }
                result |= static_cast<uint32_t>(v) << (8 * c);
            }
            out[static_cast<size_t>(y) * W + x] = result;
        }
    return out;
}

TEST(ScreenEffects, BlursFollowTheirFormulasAndFeedBack) {
    for (int effect : {16, 17, 18}) {
        SCOPED_TRACE(effect);
        EffectScene s(40, 30);
        s.engine.StartTransition(true, effect, 9, -1, 0, 1);
        // The capture holds the composed layers.
        ASSERT_EQ(s.engine.m_pCapture.size(), 40u * 30u);
        std::vector<uint32_t> pattern;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) pattern.push_back(Pattern(x, y));
        EXPECT_EQ(s.engine.m_pCapture, pattern);
        // OUT at q = 0.5: the layers are not drawn (the capture stands for
        // them); the cleared screen takes no weight.
        s.At(MODE_EFFECT_OUT, 5, 9);
        std::vector<uint32_t> cleared(40 * 30, 0);
        s.Compose();
        std::vector<uint32_t> want = BlurReference(effect, pattern, cleared, 40, 30, 0.5, 256, 1);
        ASSERT_EQ(s.Frame(), want);
        EXPECT_EQ(s.engine.m_pCapture, want);
        // The next frame blurs the blurred picture.
        s.Compose();
        EXPECT_EQ(s.Frame(), BlurReference(effect, want, cleared, 40, 30, 0.5, 256, 1));
        // IN at q = 0.25: the layers drawn, weighed against the capture.
        const std::vector<uint32_t> cap = s.engine.m_pCapture;
        s.engine.m_nEffectLevel = 2;
        s.At(MODE_EFFECT_IN, 7, 9);
        s.Compose();
        EXPECT_EQ(s.Frame(), BlurReference(effect, cap, pattern, 40, 30, 0.25, 64, 2));
        // Switched off: the layers and nothing more.
        s.engine.m_nConfig[CONFIG_SKEF] = 1;
        s.Compose();
        EXPECT_EQ(s.Frame(), pattern);
    }
}

TEST(ScreenEffects, ABlurWithoutCaptureDrawsNothing) {
    // No display: the capture cannot be made, and nothing is drawn.
    test::DisplayFakes fakes;
    CEngine engine;
    engine.SetScreenEffect(16);
    EXPECT_EQ(engine.m_nScreenEffect, 16);
    EXPECT_TRUE(engine.m_pCapture.empty());
    engine.DrawScreenTransition();
    // With a display and the capture taken away.
    EffectScene s(16, 12);
    s.engine.StartTransition(true, 18, 0, -1, 0, 1);
    s.engine.m_pCapture.clear();
    s.Compose();
    EXPECT_EQ(s.Pixel(5, 5), Pattern(5, 5));  // the layers, drawn by the render
}

TEST(ScreenEffects, TheRenderLeavesTheLayersToTheCapture) {
    EffectScene s(16, 12);
    s.engine.StartTransition(true, 18, 0, -1, 0, 0);
    // The layers change, but the blur shows what was captured.
    s.engine.SetLayerImage("", "", 0, 0, 0, 0, 0, 1.0f, 0, 0, false, "", 0);
    s.engine.MarkDirty(RECT{0, 0, 16, 12});
    s.engine.Render(0, 0);
    EXPECT_NE(s.Pixel(5, 5), 0u);
    EXPECT_EQ(s.Pixel(5, 5) & 0xFFFFFF, BlurReference(18, s.engine.m_pCapture, std::vector<uint32_t>(192, 0), 16, 12,
                                                      1.0, 256, 0)[12 * 0 + 5 * 16 + 5] &
                                            0xFFFFFF);
}

TEST(ScreenEffects, BlurKernelsSimdMatchScalar) {
    std::mt19937 gen(7);
    const int W = 37;
    std::vector<uint32_t> rows[4], dst(W), ref(W);
    std::vector<int> columns[4];
    for (int k = 0; k < 4; ++k) {
        for (int x = 0; x < W; ++x) {
            rows[k].push_back(gen());
            columns[k].push_back(static_cast<int>(gen() % W));
        }
    }
    const bool was = blend::SimdEnabled();
    for (int w : {0, 1, 64, 128, 255, 256}) {
        for (auto& p : dst) p = gen();
        const fx::BlurTap two[2] = {{rows[0].data(), columns[0].data()}, {rows[1].data(), columns[1].data()}};
        const fx::BlurTap four[4] = {{rows[0].data(), columns[0].data()},
                                     {rows[1].data(), columns[1].data()},
                                     {rows[2].data(), columns[2].data()},
                                     {rows[3].data(), columns[3].data()}};
        for (int taps : {2, 4}) {
            std::vector<uint32_t> fast = dst;
            ref = dst;
            blend::SetSimdEnabled(true);
            if (taps == 2) {
                fx::BlurTwoFast(fast.data(), 3, W - 2, two, w);
                fx::BlurTwoScalar(ref.data(), 3, W - 2, two, w);
            } else {
                fx::BlurFourFast(fast.data(), 3, W - 2, four, w);
                fx::BlurFourScalar(ref.data(), 3, W - 2, four, w);
            }
            ASSERT_EQ(fast, ref) << w << " " << taps;
        }
    }
    blend::SetSimdEnabled(was);
}

// ---- the switch ----

TEST(ScreenEffects, BlursAndParticlesGoOnWhenAskedAgain) {
    EffectScene s(32, 24);
    s.folder.Write("system/particle/snow.png", testsupport::BuildPngRgba(32, 32, std::vector<uint32_t>(1024, ~0u)));
    s.engine.SetScreenEffect(32);
    ASSERT_EQ(s.engine.m_pParticles.size(), 300u);
    ASSERT_TRUE(s.engine.m_pParticleImage && s.engine.m_pParticleImage->HasPixels());
    s.engine.m_pParticles[0] = 12345;
    s.engine.StartTransition(true, 32, 30, -1, 0, 1);
    EXPECT_EQ(s.engine.m_pParticles[0], 12345);  // the same flakes
    // FADE asked again starts afresh; another effect frees everything.
    s.engine.SetScreenEffect(16);
    ASSERT_FALSE(s.engine.m_pCapture.empty());
    s.engine.m_pCapture[0] = 7;
    s.engine.SetScreenEffect(16);
    EXPECT_EQ(s.engine.m_pCapture[0], 7u);
    EXPECT_TRUE(s.engine.m_pParticles.empty());
    EXPECT_FALSE(s.engine.m_pParticleImage);
    s.engine.SetScreenEffect(1);
    EXPECT_TRUE(s.engine.m_pCapture.empty());
}

TEST(ScreenEffects, EachEffectMakesItsRecords) {
    EffectScene s(200, 100);
    rnd::Seed(99);
    s.engine.SetScreenEffect(25);
    EXPECT_EQ(s.engine.m_pParticles, (std::vector<int>{0, 0}));
    s.engine.SetScreenEffect(30);
    ASSERT_EQ(s.engine.m_pParticles.size(), 60u);
    for (size_t k = 0; k < 60; k += 3) {
        EXPECT_TRUE(s.engine.m_pParticles[k] >= 0 && s.engine.m_pParticles[k] <= 200);
        EXPECT_TRUE(s.engine.m_pParticles[k + 1] >= 0 && s.engine.m_pParticles[k + 1] <= 100);
        EXPECT_TRUE(s.engine.m_pParticles[k + 2] >= 0 && s.engine.m_pParticles[k + 2] <= 50);
    }
    // The same generator state gives the same first ring.
    rnd::Seed(99);
    const int x = static_cast<int>(int64_t{rnd::Rand()} * 200 / 32767);
    const int y = static_cast<int>(int64_t{rnd::Rand()} * 100 / 32767);
    const int r = static_cast<int>(int64_t{rnd::Rand()} * 100 / 2 / 32767);
    s.engine.SetScreenEffect(0);
    rnd::Seed(99);
    s.engine.SetScreenEffect(30);
    EXPECT_EQ(s.engine.m_pParticles[0], x);
    EXPECT_EQ(s.engine.m_pParticles[1], y);
    EXPECT_EQ(s.engine.m_pParticles[2], r);
    // Rain starts above the screen.
    s.engine.SetScreenEffect(31);
    ASSERT_EQ(s.engine.m_pParticles.size(), 300u);
    for (size_t k = 0; k < 300; k += 3) {
        EXPECT_TRUE(s.engine.m_pParticles[k + 1] <= 0 && s.engine.m_pParticles[k + 1] >= -150);
        EXPECT_TRUE(s.engine.m_pParticles[k + 2] >= 0 && s.engine.m_pParticles[k + 2] <= 200);
    }
    EXPECT_FALSE(s.engine.m_pParticleImage);
}

TEST(ScreenEffects, ParticleTexturesAndTheBaseFolder) {
    EffectScene s(32, 24);
    testsupport::Tim2Spec tim;
    tim.width = 2;
    tim.height = 2;
    tim.image.assign(16, 0xFF);
    s.folder.Write("system/particle/sakura.TM2", testsupport::BuildTim2(tim));
    SetBaseFolder("scenario\\sub\\x.adv");
    // Only the TIM2 file: it is taken.
    s.engine.SetScreenEffect(33);
    ASSERT_TRUE(s.engine.m_pParticleImage);
    EXPECT_EQ(s.engine.m_pParticleImage->m_nWidth, 2);
    EXPECT_EQ(g_strBaseFolder, "scenario\\sub\\");
    // Both: the PNG wins.
    s.folder.Write("system/particle/sakura.png", testsupport::BuildPngRgba(4, 4, std::vector<uint32_t>(16, ~0u)));
    s.engine.SetScreenEffect(0);
    s.engine.SetScreenEffect(33);
    EXPECT_EQ(s.engine.m_pParticleImage->m_nWidth, 4);
    // Neither: an empty picture.
    s.engine.SetScreenEffect(32);
    ASSERT_TRUE(s.engine.m_pParticleImage);
    EXPECT_FALSE(s.engine.m_pParticleImage->HasPixels());
    SetBaseFolder("");
}

TEST(ScreenEffects, DamagedSavedValuesDrawSafely) {
    EffectScene s(24, 16);
    // An effect id no table knows, and a level past HIGH.
    s.engine.StartTransition(true, 99, 0, -1, 0, 7);
    EXPECT_EQ(s.engine.m_nScreenEffect, 99);
    EXPECT_EQ(s.engine.m_nEffectLevel, 7);  // stored as read
    s.Compose();
    EXPECT_EQ(s.Pixel(3, 3), Pattern(3, 3));
    for (int effect : {16, 17, 18, 25, 30, 31, 32, 33, 21, 22, 26, 28}) {
        s.engine.StartTransition(true, effect, 0, -1, 0, 7);
        s.Compose();
        s.engine.DrawParticles();
    }
    s.engine.StartTransition(true, 16, 0, -1, 0, -3);
    s.Compose();
}

}  // namespace
