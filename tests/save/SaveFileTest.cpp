/*
 * Checks the save container from both sides: the writer's output against bytes assembled by hand,
 * and the reader against good, damaged and truncated input. Hex, Chunk and Container build the
 * expected bytes without calling the writer, though they share SaveChecksum with it, so that
 * function is first tested on fixed numbers. A writer goes through BeginChunk, writes, EndChunk,
 * WriteEnd, then Flush or Detach. A reader is given a file by Open or a payload by AttachSnapshot,
 * then loops on NextChunk until it returns false, and IsDamaged tells a broken stream from a
 * normal end.
 */
#include "save/SaveFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "support/FileSizeLimit.h"
#include "support/TempGameFolder.h"

namespace {

std::string Hex(const std::vector<uint8_t>& v) {
    std::string out;
    // Two digits, a space and the terminating NUL fill the four bytes exactly.
    char buf[4];
    for (uint8_t b : v) {
        std::snprintf(buf, sizeof buf, "%02X ", b);
        out += buf;
    }
    // Drops the trailing space. The test for empty is needed because pop_back on an empty string
    // is undefined.
    if (!out.empty()) out.pop_back();
    return out;
}

std::vector<uint8_t> FromString(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// A container file around a stored payload, with its right checksum.
std::string Container(const std::vector<uint8_t>& stored) {
    // The sum covers the stored, already complemented bytes, not the plain ones. It goes out low
    // byte first, so 0xDFBBB1B9 becomes B9 B1 BB DF.
    uint32_t sum = SaveChecksum(stored.data(), stored.size());
    std::string out = "SAV2";
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(sum >> (8 * i)));
    out.append(stored.begin(), stored.end());
    return out;
}

// A stored chunk: complemented tag, complemented length, complemented data.
std::vector<uint8_t> Chunk(const char* tag, const std::vector<uint8_t>& plain, uint32_t length) {
    // The length is a parameter of its own, not taken from plain.size(), so that a test can store
    // a length that does not match the data. The casts keep the low byte of the int that ~ yields:
    // 'E' is 0x45 and is stored as 0xBA.
    std::vector<uint8_t> out;
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(~tag[i]));
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(~(length >> (8 * i))));
    for (uint8_t b : plain) out.push_back(static_cast<uint8_t>(~b));
    return out;
}

}  // namespace

TEST(SaveChecksum, WordSumWithZeroPadding) {
    EXPECT_EQ(SaveChecksum(nullptr, 0), 0u);
    const uint8_t five[5] = {1, 2, 3, 4, 5};
    // The first word is 0x04030201 in little-endian order. The lone 5 is padded to 0x00000005,
    // which gives 0x04030206.
    EXPECT_EQ(SaveChecksum(five, 5), 0x04030206u);
    const uint8_t wrap[8] = {0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0};
    // 0xFFFFFFFF + 2 wraps modulo 2^32 to 1.
    EXPECT_EQ(SaveChecksum(wrap, 8), 1u);
}

TEST(SaveFile, EndOnlyContainerByteForByte) {
    CSaveFile w;
    ASSERT_TRUE(w.WriteEnd());
    // Magic, checksum, then one chunk of eight bytes: the complemented tag and a zero length
    // stored as FF FF FF FF. The two payload words 0xDFBBB1BA and 0xFFFFFFFF add up to 0xDFBBB1B9.
    EXPECT_EQ(Hex(w.BuildFileImage()), "53 41 56 32 B9 B1 BB DF BA B1 BB DF FF FF FF FF");
    // A memory snapshot is the payload alone.
    EXPECT_EQ(Hex(w.Detach()), "BA B1 BB DF FF FF FF FF");
}

