// The scene layers: pictures put on layers with each transition kind stepped
// frame by frame, the drawing passes by priority, the cross-fade and the rule
// mask blends against small pictures, the layer alpha, the resets in every
// state (also before the layer arrays exist), and IMG from a parsed script.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Settings.h"
#include "media/Animation.h"
#include "media/ArcFileSystem.h"
#include "media/HostPath.h"
#include "media/ImageBlend.h"
#include "media/ImageBuffer.h"
#include "script/ScriptData.h"
#include "script/ScriptParser.h"
#include "support/DemoStory.h"
#include "support/DisplayFakes.h"
#include "support/ImageFixtures.h"
#include "support/SettingsGlobals.h"
#include "support/TempGameFolder.h"

namespace {

constexpr int kW = 16, kH = 16;
constexpr uint32_t kA = 0xFF0064C8;  // B, G, R = 200, 100, 0
constexpr uint32_t kB = 0xFFC86400;  // B, G, R = 0, 100, 200
constexpr uint32_t kBlack = 0xFF000000;

// The engine with every per-picture draw recorded (then drawn as usual).
class RecordingEngine : public CEngine {
public:
    struct Call {
        int layer;
        float x0, y0;
        ARGB color;
        bool tag;
    };
    void DrawLayerEffect(CImageBuffer* image, CAnimation* animation, int layer, float dx0, float dy0, float dx1,
                         float dy1, int sx0, int sy0, int sx1, int sy1, ARGB color, bool tag) override {
        calls.push_back(Call{layer, dx0, dy0, color, tag});
        CEngine::DrawLayerEffect(image, animation, layer, dx0, dy0, dx1, dy1, sx0, sy0, sx1, sy1, color, tag);
    }
    std::vector<Call> calls;
};

// The seven layer arrays, as the engine's initialisation makes them.
void MakeLayerArrays(CEngine& engine) {
    g_nLayerCount = 7;
    engine.CreateLayerArrays();
}

class Layers : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fakes.Create(engine, kW, kH));
        MakeLayerArrays(engine);
        folder.Write("a.png", testsupport::SolidPng(kW, kH, kA));
        folder.Write("b.png", testsupport::SolidPng(kW, kH, kB));
        folder.Write("dot.png", testsupport::SolidPng(2, 2, 0xFFFFFFFF));
        // Brightness = column x 17, the same on every row.
        std::vector<uint32_t> rule;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const uint32_t v = static_cast<uint32_t>(x * 17);
                rule.push_back(0xFF000000u | v << 16 | v << 8 | v);
            }
        folder.Write("rule.png", testsupport::BuildPngRgba(kW, kH, rule));
        folder.Write("halfrule.png", testsupport::SolidPng(8, 8, 0xFF000000));
    }

    // Clears the back buffer to black and draws the passes under the window.
    void Draw() {
        engine.MarkDirty(RECT{0, 0, kW, kH});
        for (int i = 0; i < kW * kH; ++i) engine.m_pBits[i] = kBlack;
        engine.calls.clear();
        engine.DrawAllLayers();
    }
    uint32_t Pixel(int x, int y) const { return engine.m_pBits[y * kW + x]; }
    static int Blue(uint32_t c) { return static_cast<int>(c & 0xFF); }

    void Put(const std::string& path, int layer, int kind, int frames, int priority = 0, bool async = false,
             const std::string& rule = "", int vague = 0, int x = 0, int y = 0, int flags = 0) {
        engine.SetLayerImage(path, "", layer, kind, frames, x, y, 1.0f, flags, priority, async, rule, vague);
    }
    // One frame of the wait step.
    void Step() { engine.UpdateWait(1, 0, 0); }

    test::DisplayFakes fakes;
    TempGameFolder folder;
    RecordingEngine engine;
};

TEST(LayerResets, ConstructedEngineHasNoLayerArraysAndResetsTwice) {
    test::DisplayFakes fakes;
    CEngine engine;  // the constructor resets the game before any array exists
    EXPECT_TRUE(engine.m_ppLayerAnim.empty());
    engine.ClearScene();
    engine.ResetGame();
    engine.DrawAllLayers();  // no display and no layers: nothing happens
    engine.SetLayerImage("a.png", "", 0, 1, 30, 0, 0, 1.0f, 0, 0, false, "", 0);
    engine.MoveLayer(0, 1, 1, 0, 0, 0, 10, false);
    EXPECT_EQ(engine.m_nMode, MODE_RUN);
}

