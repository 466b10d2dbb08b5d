// The mode machine: SetMode's leave and enter actions and wait lengths, and
// UpdateWait's tick accounting.
#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <memory>
#include <ostream>
#include <string>

#include "engine/Engine.h"
#include "media/SceneLayout.h"
#include "platform/Audio.h"
#include "support/DisplayFakes.h"
#include "support/SettingsGlobals.h"
#include "support/SoundFixtures.h"
#include "support/TempGameFolder.h"

namespace {

// A screen that records its deletion.
class FlagScreen : public CScreen {
public:
    explicit FlagScreen(bool* deleted) : m_pDeleted(deleted) {}
    ~FlagScreen() override { *m_pDeleted = true; }
    int Update(int, int, int) override { return 1; }

private:
    bool* m_pDeleted;
};

struct ModeChange {
    int oldMode;
    int newMode;
    int framesBefore;  // m_nWaitFrames set before the change
    int framesAfter;   // expected m_nWaitFrames after it
    bool waitIcon;     // expected m_bWaitIcon (starts false)
    int result;        // expected m_nResult (starts 7)
};

void PrintTo(const ModeChange& c, std::ostream* os) {
    *os << "mode " << c.oldMode << " -> " << c.newMode << ", frames " << c.framesBefore << " -> " << c.framesAfter;
}
std::string ModeChangeName(const ::testing::TestParamInfo<ModeChange>& info) {
    return "From" + std::to_string(info.param.oldMode) + "To" + std::to_string(info.param.newMode);
}

class SetModeTable : public ::testing::TestWithParam<ModeChange> {};

TEST_P(SetModeTable, LengthsAndEnterActions) {
    const ModeChange& c = GetParam();
    g_nWindowFadeFrames = 10;  // the built-in length
    auto engine = std::make_unique<CEngine>();
    engine->m_nMode = c.oldMode;
    engine->m_nTextSpeedBase = 3;
    engine->m_nConfig[3] = 50;  // SPED
    engine->m_nWaitFrames = c.framesBefore;
    engine->m_nWaitCount = 5;
    engine->m_bWaitIcon = false;
    engine->m_nResult = 7;
    engine->m_choices.push_back(CChoiceItem{"a", 1});
    bool deleted = false;
    engine->SetScreen(new FlagScreen(&deleted));

    engine->SetMode(c.newMode);

    EXPECT_EQ(engine->m_nMode, c.newMode);
    EXPECT_EQ(engine->m_nWaitCount, 0);
    EXPECT_EQ(engine->m_nWaitFrames, c.framesAfter);
    EXPECT_EQ(engine->m_bWaitIcon, c.waitIcon);
    EXPECT_EQ(engine->m_nResult, c.result);
    // Every mode change ends the current screen, also to the same mode.
    EXPECT_TRUE(deleted);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, SetModeTable,
    ::testing::Values(
        // old, new, frames before, frames after, wait icon, result
        ModeChange{1, 0, 40, 0, false, 7}, ModeChange{0, 1, 40, 3, false, 7},  // ((100 - 50) x 3 + 49) / 50
        ModeChange{0, 2, 40, 0, true, 7}, ModeChange{0, 3, 40, 0, true, 7}, ModeChange{0, 4, 40, 0, false, -1},
        ModeChange{4, 4, 40, 0, false, -1}, ModeChange{0, 5, 40, 0, false, -1}, ModeChange{0, 6, 40, 0, false, 7},
        ModeChange{0, 7, 40, 40, false, 7},                                      // set by the starter
        ModeChange{0, 8, 40, 40, false, 7}, ModeChange{0, 9, 40, 10, false, 7},  // the window fade length
        ModeChange{0, 10, 40, 40, false, 7}, ModeChange{0, 11, 40, 40, false, 7},
        ModeChange{0, 12, 40, INT_MAX, false, 7}, ModeChange{0, 13, 40, 0, false, 7},
        ModeChange{0, 14, 40, 0, false, 7}, ModeChange{0, 15, 40, 0, false, 7}, ModeChange{15, 0, 40, 0, false, 7},
        ModeChange{0, 16, 40, 0, false, 7}, ModeChange{0, 17, 40, 0, false, 7}, ModeChange{0, 18, 40, 0, false, 7},
        ModeChange{7, 7, 25, 25, false, 7}),
    ModeChangeName);

TEST(SetMode, TextWaitFollowsTheSpeed) {
    struct Case {
        int speed, base, frames;
    } cases[] = {
        {0, 3, 6},
        {50, 3, 3},
        {100, 3, 1},  // at least one frame
        {10, 0, 1},
        {150, 3, 1},            // a speed past 100 from data still waits a frame
        {0, INT_MAX, INT_MAX},  // no overflow with a huge base
    };
    for (const Case& c : cases) {
        CEngine engine;
        engine.m_nConfig[3] = c.speed;
        engine.m_nTextSpeedBase = c.base;
        engine.SetMode(1);
        EXPECT_EQ(engine.m_nWaitFrames, c.frames) << "speed " << c.speed << " base " << c.base;
    }
}

TEST(SetMode, LeavingAChoiceOrRegionsEmptiesTheList) {
    CEngine engine;
    engine.m_nMode = 4;
    engine.m_choices.push_back(CChoiceItem{"a", 1});
    engine.m_nChoiceFade = 5;
    engine.SetMode(4);  // staying in choice mode keeps the list
    EXPECT_EQ(engine.m_choices.size(), 1u);
    engine.SetMode(0);
    EXPECT_TRUE(engine.m_choices.empty());
    EXPECT_EQ(engine.m_nChoiceFade, 5);  // only a custom layout resets the fade at once

    engine.m_nMode = 5;
    engine.m_regions.push_back(CClickRegion{0, 0xFF, 1, 2});
    engine.SetMode(5);
    EXPECT_EQ(engine.m_regions.size(), 1u);
    engine.SetMode(0);
    EXPECT_TRUE(engine.m_regions.empty());
}

TEST(SetMode, ACustomChoiceLayoutOpensAtOnceAndGoesWithTheChoice) {
    test::SettingsGlobals globals;
    g_nWindowFadeFrames = 10;
    TempGameFolder folder;
    folder.Write("mine.scn", std::string("CONTROL\nNAME row\nPOS 0 0 8 8\nCONTROL END\n"));
    CEngine engine;
    engine.m_choices.assign(2, CChoiceItem{"a", 1});
    engine.SetChoiceLayout("mine.scn");
    ASSERT_NE(engine.m_pCustomChoiceLayout, nullptr);
    CSceneLayout* custom = engine.m_pCustomChoiceLayout.get();
    engine.SetMode(4);
    EXPECT_EQ(engine.m_pChoiceLayout, custom);
    EXPECT_EQ(engine.m_nChoiceFade, 10);  // no fade-in
    // Another SELECT of the same group keeps it.
    engine.SetMode(4);
    EXPECT_EQ(engine.m_pCustomChoiceLayout.get(), custom);
    EXPECT_EQ(engine.m_nChoiceFade, 10);
    // Leaving the choice drops it, and the list vanishes at once.
    engine.SetMode(0);
    EXPECT_EQ(engine.m_pCustomChoiceLayout, nullptr);
    EXPECT_EQ(engine.m_pChoiceLayout, nullptr);
    EXPECT_EQ(engine.m_nChoiceFade, 0);
    EXPECT_TRUE(engine.m_choices.empty());
}

TEST(SetMode, ChoicesEndAutoAndSkipOnlyWhenConfigured) {
    struct Case {
        int skcn, oldMode;
        bool kept;
    } cases[] = {
        {1, 4, false}, {1, 5, false}, {1, 13, false}, {1, 16, false},
        {1, 3, true},  {1, 11, true}, {0, 4, true},   {0, 16, true},
    };
    for (const Case& c : cases) {
        CEngine engine;
        engine.m_nConfig[5] = c.skcn;
        engine.m_nMode = c.oldMode;
        engine.m_bAuto = true;
        engine.m_bSkip = true;
        engine.SetMode(0);
        EXPECT_EQ(engine.m_bAuto, c.kept) << "SKCN " << c.skcn << " from mode " << c.oldMode;
        EXPECT_EQ(engine.m_bSkip, c.kept) << "SKCN " << c.skcn << " from mode " << c.oldMode;
    }
}

TEST(SetMode, EveryStepOffTheMapCostsAnActionPoint) {
    CEngine engine;
    engine.m_bActionPoints = true;
    engine.SetVariable("AP", 2);
    engine.m_nMode = 13;
    engine.SetMode(13);  // a fresh map also costs one
    EXPECT_EQ(engine.GetVariable("AP"), 1);
    engine.SetMode(0);
    EXPECT_EQ(engine.GetVariable("AP"), 0);
    engine.m_nMode = 13;
    engine.SetMode(0);  // never below 0
    EXPECT_EQ(engine.GetVariable("AP"), 0);

    engine.SetVariable("AP", INT_MIN);
    engine.m_nMode = 13;
    engine.SetMode(0);
    EXPECT_EQ(engine.GetVariable("AP"), 0);

    engine.m_bActionPoints = false;
    engine.SetVariable("AP", 5);
    engine.m_nMode = 13;
    engine.SetMode(0);
    EXPECT_EQ(engine.GetVariable("AP"), 5);
}

TEST(SetMode, MapCellFollowsTheTimePoint) {
    struct Case {
        int hour, minute, map;
        const char* cell;
    } cases[] = {
        {9, 30, 0, "a1"},     {8, 59, 0, "a0"}, {12, 0, 0, "a2"}, {23, 59, 0, "a2"},
        {9, 30, 1, "b1"},     {0, 0, 1, "b0"},  {9, 30, 2, ""},  // no such map row
        {9, 30, -1, ""},                                         // negative row
        {9, 30, INT_MAX, ""},
    };
    for (const Case& c : cases) {
        CEngine engine;
        engine.m_timePoints = {0, 9 * 60, 12 * 60};
        engine.m_mapCells = {"a0", "a1", "a2", "b0", "b1", "b2"};
        engine.m_nHour = c.hour;
        engine.m_nMinute = c.minute;
        engine.SetVariable("MAP", c.map);
        EXPECT_EQ(engine.GetMapLayoutCell(), c.cell) << c.hour << ":" << c.minute << " map " << c.map;
    }

    // A single time point: d stays 1.
    CEngine engine;
    engine.m_timePoints = {0};
    engine.m_mapCells = {"x", "y"};
    engine.m_nHour = 20;
    engine.SetVariable("MAP", 1);
    EXPECT_EQ(engine.GetMapLayoutCell(), "y");
}

// ---- UpdateWait ----

struct WaitCase {
    const char* what;
    int mode;
    int frames;
    int count;
    int ticks;
    int left;        // expected return
    int modeAfter;   // expected mode
    int countAfter;  // expected m_nWaitCount (-1: not checked)
};

void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.what; }
// The case's description as a test name: "text wait of 5 given 8" -> TextWaitOf5Given8.
std::string WaitCaseName(const ::testing::TestParamInfo<WaitCase>& info) {
    std::string name;
    bool upper = true;
    for (const char* p = info.param.what; *p; ++p) {
        const unsigned char ch = static_cast<unsigned char>(*p);
        if (!std::isalnum(ch)) {
            upper = true;
            continue;
        }
        name += upper ? static_cast<char>(std::toupper(ch)) : static_cast<char>(ch);
        upper = false;
    }
    return name;
}

