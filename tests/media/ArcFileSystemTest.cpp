#include "media/ArcFileSystem.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>

#include "media/ArcWriter.h"
#include "media/Log.h"
#include "support/TempGameFolder.h"

namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> list) {
    std::vector<uint8_t> v;
    for (int b : list) v.push_back(static_cast<uint8_t>(b));
    return v;
}

std::string Decode(const std::vector<uint8_t>& src, size_t size, size_t* produced = nullptr) {
    std::string out(size, '\x7F');  // the decoder must not touch what it does not produce
    size_t n = LzssDecode(src.data(), src.size(), reinterpret_cast<uint8_t*>(out.data()), size);
    if (produced) *produced = n;
    return out;
}

// The decoder exactly as the format describes it, ring and all: the
// reference the fast decoder is compared with.
std::vector<uint8_t> RingDecode(const std::vector<uint8_t>& src, size_t size) {
    std::vector<uint8_t> out;
    uint8_t ring[4096] = {};
    size_t r = 0xFEE, in = 0;
    unsigned flags = 0;
    while (out.size() < size) {
        flags >>= 1;
        if (!(flags & 0x100)) {
            if (in >= src.size()) break;
            flags = src[in++] | 0xFF00;
        }
        if (flags & 1) {
            if (in >= src.size()) break;
            uint8_t c = static_cast<uint8_t>(~src[in++]);
            out.push_back(c);
            ring[r] = c;
            r = (r + 1) & 0xFFF;
        } else {
            if (in + 2 > src.size()) break;
            unsigned p = src[in] | ((src[in + 1] & 0xF0) << 4);
            unsigned len = (src[in + 1] & 0x0F) + 3;
            in += 2;
            for (unsigned k = 0; k < len && out.size() < size; ++k) {
                uint8_t c = ring[(p + k) & 0xFFF];
                out.push_back(c);
                ring[r] = c;
                r = (r + 1) & 0xFFF;
            }
        }
    }
    return out;
}

std::string Str(const std::unique_ptr<uint8_t[]>& p, int size) {
    return p ? std::string(reinterpret_cast<const char*>(p.get()), static_cast<size_t>(size)) : "<null>";
}

// The member as text, "<null>" when it is not found.
std::string ExtractText(std::string_view path) {
    int size = -1;
    auto data = GetArcFileSystem()->Extract(path, size);
    return Str(data, size);
}

}  // namespace

TEST(LzssDecode, HandVectors) {
    // A literal 'A' (stored ~0x41 = 0xBE), then a copy of 6 from 0xFEE: the
    // copy reads the byte it has just written.
    std::vector<uint8_t> overlap = Bytes({0x01, 0xBE, 0xEE, 0xF3});
    EXPECT_EQ(Decode(overlap, 7), "AAAAAAA");
    // The copy is cut exactly at the requested size.
    size_t n = 0;
    EXPECT_EQ(Decode(overlap, 5, &n), "AAAAA");
    EXPECT_EQ(n, 5u);
    // A copy out of the untouched ring gives zeros.
    EXPECT_EQ(Decode(Bytes({0x00, 0x00, 0x00}), 3), std::string(3, '\0'));
    // The stream ending early leaves the rest untouched (here 0x7F).
    EXPECT_EQ(Decode(Bytes({0x00, 0x00, 0x00}), 5, &n), std::string(3, '\0') + "\x7F\x7F");
    EXPECT_EQ(n, 3u);
    // Nine literals: the flag register reloads after eight items, least
    // significant bit first; flag bytes are not complemented.
    std::vector<uint8_t> nine = {0xFF};
    for (char c : std::string("abcdefgh")) nine.push_back(static_cast<uint8_t>(~c));
    nine.push_back(0x01);
    nine.push_back(static_cast<uint8_t>(~'i'));
    EXPECT_EQ(Decode(nine, 9), "abcdefghi");
    // Flag 0b10: a copy first, then a literal.
    EXPECT_EQ(Decode(Bytes({0x02, 0x00, 0x00, 0xBE}), 4), std::string(3, '\0') + "A");
    // A pair whose second byte is missing ends the stream.
    EXPECT_EQ(Decode(Bytes({0x00, 0x00}), 2, &n), "\x7F\x7F");
    EXPECT_EQ(n, 0u);
}

