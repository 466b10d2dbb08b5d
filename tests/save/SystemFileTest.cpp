// The system file: the exact bytes written (against payloads built here from
// the chunk layout, not by the writer), every chunk's read rule, the quick-save
// check, damaged and unwritable files, and the demo game writing its file.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "media/Paths.h"
#include "platform/Audio.h"
#include "save/SaveFile.h"
#include "support/DemoCopy.h"
#include "support/DisplayFakes.h"
#include "support/FileSizeLimit.h"
#include "support/SaveFixtures.h"
#include "support/SettingsGlobals.h"
#include "support/TempGameFolder.h"
#include "support/TestHarness.h"

namespace {

// ---- the plain form, built by hand ----
using namespace savefix;

// Turns each pair of hex digits into a byte: for "5D", v goes from 5 to 5 * 16 + 13 = 93. Letters
// must be upper case. Pairs are found by counting digits, not by the spaces, so string literals
// may join without a space between them.
Bytes FromHex(const char* hex) {
    Bytes out;
    unsigned v = 0;
    int n = 0;
    for (const char* p = hex; *p; ++p) {
        if (*p == ' ' || *p == '\n') continue;
        v = v * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(*p)) ? *p - '0' : *p - 'A' + 10);
        // The comma expressions belong to the if: after the second digit the byte is stored and
        // both counters start again.
        if (++n == 2) out.push_back(static_cast<char>(v)), v = 0, n = 0;
    }
    return out;
}

// The tagged configuration rows, in the order they are written.
struct ConfigTag {
    const char* tag;
    int row;
};
// The order here is the order of the chunks in the expected files. Row 2 has no tag.
const ConfigTag kConfigTags[] = {{"SCRN", 0},  {"SKEF", 1},  {"SPED", 3}, {"SKNW", 4}, {"SKCN", 5},
                                 {"SWRD", 6},  {"ATSP", 7},  {"VOL0", 8}, {"VOL1", 9}, {"VOL2", 10},
                                 {"SKON", 11}, {"VIBR", 12}, {"SYSV", 13}};

class SystemFile : public ::testing::Test {
protected:
    // The globals outlive each test, so they are cleared before and after; otherwise one test's
    // word lists would end up in the next one's file.
    SystemFile() { Clear(); }
    ~SystemFile() override { Clear(); }
    static void Clear() {
        g_dwTitleVoicePlayed = 0;
        g_nWordPanelFlags = 0;
        g_astrWordHistory.clear();
        g_astrRegisteredWords.clear();
    }
    // An engine in its state right after the settings: default configuration,
    // lists of the given sizes, nothing unlocked.
    void Fresh(CEngine& e, std::vector<int> rows = {0, 0, 0, 0}) {
        e.ResetConfig(false);
        // rows[n] is not range-checked, so a caller's list needs at least kListTableCount entries.
        for (int n = 0; n < kListTableCount; ++n) e.m_unlockFlags[n].assign(static_cast<size_t>(rows[n]), 0);
    }
    // Switches the engine to the variant form of the album through a settings file. In a void
    // helper a failed ASSERT leaves only the helper, and the calling test goes on.
    void AlbumVariants(CEngine& e) {
        folder.Write("variants.csv", "項目,パラメータ\nアルバム差分判定,あり\n");
        ASSERT_TRUE(e.m_settings.Load("variants.csv"));
    }
    Bytes Written() const { return folder.Read("save/system.dat"); }
    // Takes the plain chunk stream. Container complements it and puts the magic and checksum in
    // front.
    void Put(const Bytes& plain) const { folder.Write("save/system.dat", Container(plain)); }

    test::SettingsGlobals globals;
    TempGameFolder folder;
    test::DisplayFakes fakes;
};