TEST(SaveFile, RoundTripThroughAFile) {
    TempGameFolder game;
    CreateDirectoryPath("save\\");
    {
        CSaveFile w("save\\save1.dat");
        w.BeginChunk("TITL");
        w.WriteString("第一話");
        w.WriteInt(-7);
        w.WriteFloat(0.5f);
        w.EndChunk();
        w.BeginChunk("VAR ");
        for (int k = 0; k < 3; ++k) {  // a run of records without a count
            w.WriteString(k == 0 ? "A" : k == 1 ? "BB" : "CCC");
            w.WriteInt(k * 100);
        }
        w.EndChunk();
        w.BeginChunk("FLAG");
        const uint8_t bits[2] = {0x81, 0x42};
        w.WriteBitSet(16, bits);
        w.EndChunk();
        w.BeginChunk("XTRA");  // a chunk no reader knows
        w.WriteBytes("\x01\x02\x03", 3);
        w.EndChunk();
        w.WriteEnd();
        ASSERT_TRUE(w.Flush());
        // A successful Flush clears the path, which marks the file as written, so the destructor
        // has nothing left to do.
        EXPECT_TRUE(w.m_strPath.empty());
    }
    // The bytes on disk, built by hand from the format.
    std::vector<uint8_t> titl = {6};
    for (char c : std::string("第一話")) titl.push_back(static_cast<uint8_t>(c));
    // -7 is 0xFFFFFFF9 and 0.5f is 0x3F000000, both low byte first.
    titl.insert(titl.end(), {0xF9, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x3F});
    std::vector<uint8_t> var = {1, 'A', 0, 0, 0, 0, 2, 'B', 'B', 100, 0, 0, 0, 3, 'C', 'C', 'C', 200, 0, 0, 0};
    std::vector<uint8_t> stored;
    for (auto& part : {Chunk("TITL", titl, titl.size()), Chunk("VAR ", var, var.size()),
                       Chunk("FLAG", {16, 0, 0, 0, 0x81, 0x42}, 6), Chunk("XTRA", {1, 2, 3}, 3), Chunk("END ", {}, 0)})
        stored.insert(stored.end(), part.begin(), part.end());
    // Compared as hex text so that a mismatch prints readable bytes.
    EXPECT_EQ(Hex(FromString(game.Read("save/save1.dat"))), Hex(FromString(Container(stored))));

    CSaveReader r;
    std::time_t mtime = 0;
    // The file was written as save\save1.dat, so this also checks that the lookup ignores case.
    ASSERT_TRUE(r.Open("SAVE\\SAVE1.DAT", &mtime));
    EXPECT_GT(mtime, 0);
    std::string tag;
    uint32_t length = 0;
    std::vector<std::string> seen;
    while (r.NextChunk(tag, length)) {
        seen.push_back(tag);
        if (tag == "TITL") {
            std::string title;
            int32_t n = 0;
            float f = 0;
            EXPECT_TRUE(r.ReadString(title));
            EXPECT_EQ(title, "第一話");
            EXPECT_TRUE(r.ReadInt(n));
            EXPECT_EQ(n, -7);
            EXPECT_TRUE(r.ReadFloat(f));
            EXPECT_EQ(f, 0.5f);
            EXPECT_FALSE(r.ReadInt(n));  // reads stop at the chunk's end
        } else if (tag == "VAR ") {
            std::vector<std::string> names;
            // The records carry no count, so the remaining length is the only sign of the end.
            while (r.GetChunkRemaining() > 0) {
                std::string name;
                int32_t v = 0;
                ASSERT_TRUE(r.ReadString(name) && r.ReadInt(v));
                names.push_back(name);
            }
            EXPECT_EQ(names, (std::vector<std::string>{"A", "BB", "CCC"}));
        } else if (tag == "FLAG") {
            int32_t count = 0;
            r.ReadInt(count);  // read only partly: the loop passes over the rest
        }
    }
    EXPECT_FALSE(r.IsDamaged());
    // "XTRA" is reported although its data is never read, while "END " stops the loop and is not
    // reported.
    EXPECT_EQ(seen, (std::vector<std::string>{"TITL", "VAR ", "FLAG", "XTRA"}));
}