TEST_F(Layers, FadeStepsFrameByFrame) {
    Put("b.png", 0, 0, 0);
    Put("a.png", 0, 1, 30);
    EXPECT_EQ(engine.m_nMode, MODE_LAYER_TRANSITION);
    EXPECT_EQ(engine.m_nWaitFrames, 30);
    ASSERT_TRUE(engine.m_ppLayerPrevAnim[0]);
    // elapsed -> blue byte of the incoming (200) over the outgoing (0):
    // w = trunc((elapsed - 1) / 29 x 128), blue = 200 w >> 7.
    struct Row {
        int elapsed;
        int blue;
        int red;
    };
    const Row rows[] = {{0, 0, 200}, {1, 0, 200}, {2, 6, 193}, {15, 95, 104}, {29, 192, 7}};
    int elapsed = 0;
    for (const Row& row : rows) {
        while (elapsed < row.elapsed) {
            Step();
            ++elapsed;
        }
        ASSERT_EQ(engine.m_pLayerElapsed[0], row.elapsed);
        Draw();
        EXPECT_EQ(Blue(Pixel(5, 5)), row.blue) << "elapsed " << row.elapsed;
        EXPECT_EQ((Pixel(5, 5) >> 16) & 0xFF, static_cast<uint32_t>(row.red)) << "elapsed " << row.elapsed;
        EXPECT_EQ((Pixel(5, 5) >> 8) & 0xFF, 100u);
        EXPECT_EQ(Pixel(5, 5) >> 24, 0xFFu);
    }
    Step();  // the 30th frame ends the transition
    EXPECT_EQ(engine.m_pLayerTransition[0], 0);
    EXPECT_FALSE(engine.m_ppLayerPrevAnim[0]);
    Step();  // the last state is drawn once, then the script runs on
    EXPECT_EQ(engine.m_nMode, MODE_RUN);
    Draw();
    EXPECT_EQ(Pixel(5, 5), kA);
}

TEST_F(Layers, FadeOnlyWithinDirtySpans) {
    Put("b.png", 0, 0, 0);
    Put("a.png", 0, 1, 30);
    for (int i = 0; i < 15; ++i) Step();
    for (int i = 0; i < kW * kH; ++i) engine.m_pBits[i] = kBlack;
    engine.ClearDirty();
    engine.MarkDirty(RECT{0, 0, 8, kH});
    engine.DrawAllLayers();
    EXPECT_EQ(Blue(Pixel(3, 3)), 95);
    EXPECT_EQ(Pixel(12, 3), kBlack);
}

// Kinds drawn side by side: where each side lands and with what alpha, at
// elapsed 15 of 29 (p = 0.5) with both sides present.
TEST_F(Layers, SlideKindsTable) {
    struct Row {
        int kind;
        float outX, outY, inX, inY;
        uint32_t outAlpha, inAlpha;
    };
    const float W = kW, H = kH;
    const Row rows[] = {
        {1, 0, 0, 0, 0, 255, 255},
        {2, -W / 2, -H / 4, W / 2, -H / 4, 255, 255},
        {3, W / 2, -H / 4, -W / 2, -H / 4, 255, 255},
        {6, 0, 0, 0, 0, 255, 255},
        {10, 0, -H / 2, 0, H / 2, 255, 255},
        {11, 0, H / 2, 0, -H / 2, 255, 255},
        {12, -W / 2, 0, W / 2, 0, 255, 255},
        {13, W / 2, 0, -W / 2, 0, 255, 255},
        {15, 0, 0, 0, 0, 255, 255},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        engine.ClearScene();
        // The two sides at different priorities: no blend, each side alone.
        Put("dot.png", 1, 0, 0, 0);
        Put("dot.png", 1, row.kind, 29, 1);
        for (int i = 0; i < 15; ++i) Step();
        Draw();
        ASSERT_EQ(engine.calls.size(), 2u);
        EXPECT_FLOAT_EQ(engine.calls[0].x0, row.outX);
        EXPECT_FLOAT_EQ(engine.calls[0].y0, row.outY);
        EXPECT_EQ(engine.calls[0].color >> 24, row.outAlpha);
        EXPECT_FALSE(engine.calls[0].tag);
        EXPECT_FLOAT_EQ(engine.calls[1].x0, row.inX);
        EXPECT_FLOAT_EQ(engine.calls[1].y0, row.inY);
        EXPECT_EQ(engine.calls[1].color >> 24, row.inAlpha);
        EXPECT_TRUE(engine.calls[1].tag);
    }
}