// The default configuration as its chunks.
Bytes DefaultConfigChunks() {
    Bytes out;
    for (const ConfigTag& t : kConfigTags) {
        // Rows without a case keep 0. The three volume rows 8 to 10 share 256, which is stored as
        // FF FE FF FF.
        int v = 0;
        switch (t.row) {
        case 0:
        case 6: v = 1; break;
        case 3: v = 50; break;
        case 7: v = 60; break;
        case 8:
        case 9:
        case 10: v = 256; break;
        }
        out += Chunk(t.tag, I32(v));
    }
    return out;
}

}  // namespace

TEST_F(SystemFile, FreshStartWritesTheDefaultFile) {
    CEngine e;
    Fresh(e);
    // A missing file makes the load return false, but unlike a damaged one it leaves no .bad file.
    EXPECT_FALSE(e.LoadSystemData());
    EXPECT_FALSE(std::filesystem::exists(folder.Host("save/system.dat.bad")));
    ASSERT_TRUE(e.SaveSystemData());  // the folder is made
    // A literal that depends on neither the writer nor the fixture helpers. The -1 of "VCMS" is
    // stored as 00 00 00 00, since every payload byte is complemented.
    const Bytes golden = FromHex(
        "53 41 56 32 89 AE D1 5D A9 BE AD DF FF FF FF FF AC BC AD B1 FB FF FF FF FE FF FF FF"
        "AC B4 BA B9 FB FF FF FF FF FF FF FF AC AF BA BB FB FF FF FF CD FF FF FF AC B4 B1 A8"
        "FB FF FF FF FF FF FF FF AC B4 BC B1 FB FF FF FF FF FF FF FF AC A8 AD BB FB FF FF FF"
        "FE FF FF FF BE AB AC AF FB FF FF FF C3 FF FF FF A9 B0 B3 CF FB FF FF FF FF FE FF FF"
        "A9 B0 B3 CE FB FF FF FF FF FE FF FF A9 B0 B3 CD FB FF FF FF FF FE FF FF AC B4 B0 B1"
        "FB FF FF FF FF FF FF FF A9 B6 BD AD FB FF FF FF FF FF FF FF AC A6 AC A9 FB FF FF FF"
        "FF FF FF FF BE B3 BD B2 FB FF FF FF FF FF FF FF B9 B3 AC B7 FB FF FF FF FF FF FF FF"
        "B2 AC B6 BC FB FF FF FF FF FF FF FF BC B7 BE AD FB FF FF FF FF FF FF FF B9 B6 B3 BA"
        "FB FF FF FF FF FF FF FF A9 BC B2 AC FB FF FF FF 00 00 00 00 BA B1 BB DF FF FF FF FF");
    // The same file from the helpers. Counts are written even when zero, but "KYWD", "READ",
    // "TTVC", "FONT" and "INPT" do not appear at all in this state.
    const Bytes plain = Chunk("VAR ", "") + DefaultConfigChunks() + Chunk("ALBM", I32(0)) + Chunk("FLSH", I32(0)) +
                        Chunk("MSIC", I32(0)) + Chunk("CHAR", I32(0)) + Chunk("FILE", I32(0)) + Chunk("VCMS", I32(-1)) +
                        Chunk("END ", "");
    // Checks the helpers against the literal first, because the other tests rely on them for their
    // expected bytes.
    EXPECT_EQ(Container(plain), golden);
    EXPECT_EQ(Written(), golden);
    CEngine again;
    Fresh(again);
    EXPECT_TRUE(again.LoadSystemData());
}

