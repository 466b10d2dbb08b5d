#include <gtest/gtest.h>

#include <vector>

#include "base/Random.h"
#include "media/BlendSpans.h"
#include "media/ImageBlend.h"

namespace {

constexpr uint32_t Bgra(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return a << 24 | r << 16 | g << 8 | b; }

// The reference and every SIMD form this machine has.
std::vector<blend::SimdLevel> LevelsHere() {
    std::vector<blend::SimdLevel> levels = {blend::SimdLevel::kNone};
    if (blend::BestSimdLevel() >= blend::SimdLevel::kSse2) levels.push_back(blend::SimdLevel::kSse2);
    if (blend::BestSimdLevel() == blend::SimdLevel::kAvx2) levels.push_back(blend::SimdLevel::kAvx2);
    return levels;
}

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
    struct Case {
        uint32_t dst, src, e;
        blend::Tint tint;
        bool add;
        uint32_t out;
    };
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

TEST(Blend, EverySimdFormGivesTheReferenceBytes) {
    if (!blend::SimdAvailable()) GTEST_SKIP() << "no SIMD form on this machine";
    std::vector<blend::SimdLevel> levels = {blend::SimdLevel::kSse2};
    if (blend::BestSimdLevel() == blend::SimdLevel::kAvx2) levels.push_back(blend::SimdLevel::kAvx2);
    auto r32 = [] {
        return static_cast<uint32_t>(rnd::Rand()) << 17 ^ static_cast<uint32_t>(rnd::Rand()) << 2 ^ rnd::Rand();
    };
    for (blend::SimdLevel level : levels) {
        rnd::Seed(12345);
        for (int round = 0; round < 600; ++round) {
            const int n = rnd::Rand() % 70;
            std::vector<uint32_t> src(n), dst(n);
            // Runs of one kind, as pictures have them (whole groups clear or
            // opaque take the shortcuts), or pixels of mixed kinds.
            const int run = round % 4 == 0 ? 1 : 1 + rnd::Rand() % 20;
            int kind = 0;
            for (int i = 0; i < n; ++i) {
                if (i % run == 0) kind = rnd::Rand() % 5;
                src[i] = r32();
                dst[i] = r32();
                // Plenty of the interesting alphas: 0, below 8, 252-255, 255.
                switch (kind) {
                case 0: src[i] &= 0x07FFFFFF; break;
                case 1: src[i] |= 0xFC000000; break;
                case 2: src[i] |= 0xFF000000; break;
                default: break;
                }
            }
            const uint32_t e = round % 5 == 0 ? 129 : rnd::Rand() % 130;
            const blend::Tint tint = round % 3 ? blend::Tint::FromColor(r32()) : blend::Tint{};
            const bool add = round % 2;
            std::vector<uint32_t> expected = dst, got = dst;
            blend::BlendSpanRef(expected.data(), src.data(), n, e, tint, add);
            blend::SetSimdLevel(level);
            blend::BlendSpan(got.data(), src.data(), n, e, tint, add);
            ASSERT_EQ(got, expected) << "level " << static_cast<int>(level) << " round " << round;
        }
    }
    blend::SetSimdEnabled(true);
    EXPECT_EQ(blend::CurrentSimdLevel(), blend::BestSimdLevel());
}

TEST(Blend, StepsTowardsAColourAreSuccessiveBlendsAtEveryLevel) {
    // Each step is the blend of a one-colour texel (white, its alpha giving
    // the weight) with the tint: the stepping of eight pixels must give what
    // blending the copies one after the other gives, at every level.
    const std::vector<blend::SimdLevel> levels = LevelsHere();
    auto r32 = [] {
        return static_cast<uint32_t>(rnd::Rand()) << 17 ^ static_cast<uint32_t>(rnd::Rand()) << 2 ^ rnd::Rand();
    };
    const uint8_t alphas[] = {0, 7, 8, 9, 63, 127, 128, 200, 251, 253, 254, 255};
    for (blend::SimdLevel level : levels) {
        rnd::Seed(777);
        for (int round = 0; round < 800; ++round) {
            const int steps = round % 5;
            const uint32_t colour = round % 4 == 0 ? 0xFFFFFFFFu : r32() | 0xFF000000u;
            const blend::Tint tint = blend::Tint::FromColor(colour);
            const uint32_t solid =
                0xFF000000u | (255u * tint.r >> 7) << 16 | (255u * tint.g >> 7) << 8 | (255u * tint.b >> 7);
            uint32_t dst[8], expected[8];
            uint8_t w[4][8] = {};
            for (int i = 0; i < 8; ++i) {
                dst[i] = expected[i] = round % 3 == 0 ? solid ^ (rnd::Rand() & 3) : r32();
                for (int k = 0; k < steps; ++k) {
                    const uint32_t alpha = round % 2 ? alphas[rnd::Rand() % 12] : rnd::Rand() & 0xFF;
                    const uint32_t texel = alpha << 24 | 0x00FFFFFF;
                    w[k][i] = static_cast<uint8_t>(blend::PixelWeight(texel, 129));
                    expected[i] = blend::BlendPixelRef(expected[i], texel, 129, tint);
                }
            }
            blend::SetSimdLevel(level);
            blend::StepTowards8(dst, solid, &w[0][0], steps);
            for (int i = 0; i < 8; ++i)
                ASSERT_EQ(dst[i], expected[i])
                    << "level " << static_cast<int>(level) << " round " << round << " pixel " << i;
        }
    }
    blend::SetSimdEnabled(true);
}

TEST(Blend, TransitionMixesGiveTheReferenceBytesAtEveryLevel) {
    const std::vector<blend::SimdLevel> levels = LevelsHere();
    auto r32 = [] {
        return static_cast<uint32_t>(rnd::Rand()) << 17 ^ static_cast<uint32_t>(rnd::Rand()) << 2 ^ rnd::Rand();
    };
    for (blend::SimdLevel level : levels) {
        rnd::Seed(99);
        for (int round = 0; round < 500; ++round) {
            const int n = rnd::Rand() % 90;
            std::vector<uint32_t> back(n), other(n);
            std::vector<uint8_t> h(n);
            // Weights in runs (whole groups kept or taken) or mixed, with the
            // thresholds 3/4 and 252/253 often.
            const int run = round % 3 == 0 ? 1 : 1 + rnd::Rand() % 24;
            static const uint8_t kEdges[] = {0, 3, 4, 128, 252, 253, 255};
            uint8_t value = 0;
            for (int i = 0; i < n; ++i) {
                if (i % run == 0) value = rnd::Rand() % 2 ? kEdges[rnd::Rand() % 7] : static_cast<uint8_t>(rnd::Rand());
                back[i] = r32();
                other[i] = r32();
                h[i] = run == 1 ? static_cast<uint8_t>(rnd::Rand()) : value;
            }
            const uint32_t w = round % 7 == 0 ? 128 * (round % 2) : rnd::Rand() % 129;
            blend::SetSimdLevel(level);
            std::vector<uint32_t> expected = back, got = back;
            blend::MixSpanRef(expected.data(), other.data(), n, w);
            blend::MixSpan(got.data(), other.data(), n, w);
            ASSERT_EQ(got, expected) << "mix, level " << static_cast<int>(level) << " round " << round;
            std::vector<uint32_t> out(n, 0x12345678u);  // mixed into a third row, back untouched
            const std::vector<uint32_t> backBefore = back;
            blend::MixSpanTo(out.data(), back.data(), other.data(), n, w);
            ASSERT_EQ(out, expected) << "mix to, level " << static_cast<int>(level) << " round " << round;
            ASSERT_EQ(back, backBefore);
            expected = back, got = back;
            blend::RuleSpanRef(expected.data(), other.data(), h.data(), n);
            blend::RuleSpan(got.data(), other.data(), h.data(), n);
            ASSERT_EQ(got, expected) << "rule, level " << static_cast<int>(level) << " round " << round;
        }
    }
    blend::SetSimdEnabled(true);
    // Hand-computed: w = 32 gives (200 x 32 + 40 x 96) >> 7 = 80; the alpha stays.
    uint32_t a = Bgra(200, 200, 200, 17);
    const uint32_t b = Bgra(40, 40, 40, 99);
    blend::MixSpan(&a, &b, 1, 32);
    EXPECT_EQ(a, Bgra(80, 80, 80, 17));
    // h = 64: (200 x 192 + 40 x 64) >> 8 = 160, back's alpha; 253 takes the source whole.
    uint32_t rows[3] = {Bgra(200, 200, 200, 17), Bgra(200, 200, 200, 17), Bgra(200, 200, 200, 17)};
    const uint32_t src[3] = {b, b, b};
    const uint8_t weights[3] = {64, 253, 3};
    blend::RuleSpan(rows, src, weights, 3);
    EXPECT_EQ(rows[0], Bgra(160, 160, 160, 17));
    EXPECT_EQ(rows[1], b);
    EXPECT_EQ(rows[2], Bgra(200, 200, 200, 17));
}

// The fade and the rule between two sides each put over the row below, in
// one pass, against what the drawing path does: each side copied or blended
// (BlendSpanRef) over its own copy of the row, then the two mixed.  Sides of
// every kind (none, copied, blended at alpha factors 0..129), alphas in runs
// (clear, below 8, 252..255, opaque, 254 weighing 128) or mixed, weights at
// the thresholds.
TEST(Blend, SidesMixedInOnePassGiveTheDrawingPathsBytes) {
    auto r32 = [] {
        return static_cast<uint32_t>(rnd::Rand()) << 17 ^ static_cast<uint32_t>(rnd::Rand()) << 2 ^ rnd::Rand();
    };
    for (blend::SimdLevel level : {blend::SimdLevel::kNone, blend::SimdLevel::kSse2, blend::SimdLevel::kAvx2}) {
        rnd::Seed(2024);
        for (int round = 0; round < 900; ++round) {
            const int n = rnd::Rand() % 75;
            std::vector<uint32_t> back(n), in(n), out(n);
            std::vector<uint8_t> h(n);
            const int run = round % 4 == 0 ? 1 : 1 + rnd::Rand() % 20;
            static const uint8_t kEdges[] = {0, 3, 4, 128, 252, 253, 255};
            int kind = 0;
            uint8_t value = 0;
            for (int i = 0; i < n; ++i) {
                if (i % run == 0) {
                    kind = rnd::Rand() % 6;
                    value = rnd::Rand() % 2 ? kEdges[rnd::Rand() % 7] : static_cast<uint8_t>(rnd::Rand());
                }
                back[i] = r32();
                for (uint32_t* p : {&in[i], &out[i]}) {
                    *p = r32();
                    switch ((kind + (p == &out[i])) % 6) {
                    case 0: *p &= 0x07FFFFFF; break;
                    case 1: *p |= 0xFC000000; break;
                    case 2: *p |= 0xFF000000; break;
                    case 3: *p = (*p & 0x000FFFFF) | 0xFEF00000; break;  // alpha 254 that weighs 128 at full alpha
                    default: break;
                    }
                }
                h[i] = run == 1 ? static_cast<uint8_t>(rnd::Rand()) : value;
            }
            const uint32_t e = round % 3 == 0 ? 129 : rnd::Rand() % 130;
            const uint32_t w = round % 7 == 0 ? 128 * (round % 2) : rnd::Rand() % 129;
            // 0 none, 1 copied, 2 blended.
            const int inKind = round % 3, outKind = round / 3 % 3;
            auto side = [&](const std::vector<uint32_t>& px, int k) {
                return k == 0 ? blend::SideRow{} : blend::SideRow{px.data(), e, k == 1};
            };
            auto over = [&](const std::vector<uint32_t>& px, int k) {
                std::vector<uint32_t> row = back;
                if (k == 1) row = px;
                if (k == 2) blend::BlendSpanRef(row.data(), px.data(), n, e, blend::Tint{}, false);
                return row;
            };
            const std::vector<uint32_t> a = over(in, inKind), b = over(out, outKind);
            std::vector<uint32_t> fade(n), rule = a;
            blend::MixSpanToRef(fade.data(), a.data(), b.data(), n, w);
            blend::RuleSpanRef(rule.data(), b.data(), h.data(), n);
            blend::SetSimdLevel(level);
            std::vector<uint32_t> got = back;
            blend::FadeSides(got.data(), side(in, inKind), side(out, outKind), n, w);
            ASSERT_EQ(got, fade) << "fade, level " << static_cast<int>(level) << " round " << round;
            got = back;
            blend::RuleSides(got.data(), side(in, inKind), side(out, outKind), h.data(), n);
            ASSERT_EQ(got, rule) << "rule, level " << static_cast<int>(level) << " round " << round;
        }
    }
    blend::SetSimdEnabled(true);
}

// The rule weights at every level against the integer reference, for every
// brightness and the edges the transitions make: low and high from -260 to
// 520 (both directions, equal ones, widths 1 to 256 and beyond).
TEST(Blend, RuleWeightsGiveTheReferenceAtEveryLevel) {
    std::vector<uint32_t> rule(256 + 7);
    for (size_t r = 0; r < rule.size(); ++r) rule[r] = static_cast<uint32_t>(r % 256) << 24 | 0x00A0B0C0u;
    std::vector<uint8_t> expected(rule.size()), got(rule.size());
    for (blend::SimdLevel level : {blend::SimdLevel::kNone, blend::SimdLevel::kSse2, blend::SimdLevel::kAvx2}) {
        blend::SetSimdLevel(level);
        for (int low = -260; low <= 520; low += 5)
            for (int high = low - 300; high <= low + 300; ++high) {
                blend::RuleWeightsRef(expected.data(), rule.data(), static_cast<int>(rule.size()), low, high);
                blend::RuleWeights(got.data(), rule.data(), static_cast<int>(rule.size()), low, high);
                ASSERT_EQ(got, expected) << "low " << low << " high " << high;
            }
    }
    blend::SetSimdEnabled(true);
    // Hand-computed: low 64, high 192: r = 128 gives 255 x 64 / 128 = 127.
    const uint32_t r128 = 128u << 24;
    uint8_t h = 0;
    blend::RuleWeights(&h, &r128, 1, 64, 192);
    EXPECT_EQ(h, 127);
    blend::RuleWeights(&h, &r128, 1, 192, 64);  // falling: 255 x 64 / 128
    EXPECT_EQ(h, 127);
    blend::RuleWeights(&h, &r128, 1, 128, 128);
    EXPECT_EQ(h, 255);
}

}  // namespace
