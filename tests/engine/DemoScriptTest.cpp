// The demo game's scenario: it starts as the opening script of the built demo
// folder and plays through its loop, its two calls of the hall script, the
// choice, the jumps and the conditions, the mansion map's three visits, to
// the end of the game, down either branch of the choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "media/ArcFileSystem.h"
#include "media/HostPath.h"
#include "media/SceneLayout.h"
#include "screens/MapScreen.h"
#include "script/ScriptParser.h"
#include "support/DemoStory.h"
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
    // The story as the title starts it.
    ASSERT_TRUE(test::StartDemoStory(engine));
    EXPECT_FALSE(engine.m_bOpeningScript);
    EXPECT_EQ(engine.m_strScript, "scenario\\mainScript.adv");

    int choices = 0;
    std::map<int, int> screens;
    std::vector<std::string> rooms;                          // the map's rooms, in the order visited
    std::vector<std::pair<std::string, std::string>> pages;  // speaker and text at each click wait
    for (int frame = 0; frame < 10000 && (engine.m_pScript || !engine.m_callStack.empty()); ++frame) {
        engine.StepScript(1, 0, 0);
        switch (engine.m_nMode) {
        case MODE_CLICK_LINE:
        case MODE_CLICK_PAGE: {
            std::string page;
            for (const CLogLine& line : engine.m_lines)
                for (const CLogRun& run : line) page += run.m_strText;
            pages.push_back({engine.m_strSpeakerName, page});
            for (CLogLine& line : engine.m_lines) line.clear();
            engine.m_nLine = 0;
            engine.SetMode(MODE_RUN);
            break;
        }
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
        case MODE_MAP: {
            // Each visit takes the first room with an event not visited yet
            // (else the first), hovers it, clicks it, closes its message and
            // lets the map fade out into the event.
            auto* map = dynamic_cast<CMapScreen*>(engine.m_pScreen.get());
            ASSERT_NE(map, nullptr);
            int place = -1;
            for (int i = 0; i < static_cast<int>(map->m_pPlaces.size()); ++i) {
                if (map->m_pPlaces[i].m_strScript.empty()) continue;
                const std::string& name = map->m_pLayout->GetItem(i).m_strName;
                if (place < 0 ||
                    (std::find(rooms.begin(), rooms.end(), name) == rooms.end() &&
                     std::find(rooms.begin(), rooms.end(), map->m_pLayout->GetItem(place).m_strName) != rooms.end()))
                    place = i;
            }
            ASSERT_GE(place, 0);
            rooms.push_back(map->m_pLayout->GetItem(place).m_strName);
            const RECT r = map->m_pLayout->GetItemRect(place);
            const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
            bool finished = false;
            for (int step = 0; step < 500 && !finished; ++step) {
                if (!map->m_strMessage.empty() ||
                    (map->m_nState == CMapScreen::STATE_CHOOSE && map->m_nSelected == place))
                    map->OnLButtonDown(0, x, y);
                finished = map->Update(1, x, y) == 0;
            }
            ASSERT_TRUE(finished);
            engine.SetMode(MODE_RUN);
            break;
        }
        default: break;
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
    // The study of the first choice is a scene of its own.
    std::vector<std::string> expected = {
        "scenario\\mainScript.adv",  "scenario\\hall.adv",       "scenario\\mainScript.adv",
        "scenario\\hall.adv",        "scenario\\mainScript.adv", "scenario\\calls.adv",
        "scenario\\investigate.adv", "scenario\\calls.adv",      "scenario\\mainScript.adv",
        "scenario\\map\\study.adv",  "scenario\\hall.adv",       "scenario\\map\\dining.adv",
        "scenario\\mainScript.adv",  "scenario\\effects.adv",    "scenario\\mainScript.adv"};
    if (choice == 0) expected.insert(expected.begin() + 3, {"scenario\\study.adv", "scenario\\mainScript.adv"});
    EXPECT_EQ(order.scripts, expected);
    // Every page is read before it goes: the question before the choice
    // waits for a click, and each speaker's line stands under its own name.
    const auto page = [&](const std::string& text) {
        for (const auto& p : pages)
            if (p.second.find(text) != std::string::npos) return p;
        return std::pair<std::string, std::string>();
    };
    EXPECT_EQ(page("さて、どこから調べようか。").second, "さて、どこから調べようか。");
    EXPECT_EQ(page("ようこそお越しくださいました").first, "小夜");
    EXPECT_EQ(page("わたしは名を告げ").first, "葵");
    EXPECT_EQ(page("わたしは名を告げ").second.find("小夜「"), std::string::npos);
    // Three action points: three rooms, then the map is left.  The study
    // runs once, so the second visit goes elsewhere.
    EXPECT_EQ(rooms, (std::vector<std::string>{"書斎", "広間", "食堂"}));
    EXPECT_EQ(order.lastValues["AP"], 0);
    // The end of the story leads to the title.
    EXPECT_FALSE(engine.m_pScript);
    EXPECT_TRUE(engine.m_callStack.empty());
    EXPECT_EQ(engine.m_nMode, MODE_TITLE);
}

INSTANTIATE_TEST_SUITE_P(Demo, DemoScript, ::testing::Values(0, 1));

TEST_F(DemoScript, ScriptsParseWithoutRepairs) {
    for (const char* path : {"scenario\\mainScript.adv", "scenario\\hall.adv", "scenario\\calls.adv",
                             "scenario\\investigate.adv", "scenario\\map\\study.adv", "scenario\\map\\dining.adv",
                             "scenario\\map\\garden.adv", "scenario\\effects.adv"}) {
        std::vector<std::string> messages;
        EXPECT_NE(LoadScriptFile(path, &messages), nullptr) << path;
        EXPECT_TRUE(messages.empty()) << path << ": " << (messages.empty() ? "" : messages[0]);
    }
}

}  // namespace