TEST(SaveFile, ChunkLengthIsStoredComplemented) {
    CSaveFile w;
    w.BeginChunk("DATA");
    for (int k = 0; k < 3; ++k) w.WriteInt(k);
    w.EndChunk();
    std::vector<uint8_t> payload = w.Detach();
    // Four tag bytes, four length bytes and three ints of four bytes make 20.
    ASSERT_EQ(payload.size(), 20u);
    EXPECT_EQ(Hex(std::vector<uint8_t>(payload.begin() + 4, payload.begin() + 8)), "F3 FF FF FF");
    // Snapshots read back through the same loop; without "END " the
    // payload's end ends it.
    CSaveReader r;
    r.AttachSnapshot(payload);
    std::string tag;
    uint32_t length = 0;
    ASSERT_TRUE(r.NextChunk(tag, length));
    EXPECT_EQ(tag, "DATA");
    EXPECT_EQ(length, 12u);
    EXPECT_FALSE(r.NextChunk(tag, length));
    EXPECT_FALSE(r.IsDamaged());
}

TEST(SaveFile, DamagedAndInvalidFiles) {
    TempGameFolder game;
    std::vector<uint8_t> good = Chunk("TITL", {1, 'x'}, 2);
    std::vector<uint8_t> end = Chunk("END ", {}, 0);
    good.insert(good.end(), end.begin(), end.end());
    std::string valid = Container(good);

    struct Case {
        const char* what;
        std::string bytes;
        bool opens;
    };
    std::string flipped = valid;
    // Eight bytes of header come first, so index 10 is the third payload byte, inside the tag. The
    // checksum must catch it.
    flipped[10] ^= 0x01;
    std::string badMagic = valid;
    badMagic[3] = '1';
    // An empty payload is accepted because its checksum is 0, which equals the four zero bytes
    // stored.
    std::vector<Case> cases = {
        {"valid", valid, true},
        {"empty container", std::string("SAV2\0\0\0\0", 8), true},
        {"empty file", "", false},
        {"seven bytes", "SAV2\0\0\0", false},
        {"wrong magic", badMagic, false},
        {"one payload bit flipped", flipped, false},
        {"checksum off by one",
         [&] {
             std::string s = valid;
             // Changes the low byte of the stored sum and leaves the payload intact.
             s[4] = static_cast<char>(s[4] + 1);
             return s;
         }(),
         false},
    };
    for (const Case& c : cases) {
        game.Write("f.dat", c.bytes);
        CSaveReader r;
        EXPECT_EQ(r.Open("f.dat"), c.opens) << c.what;
    }
    CSaveReader missing;
    EXPECT_FALSE(missing.Open("none.dat"));

    // Too large to be a save: refused before it is read.
    {
        FILE* f = std::fopen(game.Host("huge.dat").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite("SAV2", 1, 4, f);
        std::fclose(f);
        // The added bytes read as zeros, so the stored checksum 0 fits the all-zero payload and
        // the magic is right too. Only the size, one byte over the limit, can make Open refuse
        // this file.
        std::filesystem::resize_file(game.Host("huge.dat"), kMaxSaveFileBytes + 1);
        CSaveReader r;
        EXPECT_FALSE(r.Open("huge.dat"));
    }

    // Well-formed files (right checksum) whose chunk stream is damaged.
    struct StreamCase {
        const char* what;
        std::vector<uint8_t> stored;
        std::vector<std::string> tags;
        bool damaged;
    };
    std::vector<uint8_t> pastEnd = Chunk("TITL", {1, 2}, 3);
    // Added to the 8 header bytes in 32 bits, this length gives 0, so a plain test of offset plus
    // length against the size would let it through. The reader has to report damage instead.
    std::vector<uint8_t> wraps = Chunk("TITL", {1, 2}, 0xFFFFFFF8u);
    std::vector<uint8_t> cutHeader = Chunk("TITL", {}, 0);
    // Three bytes are too few for the eight-byte header of another chunk. The whole chunk before
    // them is still returned.
    cutHeader.insert(cutHeader.end(), {0x11, 0x22, 0x33});
    std::vector<uint8_t> afterEnd = end;
    afterEnd.insert(afterEnd.end(), {0x11, 0x22});  // bytes after "END " are never read
    std::vector<StreamCase> streams = {
        {"length past the payload", pastEnd, {}, true},
        {"length that would wrap", wraps, {}, true},
        {"header cut short", cutHeader, {"TITL"}, true},
        {"bytes after END", afterEnd, {}, false},
    };
    for (const StreamCase& c : streams) {
        game.Write("s.dat", Container(c.stored));
        CSaveReader r;
        // Open succeeds because the checksum is right. Damage in the chunk stream shows only while
        // walking it.
        ASSERT_TRUE(r.Open("s.dat")) << c.what;
        std::string tag;
        uint32_t length;
        std::vector<std::string> tags;
        while (r.NextChunk(tag, length)) tags.push_back(tag);
        EXPECT_EQ(tags, c.tags) << c.what;
        EXPECT_EQ(r.IsDamaged(), c.damaged) << c.what;
        EXPECT_FALSE(r.NextChunk(tag, length));  // stays ended
    }

    // A string whose length runs past its chunk stops at the chunk.
    std::vector<uint8_t> longStr = Chunk("TITL", {50, 'a'}, 2);
    longStr.insert(longStr.end(), end.begin(), end.end());
    CSaveReader r;
    r.AttachSnapshot(longStr);
    std::string tag, s;
    uint32_t length;
    ASSERT_TRUE(r.NextChunk(tag, length));
    EXPECT_FALSE(r.ReadString(s));
    EXPECT_FALSE(r.NextChunk(tag, length));
    EXPECT_FALSE(r.IsDamaged());
}

TEST(SaveFile, WritesAreAtomicAndTheDestructorWritesTooLate) {
    TempGameFolder game;
    // No folder: Flush fails and keeps the path; CreateDirectoryPath mends it.
    CSaveFile w("save\\a\\qsave.dat");
    w.WriteEnd();
    EXPECT_FALSE(w.Flush());
    // The kept path is what allows the second Flush to try again with the same contents.
    EXPECT_EQ(w.m_strPath, "save\\a\\qsave.dat");
    CreateDirectoryPath("save\\a\\");
    ASSERT_TRUE(w.Flush());
    EXPECT_TRUE(w.Flush());  // nothing left to do
    std::string first = game.Read("save/a/qsave.dat");
    // Magic 4, checksum 4 and the empty "END " chunk 8.
    EXPECT_EQ(first.size(), 16u);

    // A failed write keeps the old file whole.
    {
        CSaveFile big("save\\a\\qsave.dat");
        big.BeginChunk("DATA");
        std::vector<uint8_t> blob(200000, 0x5A);
        big.WriteBytes(blob.data(), blob.size());
        big.EndChunk();
        big.WriteEnd();
        bool ok;
        {
            // The limit object lives for this one Flush. The 200000-byte blob cannot fit in 65536
            // bytes, so the write is bound to fail.
            FileSizeLimit limit(65536);
            ASSERT_TRUE(limit.IsSet());
            ok = big.Flush();
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(game.Read("save/a/qsave.dat"), first);
        big.m_strPath.clear();  // do not retry from the destructor
    }

    // A writer that is never flushed writes its file when it goes.
    {
        // The inner block runs the destructor before the reader below opens the file.
        CSaveFile late("save\\late.dat");
        late.BeginChunk("TITL");
        late.WriteInt(5);
        late.EndChunk();
        late.WriteEnd();
    }
    CSaveReader r;
    ASSERT_TRUE(r.Open("save\\late.dat"));
    std::string tag;
    uint32_t length = 0;
    int32_t v = 0;
    ASSERT_TRUE(r.NextChunk(tag, length));
    EXPECT_TRUE(r.ReadInt(v));
    EXPECT_EQ(v, 5);
}