class UpdateWaitTable : public ::testing::TestWithParam<WaitCase> {};

TEST_P(UpdateWaitTable, TicksAreCountedAndHandedBack) {
    const WaitCase& c = GetParam();
    CEngine engine;
    engine.m_nMode = c.mode;
    engine.m_nWaitFrames = c.frames;
    engine.m_nWaitCount = c.count;
    if (c.mode == 4) engine.m_choices.push_back(CChoiceItem{"a", 1});
    EXPECT_EQ(engine.UpdateWait(c.ticks, 0, 0), c.left) << c.what;
    EXPECT_EQ(engine.m_nMode, c.modeAfter) << c.what;
    if (c.countAfter >= 0) {
        EXPECT_EQ(engine.m_nWaitCount, c.countAfter) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Waits, UpdateWaitTable,
                         ::testing::Values(WaitCase{"rows take every tick", 0, 0, 0, 4, 4, 0, -1},
                                           WaitCase{"text wait of 5 given 8", 1, 5, 0, 8, 3, 0, -1},
                                           WaitCase{"text wait part done", 1, 5, 2, 2, 0, 1, 4},
                                           WaitCase{"text wait done exactly", 1, 5, 3, 2, 0, 0, -1},
                                           WaitCase{"timed wait ends at once", 11, 10, 9, 5, 4, 0, -1},
                                           WaitCase{"effect of 30 given 30 stays a frame", 7, 30, 0, 30, 0, 7, 30},
                                           WaitCase{"effect in of 30 given 30 stays a frame", 8, 30, 0, 30, 0, 8, 30},
                                           WaitCase{"complete effect ends next frame", 7, 30, 30, 2, 2, 0, -1},
                                           WaitCase{"window fade keeps its last frame", 9, 10, 8, 5, 0, 9, 10},
                                           WaitCase{"layer transition complete", 10, 10, 10, 1, 1, 0, -1},
                                           WaitCase{"a zero-length wait holds", 11, 0, 0, 3, 0, 11, 0},
                                           WaitCase{"click wait holds", 2, 0, 0, 3, 0, 2, 0},
                                           WaitCase{"page wait holds", 3, 0, 0, 60, 0, 3, 0},
                                           WaitCase{"an open choice holds", 4, 0, 0, 3, 0, 4, 0},
                                           WaitCase{"title holds", 17, 0, 0, 3, 0, 17, 0},
                                           WaitCase{"a negative length ends at once", 11, -5, 0, 3, 3, 0, -1},
                                           WaitCase{"a negative effect length ends at once", 7, -5, 0, 3, 3, 0, -1},
                                           WaitCase{"the longest wait", 1, INT_MAX, INT_MAX - 1, 60, 59, 0, -1}),
                         WaitCaseName);

TEST(UpdateWait, EmptyChoiceGroupReturnsAtOnce) {
    CEngine engine;
    engine.SetMode(4);
    EXPECT_EQ(engine.UpdateWait(3, 0, 0), 3);
    EXPECT_EQ(engine.m_nMode, 0);
}

TEST(UpdateWait, ChosenRowEndsTheChoiceAndTheGroup) {
    CEngine engine;
    engine.m_choices.push_back(CChoiceItem{"a", 4});
    engine.SetMode(4);
    EXPECT_EQ(engine.UpdateWait(2, 0, 0), 0);
    EXPECT_EQ(engine.m_nMode, 4);
    engine.m_nResult = 4;
    EXPECT_EQ(engine.UpdateWait(2, 0, 0), 2);
    EXPECT_EQ(engine.m_nMode, 0);
    EXPECT_TRUE(engine.m_choices.empty());

    // An IF group ends in its first step, chosen or not.
    engine.SetMode(6);
    engine.m_nResult = -1;
    EXPECT_EQ(engine.UpdateWait(5, 0, 0), 5);
    EXPECT_EQ(engine.m_nMode, 0);
}

TEST(UpdateWait, SoundWaitEndsWhenNoWaitedChannelPlays) {
    CEngine engine;
    engine.m_nSoundWaitMask = 1;
    engine.SetMode(12);
    EXPECT_EQ(engine.m_nWaitFrames, INT_MAX);
    EXPECT_EQ(engine.UpdateWait(4, 0, 0), 4);
    EXPECT_EQ(engine.m_nMode, 0);
}

TEST(UpdateWait, WindowAndDateFadeByTheTicksWaitsUsed) {
    g_nWindowFadeFrames = 10;
    CEngine engine;
    engine.m_bWindowShown = true;
    engine.m_bDateWindow = true;
    // Rows use no ticks: nothing moves.
    engine.UpdateWait(3, 0, 0);
    EXPECT_EQ(engine.m_nWindowFade, 0);
    EXPECT_EQ(engine.m_nDateFade, 0);
    // A wait of 20 uses 4 of 4, then the fades stop at full (10).
    engine.m_nWaitFrames = 20;
    engine.m_nMode = 11;
    engine.UpdateWait(4, 0, 0);
    EXPECT_EQ(engine.m_nWindowFade, 4);
    EXPECT_EQ(engine.m_nDateFade, 4);
    engine.UpdateWait(12, 0, 0);
    EXPECT_EQ(engine.m_nWindowFade, 10);
    EXPECT_EQ(engine.m_nDateFade, 10);
    // Hidden again: back towards 0 by what the wait used.
    engine.m_bWindowShown = false;
    engine.m_bDateWindow = false;
    engine.m_nMode = 11;
    engine.m_nWaitFrames = 20;
    engine.m_nWaitCount = 17;
    engine.UpdateWait(5, 0, 0);  // uses 3
    EXPECT_EQ(engine.m_nWindowFade, 7);
    EXPECT_EQ(engine.m_nDateFade, 7);
}

TEST(UpdateWait, ClickRegionsCloseTheWindowUntilLaterWaits) {
    test::SettingsGlobals globals;
    g_nWindowFadeFrames = 10;
    CEngine engine;
    engine.m_bWindowShown = true;
    engine.m_nWindowFade = 10;
    engine.m_regions.push_back(CClickRegion{0, 0xFF, 1, 2});
    engine.SetMode(5);
    // The regions hold every tick, and the window closes by them.
    EXPECT_EQ(engine.UpdateWait(3, 0, 0), 0);
    EXPECT_EQ(engine.m_nWindowFade, 7);
    EXPECT_EQ(engine.UpdateWait(60, 0, 0), 0);
    EXPECT_EQ(engine.m_nWindowFade, 0);
    // Rows use no ticks: the window stays closed until a wait comes.
    engine.SetMode(0);
    EXPECT_EQ(engine.UpdateWait(4, 0, 0), 4);
    EXPECT_EQ(engine.m_nWindowFade, 0);
    engine.SetMode(11);
    engine.m_nWaitFrames = 30;
    EXPECT_EQ(engine.UpdateWait(4, 0, 0), 0);
    EXPECT_EQ(engine.m_nWindowFade, 4);
}

TEST(UpdateWait, LayerTransitionsAdvanceByTheTicksUsed) {
    CEngine engine;
    engine.m_pLayerTransition = {0, 1, 14};
    engine.m_pLayerElapsed = {0, 5, 0};
    engine.m_pLayerDuration = {0, 10, 30};
    engine.m_ppLayerPrevAnim.resize(3);
    engine.m_ppLayerRule.resize(3);
    engine.m_nMode = 10;
    engine.m_nWaitFrames = 30;
    EXPECT_EQ(engine.UpdateWait(5, 0, 0), 0);
    EXPECT_EQ(engine.m_pLayerTransition[1], 0);  // reached its 10
    EXPECT_EQ(engine.m_pLayerElapsed[1], 10);
    EXPECT_EQ(engine.m_pLayerTransition[2], 14);
    EXPECT_EQ(engine.m_pLayerElapsed[2], 5);
    // In mode 0 no ticks are used.
    engine.SetMode(0);
    engine.UpdateWait(5, 0, 0);
    EXPECT_EQ(engine.m_pLayerElapsed[2], 5);
}

TEST(UpdateWait, LipSyncPicksAMouthCellEveryEightTicks) {
    CEngine engine;
    engine.m_nMode = 1;
    engine.m_nWaitFrames = 1000;
    int changes = 0;
    for (int i = 0; i < 400; ++i) {
        const uint32_t before = engine.m_nLipSyncCounter;
        const int cell = engine.m_nMouthCell;
        engine.UpdateWait(1, 0, 0);
        EXPECT_GE(engine.m_nMouthCell, 0);
        EXPECT_LE(engine.m_nMouthCell, 2);
        // Only a step across a multiple of 8 picks a new cell.
        if (before % 8 != 7) {
            EXPECT_EQ(engine.m_nMouthCell, cell);
        }
        if (engine.m_nMouthCell != cell) ++changes;
    }
    EXPECT_GT(changes, 10);
    // No voice and no text printing: the mouth closes at the next multiple of 8.
    engine.m_nMode = 11;
    engine.m_nLipSyncCounter = 7;
    engine.m_nMouthCell = 2;
    engine.UpdateWait(1, 0, 0);
    EXPECT_EQ(engine.m_nMouthCell, 0);
}

}  // namespace

