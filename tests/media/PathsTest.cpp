#include "media/Paths.h"

#include <gtest/gtest.h>

namespace {

struct BaseFolderGuard {
    std::string previous;
    explicit BaseFolderGuard(const std::string& file) : previous(SetBaseFolder(file)) {}
    ~BaseFolderGuard() { SetBaseFolder(previous); }
};

}  // namespace

TEST(Paths, SetBaseFolderCutsAfterTheLastRealSeparator) {
    struct Case {
        const char* file;
        const char* base;
    } cases[] = {
        {"scenario\\sub\\a.adv", "scenario\\sub\\"},
        {"a.adv", ""},  // a bare file name sets the empty base
        {"", ""},
        {"dir\\", "dir\\"},
        // 表 is 95 5C: its trail byte is not a separator.
        {"\x95\x5C\\x.png", "\x95\x5C\\"},
        {"a\\\x95\x5Cx.png", "a\\"},
    };
    for (const Case& c : cases) {
        BaseFolderGuard guard(c.file);
        EXPECT_EQ(g_strBaseFolder, c.base) << c.file;
    }
    std::string before = SetBaseFolder("x\\y.adv");
    EXPECT_EQ(SetBaseFolder(GetRootFolder()), "x\\");
    EXPECT_EQ(g_strBaseFolder, "");
    SetBaseFolder(before);
}

TEST(Paths, ResolveAndMakeRelative) {
    struct Case {
        const char* base;  // a file whose folder becomes the base
        const char* path;
        const char* resolved;
        const char* relative;
    } cases[] = {
        {"scenario\\sub\\f", "..\\..\\a.png", "a.png", "a.png"},
        {"scenario\\f", "..\\..\\a.png", "a.png", "a.png"},  // the base runs empty
        {"scenario\\a\\f", "..\\b\\x.adv", "scenario\\b\\x.adv", "..\\b\\x.adv"},
        {"scenario\\a\\f", "..\\..\\x.adv", "x.adv", "x.adv"},  // leaves the base: game-folder form
        {"scenario\\a\\f", "x.adv", "scenario\\a\\x.adv", "x.adv"},
        {"Scenario\\A\\f", "sub\\y.adv", "Scenario\\A\\sub\\y.adv", "sub\\y.adv"},
        // Only leading "..\" climbs; nothing else is interpreted.
        {"scenario\\a\\f", "b\\..\\c.png", "scenario\\a\\b\\..\\c.png", "b\\..\\c.png"},
        {"scenario\\a\\f", "../c.png", "scenario\\a\\../c.png", "../c.png"},
        {"scenario\\a\\f", "", "", ""},
        {"f", "..\\x.adv", "..\\x.adv", "..\\x.adv"},  // empty base: unchanged
        // A double-byte folder name whose trail byte is 0x5C.
        {"\x95\x5C\\\x83\x5C\\f", "..\\x.png", "\x95\x5C\\x.png", "..\\x.png"},
    };
    for (const Case& c : cases) {
        BaseFolderGuard guard(c.base);
        EXPECT_EQ(ResolvePath(c.path), c.resolved) << c.base << " + " << c.path;
        EXPECT_EQ(MakeRelativePath(c.path), c.relative) << c.base << " + " << c.path;
    }
}

TEST(Paths, MakeRelativeComparesLettersWithoutCaseButTrailBytesExactly) {
    // With the base "SCENARIO\", a path resolved under "scenario\" is inside it.
    BaseFolderGuard guard("SCENARIO\\f");
    g_strBaseFolder = "SCENARIO\\";
    EXPECT_EQ(MakeRelativePath("x.adv"), "x.adv");
    // チ (83 61) and ア (83 41) differ though 0x61 and 0x41 are a letter pair.
    g_strBaseFolder = "\x83\x61\\";
    EXPECT_EQ(ResolvePath("..\\\x83\x41\\x"), "\x83\x41\\x");
    EXPECT_EQ(MakeRelativePath("..\\\x83\x41\\x"), "\x83\x41\\x");
}

TEST(Paths, GetFileExtension) {
    struct Case {
        const char* path;
        const char* ext;
    } cases[] = {
        {"data.dir\\file", ""},
        {"a.b.tm2", "TM2"},
        {"bg.Png", "PNG"},
        {"x", ""},
        {"dir\\a.", ""},
        {".anm", "ANM"},
        {"a\\b.scn", "SCN"},
        // A trail byte 0x5C after the dot is not a separator: ソ is 83 5C.
        {"a.\x83\x5Cz", "\x83\x5CZ"},
    };
    for (const Case& c : cases) EXPECT_EQ(GetFileExtension(c.path), c.ext) << c.path;
}
