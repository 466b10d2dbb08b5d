// The hero's name: the question before a new game, the expansion of the
// hero-name words, and the KEYWORD item and the WINDOW name that print them.
#include <gtest/gtest.h>

#include <string>

#include "engine/Engine.h"
#include "platform/Glyphs.h"
#include "platform/TestPlatform.h"
#include "script/Attributes.h"
#include "script/Commands.h"
#include "script/LineItem.h"
#include "support/SettingsGlobals.h"
#include "ui/Dialogs.h"

namespace {

// Drives the hero-name code of the engine on a test platform with an 800x600 window and box
// glyphs. A test first fills the settings rows, the string variables or the hero name fields, then
// posts its keys and text, and only then calls the engine, because the name dialog runs its own
// loop inside that call and reads what is already queued. Results are read back from the same
// engine fields, from the variables and from the printed lines.
class HeroName : public ::testing::Test {
protected:
    void SetUp() override {
        plat::Set(&platform);
        plat::SetGlyphs(box.get());
        platform.window.Create(800, 600, "");
        ASSERT_TRUE(engine.CreateDisplay(&platform.window, true));
        engine.m_settings.m_header = {"項目", "パラメータ"};
    }
    // Undoes SetUp in reverse: the display goes while the platform and glyphs are still
    // registered.
    void TearDown() override {
        engine.DestroyDisplay();
        plat::SetGlyphs(nullptr);
        plat::Set(nullptr);
    }
    // Appends a row in the column order of the header and replaces nothing, so a test that loops
    // over values must clear the rows first.
    void Setting(const std::string& item, const std::string& value) {
        engine.m_settings.m_rows.push_back({item, value});
    }
    void Key(uint32_t vk) { platform.events.Post({plat::WM_KEYDOWN, vk, 1}); }

    test::SettingsGlobals globals;
    plat::TestPlatform platform;
    std::unique_ptr<plat::IGlyphs> box = plat::CreateBoxGlyphs();
    // Declared last, so it is destroyed before the platform and glyphs it was given.
    CEngine engine;
};

}  // namespace

// The fields and the variables hold different names, so each result shows its source: 太郎 from the
// field when the setting is on, 次郎 from the variable when it is off. A name found in neither comes
// back as written.
TEST_F(HeroName, ExpandNameTable) {
    engine.m_strHeroSurname = "山田";
    engine.m_strHeroGivenName = "太郎";
    engine.m_mapStrVars["主人公の名前"] = "次郎";  // changed later by the configuration alone
    engine.m_mapStrVars["主人公の苗字"] = "佐藤";
    engine.m_mapStrVars["場所"] = "東京";
    struct Case {
        bool on;
        const char* name;
        const char* out;
    } cases[] = {
        {true, "主人公の苗字", "山田"},
        {true, "主人公の名前", "太郎"},
        {true, "【主人公の名前】", "【太郎】"},
        {true, "場所", "東京"},
        {true, "知らない", "知らない"},
        {true, "主人公の名前 ", "主人公の名前 "},  // exact comparison only
        {false, "主人公の苗字", "佐藤"},
        {false, "主人公の名前", "次郎"},
        {false, "【主人公の名前】", "【主人公の名前】"},
        {false, "場所", "東京"},
        {false, "", ""},
    };
    for (const Case& c : cases) {
        engine.m_settings.m_rows.clear();
        Setting("姓名入力", c.on ? "あり" : "なし");
        EXPECT_EQ(engine.ExpandName(c.name), c.out) << c.name << " " << c.on;
    }
    // With the setting off, a variable of that exact name is the one printed.
    engine.m_mapStrVars["【主人公の名前】"] = "【ゲスト】";
    EXPECT_EQ(engine.ExpandName("【主人公の名前】"), "【ゲスト】");
}

// With no settings row at all the question counts as off, and the call still succeeds so that a
// new game can go on.
TEST_F(HeroName, OffAsksNothing) {
    engine.m_strHeroGivenName = "x";
    EXPECT_TRUE(engine.InputHeroName());
    EXPECT_EQ(engine.m_strHeroGivenName, "x");
    EXPECT_EQ(platform.textInput.starts, 0);
}

