#include "media/HostPath.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "media/File.h"
#include "media/Paths.h"
#include "platform/TextCodec.h"
#include "support/FileSizeLimit.h"
#include "support/TempGameFolder.h"

namespace {

bool Readable(std::string_view dataPath) {
    FILE* f = hostpath::OpenRead(dataPath);
    if (!f) return false;
    std::fclose(f);
    return true;
}

std::string Utf8(const char* cp932) { return codec::Cp932ToUtf8(cp932); }

}  // namespace

TEST(HostPath, MatchesComponentsWithoutLetterCase) {
    TempGameFolder game;
    game.Write("system/title/bg.png", "bg");
    game.Write("Scenario/MainScript.adv", "main");
    std::string host;
    ASSERT_TRUE(hostpath::MapExisting("SYSTEM\\Title\\BG.png", host));
    EXPECT_EQ(host, game.Host("system/title/bg.png"));
    EXPECT_TRUE(hostpath::MapExisting("scenario\\mainscript.ADV", host));
    EXPECT_EQ(host, game.Host("Scenario/MainScript.adv"));
    EXPECT_TRUE(Readable("system/TITLE/bg.png"));  // '/' separates too
    EXPECT_TRUE(Readable("system\\\\title\\.\\bg.png"));
    EXPECT_FALSE(Readable("system\\title\\bg.pn"));
    EXPECT_FALSE(Readable("system\\title"));  // a folder is not a file
    EXPECT_TRUE(hostpath::IsFolder("SYSTEM\\TITLE\\"));

    // A file made after the folder was first listed is still found.
    game.Write("system/title/New.PNG", "new");
    EXPECT_TRUE(Readable("system\\title\\new.png"));
}

TEST(HostPath, NamesOnDiskInUtf8OrRawCp932) {
    TempGameFolder game;
    // 背景 in UTF-8 on disk; ソ (83 5C) has a trail byte that is a backslash.
    game.Write(Utf8("背景") + "/" + Utf8("ソ") + ".png", "utf8");
    // Raw CP932 bytes on disk (as unpacked from an old archive tool).
    game.Write(std::string("\x83\x61") + ".txt", "raw");
    std::unique_ptr<CLooseFile> f = CLooseFile::OpenRead("背景\\ソ.PNG");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetLength(), 4u);
    EXPECT_TRUE(Readable("\x83\x61.TXT"));
    // The trail byte 0x61 of チ is not a letter: ァ (83 41) is another name.
    EXPECT_FALSE(Readable("\x83\x41.txt"));

    std::vector<std::string> names = hostpath::ListFolder("背景");
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], "ソ.png");

    // New files get UTF-8 names.
    FILE* out = hostpath::OpenWrite("新規.txt", "wb");
    ASSERT_NE(out, nullptr);
    std::fclose(out);
    EXPECT_TRUE(std::filesystem::exists(game.Host(Utf8("新規") + ".txt")));
}

TEST(HostPath, NeverLeavesTheGameFolder) {
    TempGameFolder outside;  // a sibling folder with a file that must stay unreachable
    outside.Write("secret.txt", "secret");
    std::string outsideName = std::filesystem::path(outside.Path()).filename().string();
    TempGameFolder game;
    game.Write("a/b.txt", "inside");

    const std::string escapes[] = {
        "..\\" + outsideName + "\\secret.txt",
        "../" + outsideName + "/secret.txt",
        "a\\..\\..\\" + outsideName + "\\secret.txt",
        outside.Path() + "/secret.txt",
        "\\tmp\\" + outsideName + "\\secret.txt",
        "C:\\windows\\win.ini",
        "c:secret.txt",
        "..",
        std::string("a\\b.txt\0x", 9),
    };
    for (const std::string& p : escapes) {
        std::string host;
        EXPECT_FALSE(hostpath::MapExisting(p, host)) << p;
        EXPECT_FALSE(hostpath::MapForWrite(p, host)) << p;
        EXPECT_EQ(hostpath::OpenWrite(p, "wb"), nullptr) << p;
        EXPECT_FALSE(hostpath::MakeFolder(p + "\\x")) << p;
        EXPECT_FALSE(hostpath::WriteFileAtomic(p, "x", 1)) << p;
    }
    EXPECT_EQ(outside.Read("secret.txt"), "secret");
    // Climbing inside the folder is fine.
    EXPECT_TRUE(Readable("a\\..\\a\\b.txt"));
    EXPECT_TRUE(Readable("a\\.\\..\\A\\B.TXT"));
}

