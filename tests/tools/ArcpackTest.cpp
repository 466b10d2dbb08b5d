// The archive writer program, run as the build runs it, and its archives
// read back through the archive file system.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "media/ArcFileSystem.h"
#include "platform/TextCodec.h"
#include "support/TempGameFolder.h"

namespace {

// Returns a member's unpacked bytes, built by length so that zero bytes survive. The "<null>"
// marker keeps a failed extraction distinct from an empty member, which gives "".
std::string Member(std::string_view path) {
    int size = 0;
    auto data = GetArcFileSystem()->Extract(path, size);
    return data ? std::string(reinterpret_cast<const char*>(data.get()), static_cast<size_t>(size)) : "<null>";
}

}  // namespace

TEST(Arcpack, PacksAFolderAsTheReaderExpects) {
    TempGameFolder game;
    std::string text;
    // The lines repeat every 17, giving 1680 bytes of very regular text; the size check below
    // needs the whole archive to stay under half of that, 840.
    for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i % 17) + "\r\n";
    std::string png = "\x89PNG\r\n\x1a\n....";
    std::string wav = "RIFF\x10\0\0\0WAVEfmt ";
    // The explicit length keeps the leading zero byte, which would otherwise end the literal at
    // once.
    wav.append(std::string("\0\x01\x02", 3));
    std::string sshd = "SShd and some sound";
    game.Write("in/setting.csv", text);
    game.Write("in/title/BG.png", png);
    game.Write("in/sound/a.wav", wav);
    game.Write("in/sound/b.snd", sshd);
    // The host folder gets a UTF-8 name, while the lookup below passes the same literal
    // unconverted, so this also covers the packer's name conversion.
    game.Write("in/" + codec::Cp932ToUtf8("画像") + "/x.txt", "kanji folder");
    game.Write("in/empty.txt", "");

    // The output archive comes first, then the source folders. It is written in the game folder
    // beside "in", where Mount then finds it by its relative name.
    std::string cmd = std::string(ARCPACK_PATH) + " " + game.Host("system") + " " + game.Host("in");
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    ASSERT_TRUE(GetArcFileSystem()->Mount("system", "system"));

    EXPECT_EQ(Member("system\\setting.csv"), text);
    // Both the folder and the file name differ in case from what was written.
    EXPECT_EQ(Member("SYSTEM\\TITLE\\bg.png"), png);
    EXPECT_EQ(Member("system\\画像\\x.txt"), "kanji folder");
    EXPECT_EQ(Member("system\\empty.txt"), "");
    // Sounds are stored verbatim, by extension or by their content.
    for (auto [path, want] :
         {std::pair<const char*, std::string>{"system\\sound\\a.wav", wav}, {"system\\sound\\b.snd", sshd}}) {
        int size = 0;
        FILE* f = GetArcFileSystem()->OpenRawFile(path, size);
        ASSERT_NE(f, nullptr) << path;
        std::string raw(static_cast<size_t>(size), '\0');
        EXPECT_EQ(std::fread(raw.data(), 1, raw.size(), f), raw.size());
        std::fclose(f);
        EXPECT_EQ(raw, want) << path;
    }
    // Text is compressed.
    EXPECT_LT(game.Read("system").size(), text.size() / 2);

    // A missing folder is an error.
    std::string bad = std::string(ARCPACK_PATH) + " " + game.Host("x") + " " + game.Host("none") + " 2>/dev/null";
    EXPECT_NE(std::system(bad.c_str()), 0);
}

TEST(Arcpack, MergesFoldersAndRefusesANameTwice) {
    TempGameFolder game;
    game.Write("a/setting.csv", "one");
    game.Write("a/window/a.scn", "layout");
    game.Write("b/window/a.png", "\x89PNG picture");
    std::string cmd =
        std::string(ARCPACK_PATH) + " " + game.Host("system") + " " + game.Host("a") + " " + game.Host("b");
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    ASSERT_TRUE(GetArcFileSystem()->Mount("system", "system"));
    EXPECT_EQ(Member("system\\setting.csv"), "one");
    EXPECT_EQ(Member("system\\window\\a.scn"), "layout");
    EXPECT_EQ(Member("system\\window\\a.png"), "\x89PNG picture");
    // Three files make three entries: the window folder, present in both sources, adds none of its
    // own.
    EXPECT_EQ(GetArcFileSystem()->GetArchives()[0]->m_entries.size(), 3u);

    // The reader ignores letter case, so names differing only in case clash too.
    game.Write("c/WINDOW/A.PNG", "other");
    std::string clash =
        std::string(ARCPACK_PATH) + " " + game.Host("x") + " " + game.Host("b") + " " + game.Host("c") + " 2>/dev/null";
    EXPECT_NE(std::system(clash.c_str()), 0);
}

// Checks both directions: each source file must exist in the archive, and the equal count then
// rules out extra entries. The scratch folder is there for its resets; its destructor removes its
// own path, not the demo folder set here.
TEST(Arcpack, TheDemoSystemArchiveHoldsTheDemoSystemFolder) {
    TempGameFolder scratch;
    hostpath::SetGameFolder(DEMO_GAME_DIR);
    ASSERT_TRUE(GetArcFileSystem()->Mount("system", "system"));
    namespace fs = std::filesystem;
    // The written files and the generated ones.
    size_t files = 0;
    for (const fs::path& source :
         {fs::path(PROJECT_SOURCE_DIR) / "demo" / "system", fs::path(DEMO_SYSTEM_GENERATED_DIR)}) {
        for (const auto& e : fs::recursive_directory_iterator(source)) {
            if (!e.is_regular_file()) continue;
            ++files;
            std::string rel = codec::Utf8ToCp932(e.path().lexically_relative(source).generic_string());
            // Replacing bytes after the conversion cannot split a character, since a code page 932
            // trail byte is never '/'.
            std::replace(rel.begin(), rel.end(), '/', '\\');
            EXPECT_TRUE(GetArcFileSystem()->Exists("system\\" + rel)) << rel;
        }
    }
    // Without this, empty source folders and an empty archive would pass.
    EXPECT_GT(files, 0u);
    EXPECT_EQ(GetArcFileSystem()->GetArchives()[0]->m_entries.size(), files);
}