TEST(LzssDecode, MatchesTheRingDecoderOnArbitraryStreams) {
    std::mt19937 rng(12345);
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> src(rng() % 3000);
        for (auto& b : src) b = static_cast<uint8_t>(rng());
        size_t size = rng() % 12000;
        std::vector<uint8_t> want = RingDecode(src, size);
        std::vector<uint8_t> got(size, 0);
        size_t n = LzssDecode(src.data(), src.size(), got.data(), size);
        ASSERT_EQ(n, want.size()) << "round " << round;
        got.resize(n);
        ASSERT_EQ(got, want) << "round " << round;
    }
}

TEST(LzssEncode, RoundTripsThroughTheRingDecoder) {
    std::mt19937 rng(7);
    std::vector<std::vector<uint8_t>> inputs = {
        {}, {0}, std::vector<uint8_t>(10000, 0), std::vector<uint8_t>(5000, 'x')};
    std::vector<uint8_t> mixed;
    for (int i = 0; i < 20000; ++i)
        mixed.push_back(static_cast<uint8_t>(i % 7 == 0 ? rng() : "the quick brown fox "[i % 20]));
    inputs.push_back(mixed);
    std::vector<uint8_t> noise(9000);
    for (auto& b : noise) b = static_cast<uint8_t>(rng());
    inputs.push_back(noise);
    for (const auto& in : inputs) {
        std::vector<uint8_t> packed = LzssEncode(in.data(), in.size());
        EXPECT_EQ(RingDecode(packed, in.size()), in);
        EXPECT_LE(packed.size(), LzssMaxSourceBytes(in.size()));
    }
    EXPECT_LT(LzssEncode(mixed.data(), mixed.size()).size(), mixed.size() / 2);
}

class ArchiveTest : public ::testing::Test {
protected:
    CArcFileSystem& fs() { return *GetArcFileSystem(); }
    void WriteArchive(const std::string& name, const CArcWriter& w) { game.Write(name, w.Build()); }
    TempGameFolder game;
};

TEST_F(ArchiveTest, LookupByPrefixInAnyLetterCase) {
    CArcWriter sys;
    sys.Add("TITLE\\BG.SCN", "title layout");
    sys.Add("title\\Logo.anm", "logo");  // names are upper-cased at mount
    sys.Add("\x83\x61.txt", "chi");      // チ: its trail byte 0x61 stays lower case
    WriteArchive("system", sys);
    ASSERT_TRUE(fs().Mount("system", "system"));
    game.Write("systemx/a.png", "loose");

    struct Case {
        const char* path;
        const char* want;  // nullptr: not found
    } cases[] = {
        {"system\\title\\bg.scn", "title layout"},
        {"SYSTEM\\TITLE\\BG.SCN", "title layout"},
        {"SyStEm\\Title\\bG.sCn", "title layout"},
        {"system\\TITLE\\LOGO.ANM", "logo"},
        {"system\\\x83\x61.TXT", "chi"},
        {"system\\\x83\x41.TXT", nullptr},  // ァ is another character
        {"systemx\\a.png", nullptr},        // not this archive's folder
        {"system/title/bg.scn", nullptr},   // members are named with '\'
        {"title\\bg.scn", nullptr},         // the prefix is part of the path
        {"system\\", nullptr},
    };
    for (const Case& c : cases) {
        int size = -1;
        auto data = fs().Extract(c.path, size);
        if (c.want) {
            EXPECT_EQ(Str(data, size), c.want) << c.path;
            EXPECT_TRUE(fs().Exists(c.path)) << c.path;
        } else {
            EXPECT_EQ(data, nullptr) << c.path;
        }
    }
    // A miss in every archive falls through to the loose file.
    int size = 0;
    auto loose = fs().LoadFile("systemx\\a.png", size);
    EXPECT_EQ(Str(loose, size), "loose");
    EXPECT_TRUE(fs().Exists("SYSTEMX\\A.PNG"));
    EXPECT_FALSE(fs().Exists("system\\nothing.txt"));
}