TEST(HostPath, TrustedRootIsConfinedToo) {
    TempGameFolder saves;
    TempGameFolder game;
    hostpath::AddTrustedRoot(saves.Path());
    std::string root = codec::Utf8ToCp932(saves.Path());
    ASSERT_TRUE(hostpath::MakeFolder(root + "\\Game\\save\\"));
    ASSERT_TRUE(hostpath::WriteFileAtomic(root + "\\game\\SAVE\\qsave.dat", "q", 1));
    EXPECT_EQ(saves.Read("Game/save/qsave.dat"), "q");
    EXPECT_FALSE(hostpath::WriteFileAtomic(root + "\\..\\x.dat", "x", 1));
    EXPECT_FALSE(hostpath::MakeFolder(root + "x\\save"));  // a longer name is not the root
    hostpath::ClearTrustedRoots();
    EXPECT_FALSE(Readable(root + "\\game\\save\\qsave.dat"));
}

TEST(HostPath, FoldersTimesAndRenames) {
    TempGameFolder game;
    game.Write("Save/keep.txt", "k");
    ASSERT_TRUE(hostpath::MakeFolder("save\\a\\b\\"));  // reuses "Save"
    EXPECT_TRUE(std::filesystem::is_directory(game.Host("Save/a/b")));
    EXPECT_FALSE(std::filesystem::exists(game.Host("save")));
    game.Write("file", "f");
    EXPECT_FALSE(hostpath::MakeFolder("file\\sub"));  // a file is in the way

    std::time_t t = 0;
    ASSERT_TRUE(hostpath::GetFileTime("save\\KEEP.TXT", t));
    EXPECT_LE(std::labs(static_cast<long>(t - std::time(nullptr))), 60L);
    EXPECT_FALSE(hostpath::GetFileTime("save\\none.txt", t));
    uint64_t size = 0;
    ASSERT_TRUE(hostpath::GetFileSize("save\\keep.txt", size));
    EXPECT_EQ(size, 1u);

    ASSERT_TRUE(hostpath::Rename("save\\keep.txt", "save\\keep.txt.bad"));
    EXPECT_EQ(game.Read("Save/keep.txt.bad"), "k");
    EXPECT_TRUE(hostpath::Remove("save\\keep.txt.bad"));
    EXPECT_FALSE(hostpath::IsFile("save\\keep.txt.bad"));
}

TEST(HostPath, AtomicWriteReplacesWholeOrNotAtAll) {
    TempGameFolder game;
    game.Write("save/system.dat", "old contents");
    ASSERT_TRUE(hostpath::WriteFileAtomic("SAVE\\System.dat", "new", 3));
    EXPECT_EQ(game.Read("save/system.dat"), "new");
    EXPECT_FALSE(std::filesystem::exists(game.Host("save/System.dat")));

    // A write that fails part-way (here: the file-size limit, as a full disk
    // would) reports failure, keeps the old file and leaves no temporary.
    std::string big(100000, 'x');
    bool ok;
    {
        FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.IsSet());
        ok = hostpath::WriteFileAtomic("save\\system.dat", big.data(), big.size());
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(game.Read("save/system.dat"), "new");
    size_t entries = 0;
    for (auto& e : std::filesystem::directory_iterator(game.Host("save"))) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1u);

    // The folder must exist; a folder in the target's place is not replaced.
    EXPECT_FALSE(hostpath::WriteFileAtomic("nofolder\\x.dat", "x", 1));
    ASSERT_TRUE(hostpath::MakeFolder("save\\dir.dat"));
    EXPECT_FALSE(hostpath::WriteFileAtomic("save\\dir.dat", "x", 1));
}

TEST(HostPath, SetCurrentDirToModuleMakesTheGameFolderCurrent) {
    TempGameFolder game;
    game.Write("system.log.txt", "x");
    std::filesystem::path before = std::filesystem::current_path();
    ASSERT_TRUE(SetCurrentDirToModule(game.Path()));
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(game.Path()));
    EXPECT_EQ(hostpath::GetGameFolder(), std::filesystem::canonical(game.Path()).string());
    EXPECT_TRUE(Readable("SYSTEM.LOG.TXT"));
    EXPECT_FALSE(SetCurrentDirToModule(game.Host("missing")));
    std::filesystem::current_path(before);
}