// Everything the file keeps, written byte for byte, read back into a fresh
// engine and written again unchanged; the same with the album's variants.
TEST_F(SystemFile, EveryChunkRoundTrips) {
    for (bool variants : {false, true}) {
        SCOPED_TRACE(variants ? "album variants" : "normal album");
        // Both passes share the globals and the folder, so the second must not see what the first
        // left behind.
        Clear();
        std::filesystem::remove_all(folder.Host("save"));
        CEngine e;
        if (variants) AlbumVariants(e);
        Fresh(e, {5, 10, 3, 0});
        // Of these four only the variables flagged {true, false} are written. B is inserted before
        // A to show that the file goes by name.
        e.m_mapIntVars["B_SHARED"] = {7, true, false};
        e.m_mapIntVars["A_SHARED"] = {-2, true, false};
        e.m_mapIntVars["NOSAVE"] = {9, true, true};
        e.m_mapIntVars["LOCAL"] = {4, false, false};
        // A different value per row, so that two swapped tags would show.
        for (const ConfigTag& t : kConfigTags) e.m_nConfig[t.row] = 100 + t.row;
        e.m_nConfig[2] = 77;  // untagged rows are not kept
        e.m_nConfig[30] = 1;
        // 5 and 0x80000001 are neither 0 nor -1. They tell the two album forms apart: one bit per
        // row loses them, whole masks keep them.
        e.m_unlockFlags[0] = {-1, 0, 5, 0, static_cast<int>(0x80000001u)};
        // Rows 1 and 3 give 2 + 8 = 0x0A in the first byte, rows 8 and 9 give 0x03 in the second.
        e.m_unlockFlags[1] = {0, -1, 0, -1, 0, 0, 0, 0, 1, -1};
        e.m_unlockFlags[2] = {-1, -1, -1};
        e.m_mapStrDefaults = {{"名前", "葵"}, {"紋章", "x"}};
        // Only strings that differ from their default are written: the second was changed and the
        // third has no default, while the first is equal and stays out.
        e.m_mapStrVars = {{"名前", "葵"}, {"紋章", "y"}, {"新", "z"}};
        e.m_nLastSavedSlot = 12;
        e.m_mapScriptReadFlags["scenario\\a.txt"].Set(3);
        e.m_mapScriptReadFlags["scenario\\a.txt"].Set(300);
        e.m_mapScriptReadFlags["b.txt"] = CFlagBits(12);  // 12 bits keep one byte
        e.m_mapScriptReadFlags["b.txt"].m_bits[0] = 0x81;
        // Written as a signed int, this mask is the -2 expected in "VCMS" below.
        e.m_dwVoiceMask = 0xFFFFFFFE;
        g_dwTitleVoicePlayed = 0x5;
        e.m_strDefaultFontName = "ゴシック";
        e.m_strFontName = "明朝";
        g_nWordPanelFlags = 4;
        g_astrWordHistory = {"霧", "館"};
        g_astrRegisteredWords = {"紋章"};
        ASSERT_TRUE(e.SaveSystemData());

        Bytes config;
        for (const ConfigTag& t : kConfigTags) config += Chunk(t.tag, I32(100 + t.row));
        // With variants the count is in bits, 5 rows * 32 = 160, and each row follows as a whole
        // int. Without them rows 0, 2 and 4 set bits 1 + 4 + 16 = 0x15.
        const Bytes album = variants
                                ? I32(160) + I32(-1) + I32(0) + I32(5) + I32(0) + I32(static_cast<int32_t>(0x80000001u))
                                : I32(5) + "\x15";  // rows 0, 2, 4
        Bytes read300(64, '\0');                    // Set(300) grows the set to 512 bits
        read300[0] = 0x08;
        // 300 / 8 is 37 and 300 % 8 is 4, so byte 37 becomes 0x10.
        read300[300 / 8] = static_cast<char>(1 << (300 % 8));
        // Shared variables form one run inside a single "VAR " chunk, while each string gets its
        // own "KYWD" and each script its own "READ".
        const Bytes plain =
            Chunk("VAR ", Str("A_SHARED") + I32(-2) + Str("B_SHARED") + I32(7)) + config + Chunk("ALBM", album) +
            Chunk("FLSH", I32(10) + Bytes("\x0A\x03", 2)) + Chunk("MSIC", I32(3) + "\x07") + Chunk("CHAR", I32(0)) +
            Chunk("KYWD", Str("新") + Str("z")) + Chunk("KYWD", Str("紋章") + Str("y")) + Chunk("FILE", I32(12)) +
            Chunk("READ", Str("b.txt") + I32(12) + "\x81") +
            Chunk("READ", Str("scenario\\a.txt") + I32(512) + read300) + Chunk("VCMS", I32(-2)) +
            Chunk("TTVC", I32(5)) + Chunk("FONT", Str("明朝")) +
            Chunk("INPT", I32(4) + I32(2) + Str("霧") + Str("館") + I32(1) + Str("紋章")) + Chunk("END ", "");
        const Bytes first = Written();
        ASSERT_EQ(first, Container(plain));

        // Empties the globals again, so that whatever they hold after the load came from the file.
        Clear();
        CEngine back;
        if (variants) AlbumVariants(back);
        Fresh(back, {5, 10, 3, 0});
        // The shared names must exist before the load, which sets known variables and does not
        // create new ones.
        back.m_mapIntVars["A_SHARED"] = {0, true, false};
        back.m_mapIntVars["B_SHARED"] = {0, true, false};
        back.m_mapIntVars["NOSAVE"] = {9, true, true};
        back.m_mapIntVars["LOCAL"] = {4, false, false};
        // The defaults are needed for the second write, which compares against them to decide
        // which strings to leave out.
        back.m_mapStrDefaults = e.m_mapStrDefaults;
        back.m_mapStrVars = {{"名前", "葵"}, {"紋章", "x"}};
        back.m_strDefaultFontName = "ゴシック";
        back.m_nConfig[2] = 77;
        back.m_nConfig[30] = 1;
        ASSERT_TRUE(back.LoadSystemData());
        EXPECT_EQ(back.m_mapIntVars["A_SHARED"].m_nValue, -2);
        // Row 8 was saved as 1 but comes back as -1: a bit records only that the row was set.
        EXPECT_EQ(back.m_unlockFlags[1], (std::vector<int>{0, -1, 0, -1, 0, 0, 0, 0, -1, -1}));
        EXPECT_EQ(back.m_unlockFlags[0], (variants ? e.m_unlockFlags[0] : std::vector<int>{-1, 0, -1, 0, -1}));
        EXPECT_EQ(back.m_mapStrVars, e.m_mapStrVars);
        EXPECT_EQ(back.m_mapScriptReadFlags.at("scenario\\a.txt").m_nBits, 512);
        EXPECT_TRUE(back.m_mapScriptReadFlags.at("scenario\\a.txt").Test(300));
        EXPECT_EQ(back.m_strFontName, "明朝");
        EXPECT_EQ(back.m_dwVoiceMask, 0xFFFFFFFEu);
        EXPECT_EQ(g_astrWordHistory, (std::vector<std::string>{"霧", "館"}));
        if (!variants) back.m_unlockFlags[0] = e.m_unlockFlags[0];  // bits come back as -1
        back.m_unlockFlags[1][8] = 1;
        ASSERT_TRUE(back.SaveSystemData());
        // Writing what was read has to give the same bytes, which covers the state not checked one
        // by one above.
        EXPECT_EQ(Written(), first);
    }
}