TEST_F(Layers, LoneSideAlphaFollowsProgress) {
    // A picture fading in over an empty layer: alpha 255 p; the one fading
    // out: 255 (1 - p).
    Put("dot.png", 2, 1, 11);
    for (int i = 0; i < 6; ++i) Step();  // p = 5 / 10
    Draw();
    ASSERT_EQ(engine.calls.size(), 1u);
    EXPECT_EQ(engine.calls[0].color >> 24, 127u);
    engine.ClearScene();
    Put("dot.png", 2, 0, 0);
    Put("", 2, 1, 9);
    for (int i = 0; i < 7; ++i) Step();  // p = 0.75
    Draw();
    ASSERT_EQ(engine.calls.size(), 1u);
    EXPECT_EQ(engine.calls[0].color >> 24, 63u);
    // With both sides: the outgoing stays opaque until half-time, the
    // incoming is opaque from half-time on.
    engine.ClearScene();
    Put("dot.png", 2, 0, 0, 1);
    Put("dot.png", 2, 1, 9);
    for (int i = 0; i < 3; ++i) Step();  // p = 0.25
    Draw();
    ASSERT_EQ(engine.calls.size(), 2u);
    EXPECT_TRUE(engine.calls[0].tag);  // the incoming side, priority 0, first
    EXPECT_EQ(engine.calls[0].color >> 24, 127u);
    EXPECT_EQ(engine.calls[1].color >> 24, 255u);
}

TEST_F(Layers, FadeAlphaIsComputedInDouble) {
    // Thirds and fifths of a fade, where single precision lands on the
    // other side of a whole alpha step.
    const struct {
        bool incoming;
        int duration, steps;
        uint32_t alpha;
    } rows[] = {
        {false, 4, 2, 170}, {false, 4, 3, 85}, {true, 4, 2, 84}, {true, 6, 3, 102}, {false, 6, 4, 102},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.duration) + " " + std::to_string(row.steps));
        engine.ClearScene();
        if (row.incoming) {
            Put("dot.png", 2, 1, row.duration);
        } else {
            Put("dot.png", 2, 0, 0);
            Put("", 2, 1, row.duration);
        }
        for (int i = 0; i < row.steps; ++i) Step();
        Draw();
        ASSERT_EQ(engine.calls.size(), 1u);
        EXPECT_EQ(engine.calls[0].color >> 24, row.alpha);
    }
}

TEST_F(Layers, MoveHopsAQuarterOfTheScreenAtItsMiddle) {
    Put("dot.png", 0, 2, 3);  // elapsed 2 of 3: p = 0.5
    Step();
    Step();
    Draw();
    ASSERT_EQ(engine.calls.size(), 1u);
    EXPECT_FLOAT_EQ(engine.calls[0].y0, -kH / 4.0f);
}

TEST_F(Layers, TrailFollowsTheScriptWait) {
    Put("dot.png", 0, 0, 0, 0);
    Put("dot.png", 0, 4, 8, 1);  // m_nWaitFrames = 8
    for (int i = 0; i < 6; ++i) Step();
    ASSERT_EQ(engine.m_nWaitCount, 6);
    Draw();
    // Outgoing: u = 6 - k for k = 6, 4, 2, 0, dx = u W (-1) / 8; incoming:
    // u = 8 - (6 - k), dx = u W / 8.
    std::vector<float> expected = {0, -4, -8, -12, 16, 12, 8, 4};
    std::vector<uint32_t> alphas = {63, 127, 191, 255, 63, 127, 191, 255};
    ASSERT_EQ(engine.calls.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_FLOAT_EQ(engine.calls[i].x0, expected[i]) << i;
        EXPECT_EQ(engine.calls[i].color >> 24, alphas[i]) << i;
    }
    // ASYNC: no wait to follow; the incoming side stands at its place.
    engine.ClearScene();
    Put("dot.png", 0, 5, 8, 0, true);
    EXPECT_EQ(engine.m_nMode, MODE_RUN);
    EXPECT_EQ(engine.m_nWaitFrames, 0);
    Draw();
    ASSERT_EQ(engine.calls.size(), 1u);
    EXPECT_FLOAT_EQ(engine.calls[0].x0, 0.0f);
}

