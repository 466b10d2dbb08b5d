#include <gtest/gtest.h>

#include <vector>

#include "base/Random.h"
#include "media/ImageBlend.h"

namespace {

constexpr uint32_t Bgra(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return a << 24 | r << 16 | g << 8 | b; }

TEST(Blend, WeightComesFromTheWholePixel) {
    // E = floor(A x 129 / 255); W = floor(P x E / 2^32).
    EXPECT_EQ(blend::AlphaFactor(0xFF000000), 129u);
    EXPECT_EQ(blend::AlphaFactor(0x80FFFFFF), 64u);
    EXPECT_EQ(blend::PixelWeight(0xFEFFFFFF, 129), 128);  // alpha 254, white
    EXPECT_EQ(blend::PixelWeight(0xFE000000, 129), 127);  // alpha 254, black
    EXPECT_EQ(blend::PixelWeight(0xFF000000, 129), 128);  // opaque is exact
    EXPECT_EQ(blend::PixelWeight(0x07FFFFFF, 129), 0);    // alpha below 8 weighs nothing
    EXPECT_EQ(blend::PixelWeight(0x08000000, 129), 4);
    EXPECT_EQ(blend::TintFactor(255), 128u);
    EXPECT_EQ(blend::TintFactor(128), 64u);
}

TEST(Blend, HandComputedPixels) {
    const blend::Tint white;
    struct Case { uint32_t dst, src, e; blend::Tint tint; bool add; uint32_t out; };
    const std::vector<Case> cases = {
        // Opaque source at full alpha replaces the destination, alpha 255.
        {Bgra(10, 20, 30, 0), Bgra(200, 100, 50, 255), 129, white, false, Bgra(200, 100, 50, 255)},
        // E = 64 gives W = floor(0xFF00FF00 x 64 / 2^32) = 63, not 64:
        // d + floor((s - d) x 63 / 128), the floor going down on negatives.
        {Bgra(255, 0, 101, 0), Bgra(0, 255, 0, 255), 64, white, false, Bgra(129, 125, 51, 125)},
        // Tint halves the source: s = floor(200 x 64 / 128) = 100.
        {Bgra(0, 0, 0, 0), Bgra(200, 200, 200, 255), 129, blend::Tint{128, 64, 0}, false, Bgra(0, 100, 200, 255)},
        // Additive saturates at 255, alpha byte included.
        {Bgra(255, 255, 255, 255), Bgra(255, 255, 255, 255), 129, white, true, Bgra(255, 255, 255, 255)},
        {Bgra(100, 0, 0, 10), Bgra(100, 50, 1, 255), 64, white, true, Bgra(149, 24, 0, 135)},  // W = 63
        // Low alpha: untouched in both modes.
        {Bgra(1, 2, 3, 4), Bgra(255, 255, 255, 7), 129, white, false, Bgra(1, 2, 3, 4)},
        {Bgra(1, 2, 3, 4), Bgra(255, 255, 255, 7), 129, white, true, Bgra(1, 2, 3, 4)},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        for (bool simd : {false, true}) {
            blend::SetSimdEnabled(simd);
            // Each case in every lane of a 4-pixel group and in the scalar tail.
            std::vector<uint32_t> dst(7, c.dst), src(7, c.src);
            blend::BlendSpan(dst.data(), src.data(), 7, c.e, c.tint, c.add);
            for (uint32_t p : dst) EXPECT_EQ(p, c.out) << "case " << i << (simd ? " simd" : " plain");
        }
    }
    blend::SetSimdEnabled(true);
}

TEST(Blend, SimdGivesTheReferenceBytes) {
    if (!blend::SimdAvailable()) GTEST_SKIP() << "no SIMD form on this machine";
    rnd::Seed(12345);
    auto r32 = [] { return static_cast<uint32_t>(rnd::Rand()) << 17 ^ static_cast<uint32_t>(rnd::Rand()) << 2 ^ rnd::Rand(); };
    for (int round = 0; round < 400; ++round) {
        const int n = rnd::Rand() % 70;
        std::vector<uint32_t> src(n), dst(n);
        for (int i = 0; i < n; ++i) {
            src[i] = r32();
            dst[i] = r32();
            // Plenty of the interesting alphas: 0, below 8, 252-255.
            switch (rnd::Rand() % 4) {
                case 0: src[i] &= 0x07FFFFFF; break;
                case 1: src[i] |= 0xFC000000; break;
                default: break;
            }
        }
        const uint32_t e = rnd::Rand() % 130;
        const blend::Tint tint = round % 3 ? blend::Tint::FromColor(r32()) : blend::Tint{};
        const bool add = round % 2;
        std::vector<uint32_t> expected = dst, got = dst;
        blend::BlendSpanRef(expected.data(), src.data(), n, e, tint, add);
        blend::SetSimdEnabled(true);
        blend::BlendSpan(got.data(), src.data(), n, e, tint, add);
        ASSERT_EQ(got, expected) << "round " << round;
    }
}

}  // namespace