// Each chunk's read rule, over a state that is not the default.
TEST_F(SystemFile, ReadRules) {
    CEngine e;
    Fresh(e, {5, 10, 0, 0});
    e.m_mapIntVars["SHARED"] = {1, true, false};
    e.m_mapIntVars["NOSAVE"] = {2, true, true};
    e.m_mapIntVars["LOCAL"] = {3, false, false};
    // 7 is neither 0 nor -1, the two values a bit can load as, so a row still holding 7 was not
    // touched.
    e.m_unlockFlags[1].assign(10, 7);
    e.m_unlockFlags[0].assign(5, 7);
    e.m_mapScriptReadFlags["s.txt"].Set(100);
    e.m_mapStrVars["OLD"] = "o";
    g_astrWordHistory = {"古い"};
    Put(Chunk("VOL0", I32(300)) +  // a configuration row before the rest, taken as it is
        Chunk("VAR ",
              Str("SHARED") + I32(10) + Str("NOSAVE") + I32(20) + Str("LOCAL") + I32(30) + Str("NONE") + I32(40)) +
        Chunk("ZZZZ", I32(1)) + Chunk("MNDR", I32(8) + "\xFF") +
        Chunk("FLSH", I32(8) + "\x01") +                 // rows 8 and 9 keep their flags
        Chunk("ALBM", I32(12) + Bytes("\xFF\x0F", 2)) +  // a file from a longer table
        Chunk("READ", Str("s.txt") + I32(16) + Bytes("\x02\x00", 2)) + Chunk("KYWD", Str("NEW") + Str("n")) +
        Chunk("INPT", I32(1) + I32(1) + Str("新") + I32(-5)) + Chunk("SYSV", I32(99)) + Chunk("END ", "") +
        Chunk("SKEF", I32(1)));  // after the end: not read
    // Unknown tags such as "ZZZZ" do not make the load fail.
    ASSERT_TRUE(e.LoadSystemData());
    // 300 is above the default of 256 and is kept without clamping.
    EXPECT_EQ(e.m_nConfig[CONFIG_VOL0], 300);
    EXPECT_EQ(e.m_nConfig[CONFIG_SYSV], 99);
    EXPECT_EQ(e.m_nConfig[CONFIG_SKEF], 0);
    EXPECT_EQ(e.m_mapIntVars["SHARED"].m_nValue, 10);
    // The entries for NOSAVE, LOCAL and NONE are read and dropped. Their values still have to be
    // consumed, or the names after them would be read from the wrong place.
    EXPECT_EQ(e.m_mapIntVars["NOSAVE"].m_nValue, 2);
    EXPECT_EQ(e.m_mapIntVars["LOCAL"].m_nValue, 3);
    EXPECT_EQ(e.m_mapIntVars.count("NONE"), 0u);
    // The eight bits given overwrite rows 0 to 7, clearing as well as setting: row 0 becomes -1
    // and rows 1 to 7 become 0.
    EXPECT_EQ(e.m_unlockFlags[1], (std::vector<int>{-1, 0, 0, 0, 0, 0, 0, 0, 7, 7}));
    // Twelve bits for a table of five rows: the surplus is ignored and the table does not grow.
    EXPECT_EQ(e.m_unlockFlags[0], (std::vector<int>{-1, -1, -1, -1, -1}));
    const CFlagBits& bits = e.m_mapScriptReadFlags.at("s.txt");  // replaced, not merged
    EXPECT_EQ(bits.m_nBits, 16);
    EXPECT_TRUE(bits.Test(1));
    EXPECT_FALSE(bits.Test(100));
    EXPECT_EQ(e.m_mapStrVars["NEW"], "n");
    // "KYWD" adds to the strings in memory and does not clear the others first.
    EXPECT_EQ(e.m_mapStrVars["OLD"], "o");
    EXPECT_EQ(g_nWordPanelFlags, 1);
    // The history is replaced, not appended to. The count of -5 after it gives an empty list of
    // registered words.
    EXPECT_EQ(g_astrWordHistory, std::vector<std::string>{"新"});
    EXPECT_TRUE(g_astrRegisteredWords.empty());
}

