/*
 * Pins down the base helpers on their edge inputs: CP932 text scanning, number parsing and
 * arithmetic, and the random generator. The text tests rest on the literal test, which shows that
 * Japanese literals reach the program as CP932 bytes; with another charset their trail-byte cases
 * would test different input. The generator keeps its state between calls, so its test seeds it
 * before reading.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "base/Number.h"
#include "base/Random.h"
#include "base/Sjis.h"

TEST(Literals, AreCompiledAsCp932) {
    // Built with -fexec-charset=CP932: a Japanese literal is its CP932 bytes.
    EXPECT_EQ(std::string("テキスト"), std::string("\x83\x65\x83\x4C\x83\x58\x83\x67"));
    EXPECT_EQ(std::string("表"), std::string("\x95\x5C"));
}

TEST(Sjis, SeparatorSearchSkipsTrailBytes) {
    struct Case {
        std::string text;
        size_t expected;
    };
    const std::vector<Case> cases = {
        {"a\\b\\c", 3},
        {"表", std::string::npos},  // 95 5C: the 5C is a trail byte
        {"dir\\表", 3},
        {"ソ\\x", 2},  // 83 5C then a real separator
        {"noslash", std::string::npos},
        {"\x81", std::string::npos},  // lone lead byte at the end
    };
    for (const auto& c : cases) EXPECT_EQ(sjis::FindLastSeparator(c.text), c.expected) << c.text;
}

TEST(Sjis, UpperCasingLeavesDoubleByteCharactersAlone) {
    EXPECT_EQ(sjis::UpperAscii("system\\title\\bg.scn"), "SYSTEM\\TITLE\\BG.SCN");
    // The expected text is joined from two pieces because A is a hex digit: written together,
    // \x61A would be read as one escape.
    EXPECT_EQ(sjis::UpperAscii("ヂa"), std::string("\x83\x61") + "A");  // ヂ = 83 61
    EXPECT_EQ(sjis::CharLength("メ", 0), 2u);
    EXPECT_EQ(sjis::CharLength("\x81", 0), 1u);
}

TEST(Sjis, SplitIsShiftJisAware) {
    // ポ is 83 7C: its trail byte is '|', which must not split.
    auto parts = sjis::Split<std::vector<std::string>>("ポ|a||b", '|');
    // Empty fields are kept, so a||b alone yields three parts.
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[0], "ポ");
    EXPECT_EQ(parts[2], "");
}

TEST(Number, AtoiFollowsTheRuntimeAndSaturates) {
    struct Case {
        const char* text;
        int expected;
    };
    // A sign must touch its digits, so "- 5" gives 0.
    const Case cases[] = {
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"  -7", -7},
        {"+5", 5},
        {"\t\n42", 42},
        {"- 5", 0},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(num::Atoi(c.text), c.expected) << c.text;
}

TEST(Number, WrappingArithmeticNeverTraps) {
    EXPECT_EQ(num::WrapAdd(INT_MAX, 1), INT_MIN);
    // 65536 * 65536 is 2^32, whose low 32 bits are 0.
    EXPECT_EQ(num::WrapMul(65536, 65536), 0);
    EXPECT_EQ(num::SafeDiv(7, 0), 0);
    // The true quotient, 2147483648, does not fit in an int.
    EXPECT_EQ(num::SafeDiv(INT_MIN, -1), INT_MIN);
    EXPECT_EQ(num::SafeMod(INT_MIN, -1), 0);
    EXPECT_EQ(num::SafeDiv(-7, 2), -3);  // truncates toward zero
}

TEST(Random, IsTheFifteenBitGenerator) {
    rnd::Seed(0);
    // state = 2531011 -> (2531011 >> 16) & 0x7FFF = 38
    EXPECT_EQ(rnd::Rand(), 38);
    rnd::Seed(12345);
    for (int i = 0; i < 1000; ++i) {
        int v = rnd::Rand();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, rnd::kRandMax);
    }
}