TEST_F(Layers, MaskRevealsBrightPartsFirst) {
    // Elapsed 15 of 29 frames (e / d = 0.5), vague 0: t = 1, u = 128; rule columns
    // of brightness >= 128 (x >= 8) show the new picture.
    struct Row {
        int kind;
        int vague;
        int elapsed;
        std::vector<int> blues;  // blue byte at x = 0, 4, 7, 8, 12, 15
    };
    const Row rows[] = {
        {18, 0, 15, {0, 0, 0, 200, 200, 200}},
        {19, 0, 15, {200, 200, 200, 0, 0, 0}},
        {18, 0, 1, {0, 0, 0, 0, 0, 0}},
        // vague 50: t = 128, u = trunc(384 x 0.5) = 192, ramp from 192 down
        // to 64: h = 255 (192 - r) / 128.
        {18, 50, 15, {0, 7, 86, 113, 200, 200}},
    };
    const int xs[] = {0, 4, 7, 8, 12, 15};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind * 1000 + row.vague * 10 + row.elapsed);
        engine.ClearScene();
        Put("b.png", 0, 0, 0);
        Put("a.png", 0, row.kind, 29, 0, false, "rule.png", row.vague);
        for (int i = 0; i < row.elapsed; ++i) Step();
        Draw();
        for (size_t i = 0; i < 6; ++i) EXPECT_EQ(Blue(Pixel(xs[i], 3)), row.blues[i]) << "x " << xs[i];
    }
}

TEST_F(Layers, MaskBlendThresholdsAndSmallRule) {
    // The ramp thresholds: above 252 copies, 4..252 blends, 3 or less keeps.
    CImageBuffer rule(&engine, 4, 1);
    const uint32_t alphas[4] = {3, 4, 252, 253};
    for (int x = 0; x < 4; ++x) rule.Pixels()[x] = alphas[x] << 24;
    std::vector<uint32_t> copy(kW * kH, 0xFF0000C8);  // blue 200
    engine.MarkDirty(RECT{0, 0, kW, kH});
    for (int i = 0; i < kW * kH; ++i) engine.m_pBits[i] = 0xFF000000;
    engine.BlendRuleImage(copy.data(), &rule, 0, 255);
    EXPECT_EQ(Blue(Pixel(0, 0)), 0);
    EXPECT_EQ(Blue(Pixel(1, 0)), 200 * 4 >> 8);
    EXPECT_EQ(Blue(Pixel(2, 0)), 200 * 252 >> 8);
    EXPECT_EQ(Pixel(3, 0), 0xFF0000C8u);
    EXPECT_EQ(Pixel(4, 0), 0xFF000000u);  // outside the rule
    // An 8 x 8 black rule: the rest of the screen shows the new picture.
    engine.ClearScene();
    Put("b.png", 0, 0, 0);
    Put("a.png", 0, 18, 29, 0, false, "halfrule.png", 0);
    for (int i = 0; i < 15; ++i) Step();
    Draw();
    EXPECT_EQ(Pixel(2, 2), kB);
    EXPECT_EQ(Pixel(12, 12), kA);
}