// Variant masks: nothing below 32 bits; whole masks only, within the table.
// Word lists past word entry's caps (a file of another program, a damaged
// count) load as at most 300 decided and 30 registered words; a count of
// 0x7FFFFFFF stops where the chunk's strings end.
TEST_F(SystemFile, WordListsAreCappedOnLoad) {
    CEngine e;
    Fresh(e);
    Bytes history, words;
    for (int i = 0; i < 320; ++i) history += Str("ア" + std::to_string(i));
    for (int i = 0; i < 40; ++i) words += Str("イ" + std::to_string(i));
    Put(Chunk("INPT", I32(3) + I32(320) + history + I32(40) + words) + Chunk("END ", ""));
    ASSERT_TRUE(e.LoadSystemData());
    ASSERT_EQ(g_astrWordHistory.size(), 300u);
    EXPECT_EQ(g_astrWordHistory.back(), "ア299");
    ASSERT_EQ(g_astrRegisteredWords.size(), 30u);
    // The 20 surplus history words must still be read past. If reading stopped at 300, the second
    // count would be taken from the middle of a word.
    EXPECT_EQ(g_astrRegisteredWords.front(), "イ0");

    Put(Chunk("INPT", I32(0) + I32(0x7FFFFFFF) + Str("ウ") + Str("エ")) + Chunk("END ", ""));
    ASSERT_TRUE(e.LoadSystemData());
    EXPECT_EQ(g_astrWordHistory, (std::vector<std::string>{"ウ", "エ"}));
    // The oversized count has used up the whole chunk, so nothing is left for the second list, and
    // the 30 words of the first load are gone.
    EXPECT_TRUE(g_astrRegisteredWords.empty());
}