namespace {

TEST(UpdateWait, AutoModeAdvancesAfterThePause) {
    CEngine engine;
    engine.m_nConfig[7] = 60;  // ATSP
    engine.m_bAuto = true;
    engine.SetMode(2);
    // The test is "count > ATSP": with one tick a frame the page turns on the 62nd.
    for (int frame = 1; frame <= 61; ++frame) {
        engine.UpdateWait(1, 0, 0);
        ASSERT_EQ(engine.m_nAutoCount, frame);
    }
    engine.UpdateWait(1, 0, 0);
    EXPECT_EQ(engine.m_nAutoCount, 0);
    // A mode change does not reset the count; without auto it stands still.
    engine.m_nAutoCount = 30;
    engine.SetMode(3);
    EXPECT_EQ(engine.m_nAutoCount, 30);
    engine.m_bAuto = false;
    engine.UpdateWait(5, 0, 0);
    EXPECT_EQ(engine.m_nAutoCount, 30);
}

}  // namespace

namespace {

// Sound waits and auto mode against channels that really play: a looping
// sound on a test device plays until it is stopped.
class ChannelWaits : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SetAudio(&audio);
        const std::vector<int16_t> tone = fixture::Sine(440, 22050, 22050, 1, 8000);
        folder.Write("s.wav", fixture::MakeWave(1, 22050, 16, fixture::PcmBytes(tone, 16)));
        engine = std::make_unique<CEngine>();
        engine->StartSound(nullptr);
    }
    void TearDown() override {
        engine.reset();
        plat::SetAudio(nullptr);
    }
    void Play(int channel) {
        engine->PlaySoundFile("s.wav", channel, true, false, 0, 100, false);
        ASSERT_TRUE(engine->IsSoundPlaying(channel)) << channel;
    }

    test::DisplayFakes fakes;
    TempGameFolder folder;
    plat::TestAudio audio;
    std::unique_ptr<CEngine> engine;
};

