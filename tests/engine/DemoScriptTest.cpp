// The demo game's scenario: it starts as the opening script of the built demo
// folder and plays through its loop, its two calls of the hall script, the
// choice, the jumps and the conditions to the end of the game, down either
// branch of the choice.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "media/ArcFileSystem.h"
#include "media/HostPath.h"
#include "script/ScriptParser.h"
#include "support/DisplayFakes.h"
#include "support/SettingsGlobals.h"

namespace fs = std::filesystem;

namespace {

// The scripts in the order they run (a script entered again is listed again).
class ScriptOrder : public CEngine::IScriptProbe {
public:
    std::vector<std::string> scripts;
    // The integer variables as the last step saw them (the end of the game
    // resets them).
    CEngine* engine = nullptr;
    std::map<std::string, int> lastValues;
    void OnScriptStep(Step, const std::string& script, int, int) override {
        if (scripts.empty() || scripts.back() != script) scripts.push_back(script);
        if (engine)
            for (const auto& [name, variable] : engine->m_mapIntVars) lastValues[name] = variable.m_nValue;
    }
};

class DemoScript : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        GetArcFileSystem()->UnmountAll();
        hostpath::SetGameFolder(DEMO_GAME_DIR);
    }
    void TearDown() override {
        GetArcFileSystem()->UnmountAll();
        hostpath::SetGameFolder(fs::current_path().string());
    }
    test::SettingsGlobals globals;
    test::DisplayFakes fakes;
};

TEST_P(DemoScript, PlaysToTheEnd) {
    const int choice = GetParam();
    CEngine engine;
    ScriptOrder order;
    engine.m_pScriptProbe = &order;
    order.engine = &engine;
    ASSERT_TRUE(engine.LoadSettings());
    engine.RunOpeningScript();
    ASSERT_TRUE(engine.m_bOpeningScript);
    EXPECT_EQ(engine.m_strScript, "scenario\\mainScript.adv");

    int choices = 0;
    std::map<int, int> screens;
    for (int frame = 0; frame < 10000 && (engine.m_pScript || !engine.m_callStack.empty()); ++frame) {
        engine.StepScript(1, 0, 0);
        switch (engine.m_nMode) {
        case MODE_CLICK_LINE:
        case MODE_CLICK_PAGE:
            for (CLogLine& line : engine.m_lines) line.clear();
            engine.m_nLine = 0;
            engine.SetMode(MODE_RUN);
            break;
        case MODE_CHOICE: {
            ASSERT_EQ(engine.m_choices.size(), 2u);
            auto it = engine.m_choices.begin();
            std::advance(it, choice);
            engine.m_nResult = it->m_nValue;
            ++choices;
            break;
        }
        case MODE_TIMED_WAIT:
        case MODE_SOUND_WAIT:
        case MODE_DATE:
        case MODE_TIMER_SELECT:
            // Waits, the date and the timer choice (TIMER_SELECT stays 0:
            // the first option) end at once here.  (The sound wait with
            // no device ends inside the step.)
            ++screens[engine.m_nMode];
            engine.SetMode(MODE_RUN);
            break;
        default:
            break;
        }
    }
    engine.m_pScriptProbe = nullptr;

    EXPECT_TRUE(fakes.messageBox.shown.empty());
    EXPECT_EQ(choices, 1);
    EXPECT_EQ(order.lastValues["knock"], 3);
    EXPECT_EQ(order.lastValues["met"], 1);
    EXPECT_EQ(order.lastValues["route"], choice + 1);
    EXPECT_EQ(screens[MODE_TIMER_SELECT], 1);
    EXPECT_EQ(screens[MODE_DATE], 1);
    const std::vector<std::string> expected = {"scenario\\mainScript.adv", "scenario\\hall.adv",
                                               "scenario\\mainScript.adv", "scenario\\hall.adv",
                                               "scenario\\mainScript.adv", "scenario\\calls.adv",
                                               "scenario\\mainScript.adv"};
    EXPECT_EQ(order.scripts, expected);
    // The end of the opening script leads to the title.
    EXPECT_FALSE(engine.m_pScript);
    EXPECT_TRUE(engine.m_callStack.empty());
    EXPECT_EQ(engine.m_nMode, MODE_TITLE);
}

INSTANTIATE_TEST_SUITE_P(Demo, DemoScript, ::testing::Values(0, 1));

TEST_F(DemoScript, ScriptsParseWithoutRepairs) {
    for (const char* path : {"scenario\\mainScript.adv", "scenario\\hall.adv", "scenario\\calls.adv"}) {
        std::vector<std::string> messages;
        EXPECT_NE(LoadScriptFile(path, &messages), nullptr) << path;
        EXPECT_TRUE(messages.empty()) << path << ": " << (messages.empty() ? "" : messages[0]);
    }
}

}  // namespace