TEST_F(SystemFile, AlbumVariantReads) {
    struct Case {
        // Counted in bits, 32 to a mask.
        int32_t count;
        Bytes bytes;
        std::vector<int> expected;
    };
    // Whole masks are count / 32: 31 gives none, 63 gives one and 160 gives five, of which the
    // three-row table takes three. In the last case 64 bits call for 8 bytes but only 4 are there,
    // and then not even the first mask is used.
    const Case cases[] = {
        {31, I32(1), {7, 7, 7}},          {63, I32(1) + I32(2), {1, 7, 7}},
        {64, I32(1) + I32(2), {1, 2, 7}}, {160, I32(1) + I32(2) + I32(3) + I32(4) + I32(5), {1, 2, 3}},
        {64, I32(1), {7, 7, 7}},  // the bytes are not all there
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        CEngine e;
        AlbumVariants(e);
        Fresh(e, {3, 0, 0, 0});
        e.m_unlockFlags[0].assign(3, 7);
        Put(Chunk("ALBM", I32(c.count) + c.bytes) + Chunk("END ", ""));
        // A short or odd "ALBM" is skipped without failing the load.
        ASSERT_TRUE(e.LoadSystemData());
        EXPECT_EQ(e.m_unlockFlags[0], c.expected);
    }
}