TEST_F(ArchiveTest, MountOrderDuplicatesAndEmptyPrefix) {
    CArcWriter ext;
    ext.Add("SYSTEM\\TITLE\\BG.SCN", "from extension");
    ext.Add("A.TXT", "first");
    ext.Add("a.txt", "later entry wins");
    WriteArchive("system_extension.dat", ext);
    CArcWriter sys;
    sys.Add("TITLE\\BG.SCN", "from system");
    sys.Add("TITLE\\OTHER.SCN", "other");
    WriteArchive("system", sys);
    ASSERT_TRUE(fs().Mount("system_extension.dat", ""));
    ASSERT_TRUE(fs().Mount("system", "system"));

    EXPECT_EQ(ExtractText("system\\title\\bg.scn"), "from extension");
    EXPECT_EQ(ExtractText("system\\title\\other.scn"), "other");
    EXPECT_EQ(ExtractText("a.txt"), "later entry wins");
    EXPECT_EQ(fs().GetArchives()[0]->m_entries.size(), 2u);

    // Mount failures add nothing.
    game.Write("notarc", "ARC1....");
    EXPECT_FALSE(fs().Mount("notarc", ""));
    EXPECT_FALSE(fs().Mount("missing.dat", ""));
    EXPECT_EQ(fs().GetArchives().size(), 2u);
}

TEST_F(ArchiveTest, DecodingFollowsTheRequestedExtension) {
    std::string png = "\x89PNG\r\n\x1a\n not really a picture";
    std::string sound = "RIFF....WAVEfmt ";
    CArcWriter w;
    w.Add("A.PNG", png);                         // stored complemented
    w.Add("B.TXT", "text text text text text");  // LZSS
    w.Add("C.WAV", sound);                       // verbatim
    w.Add("D.Png", png, ArcStorage::Lzss);       // stored as LZSS: read back complemented, so garbled
    WriteArchive("data.arc", w);
    ASSERT_TRUE(fs().Mount("data.arc", "data"));

    int size = 0;
    EXPECT_EQ(ExtractText("data\\a.png"), png);
    EXPECT_EQ(ExtractText("DATA\\A.Png"), png);
    EXPECT_EQ(ExtractText("data\\b.txt"), "text text text text text");
    EXPECT_NE(ExtractText("data\\d.png"), png);

    // OpenRawFile: positioned at the stored bytes, size = the entry's size.
    FILE* f = fs().OpenRawFile("data\\c.wav", size);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(size, static_cast<int>(sound.size()));
    std::string raw(sound.size(), '\0');
    EXPECT_EQ(std::fread(raw.data(), 1, raw.size(), f), raw.size());
    std::fclose(f);
    EXPECT_EQ(raw, sound);

    // A stream over a member is a memory file of exactly its size.
    auto stream = fs().OpenStream("data\\b.txt");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->GetLength(), 24u);
    ASSERT_NE(stream->GetData(), nullptr);

    // Loose files: OpenRawFile at the start with the file's length.
    game.Write("loose.ogg", "OggS1234");
    f = fs().OpenRawFile("LOOSE.OGG", size);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(size, 8);
    std::fclose(f);
    EXPECT_EQ(fs().OpenRawFile("none.ogg", size), nullptr);
    EXPECT_EQ(fs().OpenStream("none.txt"), nullptr);
}

TEST_F(ArchiveTest, ShortStreamLeavesTheRestZero) {
    CArcWriter w;
    // Eight literals, then the file ends where the next flag byte should be:
    // a size of 12 leaves the last four bytes zero.
    std::vector<uint8_t> stored = {0xFF};
    for (char c : std::string("ZYXWVUTS")) stored.push_back(static_cast<uint8_t>(~c));
    w.AddStored("SHORT.TXT", stored, 12);
    WriteArchive("a.arc", w);
    ASSERT_TRUE(fs().Mount("a.arc", ""));
    EXPECT_EQ(ExtractText("short.txt"), std::string("ZYXWVUTS\0\0\0\0", 12));
}