// Fades and rule masks between two still pictures drawn 1:1 are mixed row by
// row straight from the pictures in the fast forms; the reference draws both
// sides and mixes the drawings.  Every kind, progress, softness, layer alpha,
// dirty area and placement (opaque pictures that fill the area, sprites with
// clear surroundings and soft edges placed partly off the screen or off the
// rule's area, smaller than the area, translucent all over; mirrored ones,
// which take the drawing path) must give the same bytes.
TEST(LayerTransitions, MixedFromThePicturesGiveTheReferenceBytes) {
    constexpr int W = 40, H = 24;
    TempGameFolder folder;
    auto noise = [](int seed, uint32_t alphaFloor) {
        std::vector<uint32_t> px;
        uint32_t v = static_cast<uint32_t>(seed) * 2654435761u;
        for (int k = 0; k < W * H; ++k) {
            v = v * 1103515245u + 12345u;
            const uint32_t a = alphaFloor + (v >> 28) % (256 - alphaFloor);
            px.push_back(a << 24 | (v >> 8 & 0xFFFFFF));
        }
        return px;
    };
    // A character-like picture: clear border, a soft edge through the alphas
    // where the weights change (3/4, 7/8, 251/252), a mostly opaque middle.
    auto sprite = [](int w, int h, int seed) {
        static constexpr uint32_t kEdge[] = {3, 4, 7, 8, 60, 128, 200, 251, 252, 254};
        std::vector<uint32_t> px;
        uint32_t v = static_cast<uint32_t>(seed) * 2246822519u;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                v = v * 1103515245u + 12345u;
                const int edge = std::min({x, w - 1 - x, y, h - 1 - y});
                const uint32_t a = edge < 2 ? 0 : edge < 4 ? kEdge[(v >> 24) % 10] : (v >> 27) == 0 ? 253 : 255;
                px.push_back(a << 24 | (v >> 8 & 0xFFFFFF));
            }
        return px;
    };
    folder.Write("a.png", testsupport::BuildPngRgba(W, H, noise(1, 252)));  // alphas 252..255 count as opaque
    folder.Write("b.png", testsupport::BuildPngRgba(W, H, noise(2, 255)));
    folder.Write("small.png", testsupport::BuildPngRgba(W / 2, H, noise(3, 255)));
    folder.Write("soft.png", testsupport::BuildPngRgba(W, H, noise(4, 0)));
    folder.Write("rule.png", testsupport::BuildPngRgba(W, H, noise(5, 255)));
    folder.Write("bg.png", testsupport::BuildPngRgba(W, H, noise(6, 255)));
    folder.Write("sprite.png", testsupport::BuildPngRgba(20, 14, sprite(20, 14, 7)));
    folder.Write("sprite2.png", testsupport::BuildPngRgba(16, 18, sprite(16, 18, 8)));
    folder.Write("tiny.png", testsupport::BuildPngRgba(6, 5, sprite(6, 5, 9)));
    {
        std::vector<uint32_t> rule = noise(10, 255);
        rule.resize(static_cast<size_t>(W - 12) * (H - 8));
        folder.Write("smallrule.png", testsupport::BuildPngRgba(W - 12, H - 8, rule));
    }
    struct Case {
        const char* from;
        const char* to;
        int kind, vague;
        int fromX, fromY, toX, toY;
        int alpha = 255;  // of the layer
        const char* rule = "rule.png";
        int flags = 0;
    };
    const Case cases[] = {
        // Opaque pictures over the area, beside it, smaller than it, translucent.
        {"b.png", "a.png", 1, 0, 0, 0, 0, 0},
        {"a.png", "b.png", 18, 0, 0, 0, 0, 0},
        {"b.png", "a.png", 18, 50, 0, 0, 0, 0},
        {"b.png", "a.png", 19, 100, 0, 0, 0, 0},
        {"b.png", "a.png", 1, 0, 5, 0, 5, 0},
        {"b.png", "small.png", 1, 0, 0, 0, 0, 0},
        {"soft.png", "a.png", 1, 0, 0, 0, 0, 0},
        {"b.png", "a.png", 18, 30, -3, 0, -3, 0},
        {"small.png", "b.png", 19, 20, 0, 0, 0, 0},
        // Sprites: apart, overlapping, off every edge, under a layer alpha.
        {"sprite.png", "sprite2.png", 1, 0, 3, 2, 14, 5},
        {"sprite.png", "sprite2.png", 1, 0, -6, -4, 29, 12},
        {"sprite2.png", "tiny.png", 1, 0, 30, -3, 2, 21, 200},
        {"b.png", "sprite.png", 1, 0, 0, 0, 10, 4},
        {"sprite.png", "a.png", 1, 0, 8, 3, 0, 0},
        {"sprite.png", "a.png", 1, 0, 8, 3, 0, 0, 254},
        {"sprite.png", "sprite2.png", 1, 0, 5, 5, 5, 5, 1},  // a layer alpha that weighs nothing
        {"soft.png", "sprite.png", 18, 30, 0, 0, 20, 6},
        {"sprite.png", "sprite2.png", 18, 0, -5, 3, 22, -2},
        {"sprite2.png", "sprite.png", 19, 100, 12, 9, -4, 0, 128},
        // A rule smaller than the screen: the incoming side also lies outside it.
        {"sprite.png", "sprite2.png", 18, 50, 4, 1, 28, 14, 255, "smallrule.png"},
        {"tiny.png", "sprite.png", 19, 20, 33, 20, -3, -1, 255, "smallrule.png"},
        {"b.png", "sprite.png", 18, 30, 0, 0, 26, 10, 255, "smallrule.png"},
        {"sprite.png", "a.png", 19, 0, 6, 6, 0, 0, 255, "smallrule.png"},
        // Mirrored sides are drawn.
        {"sprite.png", "sprite2.png", 1, 0, 3, 2, 14, 5, 255, "rule.png", ANM_FLAG_MIRROR},
    };
    const RECT dirtyAreas[][2] = {
        {RECT{0, 0, W, H}, RECT{}},
        {RECT{3, 2, 31, 19}, RECT{}},
        {RECT{0, 0, 9, H}, RECT{22, 4, W, 11}},
    };
    for (const Case& c : cases) {
        for (int elapsed : {1, 7, 15, 28}) {
            for (int dirty = 0; dirty < 3; ++dirty) {
                SCOPED_TRACE(std::string(c.from) + " -> " + c.to + " kind " + std::to_string(c.kind) + " at " +
                             std::to_string(c.toX) + "," + std::to_string(c.toY) + " elapsed " +
                             std::to_string(elapsed) + " dirty " + std::to_string(dirty));
                std::vector<uint32_t> out[2];
                for (int pass = 0; pass < 2; ++pass) {
                    blend::SetSimdEnabled(pass == 1);
                    test::DisplayFakes fakes;
                    CEngine engine;
                    ASSERT_TRUE(fakes.Create(engine, W, H));
                    MakeLayerArrays(engine);
                    engine.SetLayerImage("bg.png", "", 0, 0, 0, 0, 0, 1.0f, 0, 0, false, "", 0);
                    engine.SetLayerImage(c.from, "", 2, 0, 0, c.fromX, c.fromY, 1.0f, c.flags, 0, false, "", 0);
                    engine.SetLayerImage(c.to, "", 2, c.kind, 29, c.toX, c.toY, 1.0f, c.flags, 0, true, c.rule,
                                         c.vague);
                    engine.m_pLayerElapsed[2] = elapsed;
                    engine.m_pLayerAlpha[2] = c.alpha;
                    for (int k = 0; k < W * H; ++k) engine.m_pBits[k] = 0xFF000000u | static_cast<uint32_t>(k * 977);
                    engine.ClearDirty();
                    for (const RECT& r : dirtyAreas[dirty])
                        if (!r.IsEmpty()) engine.MarkDirty(r);
                    engine.DrawAllLayers();
                    out[pass].assign(engine.m_pBits, engine.m_pBits + W * H);
                }
                blend::SetSimdEnabled(true);
                EXPECT_EQ(out[0], out[1]);
            }
        }
    }
}

