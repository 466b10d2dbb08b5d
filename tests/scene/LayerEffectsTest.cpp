// The per-picture hook of the engine: layer alpha, the scale wipes on every
// layer, the shapes of the effect's layer (raster, haze, vibration,
// rotation, warp) and the scale and blind layer transitions.  Each is drawn
// through the layers on a small screen and compared with the picture drawn
// directly where the effect's formula puts it, or probed where a part of the
// picture must land.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Settings.h"
#include "media/Animation.h"
#include "media/ImageBuffer.h"
#include "support/DisplayFakes.h"
#include "support/ImageFixtures.h"
#include "support/TempGameFolder.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000;
constexpr double kPi = std::numbers::pi;

// Four quadrants: red, green (top), blue, white (bottom).
std::vector<uint32_t> Quadrants(int w, int h) {
    std::vector<uint32_t> p;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.push_back(y < h / 2 ? (x < w / 2 ? kRed : kGreen) : (x < w / 2 ? kBlue : kWhite));
    return p;
}

class LayerScene {
public:
    LayerScene(int w, int h) : W(w), H(h) {
        created = fakes.Create(engine, w, h);
        g_nLayerCount = 7;
        engine.CreateLayerArrays();
        folder.Write("quad.png", testsupport::BuildPngRgba(32, 32, Quadrants(32, 32)));
        folder.Write("full.png", testsupport::BuildPngRgba(w, h, Quadrants(w, h)));
        std::vector<uint32_t> halves;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) halves.push_back(x < w / 2 ? kRed : kGreen);
        folder.Write("halves.png", testsupport::BuildPngRgba(w, h, halves));
        folder.Write("blue.png", testsupport::SolidPng(w, h, kBlue));
    }
    void Put(const std::string& path, int layer, int x = 0, int y = 0, int flags = 0, int kind = 0, int frames = 0) {
        engine.SetLayerImage(path, "", layer, kind, frames, x, y, 1.0f, flags, 0, true, "", 0);
    }
    std::vector<uint32_t> Draw() {
        engine.MarkDirty(RECT{0, 0, W, H});
        std::fill(engine.m_hBackBitmap.begin(), engine.m_hBackBitmap.end(), kBlack);
        engine.DrawAllLayers();
        return engine.m_hBackBitmap;
    }
    // The frame drawn by fn straight onto a black screen.
    std::vector<uint32_t> Reference(const std::function<void()>& fn) {
        std::vector<uint32_t> bits(static_cast<size_t>(W) * H, kBlack);
        engine.MarkDirty(RECT{0, 0, W, H});
        CDrawTargetScope scope(engine, bits.data());
        fn();
        return bits;
    }
    CImageBuffer* Picture(int layer) { return engine.m_ppLayerAnim[static_cast<size_t>(layer)]->m_pStillImage.get(); }
    void Effect(bool out, int effect, int frames, int place, int level, int count) {
        engine.StartTransition(out, effect, frames, place, 0, level);
        engine.m_nWaitCount = count;
    }
    uint32_t At(const std::vector<uint32_t>& f, int x, int y) const { return f[static_cast<size_t>(y) * W + x]; }
    int Drawn(const std::vector<uint32_t>& f) const {
        int n = 0;
        for (uint32_t p : f) n += p != kBlack;
        return n;
    }

    int W, H;
    bool created = false;
    test::DisplayFakes fakes;
    TempGameFolder folder;
    CEngine engine;
};

TEST(LayerEffects, LayerAlphaScalesTheColour) {
    struct Row {
        int stored;
        uint32_t alpha;  // drawn with
    };
    for (const Row& row : {Row{255, 255}, Row{128, 128}, Row{0, 0}, Row{300, 255}, Row{-5, 0}}) {
        SCOPED_TRACE(row.stored);
        LayerScene s(64, 64);
        ASSERT_TRUE(s.created);
        s.Put("quad.png", 1, 16, 16);
        s.engine.m_pLayerAlpha[1] = row.stored;
        const auto frame = s.Draw();
        CImageBuffer* p = s.Picture(1);
        EXPECT_EQ(frame,
                  s.Reference([&] { p->DrawQuad(16, 16, 48, 48, 0, 0, 32, 32, row.alpha << 24 | 0xFFFFFF, 0); }));
        EXPECT_EQ(s.engine.m_pLayerAlpha[1], row.stored);  // kept as stored
    }
}