TEST_F(SystemFile, QuickSaveCheck) {
    const Bytes valid = Container(Chunk("END ", ""));
    Bytes damaged = valid;
    // Index 10 lies behind the eight header bytes, so the payload no longer fits its checksum.
    damaged[10] ^= 1;
    struct Case {
        const char* name;
        // A null pointer stands for no file at all.
        const Bytes* file;
        bool exists;
    };
    const Case cases[] = {{"missing", nullptr, false}, {"valid", &valid, true}, {"damaged", &damaged, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(folder.Host("save"));
        if (c.file) folder.Write("save/qsave.dat", *c.file);
        CEngine e;
        Fresh(e);
        // Starts from the opposite of the expected value, so the test passes only if the load
        // really sets the flag.
        e.m_bQuickSaveExists = !c.exists;
        // There is no system file here, so the result does not matter. The quick-save check has to
        // run all the same.
        e.LoadSystemData();
        EXPECT_EQ(e.m_bQuickSaveExists, c.exists);
    }
}

TEST_F(SystemFile, DamagedFileIsKeptAsideAndReplaced) {
    Bytes file = Container(Chunk("VOL0", I32(10)) + Chunk("END ", ""));
    // Flips a bit in the second payload byte, which breaks the checksum.
    file[9] ^= 0x40;
    folder.Write("save/system.dat", file);
    CEngine e;
    Fresh(e);
    EXPECT_FALSE(e.LoadSystemData());
    // Nothing from a file with a wrong checksum is applied: the volume stays at its default
    // instead of 10.
    EXPECT_EQ(e.m_nConfig[CONFIG_VOL0], 256);
    EXPECT_EQ(folder.Read("save/system.dat.bad"), file);
    EXPECT_FALSE(std::filesystem::exists(folder.Host("save/system.dat")));
    ASSERT_TRUE(e.SaveSystemData());
    CEngine again;
    Fresh(again);
    EXPECT_TRUE(again.LoadSystemData());
    // Neither the new save nor the good load touches the file kept aside.
    EXPECT_EQ(folder.Read("save/system.dat.bad"), file);

    // A chunk running past the end of a file with a good checksum: what came
    // before it is read, and the file is kept aside too.
    const Bytes cut = Container(Chunk("VOL1", I32(5)) + "VOL2" + I32(100) + I32(1));
    folder.Write("save/system.dat", cut);
    CEngine third;
    Fresh(third);
    // Unlike a wrong checksum, a broken chunk stream still returns true, because the chunks before
    // the break have been applied.
    EXPECT_TRUE(third.LoadSystemData());
    EXPECT_EQ(third.m_nConfig[CONFIG_VOL1], 5);
    EXPECT_EQ(third.m_nConfig[CONFIG_VOL2], 256);
    // The newer damaged file takes the place of the one kept aside earlier.
    EXPECT_EQ(folder.Read("save/system.dat.bad"), cut);
}

TEST_F(SystemFile, FailedWriteKeepsTheOldFile) {
    CEngine e;
    Fresh(e);
    ASSERT_TRUE(e.SaveSystemData());
    const Bytes old = Written();
    // A file too large for the limit set below.
    e.m_mapScriptReadFlags["big.txt"].Set(1 << 20);
    // Setting bit 1048576 takes more than 131072 bytes of flags, twice the limit below.
    bool ok;
    {
        FileSizeLimit limit(65536);
        ASSERT_TRUE(limit.IsSet());
        ok = e.SaveSystemData();
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(Written(), old);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Host("save")))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"system.dat"});  // no temporary left behind
}

// The demo game writes its system file into its save folder at the end of
// the initialisation, with its shared variables but not the unsaved one.
TEST(SystemFileDemo, DemoGameWritesItsSystemFile) {
    plat::TestAudio audio;
    plat::SetAudio(&audio);
    {
        TempGameFolder folder;
        testsupport::CopyDemoGame(folder.Path());
        // Removes any save folder that came with the copy, so the file read below was written by
        // this run.
        std::filesystem::remove_all(folder.Host("save"));
        TestHarness h;
        ASSERT_TRUE(h.Start(folder.Path()));
        ASSERT_TRUE(h.Turn());
        ASSERT_TRUE(h.app.m_bStarted);
        CSaveReader r;
        ASSERT_TRUE(r.Open("save\\system.dat"));
        std::string tag, vars;
        uint32_t length = 0;
        std::vector<std::string> tags;
        while (r.NextChunk(tag, length)) {
            tags.push_back(tag);
            if (tag == "VAR ") {
                // The value is not checked but must be read, or the next name would start inside
                // it.
                std::string name;
                int32_t value;
                while (r.GetChunkRemaining() > 0 && r.ReadString(name) && r.ReadInt(value)) vars += name + ";";
            }
        }
        // Stops the test here if the list is short, since the lines below index into it.
        ASSERT_GE(tags.size(), 19u);
        EXPECT_EQ(tags[0], "VAR ");
        EXPECT_EQ(tags[1], "SCRN");
        // "VAR " is at 0 and the 13 configuration tags at 1 to 13, which puts "ALBM" at 14.
        EXPECT_EQ(tags[14], "ALBM");
        // The saved shared variables (DEBUG_FLAG is not saved), in name order.
        EXPECT_EQ(vars, "CLEAR_COUNT;CONFIG_SWITCH0;CONFIG_SWITCH1;CONFIG_SWITCH2;CONFIG_SWITCH3;TRUE_END;");
    }
    plat::SetAudio(nullptr);
}