TEST_F(Layers, MaskWithoutRuleHidesTheLayer) {
    Put("b.png", 0, 0, 0);
    Put("a.png", 0, 18, 30, 0, false, "missing.png", 0);
    Step();
    Draw();
    EXPECT_EQ(Pixel(5, 5), kBlack);
    // A lone side without a rule is not drawn either.
    engine.ClearScene();
    Put("a.png", 0, 19, 30);
    Step();
    Draw();
    EXPECT_EQ(Pixel(5, 5), kBlack);
}

TEST_F(Layers, PrioritiesDrawnInOrderAndThumbnailsOnlyInThumbnails) {
    Put("dot.png", 3, 0, 0, 0);
    Put("dot.png", 1, 0, 0, 1);
    Put("dot.png", 0, 0, 0, 0);
    Put("dot.png", 2, 0, 0, 2);
    Put("dot.png", 4, 0, 0, 0, false, "", 0, 0, 0, 4);
    Draw();
    std::vector<int> order;
    for (const auto& c : engine.calls) order.push_back(c.layer);
    EXPECT_EQ(order, (std::vector<int>{0, 3, 1}));
    engine.calls.clear();
    engine.DrawLayers(2);
    ASSERT_EQ(engine.calls.size(), 1u);
    EXPECT_EQ(engine.calls[0].layer, 2);
    engine.m_bThumbnailRender = true;
    Draw();
    order.clear();
    for (const auto& c : engine.calls) order.push_back(c.layer);
    EXPECT_EQ(order, (std::vector<int>{0, 3, 4, 1}));
}

