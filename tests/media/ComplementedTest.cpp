/*
 * Tests codecs that store each byte of a value as its bitwise complement. Values are written to an
 * in-memory file, compared with the expected plain bytes, then read back from position 0 in the
 * order they were written. Further tests cover cutting long strings to fit a one-byte length, and
 * reads from streams that are too short or claim impossible sizes.
 */
#include "media/Complemented.h"

#include <gtest/gtest.h>

namespace {

// Complementing twice restores a byte, so this both decodes a written buffer and builds stored
// input from plain bytes.
std::vector<uint8_t> Plain(const std::vector<uint8_t>& stored) {
    std::vector<uint8_t> out;
    for (uint8_t b : stored) out.push_back(static_cast<uint8_t>(~b));
    return out;
}

}  // namespace

TEST(Complemented, ValueCodecsInTheirPlainForm) {
    CMemFile f;
    ASSERT_TRUE(WriteComplementedInt(f, -2));
    ASSERT_TRUE(WriteComplementedFloat(f, 1.0f));
    ASSERT_TRUE(WriteComplementedString(f, "ab"));
    const uint8_t bits[2] = {0x05, 0x80};
    ASSERT_TRUE(WriteComplementedBitSet(f, 16, bits));
    ASSERT_TRUE(WriteComplementedBitSet(f, 12, bits));        // 12 / 8 = one byte
    ASSERT_TRUE(WriteComplementedBitSet(f, 12, bits, true));  // rounded up: two
    // Integers and floats are four little-endian bytes (1.0f is 0x3F800000), a string has a
    // one-byte length, and a bit set a four-byte bit count.
    std::vector<uint8_t> want = {0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x3F, 2,  'a', 'b', 16, 0,    0,
                                 0,    0x05, 0x80, 12,   0,    0,    0,    0x05, 12, 0,   0,   0,  0x05, 0x80};
    EXPECT_EQ(Plain(f.GetBuffer()), want);

    f.Seek(0);
    int32_t i = 0;
    float x = 0;
    std::string s;
    int32_t count = 0;
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(ReadComplementedInt(f, i));
    EXPECT_EQ(i, -2);
    EXPECT_TRUE(ReadComplementedFloat(f, x));
    EXPECT_EQ(x, 1.0f);
    EXPECT_TRUE(ReadComplementedString(f, s));
    EXPECT_EQ(s, "ab");
    EXPECT_TRUE(ReadComplementedBitSet(f, count, bytes));
    EXPECT_EQ(count, 16);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x05, 0x80}));
    EXPECT_TRUE(ReadComplementedBitSet(f, count, bytes));
    EXPECT_EQ(bytes.size(), 1u);
    // The stream does not record the rounding flag, so a reader must pass the one used when
    // writing: 12 bits take one byte without it, two with it.
    EXPECT_TRUE(ReadComplementedBitSet(f, count, bytes, true));
    EXPECT_EQ(bytes.size(), 2u);
    EXPECT_FALSE(ReadComplementedInt(f, i));  // nothing left
}

TEST(Complemented, LongStringsAreCutOnACharacterBoundary) {
    std::string kana;
    for (int k = 0; k < 150; ++k) kana += "あ";  // 300 bytes of double-byte characters
    EXPECT_EQ(FitStringCodec(kana).size(), 254u);
    EXPECT_EQ(FitStringCodec(std::string(300, 'a')).size(), 255u);
    // The odd first byte shifts the pairs: 1 + 127 x 2 fills all 255 bytes, while pairs alone stop
    // at 254.
    EXPECT_EQ(FitStringCodec("a" + kana).size(), 255u);
    CMemFile f;
    WriteComplementedString(f, kana);
    f.Seek(0);
    std::string back;
    ASSERT_TRUE(ReadComplementedString(f, back));
    EXPECT_EQ(back, kana.substr(0, 254));
}

TEST(Complemented, DamagedValuesFailWithoutOverrun) {
    // A string whose length byte claims more than the stream holds.
    CMemFile str(Plain({200, 'a', 'b'}), false);
    std::string s = "old";
    EXPECT_FALSE(ReadComplementedString(str, s));
    EXPECT_EQ(s, "");
    // Bit sets with a negative or a huge count.
    for (int32_t bad : {-8, 0x7FFFFFF8}) {
        CMemFile f;
        WriteComplementedInt(f, bad);
        f.Seek(0);
        int32_t count = 0;
        std::vector<uint8_t> bytes;
        EXPECT_FALSE(ReadComplementedBitSet(f, count, bytes)) << bad;
        EXPECT_TRUE(bytes.empty());
    }
    // A short read leaves the unread bytes zero.
    CMemFile shortFile(Plain({1, 2}), false);
    // The non-zero fill shows that the reader itself clears the tail.
    uint8_t buf[4] = {9, 9, 9, 9};
    EXPECT_FALSE(ReadComplemented(shortFile, buf, 4));
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + 4), (std::vector<uint8_t>{1, 2, 0, 0}));
}
