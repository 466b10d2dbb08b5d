// The demo game's settings: its Shift-JIS tables agree with their UTF-8
// sources, and the built demo folder loads with them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/Engine.h"
#include "engine/QuickCommands.h"
#include "media/ArcFileSystem.h"
#include "media/GlyphFont.h"
#include "media/HostPath.h"
#include "media/Paths.h"
#include "platform/TextCodec.h"
#include "support/DisplayFakes.h"
#include "support/SettingsGlobals.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps line ends and CP932 bytes as stored, so the comparison is exact. A file that
// cannot be opened reads as an empty string, which shows up as a mismatch against a source with
// text.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(DemoSettings, TablesMatchTheirSources) {
    const fs::path text = fs::path(PROJECT_SOURCE_DIR) / "demo" / "text";
    int count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(text)) {
        if (!entry.is_regular_file()) continue;
        // The path below demo/text is repeated below demo, so text/x.csv is compared with
        // demo/x.csv.
        const fs::path table = fs::path(PROJECT_SOURCE_DIR) / "demo" / fs::relative(entry.path(), text);
        EXPECT_EQ(ReadFile(table), codec::Utf8ToCp932(ReadFile(entry.path())))
            << table << " is out of date: run demo/cp932.sh";
        ++count;
    }
    // Without a minimum count, an empty source folder would pass with nothing compared.
    EXPECT_GE(count, 5);
}

TEST(DemoSettings, DemoGameLoads) {
    test::SettingsGlobals globals;
    test::DisplayFakes fakes;
    // The archive file system and the game folder are shared by the whole process, so both are set
    // before loading and put back at the end.
    GetArcFileSystem()->UnmountAll();
    hostpath::SetGameFolder(DEMO_GAME_DIR);
    {
        // The inner block destroys the engine before the archives are unmounted and the folder
        // changes.
        CEngine engine;
        ASSERT_TRUE(engine.LoadSettings());
        EXPECT_TRUE(fakes.messageBox.shown.empty());
        EXPECT_EQ(engine.GetParameter("タイトル"), "霧の館");
        EXPECT_EQ(engine.m_nLinePitch, 36);
        EXPECT_EQ(g_nFontEffect, 2);
        EXPECT_EQ(engine.m_timePoints, (std::vector<uint32_t>{420, 720, 1050, 1260}));
        EXPECT_EQ(engine.m_mapCells.size(), 8u);
        EXPECT_EQ(engine.m_nTimeStep, 90);
        // F0 41 lies in the user-defined range of CP932, so it is spelled as bytes.
        EXPECT_EQ(engine.m_mapStrDefaults.at("館の紋章"), "\xF0\x41");
        // The hero's names sit in the string variables the name entry and
        // the text expansion use: the given name and the surname.
        EXPECT_EQ(engine.m_mapStrDefaults.at("主人公の名前"), "葵");
        EXPECT_EQ(engine.m_mapStrDefaults.at("主人公の苗字"), "霧島");
        // The 7 is what an empty expression would return, so 0 shows that NAME_CHANGE was
        // evaluated and that the hero still has the default name.
        EXPECT_EQ(engine.Evaluate("NAME_CHANGE", 7), 0);
        EXPECT_TRUE(engine.m_mapIntVars.at("DEBUG_FLAG").m_bNoSave);
        EXPECT_EQ(g_aShortcutKeys[7].key, 'C');
        EXPECT_TRUE(g_aShortcutKeys[7].shift);
        EXPECT_EQ(engine.m_nConfig[CONFIG_SPED], 50);
        EXPECT_EQ(engine.m_nConfig[CONFIG_VOL0], 204);
        EXPECT_EQ(engine.m_voiceClasses[3].m_strPrefix, "mas_");
        EXPECT_EQ(engine.GetListTable(LIST_ALBUM)->GetRowCount(), 3);
        EXPECT_EQ(engine.GetListTable(LIST_FLASHBACK)->GetRowCount(), 3);
        EXPECT_EQ(engine.GetListTable(LIST_MUSIC)->GetRowCount(), 3);
        EXPECT_EQ(engine.GetListTable(LIST_VOICE)->GetRowCount(), 4);
        engine.UnlockByName(LIST_ALBUM, "cg\\ev_garden01c.png");
        // 4 is bit 2 alone: the name unlocks one part of the row, not the whole row.
        EXPECT_EQ(engine.GetUnlockFlags(LIST_ALBUM, 2), 4);
    }
    GetArcFileSystem()->UnmountAll();
    hostpath::SetGameFolder(fs::current_path().string());
}

}  // namespace
