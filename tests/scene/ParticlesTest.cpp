// The particles over the background: where a flake, a petal, a drop and a
// ring land by their formulas, how many are drawn at each level and during
// an OUT or IN transition, that they lie under the characters, and that they
// are not drawn with effects off or without their texture (but still move).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Settings.h"
#include "media/ImageBuffer.h"
#include "support/DisplayFakes.h"
#include "support/ImageFixtures.h"
#include "support/TempGameFolder.h"

namespace {

constexpr uint32_t kGrey = 0xFF404040;
constexpr int kW = 100, kH = 100;

// The colour of sakura cell c: every cell its own.
uint32_t CellColour(int c) {
    return 0xFF000000u | static_cast<uint32_t>(c) << 16 | 0x8000u | static_cast<uint32_t>(255 - c);
}

class ParticleScene {
public:
    ParticleScene() {
        created = fakes.Create(engine, kW, kH);
        g_nLayerCount = 7;
        engine.CreateLayerArrays();
        folder.Write("bg.png", testsupport::BuildPngRgba(kW, kH, std::vector<uint32_t>(kW * kH, kGrey)));
        engine.SetLayerImage("bg.png", "", 0, 0, 0, 0, 0, 1.0f, 0, 0, false, "", 0);
        folder.Write("system/particle/snow.png", testsupport::BuildPngRgba(32, 32, std::vector<uint32_t>(1024, ~0u)));
        std::vector<uint32_t> sheet;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) sheet.push_back(CellColour(y / 16 * 16 + x / 16));
        folder.Write("system/particle/sakura.png", testsupport::BuildPngRgba(256, 256, sheet));
    }
    // The effect at a level with every record far above the screen.
    void Start(int effect, int level) {
        engine.StartTransition(true, effect, 0, -1, 0, level);
        for (size_t k = 0; k < engine.m_pParticles.size(); k += 3) {
            engine.m_pParticles[k] = 50;
            engine.m_pParticles[k + 1] = -100000;
            engine.m_pParticles[k + 2] = 0;
        }
    }
    void Record(int i, int x, int y, int z) {
        engine.m_pParticles[static_cast<size_t>(i) * 3] = x;
        engine.m_pParticles[static_cast<size_t>(i) * 3 + 1] = y;
        engine.m_pParticles[static_cast<size_t>(i) * 3 + 2] = z;
    }
    void Draw() {
        engine.MarkDirty(RECT{0, 0, kW, kH});
        engine.ClearDirtyPixels();
        engine.DrawAllLayers();
    }
    uint32_t Pixel(int x, int y) const { return engine.m_pBits[y * kW + x]; }
    bool Untouched() const {
        for (int i = 0; i < kW * kH; ++i)
            if (engine.m_pBits[i] != kGrey) return false;
        return true;
    }

    bool created = false;
    test::DisplayFakes fakes;
    TempGameFolder folder;
    CEngine engine;
};

TEST(Particles, ASnowFlakeLandsWhereItsFormulaSays) {
    ParticleScene s;
    ASSERT_TRUE(s.created);
    s.Start(32, 2);
    // o = 100 / (50 + 50) = 1; cx = 50 + 4 sin(50 x 3 pi / 100) = 46; cy = 50;
    // half side 4: the square [42, 50) x [46, 54).
    s.Record(0, 50, 50, 50);
    s.Draw();
    EXPECT_EQ(s.Pixel(42, 46), 0xFFFFFFFFu);
    EXPECT_EQ(s.Pixel(49, 53), 0xFFFFFFFFu);
    EXPECT_EQ(s.Pixel(41, 50), kGrey);
    EXPECT_EQ(s.Pixel(50, 50), kGrey);
    EXPECT_EQ(s.Pixel(45, 45), kGrey);
    EXPECT_EQ(s.Pixel(45, 54), kGrey);
    // A character on layer 1 covers the flake.
    s.folder.Write("chara.png", testsupport::BuildPngRgba(20, 20, std::vector<uint32_t>(400, 0xFF0000FFu)));
    s.engine.SetLayerImage("chara.png", "", 1, 0, 0, 36, 40, 1.0f, 0, 0, false, "", 0);
    s.Draw();
    EXPECT_EQ(s.Pixel(45, 50), 0xFF0000FFu);
}

TEST(Particles, APetalTakesTheCellOfItsPhase) {
    ParticleScene s;
    s.Start(33, 2);
    // Record 2: phase = 37 + 16 = 53, cell (5, 3); o = 1; cy = 37.
    s.Record(2, 50, 37, 50);
    s.Draw();
    const double cx = 50 + 16 * std::sin(53 * 6 * std::numbers::pi / 100);
    EXPECT_EQ(s.Pixel(static_cast<int>(cx), 37), CellColour(53));
    EXPECT_EQ(s.Pixel(static_cast<int>(cx) + 10, 37), kGrey);
}