// The band of a scale wipe by the formula: UP, DOWN, LEFT, RIGHT.
RECT Band(int direction, double P, bool growing, int W, int H) {
    RECT b{0, 0, W, H};
    if (direction == 0) (growing ? b.top : b.bottom) = static_cast<int>((1 - P) * H);
    if (direction == 1) (growing ? b.bottom : b.top) = static_cast<int>(P * H);
    if (direction == 2) (growing ? b.left : b.right) = static_cast<int>((1 - P) * W);
    if (direction == 3) (growing ? b.right : b.left) = static_cast<int>(P * W);
    return b;
}

TEST(LayerEffects, ScaleWipesSqueezeEveryLayer) {
    for (int direction = 0; direction < 4; ++direction)
        for (bool in : {false, true}) {
            SCOPED_TRACE(direction * 10 + in);
            LayerScene s(64, 64);
            s.Put("quad.png", 1, 16, 16);
            s.Put("quad.png", 4, 0, 0);
            s.Effect(!in, 10 + direction, 4, 5, 1, 1);  // P = 1 / 4; every layer whatever PLACE says
            const auto frame = s.Draw();
            const RECT b = Band(direction, 0.25, in, 64, 64);
            const float fx = (b.right - b.left) / 64.0f, fy = (b.bottom - b.top) / 64.0f;
            auto place = [&](CImageBuffer* p, float x0, float y0) {
                p->DrawQuad(b.left + x0 * fx, b.top + y0 * fy, b.left + (x0 + 32) * fx, b.top + (y0 + 32) * fy, 0, 0,
                            32, 32, 0xFFFFFFFF, 0);
            };
            EXPECT_EQ(frame, s.Reference([&] {
                place(s.Picture(1), 16, 16);
                place(s.Picture(4), 0, 0);
            }));
        }
    // A worked case: UP at P = 0.25 on 64 rows puts the picture in rows 0-48.
    EXPECT_EQ(Band(0, 0.25, false, 64, 64).bottom, 48);
}

TEST(LayerEffects, PicturesOutsideTheLayersAndSwitchedOffEffectsArePlain) {
    LayerScene s(64, 64);
    s.Put("quad.png", 1, 16, 16);
    const auto plain = s.Draw();
    // A face or icon (layer -1) is never shaped.
    CAnimation face(&s.engine, -1, "quad.png", "", 0);
    face.SetPosition(16, 16, 1.0f, 0);
    s.Effect(true, 10, 4, -1, 1, 1);
    s.engine.MarkDirty(RECT{0, 0, 64, 64});
    std::fill(s.engine.m_hBackBitmap.begin(), s.engine.m_hBackBitmap.end(), kBlack);
    face.Draw(0, 0, 0xFFFFFFFF, 0, 0, 0, false);
    EXPECT_EQ(s.engine.m_hBackBitmap, plain);
    // Effects switched off by the configuration.
    s.engine.m_nConfig[CONFIG_SKEF] = 1;
    for (int effect : {10, 21, 22, 23, 26, 28}) {
        s.engine.m_nScreenEffect = effect;
        EXPECT_EQ(s.Draw(), plain) << effect;
    }
}

TEST(LayerEffects, ScaleTransitionsFollowTheirProgressAndSide) {
    for (int kind = 6; kind <= 9; ++kind) {
        SCOPED_TRACE(kind);
        LayerScene s(64, 64);
        s.Put("full.png", 0);
        s.Put("blue.png", 0, 0, 0, 0, kind, 40);
        s.engine.m_pLayerElapsed[0] = 10;  // F = 0.25
        const auto frame = s.Draw();
        CImageBuffer* outgoing = s.engine.m_ppLayerPrevAnim[0]->m_pStillImage.get();
        CImageBuffer* incoming = s.Picture(0);
        auto into = [&](CImageBuffer* p, const RECT& b) {
            p->DrawQuad(b.left, b.top, b.right, b.bottom, 0, 0, 64, 64, 0xFFFFFFFF, 0);
        };
        EXPECT_EQ(frame, s.Reference([&] {
            into(outgoing, Band(kind - 6, 0.25, false, 64, 64));
            into(incoming, Band(kind - 6, 0.25, true, 64, 64));
        }));
    }
}

// Whether line e of D is in the incoming part of a blind at F.
bool Incoming(int e, int D, double F, bool far) {
    const int s = (D + 31) / 32;
    if (far) e = 32 * s - 1 - e;
    const int i = e / s;
    const int v = std::clamp(static_cast<int>(2 * s * F) - i * s / 32, 0, s);
    return e - i * s < v;
}