TEST_F(Layers, ImageGatingAndDemoLag) {
    // Layers outside the arrays do nothing.
    Put("a.png", 7, 1, 30);
    Put("a.png", -1, 1, 30);
    EXPECT_EQ(engine.m_nMode, MODE_RUN);
    // A second picture during a transition: the incoming one goes out.
    Put("b.png", 0, 1, 30, 0, true);
    CAnimation* first = engine.m_ppLayerAnim[0].get();
    Put("a.png", 0, 1, 30, 0, true);
    EXPECT_EQ(engine.m_ppLayerPrevAnim[0].get(), first);
    EXPECT_EQ(engine.m_nMode, MODE_RUN);
    // TIME 0 and negative TIME: at once, without a wait.
    Put("b.png", 0, 1, 0);
    EXPECT_EQ(engine.m_pLayerTransition[0], 0);
    EXPECT_FALSE(engine.m_ppLayerPrevAnim[0]);
    Put("b.png", 0, 1, -5);
    EXPECT_EQ(engine.m_nMode, MODE_RUN);
    // Demo lag payback.
    struct Row {
        int lag, frames, duration, lagAfter;
    };
    const Row rows[] = {{10, 30, 23, 3}, {0, 30, 30, 0}, {100, 30, 23, 93}};
    engine.m_bDemo = true;
    for (const Row& row : rows) {
        engine.m_nLagFrames = row.lag;
        Put("a.png", 1, 1, row.frames, 0, true);
        EXPECT_EQ(engine.m_pLayerDuration[1], row.duration) << row.lag;
        EXPECT_EQ(engine.m_nLagFrames, row.lagAfter) << row.lag;
    }
}

TEST_F(Layers, ClearSceneResetsEveryLayerAndAlpha) {
    Put("b.png", 0, 0, 0);
    Put("a.png", 0, 18, 30, 0, false, "rule.png", 40);
    engine.m_pLayerAlpha[0] = 10;
    engine.m_pLayerAlpha[6] = 0;
    engine.m_nColorMap = 2;
    engine.m_bWindowShown = true;
    engine.m_nSpeakerLayer = 3;
    engine.ClearScene();
    for (int i = 0; i < 7; ++i) {
        EXPECT_FALSE(engine.m_ppLayerAnim[i]);
        EXPECT_FALSE(engine.m_ppLayerPrevAnim[i]);
        EXPECT_FALSE(engine.m_ppLayerRule[i]);
        EXPECT_EQ(engine.m_pLayerTransition[i], 0);
        EXPECT_EQ(engine.m_pLayerAlpha[i], 255);
    }
    EXPECT_EQ(engine.m_nColorMap, 0);
    EXPECT_EQ(engine.m_nMode, MODE_RUN);
    EXPECT_FALSE(engine.m_bWindowShown);
    EXPECT_EQ(engine.m_nSpeakerLayer, -1);
}

TEST_F(Layers, ResetGameKeepsSharedVariables) {
    engine.m_mapIntVars["shared"] = CIntVariable{5, true, false};
    engine.m_mapIntVars["local"] = CIntVariable{7, false, false};
    engine.SetFlag("ev", 3);
    engine.m_nMonth = 6;
    engine.m_nDay = 9;
    engine.m_nYear = 2003;
    engine.m_pReturnSnapshot = {1, 2, 3};
    engine.m_bSkip = true;
    engine.m_bDemo = true;
    engine.m_strSaveTitle = "t";
    g_bMeterOn = true;
    g_bIconSelectBusy = true;
    g_szMeterCaption[0] = 'x';
    g_nFixedMug = 3;
    Put("a.png", 0, 1, 30);
    engine.ResetGame();
    EXPECT_FALSE(g_bMeterOn);
    EXPECT_FALSE(g_bIconSelectBusy);
    EXPECT_EQ(g_szMeterCaption[0], '\0');
    EXPECT_EQ(g_nFixedMug, -1);
    EXPECT_EQ(engine.GetVariable("shared"), 5);
    EXPECT_EQ(engine.m_mapIntVars.count("local"), 0u);
    EXPECT_FALSE(engine.TestFlag("ev", 3));
    EXPECT_EQ(engine.m_nMonth, 1);
    EXPECT_EQ(engine.m_nDay, 1);
    EXPECT_EQ(engine.m_nYear, 2003);
    EXPECT_TRUE(engine.m_pReturnSnapshot.empty());
    EXPECT_FALSE(engine.m_bSkip);
    EXPECT_FALSE(engine.m_bDemo);
    EXPECT_TRUE(engine.m_strSaveTitle.empty());
    EXPECT_EQ(engine.m_nMode, MODE_RUN);
    EXPECT_EQ(engine.m_nWaitFrames, 0);
    EXPECT_FALSE(engine.m_ppLayerAnim[0]);
    EXPECT_EQ(engine.m_nTextSpeedBase, 3);
}

