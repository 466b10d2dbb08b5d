/*
 * Checks the store of named integers and named flag sets, both through its methods and by looking
 * straight into its maps. Integers are read, created and overwritten by name. Flag sets are bit
 * arrays that grow on demand, so the tests check capacity, byte layout and out-of-range indices
 * together.
 */
#include <gtest/gtest.h>

#include "engine/VariableStore.h"

TEST(VariableStore, MissingReadsZeroAndSettingKeepsFlags) {
    CVariableStore store;
    EXPECT_EQ(store.GetVariable("none"), 0);
    // The read above must not insert an entry for the unknown name.
    EXPECT_TRUE(store.m_mapIntVars.empty());

    store.SetVariable("new", 5);
    const CIntVariable& created = store.m_mapIntVars.at("new");
    EXPECT_EQ(created.m_nValue, 5);
    EXPECT_FALSE(created.m_bShared);
    EXPECT_FALSE(created.m_bNoSave);

    store.m_mapIntVars["shared"] = CIntVariable{1, true, true};
    store.SetVariable("shared", 9);
    EXPECT_EQ(store.m_mapIntVars.at("shared").m_nValue, 9);
    EXPECT_TRUE(store.m_mapIntVars.at("shared").m_bShared);
    EXPECT_TRUE(store.m_mapIntVars.at("shared").m_bNoSave);

    // Names are exact bytes: case and the trail-byte case differ.
    store.SetVariable("ア", 1);
    // In Shift-JIS these are 83 41 and 83 61, so folding ASCII case byte by byte would merge them.
    EXPECT_EQ(store.GetVariable("ヂ"), 0);
    EXPECT_EQ(store.GetVariable("NEW"), 0);
}

TEST(VariableStore, FlagSetsGrowToPowersOfTwo) {
    CVariableStore store;
    EXPECT_FALSE(store.TestFlag("map", 0));
    store.SetFlag("map", 300);
    const CFlagBits& bits = store.m_mapEventFlags.at("map");
    // 300 needs 301 bits, which rounds up to 512, or 64 bytes.
    EXPECT_EQ(bits.m_nBits, 512);
    ASSERT_EQ(bits.m_bits.size(), 64u);
    for (int b = 0; b < 512; ++b) EXPECT_EQ(store.TestFlag("map", b), b == 300) << b;

    store.SetFlag("s", 0);
    store.SetFlag("s", 7);
    store.SetFlag("s", 8);
    EXPECT_EQ(store.m_mapEventFlags.at("s").m_nBits, 256);
    store.SetFlag("s", 300);  // growth keeps the old bits
    const CFlagBits& s = store.m_mapEventFlags.at("s");
    EXPECT_EQ(s.m_nBits, 512);
    // Lowest bit first: flags 0 and 7 give 0x01 + 0x80.
    EXPECT_EQ(s.m_bits[0], 0x81);
    EXPECT_EQ(s.m_bits[1], 0x01);
    // 300 = 37 * 8 + 4, so bit 4 of byte 37.
    EXPECT_EQ(s.m_bits[37], 0x10);

    EXPECT_FALSE(store.TestFlag("s", -1));
    EXPECT_FALSE(store.TestFlag("s", 512));
    EXPECT_FALSE(store.TestFlag("S", 0));
    store.SetFlag("neg", -1);
    EXPECT_EQ(store.m_mapEventFlags.count("neg"), 0u);
    store.SetFlag("huge", 2147483647);  // ignored, no unbounded allocation
    EXPECT_FALSE(store.TestFlag("huge", 2147483647));
}

TEST(VariableStore, FlagSetsReadFromFilesAreCheckedAgainstTheirBytes) {
    // A stored capacity that is not a multiple of 8 keeps only whole bytes.
    CFlagBits bits;
    bits.m_nBits = 12;
    bits.m_bits = {0xFF};
    EXPECT_TRUE(bits.Test(7));
    EXPECT_FALSE(bits.Test(8));  // within m_nBits, beyond the bytes
    // 9 is below m_nBits, yet the byte array must still grow.
    bits.Set(9);
    EXPECT_TRUE(bits.Test(9));
    EXPECT_TRUE(bits.Test(7));
    CFlagBits empty;
    empty.Set(0);  // a zero-size set still grows safely
    EXPECT_TRUE(empty.Test(0));
}