TEST(LayerEffects, BlindTransitionsCutBands) {
    for (int kind = 14; kind <= 17; ++kind)
        for (int flags : {0, 1}) {
            SCOPED_TRACE(kind * 10 + flags);
            const bool rows = kind <= 15;
            LayerScene s(rows ? 64 : 128, rows ? 128 : 64);
            s.Put("halves.png", 0, 0, 0, flags);
            s.Put("blue.png", 0, 0, 0, 0, kind, 30);
            s.engine.m_pLayerElapsed[0] = 15;  // F = 0.5
            const auto frame = s.Draw();
            // The outgoing picture, mirrored or not, shows between the bands.
            for (int e = 0; e < 128; ++e) {
                const bool in = Incoming(e, 128, 0.5, kind == 14 || kind == 16);
                const int x = rows ? 5 : e, y = rows ? e : 5;
                const uint32_t out = (flags ? !(x < s.W / 2) : (x < s.W / 2)) ? kRed : kGreen;
                ASSERT_EQ(s.At(frame, x, y), in ? kBlue : out) << e;
            }
            if (rows) {
                // Band 0 of BLIND_DOWN: incoming at its top (s = 4, v = 4).
                EXPECT_EQ(s.At(frame, 60, kind == 15 ? 0 : 127), kBlue);
            }
        }
}

TEST(LayerEffects, AShapedTransitionWithoutLengthIsAtItsEnd) {
    for (int kind : {7, 15}) {
        LayerScene s(64, 64);
        s.Put("full.png", 0);
        s.Put("blue.png", 0, 0, 0, 0, kind, 30);
        s.engine.m_pLayerDuration[0] = 0;  // as from a damaged save
        s.engine.m_pLayerElapsed[0] = 0;
        const auto frame = s.Draw();
        for (uint32_t p : frame) ASSERT_EQ(p, kBlue) << kind;
    }
    // IMG with TIME 0 shows the new picture at once.
    LayerScene s(64, 64);
    s.Put("full.png", 0);
    s.Put("blue.png", 0, 0, 0, 0, 15, 0);
    EXPECT_EQ(s.engine.m_pLayerTransition[0], 0);
    EXPECT_EQ(s.engine.m_nMode, MODE_RUN);
    EXPECT_EQ(s.At(s.Draw(), 3, 3), kBlue);
}

TEST(LayerEffects, HazeShapesOnlyItsLayerAndKeepsTheOutline) {
    LayerScene s(64, 64);
    s.Put("quad.png", 1, 0, 16);
    s.Put("quad.png", 2, 32, 16);
    const auto plain = s.Draw();
    s.Effect(true, 22, 0, 2, 1, 0);
    s.engine.m_dwLastTick = 300;
    const auto hazy = s.Draw();
    bool changed = false;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool inside = x >= 32 && y >= 16 && y < 48;
            if (!inside) {
                ASSERT_EQ(s.At(hazy, x, y), s.At(plain, x, y)) << x << "," << y;  // layer 1 and the rest
            } else {
                ASSERT_NE(s.At(hazy, x, y), kBlack) << x << "," << y;  // the outline holds
                changed |= s.At(hazy, x, y) != s.At(plain, x, y);
            }
        }
    EXPECT_TRUE(changed);
    // PLACE -1: every layer wavers.
    s.engine.m_nEffectLayer = -1;
    const auto all = s.Draw();
    bool layerOneChanged = false;
    for (int y = 16; y < 48; ++y)
        for (int x = 0; x < 32; ++x) layerOneChanged |= s.At(all, x, y) != s.At(plain, x, y);
    EXPECT_TRUE(layerOneChanged);
}

TEST(LayerEffects, RasterSwaysTheRows) {
    LayerScene s(64, 64);
    s.Put("quad.png", 1, 16, 16);
    // t = 96: row y = 16 moves by sin(2.5 pi) x 4 = +4, row y = 32 by sin(3.5 pi) x 4 = -4.
    s.Effect(true, 21, 0, 1, 1, 0);
    s.engine.m_dwLastTick = 96;
    const auto frame = s.Draw();
    EXPECT_EQ(s.At(frame, 19, 16), kBlack);
    EXPECT_EQ(s.At(frame, 20, 16), kRed);
    EXPECT_EQ(s.At(frame, 11, 32), kBlack);
    EXPECT_EQ(s.At(frame, 12, 32), kBlue);
}