TEST_F(ArchiveTest, DamagedArchivesNeverReadPastTheFile) {
    CArcWriter good;
    good.Add("ONE.TXT", "one one one");
    good.Add("TWO.PNG", "two");
    std::vector<uint8_t> base = good.Build();
    auto patchU32 = [](std::vector<uint8_t> v, size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(value >> (8 * i));
        return v;
    };
    const size_t entry0 = 8, entry1 = 8 + 9 + 7;

    // A table cut short or an entry past the end is a damaged archive: it
    // does not mount at all (a start on it would fail file after file).
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool mounts, oneFound, twoFound;
    };
    std::vector<Case> cases = {
        {"intact", base, true, true, true},
        {"magic only", std::vector<uint8_t>(base.begin(), base.begin() + 4), false, false, false},
        {"table cut in the second entry", std::vector<uint8_t>(base.begin(), base.begin() + entry1 + 5), false, false,
         false},
        {"huge entry count", patchU32(base, 4, 0xFFFFFFFF), false, false, false},
        {"offset past the end", patchU32(base, entry0, 0x7FFFFFF0), false, false, false},
        {"LZSS size beyond what the stream can give", patchU32(base, entry0 + 4, 0x10000000), true, false, true},
        {"size past INT_MAX", patchU32(base, entry0 + 4, 0x80000000u), true, false, true},
        {"complemented member past the end", patchU32(base, entry1 + 4, 1000), true, true, false},
    };
    // A name length running past the table: the second entry's length byte
    // claims the rest of the file and beyond.
    std::vector<uint8_t> longName = base;
    longName[entry1 + 8] = 0xFF;
    cases.push_back({"name length past the file", longName, false, false, false});
    // An empty archive (a count of 0) is whole.
    cases.push_back({"no members", {'A', 'R', 'C', '2', 0, 0, 0, 0}, true, false, false});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GetArcFileSystem()->UnmountAll();
        game.Write("bad.arc", c.bytes);
        bool mounted = fs().Mount("bad.arc", "");
        EXPECT_EQ(mounted, c.mounts);
        int size = 0;
        auto one = fs().Extract("one.txt", size);
        EXPECT_EQ(one != nullptr, c.oneFound);
        if (one) {
            EXPECT_EQ(Str(one, size).substr(0, 3), "one");
        }
        auto two = fs().Extract("two.png", size);
        EXPECT_EQ(two != nullptr, c.twoFound);
        FILE* f = fs().OpenRawFile("two.png", size);
        EXPECT_EQ(f != nullptr, c.twoFound);
        if (f) std::fclose(f);
    }
}

// The last member of an archive has only the rest of the file for its
// stream.  A stream that gives the most it can (copies of 18 bytes, one
// literal in a last partial group) must still be found there.
TEST_F(ArchiveTest, TheLastMemberMayUseEveryStoredByte) {
    for (size_t k = 1; k <= 300; ++k) {
        SCOPED_TRACE(k);
        std::string zeros(k, '\0');
        CArcWriter w;
        w.Add("Z.BIN", zeros, ArcStorage::Lzss);
        GetArcFileSystem()->UnmountAll();
        WriteArchive("z.arc", w);
        ASSERT_TRUE(fs().Mount("z.arc", ""));
        EXPECT_EQ(ExtractText("z.bin"), zeros);
    }
    // One literal after its flag byte: two stored bytes.
    CArcWriter one;
    one.Add("ONE.TXT", "x");
    GetArcFileSystem()->UnmountAll();
    WriteArchive("one.arc", one);
    ASSERT_TRUE(fs().Mount("one.arc", ""));
    EXPECT_EQ(ExtractText("one.txt"), "x");
}

TEST_F(ArchiveTest, LogListsArchivesInMountOrder) {
    CArcWriter w;
    w.Add("X.TXT", "x");
    WriteArchive("first.dat", w);
    WriteArchive("second.dat", w);
    ASSERT_TRUE(fs().Mount("first.dat", ""));
    ASSERT_TRUE(fs().Mount("second.dat", "second"));
    OpenLog("test.log");
    ASSERT_NE(g_pLogFile, nullptr);
    fs().LogArchives();
    CloseLog();
    std::string len = std::to_string(w.Build().size());
    EXPECT_EQ(game.Read("test.log"), "\n\x83\x41\x81\x5B\x83\x4A\x83\x43\x83\x75\n" + ("first.dat " + len + "B\n") +
                                         ("second.dat " + len + "B\n"));
    // Writing after the log is closed does nothing and does not fail.
    WriteLog("late %d\n", 1);
    EXPECT_EQ(game.Read("test.log").find("late"), std::string::npos);
    // The log's name comes from the settings: it stays inside the game folder.
    OpenLog("..\\escaped.log");
    EXPECT_EQ(g_pLogFile, nullptr);
    WriteLog("nothing\n");
}
