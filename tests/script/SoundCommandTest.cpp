// The SOUND tag run against a live engine with the test sound device: a file
// starts on its channel with the tag's loop, volume and fade-in (VOLUME
// evaluated before TIME), a voice becomes the page's voice, WAIT holds the
// script, and a tag without a file stops or fades out its channel without
// evaluating VOLUME.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>

#include "engine/Engine.h"
#include "media/sound/SoundBuffer.h"
#include "platform/Audio.h"
#include "script/Commands.h"
#include "script/ScriptData.h"
#include "script/ScriptParser.h"
#include "support/DisplayFakes.h"
#include "support/SettingsGlobals.h"
#include "support/SoundFixtures.h"
#include "support/TempGameFolder.h"

namespace {

constexpr uint32_t kRate = 22050;

class SoundTag : public ::testing::Test {
protected:
    SoundTag() {
        plat::SetAudio(&audio);
        const auto tone = [](double seconds, double hz) {
            const auto frames = static_cast<uint32_t>(seconds * kRate);
            return fixture::MakeWave(1, kRate, 16, fixture::PcmBytes(fixture::Sine(hz, kRate, frames, 1, 8000), 16));
        };
        game.Write("bgm/theme.wav", tone(2.0, 440));
        game.Write("se/s.wav", tone(1.0, 880));
        game.Write("voice/aoi_001.wav", tone(0.5, 300));
        engine = std::make_unique<CEngine>();
        for (int row : {8, 9, 10}) engine->m_nConfig[row] = 256;
        engine->StartSound(nullptr);
    }
    ~SoundTag() override {
        engine.reset();
        plat::SetAudio(nullptr);
    }

    // Parses one line holding the tag and runs its one item.
    void Run(const std::string& tag) {
        std::unique_ptr<CScriptData> script = ParseScriptText(tag);
        ASSERT_EQ(script->GetSize(), 1) << tag;
        CScriptRow* row = script->GetAt(0);
        ASSERT_EQ(row->GetItemCount(), 1) << tag;
        auto* item = dynamic_cast<CSoundCommand*>(row->GetItem(0));
        ASSERT_NE(item, nullptr) << tag;
        item->Execute(engine.get());
    }
    bool Playing(int channel) {
        std::lock_guard<std::recursive_mutex> lock(engine->m_csSound);
        return engine->IsSoundPlaying(channel);
    }
    SOUND_CHANNEL& Ch(int i) { return engine->m_channels[i]; }

    test::SettingsGlobals globals;
    test::DisplayFakes fakes;
    TempGameFolder game;
    plat::TestAudio audio;
    std::unique_ptr<CEngine> engine;
};

}  // namespace

TEST_F(SoundTag, PlaysTheFileWithItsLoopVolumeAndFadeIn) {
    // TIME reads the variable that VOLUME has just set: VOLUME runs first.
    Run("<SOUND SRC=\"bgm\\theme.wav\" CHANNEL=1 LOOP=ON VOLUME=\"v=40\" TIME=\"v+2\">");
    EXPECT_EQ(engine->GetVariable("v"), 40);
    EXPECT_TRUE(Playing(1));
    EXPECT_TRUE(Ch(1).m_bLoop);
    EXPECT_EQ(Ch(1).m_nTargetVolume, 40);
    EXPECT_EQ(Ch(1).m_nVolumeFadeLength, 42);
    EXPECT_EQ(Ch(1).m_nVolume, 0);  // it rises from silence
    EXPECT_EQ(engine->m_mapLoopFiles.at(1), "bgm\\theme.wav");
    EXPECT_EQ(engine->m_nMode, MODE_RUN);

    // The defaults: channel 0, once, full volume at once.
    Run("<SOUND SRC=\"se\\s.wav\">");
    EXPECT_TRUE(Playing(0));
    EXPECT_FALSE(Ch(0).m_bLoop);
    EXPECT_EQ(Ch(0).m_nVolume, 100);
    EXPECT_EQ(Ch(0).m_nVolumeFadeLength, 0);
    EXPECT_EQ(engine->m_mapLoopFiles.count(0), 0u);
}

TEST_F(SoundTag, AVoiceBecomesThePageVoiceAndWaitHoldsTheScript) {
    Run("<SOUND SRC=\"voice\\aoi_001.wav\" CHANNEL=3 WAIT=ON>");
    EXPECT_TRUE(Playing(3));
    EXPECT_EQ(engine->m_strLastVoice, "voice\\aoi_001.wav");
    EXPECT_EQ(engine->m_nMode, MODE_SOUND_WAIT);
    EXPECT_EQ(engine->m_nSoundWaitMask, 1 << 3);
}

TEST_F(SoundTag, WithoutAFileTheChannelStopsOrFadesOut) {
    Run("<SOUND SRC=\"bgm\\theme.wav\" CHANNEL=1 LOOP=ON>");
    Run("<SOUND SRC=\"se\\s.wav\" CHANNEL=2>");
    ASSERT_TRUE(Playing(1));
    ASSERT_TRUE(Playing(2));

    // Music fades over TIME; VOLUME is not evaluated.
    Run("<SOUND CHANNEL=1 TIME=\"t=30\" VOLUME=\"v=7\">");
    EXPECT_EQ(engine->GetVariable("t"), 30);
    EXPECT_EQ(engine->GetVariable("v"), 0);
    EXPECT_EQ(Ch(1).m_nFadeOutLength, 30);
    EXPECT_EQ(engine->m_mapLoopFiles.count(1), 0u);
    EXPECT_TRUE(Playing(1));
    for (int frame = 0; frame < 30; ++frame) engine->StepSoundFades(1);
    EXPECT_FALSE(Playing(1));

    // A sound effect without TIME stops at once.
    Run("<SOUND CHANNEL=2>");
    EXPECT_FALSE(Playing(2));
    EXPECT_EQ(Ch(2).m_nFadeOutLength, 0);
}

TEST_F(SoundTag, AChannelOutsideTheFiveChangesNothing) {
    Run("<SOUND SRC=\"se\\s.wav\" CHANNEL=5>");
    Run("<SOUND CHANNEL=-1 TIME=10>");
    for (int i = 0; i < kSoundChannels; ++i) EXPECT_FALSE(Playing(i)) << i;
    EXPECT_TRUE(fakes.messageBox.shown.empty());
}