TEST_F(HeroName, OkSetsTheVariablesAndTheNamesAndResyncsTheClock) {
    Setting("姓名入力", "あり");
    // The dialog's presets come from these variables; the hero fields are still empty here.
    engine.m_mapStrVars["主人公の苗字"] = "山田";
    engine.m_mapStrVars["主人公の名前"] = "";
    platform.textInput.Type(u8"花子");  // into the surname, after 山田
    Key(plat::VK_TAB);
    platform.textInput.Type(u8"春");
    platform.clock.now = 5000;
    engine.m_dwLastTick = 0;
    Key(plat::VK_RETURN);
    ASSERT_TRUE(engine.InputHeroName());
    EXPECT_EQ(engine.m_strHeroSurname, "山田花子");
    EXPECT_EQ(engine.m_mapStrVars["主人公の苗字"], "山田花子");
    EXPECT_EQ(engine.m_strHeroGivenName, "春");
    EXPECT_EQ(engine.m_mapStrVars["主人公の名前"], "春");
    EXPECT_EQ(engine.m_dwLastTick, 5000u);  // the time in the dialog is not made up
}

TEST_F(HeroName, CancelChangesNothing) {
    Setting("姓名入力", "あり");
    engine.m_strHeroSurname = "a";
    engine.m_mapStrVars["主人公の苗字"] = "b";
    platform.textInput.Type("zzz");
    Key(plat::VK_ESCAPE);
    EXPECT_FALSE(engine.InputHeroName());
    EXPECT_EQ(engine.m_strHeroSurname, "a");
    EXPECT_EQ(engine.m_mapStrVars["主人公の苗字"], "b");
    // Uses count because operator[] would itself insert the missing key.
    EXPECT_EQ(engine.m_mapStrVars.count("主人公の名前"), 0u);
}

// The setting is doubled into bytes: "6" gives 12, and an absent one gives 8. "200" would give
// 400, which is capped at 255, and whole two-byte characters fill 254 of that.
TEST_F(HeroName, TheLimitIsTwoBytesPerCharacterOfTheSetting) {
    struct Case {
        const char* limit;  // nullptr: no such setting
        size_t bytes;
    } cases[] = {{nullptr, 8}, {"6", 12}, {"0", 254}, {"-1", 254}, {"200", 254}, {"2147483647", 254}, {"x", 254}};
    for (const Case& c : cases) {
        engine.m_settings.m_rows.clear();
        Setting("姓名入力", "あり");
        if (c.limit) Setting("名前入力上限", c.limit);
        // The case before stored its surname here, and it would come back as the preset.
        engine.m_mapStrVars.clear();
        std::string many;
        // 140 characters make 280 bytes, more than the largest limit can take.
        for (int i = 0; i < 140; ++i) many += "あ";
        // Unsigned, so that bytes from 0x80 up are not sign-extended in the message.
        for (unsigned char ch : many) platform.events.Post({plat::WM_CHAR, ch, 1});
        Key(plat::VK_TAB);
        // The dialog refuses Return while the given name is empty.
        platform.textInput.Type("g");
        Key(plat::VK_RETURN);
        ASSERT_TRUE(engine.InputHeroName()) << (c.limit ? c.limit : "absent");
        EXPECT_EQ(engine.m_strHeroSurname.size(), c.bytes) << (c.limit ? c.limit : "absent");
    }
}

TEST_F(HeroName, KeywordPrintsAndWindowShowsTheExpandedName) {
    Setting("姓名入力", "あり");
    engine.m_strHeroGivenName = "太郎";
    CAttributeMap keyword;
    keyword.Set("KEYWORD", "【主人公の名前】");
    CKeywordItem item(keyword);
    EXPECT_EQ(item.GetText(), "【主人公の名前】");  // the text is the name as written
    // Expansion happens on execution, not when the item is built.
    item.Execute(&engine);
    std::string printed;
    for (const CLogRun& run : engine.m_lines[0]) printed += run.m_strText;
    EXPECT_EQ(printed, "【太郎】");

    CAttributeMap window;
    window.Set("NAME", "主人公の名前");
    window.Set("VISIBLE", "TRUE");
    CWindowCommand command(window);
    command.Execute(&engine);
    EXPECT_EQ(engine.m_strSpeakerName, "太郎");
}