TEST_F(ChannelWaits, SoundWaitHoldsOnlyForWaitedChannelsThatPlayOn) {
    CEngine& e = *engine;
    e.m_nSoundWaitMask = 5;  // channels 0 and 2
    // Channel 1 is not waited for: the wait ends in its first step.
    Play(1);
    e.SetMode(12);
    EXPECT_EQ(e.UpdateWait(4, 0, 0), 4);
    EXPECT_EQ(e.m_nMode, 0);
    // Channel 2 is: every tick goes to the wait.
    Play(2);
    e.SetMode(12);
    EXPECT_EQ(e.UpdateWait(4, 0, 0), 0);
    EXPECT_EQ(e.m_nMode, 12);
    EXPECT_EQ(e.UpdateWait(60, 0, 0), 0);
    EXPECT_EQ(e.m_nMode, 12);
    // A waited channel that fades out no longer holds it, though still heard.
    e.FadeOutSound(2, 30);
    ASSERT_TRUE(e.IsSoundPlaying(2));
    EXPECT_EQ(e.UpdateWait(5, 0, 0), 5);
    EXPECT_EQ(e.m_nMode, 0);
    // Stopped, it holds nothing either.
    e.StopStream(2);
    Play(0);
    e.SetMode(12);
    EXPECT_EQ(e.UpdateWait(2, 0, 0), 0);
    e.FadeOutSound(0, 0);
    EXPECT_EQ(e.UpdateWait(2, 0, 0), 2);
    EXPECT_EQ(e.m_nMode, 0);
}

TEST_F(ChannelWaits, AutoModeWaitsForTheVoice) {
    CEngine& e = *engine;
    e.m_nConfig[7] = 10;  // ATSP
    e.m_bAuto = true;
    e.SetMode(3);
    e.m_nAutoCount = 4;
    // While the voice speaks the count stands still.
    Play(3);
    for (int i = 0; i < 30; ++i) e.UpdateWait(1, 0, 0);
    EXPECT_EQ(e.m_nAutoCount, 4);
    // Other channels do not hold it.
    e.FadeOutSound(3, 0);
    Play(1);
    e.UpdateWait(2, 0, 0);
    EXPECT_EQ(e.m_nAutoCount, 6);
}

}  // namespace