TEST(Particles, HowManyAreDrawn) {
    struct Row {
        int effect, level, mode, count, frames;
        int drawn;  // the records drawn: record drawn - 1 shows, record drawn does not
    };
    const Row rows[] = {
        {32, 0, MODE_RUN, 0, 0, 6},         {32, 1, MODE_RUN, 0, 0, 25},          {32, 2, MODE_RUN, 0, 0, 100},
        {33, 1, MODE_RUN, 0, 0, 25},        {32, 2, MODE_EFFECT_OUT, 10, 20, 50}, {32, 2, MODE_EFFECT_IN, 15, 20, 25},
        {32, 1, MODE_EFFECT_OUT, 7, 20, 8}, {32, 9, MODE_RUN, 0, 0, 100},  // a level from a damaged save
        {31, 0, MODE_RUN, 0, 0, 6},         {31, 2, MODE_EFFECT_OUT, 10, 40, 25},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.effect * 1000 + row.level * 100 + row.count);
        ParticleScene s;
        s.Start(row.effect, row.level);
        s.engine.m_nMode = row.mode;
        s.engine.m_nWaitCount = row.count;
        s.engine.m_nWaitFrames = row.frames;
        // Record drawn - 1 in the left half, record drawn in the right half.
        s.Record(row.drawn - 1, 20, 25, 50);
        if (row.drawn < 100) s.Record(row.drawn, 70, 75, 50);
        s.Draw();
        bool left = false, right = false;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (s.Pixel(x, y) != kGrey) (x < 50 ? left : right) = true;
        EXPECT_TRUE(left);
        EXPECT_FALSE(right);
    }
}

TEST(Particles, RipplesDrawRingsThatFadeAsTheyWiden) {
    ParticleScene s;
    s.Start(30, 2);
    // r = trunc((1 - 20 / 50) x 128) = 76: a ring of radius 20 about (50, 50).
    s.Record(0, 50, 50, 20);
    s.Draw();
    EXPECT_EQ(s.Pixel(50, 50), kGrey);
    EXPECT_EQ(s.Pixel(50 + 36, 50), kGrey);
    // At angle 4 pi / 16 the middle point is grey C0 at alpha 76.
    const uint32_t p = s.Pixel(64, 64);
    EXPECT_GT((p >> 8) & 0xFF, 0x50u);
    EXPECT_LT((p >> 8) & 0xFF, 0xA0u);
    int changed = 0;
    for (int k = 0; k < 64; ++k) {
        const double a = k * std::numbers::pi / 32;
        changed += s.Pixel(static_cast<int>(50 + 20 * std::cos(a)), static_cast<int>(50 + 20 * std::sin(a))) != kGrey;
    }
    EXPECT_GT(changed, 48);
    // A ring as wide as half the screen has faded out.
    s.Record(0, 50, 50, 50);
    s.Draw();
    EXPECT_TRUE(s.Untouched());
}

TEST(Particles, RainFallsAsStreaks) {
    ParticleScene s;
    s.Start(31, 2);
    // o = 1: a streak over x 29..31, rows -78 .. 178, brightest at row 50.
    s.Record(0, 30, 50, 0);
    s.Draw();
    const uint32_t brightest = s.Pixel(30, 50);
    EXPECT_GT(brightest & 0xFF, 0x70u);
    EXPECT_GT(brightest & 0xFF, s.Pixel(30, 90) & 0xFF);
    EXPECT_EQ(s.Pixel(35, 50), kGrey);
    // Deeper: o = 0.5, half as bright, rows 50 - 64 .. 50 + 64.
    s.Record(0, 30, 50, 100);
    s.Draw();
    EXPECT_LT(s.Pixel(30, 50) & 0xFF, brightest & 0xFF);
    EXPECT_GT(s.Pixel(30, 50) & 0xFF, 0x40u);
}

TEST(Particles, NotDrawnWhenOffOrWithoutTextureButTheyStillMove) {
    ParticleScene s;
    s.Start(32, 2);
    s.Record(0, 50, 50, 50);
    s.engine.m_nConfig[CONFIG_SKEF] = 1;
    s.Draw();
    EXPECT_TRUE(s.Untouched());
    s.engine.Update(1, 0, 0);
    EXPECT_EQ(s.engine.m_pParticles[1], 52);  // snow falls two pixels a frame
    // No texture: no flakes and no petals.
    s.engine.m_nConfig[CONFIG_SKEF] = 0;
    s.folder.Write("system/particle/snow.png", "");
    s.engine.SetScreenEffect(0);
    s.Start(32, 2);
    s.Record(0, 50, 50, 50);
    ASSERT_TRUE(s.engine.m_pParticleImage);
    EXPECT_FALSE(s.engine.m_pParticleImage->HasPixels());
    s.Draw();
    EXPECT_TRUE(s.Untouched());
}

}  // namespace
