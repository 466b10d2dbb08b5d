// Loading a script file: through the archives or the folder, with paths
// resolved against the script's own folder.
#include <gtest/gtest.h>

#include "media/ArcFileSystem.h"
#include "media/ArcWriter.h"
#include "media/Paths.h"
#include "script/Commands.h"
#include "script/ScriptDump.h"
#include "support/TempGameFolder.h"

namespace {

// The file ends in a line break, so its two lines give three rows, the last one empty. The unknown
// <FOO> adds no item to its row.
TEST(ScriptLoader, LooseFileWithPathsFromItsFolder) {
    TempGameFolder game;
    game.Write("scenario/sub/a.adv", "<IMG SRC=bg.png>\r\n<SOUND SRC=..\\bgm\\x.ogg><FOO>\r\n");
    SetBaseFolder("other\\caller.adv");
    std::vector<std::string> messages;
    auto script = LoadScriptFile("scenario\\sub\\a.adv", &messages);
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(g_strBaseFolder, "other\\");
    EXPECT_EQ(DumpScript(*script), "T <IMG>\nT <SOUND>\nT");
    ASSERT_EQ(script->GetSize(), 3);
    ASSERT_GE(script->GetAt(0)->GetItemCount(), 1);
    ASSERT_GE(script->GetAt(1)->GetItemCount(), 1);
    auto* img = dynamic_cast<CImgCommand*>(script->GetAt(0)->GetItem(0));
    auto* sound = dynamic_cast<CSoundCommand*>(script->GetAt(1)->GetItem(0));
    ASSERT_TRUE(img && sound);
    EXPECT_EQ(img->m_strSrc, "scenario\\sub\\bg.png");
    EXPECT_EQ(sound->m_strSrc, "scenario\\bgm\\x.ogg");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "scenario\\sub\\a.adv(2): the unknown tag <FOO> is ignored");
}

TEST(ScriptLoader, ArchiveMember) {
    TempGameFolder game;
    std::string text;
    for (int i = 0; i < 500; ++i) text += "表示<SCRIPT SRC=next.adv>\n";
    CArcWriter writer;
    // The member is stored in capitals and opened in small letters, so the lookup must not depend
    // on case.
    ASSERT_TRUE(writer.Add("SCENARIO\\MAIN.ADV", text));
    ASSERT_TRUE(writer.WriteHostFile(game.Host("data.arc")));
    ASSERT_TRUE(GetArcFileSystem()->Mount("data.arc", ""));
    auto script = LoadScriptFile("scenario\\main.adv");
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(DumpScript(*script), ParseAndDump(text));
    ASSERT_GE(script->GetSize(), 500);
    // Two double-byte characters and the tag make three items, which puts the command at index 2.
    ASSERT_EQ(script->GetAt(499)->GetItemCount(), 3);
    auto* call = dynamic_cast<CScriptCommand*>(script->GetAt(499)->GetItem(2));
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->m_strSrc, "scenario\\next.adv");
    EXPECT_EQ(g_strBaseFolder, "");
}

// A missing script: no script, the base folder as it was, and the message
// for the caller to show.
TEST(ScriptLoader, MissingScript) {
    TempGameFolder game;
    SetBaseFolder("scenario\\x.adv");
    EXPECT_EQ(LoadScriptFile("scenario\\none.adv"), nullptr);
    EXPECT_EQ(g_strBaseFolder, "scenario\\");
    EXPECT_EQ(FormatScriptOpenError("scenario\\none.adv"), "scenario\\none.adv スクリプトファイルが開けません");
    // The second byte of 表 is 0x5C, the same as a backslash, so the expected text is spelled in
    // bytes: the character must come through whole in front of the real separator.
    EXPECT_EQ(FormatScriptOpenError("表\\a.adv"),
              "\x95\x5C\\a.adv \x83\x58\x83\x4E\x83\x8A\x83\x76\x83\x67"
              "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xAA\x8A\x4A\x82\xAF"
              "\x82\xDC\x82\xB9\x82\xF1");
}

}  // namespace