TEST(LayerEffects, VibrationDuringAnInComesToRest) {
    struct Row {
        int effect, level, count;
        float dx, dy;
    };
    // t = 157: sin(15) x (2 << L) x G, G = 1 - count / 30.
    const double shake = std::sin(15.0);
    const Row rows[] = {
        {23, 2, 0, static_cast<float>(shake * 8 * 1.0), 0},
        {23, 7, 0, static_cast<float>(shake * 8 * 1.0), 0},  // a level past HIGH is HIGH
        {23, 2, 15, static_cast<float>(shake * 8 * (1.0 - 15.0 / 30)), 0},
        {23, 2, 30, 0, 0},
        {24, 0, 0, 0, static_cast<float>(shake * 2 * 1.0)},
        {25, 1, 10, static_cast<float>(3 * (1.0 - 10.0 / 30)), static_cast<float>(-2 * (1.0 - 10.0 / 30))},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.effect * 1000 + row.level * 100 + row.count);
        LayerScene s(64, 64);
        s.Put("quad.png", 1, 16, 16);
        s.Effect(false, row.effect, 30, -1, row.level, row.count);
        ASSERT_EQ(s.engine.m_nMode, MODE_EFFECT_IN);
        if (row.effect == 25) s.engine.m_pParticles = {3, -2};
        s.engine.m_dwLastTick = 157;
        const auto frame = s.Draw();
        CImageBuffer* p = s.Picture(1);
        EXPECT_EQ(frame, s.Reference([&] {
            p->DrawQuad(16 + row.dx, 16 + row.dy, 48 + row.dx, 48 + row.dy, 0, 0, 32, 32, 0xFFFFFFFF, 0);
        }));
    }
    // A worked case: up to 8 pixels at first.
    EXPECT_NEAR(std::sin(15.0) * 8, 5.2, 0.01);
}

TEST(LayerEffects, RotationTurnsAboutTheScreenCentre) {
    for (int effect : {26, 27}) {
        LayerScene s(64, 64);
        s.Put("quad.png", 1, 20, 8);
        s.Effect(true, effect, 4, 1, 0, 2);  // G = 0.5
        const auto frame = s.Draw();
        const double a = (effect == 26 ? -1 : 1) * 0.5 * kPi / 4;
        auto turn = [&](float x, float y, float u, float v) {
            return TEX_VERTEX{static_cast<float>(32 + std::cos(a) * (x - 32) - std::sin(a) * (y - 32)),
                              static_cast<float>(32 + std::cos(a) * (y - 32) + std::sin(a) * (x - 32)), u, v};
        };
        CImageBuffer* p = s.Picture(1);
        EXPECT_EQ(frame, s.Reference([&] {
            const TEX_VERTEX tl = turn(20, 8, 0, 0), tr = turn(52, 8, 32, 0), br = turn(52, 40, 32, 32),
                             bl = turn(20, 40, 0, 32);
            p->DrawTriangle(tl, tr, br, 0xFFFFFFFF, 0);
            p->DrawTriangle(br, bl, tl, 0xFFFFFFFF, 0);
        }));
    }
}

TEST(LayerEffects, WarpTurnsTheCentreMostAndKeepsTheEdges) {
    LayerScene s(64, 64);
    s.Put("full.png", 0);
    const auto plain = s.Draw();
    s.Effect(true, 28, 0, -1, 2, 0);  // k x (32 x 32)^2 = pi at the centre
    const auto warped = s.Draw();
    // Half a turn at the centre: the bottom-right quadrant's corner shows red.
    EXPECT_EQ(s.At(plain, 33, 33), kWhite);
    EXPECT_EQ(s.At(warped, 33, 33), kRed);
    EXPECT_EQ(s.At(warped, 30, 30), kWhite);
    // The screen's corners do not turn.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{63, 0}, std::pair{0, 63}, std::pair{63, 63}})
        EXPECT_EQ(s.At(warped, x, y), s.At(plain, x, y));
    // A picture squeezed to nothing, and a small one, draw without fault.
    LayerScene t(64, 64);
    t.Put("quad.png", 1, 10, 10);
    t.Effect(true, 29, 0, 1, 1, 0);
    EXPECT_GT(t.Drawn(t.Draw()), 32 * 32 * 9 / 10);
    t.engine.m_ppLayerAnim[1]->SetPosition(10, 10, 0.01f, 0);
    t.Draw();
}

TEST(LayerEffects, MirroredPicturesKeepEveryShape) {
    for (int effect : {21, 22, 26, 27, 28, 29}) {
        SCOPED_TRACE(effect);
        LayerScene s(64, 64);
        s.Put("quad.png", 1, 16, 16);
        s.Effect(true, effect, 4, 1, 1, 3);
        s.engine.m_dwLastTick = 1234;
        const int plain = s.Drawn(s.Draw());
        s.engine.m_ppLayerAnim[1]->SetPosition(16, 16, 1.0f, 1);
        const auto mirrored = s.Draw();
        const int drawn = s.Drawn(mirrored);
        EXPECT_GT(plain, 500);
        EXPECT_NEAR(drawn, plain, plain / 20);
    }
}

}  // namespace