TEST_F(Layers, ImgFromAParsedScript) {
    auto parsed = ParseScriptText(
        "<IMG SRC=\"a.png\" PLACE=\"PERSON2\" EFFECT=\"FADE\" TIME=\"10\" X=\"3\" Y=\"1+1\" ZOOM=\"100\" FLIP_X=\"ON\" "
        "PRIORITY=\"1\">\n"
        "<IMG SRC=\"b.png\" PLACE=\"PERSON3\" EFFECT=\"MASK\" MASK=\"rule.png\" MASK_GRADATION=\"30\" ASYNC=\"ON\" "
        "THUMBNAIL=\"ON\">\n"
        "<KEYWAIT>");
    ASSERT_TRUE(parsed);
    Owned<CScriptData> script(parsed.release());
    engine.RunScript(std::move(script), "scenario\\main.adv", 0, false);
    engine.SetMode(MODE_RUN);
    engine.StepScript(1, 0, 0);
    ASSERT_TRUE(engine.m_ppLayerAnim[2]);
    const CAnimation& a = *engine.m_ppLayerAnim[2];
    EXPECT_EQ(a.GetLeft(), 3);
    EXPECT_EQ(a.GetTop(), 2);
    EXPECT_EQ(a.m_nFlags, 1);
    EXPECT_EQ(a.m_nUserValue, 1);
    EXPECT_EQ(engine.m_pLayerTransition[2], 1);
    EXPECT_EQ(engine.m_nMode, MODE_LAYER_TRANSITION);
    EXPECT_EQ(engine.m_nWaitFrames, 10);
    for (int i = 0; i < 12; ++i) engine.StepScript(1, 0, 0);
    ASSERT_TRUE(engine.m_ppLayerAnim[3]);
    EXPECT_EQ(engine.m_ppLayerAnim[3]->m_nFlags, 4);
    EXPECT_EQ(engine.m_pLayerTransition[3], 18);
    EXPECT_TRUE(engine.m_ppLayerRule[3]);
    EXPECT_EQ(engine.m_pLayerVague[3], 30);
}

// The demo's opening shows its background, then its character over it.
TEST(DemoLayers, TheOpeningShowsTheMansionAndTheGirl) {
    test::SettingsGlobals globals;
    test::DisplayFakes fakes;
    GetArcFileSystem()->UnmountAll();
    hostpath::SetGameFolder(DEMO_GAME_DIR);
    {
        CEngine engine;
        ASSERT_TRUE(fakes.Create(engine, 800, 600));
        ASSERT_TRUE(engine.LoadSettings());
        MakeLayerArrays(engine);
        ASSERT_TRUE(test::StartDemoStory(engine));
        bool sawFade = false;
        for (int frame = 0; frame < 20000 && !engine.m_ppLayerAnim[1]; ++frame) {
            engine.StepScript(1, 0, 0);
            sawFade = sawFade || engine.m_nMode == MODE_LAYER_TRANSITION;
            if (engine.m_nMode == MODE_CLICK_LINE || engine.m_nMode == MODE_CLICK_PAGE) {
                engine.ClearMessage(false);
                engine.SetMode(MODE_RUN);
            }
        }
        EXPECT_TRUE(sawFade);
        ASSERT_TRUE(engine.m_ppLayerAnim[0]);
        ASSERT_TRUE(engine.m_ppLayerAnim[1]);
        EXPECT_EQ(engine.m_ppLayerAnim[0]->m_nWidth, 800);
        EXPECT_EQ(engine.m_ppLayerAnim[1]->m_nWidth, 240);
        EXPECT_EQ(engine.m_ppLayerAnim[1]->GetLeft(), 280);
        for (int i = 0; i < 40; ++i) engine.StepScript(1, 0, 0);
        engine.MarkDirty(RECT{0, 0, 800, 600});
        engine.DrawAllLayers();
        // The sky at the top left is the background's, opaque.
        EXPECT_EQ(engine.m_pBits[10] >> 24, 0xFFu);
        EXPECT_NE(engine.m_pBits[10] & 0xFFFFFF, 0u);
    }
    GetArcFileSystem()->UnmountAll();
    hostpath::SetGameFolder(std::filesystem::current_path().string());
}

}  // namespace
