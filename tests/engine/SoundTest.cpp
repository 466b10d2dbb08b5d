// The sound channels: the volume formula and block sizes, cross-fades and
// fades stepped frame by frame, the same-file rule, speaker switches, system
// sounds by setting name, bad input, and the streaming thread (short sounds,
// a failing refill, start and stop, the lock order under load).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "engine/Sound.h"
#include "media/ArcFileSystem.h"
#include "media/HostPath.h"
#include "media/sound/SoundBuffer.h"
#include "platform/Audio.h"
#include "support/DisplayFakes.h"
#include "support/SettingsGlobals.h"
#include "support/SoundFixtures.h"
#include "support/TempGameFolder.h"

using namespace plat;

namespace {

// 22050 Hz 16-bit mono: a block is 33074 bytes, a stream 132296.
constexpr uint32_t kRate = 22050;
constexpr uint32_t kBlock = 33074;

std::vector<uint8_t> Wave(double seconds, double hz) {
    const auto frames = static_cast<uint32_t>(seconds * kRate);
    return fixture::MakeWave(1, kRate, 16, fixture::PcmBytes(fixture::Sine(hz, kRate, frames, 1, 8000), 16));
}

struct Rig {
    test::DisplayFakes fakes;
    TempGameFolder game;
    TestAudio audio;
    std::unique_ptr<CEngine> engine;

    explicit Rig(const std::string& settings = "") {
        SetAudio(&audio);
        game.Write("bgm/a.wav", Wave(2.0, 440));
        game.Write("bgm/b.wav", Wave(1.5, 550));
        game.Write("bgm/c.wav", Wave(1.25, 660));
        game.Write("se/s.wav", Wave(1.0, 880));
        game.Write("se/save.wav", Wave(0.5, 990));
        game.Write("se/cursor.wav", Wave(0.25, 1100));
        game.Write("voice/aoi_001.wav", Wave(0.75, 300));
        game.Write("sysv/menu_save.wav", Wave(0.3, 350));
        game.Write("setting.csv", "項目,パラメータ,,\r\n" + settings);
        engine = std::make_unique<CEngine>();
        engine->m_settings.Load("setting.csv");
        for (int row : {8, 9, 10}) engine->m_nConfig[row] = 256;
        engine->StartSound(nullptr);
    }
    ~Rig() {
        engine.reset();
        SetAudio(nullptr);
    }

    SOUND_CHANNEL& Ch(int i) { return engine->m_channels[i]; }
    // Bytes of the sound the channel holds (which file it is), 0 for none.
    uint32_t Playing(int i) {
        std::lock_guard<std::recursive_mutex> lock(engine->m_csSound);
        CStreamBuffer* s = Ch(i).m_pStream.get();
        return s && s->IsPlaying() ? s->GetDecoder()->GetSize() : 0;
    }
    IAudioBuffer* Buffer(int i) {
        std::lock_guard<std::recursive_mutex> lock(engine->m_csSound);
        return Ch(i).m_pStream ? Ch(i).m_pStream->GetBuffer(0) : nullptr;
    }
    int32_t DeviceVolume(int i) {
        const auto v = TestAudio::Volumes(Buffer(i));
        return v.empty() ? 1 : v.back();
    }
    void Play(const char* file, int channel, bool loop = false, int fade = 0, int volume = 100) {
        engine->PlaySoundFile(file, channel, loop, false, fade, volume, false);
    }
    // Polls a condition about the channels under the sound lock.
    bool WaitFor(const std::function<bool()>& done) {
        for (int i = 0; i < 5000; ++i) {
            {
                std::lock_guard<std::recursive_mutex> lock(engine->m_csSound);
                if (done()) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
};

uint32_t SizeOf(double seconds) { return static_cast<uint32_t>(seconds * kRate) * 2; }

}  // namespace

TEST(SoundVolume, ConfigurationTimesChannelVolumeInHundredthsOfADecibel) {
    struct Case {
        int config, volume;
        int32_t device;
    };
    const Case cases[] = {
        {256, 100, 0},
        {128, 100, -693},
        {1, 100, -5545},
        {128, 50, -1386},
        {0, 100, -10000},
        {256, 0, -10000},
        {255, 100, -3},
        {256, 1, -4852},
        {64, 100, -1386},
        // From a damaged system file or script: held to 0-256.
        {100000, 100, 0},
        {INT_MAX, 100, 0},
        {-7, 100, -10000},
        {256, -50, -10000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChannelVolumeToDevice(c.config, c.volume), c.device) << c.config << " " << c.volume;
}

TEST(SoundVolume, StreamBlocksAreThreeQuartersOfASecondOfWholeFrames) {
    struct Case {
        uint32_t rate;
        uint16_t bits, channels;
        uint32_t block;
    };
    const Case cases[] = {{44100, 16, 2, 132300}, {22050, 16, 1, 33074},  {11025, 8, 1, 8268},
                          {11025, 16, 2, 33072},  {48000, 16, 2, 144000}, {0, 16, 2, 0}};
    for (const Case& c : cases) {
        WaveFormat f;
        f.nSamplesPerSec = c.rate;
        f.wBitsPerSample = c.bits;
        f.nChannels = c.channels;
        f.nBlockAlign = static_cast<uint16_t>(c.channels * c.bits / 8);
        EXPECT_EQ(StreamBlockBytes(f), c.block) << c.rate << "/" << c.bits << "/" << c.channels;
    }
}

TEST(SoundChannels, EachChannelTakesItsConfigurationRow) {
    Rig rig;
    rig.engine->m_nConfig[8] = 128;   // VOL0 music
    rig.engine->m_nConfig[9] = 64;    // VOL1 voice
    rig.engine->m_nConfig[10] = 256;  // VOL2 sound effects
    for (int ch = 0; ch < 5; ++ch) rig.Play("se\\s.wav", ch);
    EXPECT_EQ(rig.DeviceVolume(0), 0);
    EXPECT_EQ(rig.DeviceVolume(1), -693);
    EXPECT_EQ(rig.DeviceVolume(2), 0);
    EXPECT_EQ(rig.DeviceVolume(3), -1386);
    EXPECT_EQ(rig.DeviceVolume(4), 0);
    rig.Play("se\\s.wav", 0, false, 0, 50);
    rig.engine->m_nConfig[10] = 128;
    rig.engine->ApplyVolume(0);
    EXPECT_EQ(rig.DeviceVolume(0), -1386);
    // A volume from a damaged system file never amplifies or breaks the formula.
    rig.engine->m_nConfig[10] = 99999;
    rig.engine->ApplyVolume(0);
    EXPECT_EQ(rig.DeviceVolume(0), -693);
    rig.engine->m_nConfig[10] = -5;
    rig.engine->ApplyVolume(0);
    EXPECT_EQ(rig.DeviceVolume(0), -10000);
}

// New music over music: the old piece fades out over 30 frames, then the new
// one starts at 0 and rises to its volume over the fade-in it asked for.
TEST(SoundChannels, CrossFadeSteppedFrameByFrame) {
    Rig rig;
    rig.Play("bgm\\a.wav", 1, true);
    ASSERT_EQ(rig.Playing(1), SizeOf(2.0));
    rig.Play("bgm\\b.wav", 1, true, 30, 80);
    EXPECT_EQ(rig.engine->m_mapLoopFiles.at(1), "bgm\\b.wav");
    EXPECT_EQ(rig.Ch(1).m_nFadeOutLength, 30);
    const std::vector<std::pair<int, int>> fadeOut = {{1, 96}, {8, 73}, {15, 50}, {22, 26}, {29, 3}};
    const std::vector<std::pair<int, int>> fadeIn = {{1, 2}, {8, 21}, {15, 40}, {22, 58}, {29, 77}, {30, 80}};
    size_t k = 0;
    for (int t = 1; t <= 29; ++t) {
        rig.engine->StepSoundFades(1);
        ASSERT_EQ(rig.Playing(1), SizeOf(2.0)) << t;
        EXPECT_EQ(rig.DeviceVolume(1), ChannelVolumeToDevice(256, rig.Ch(1).m_nVolume));
        if (k < fadeOut.size() && fadeOut[k].first == t) {
            EXPECT_EQ(rig.Ch(1).m_nVolume, fadeOut[k++].second) << t;
        }
    }
    rig.engine->StepSoundFades(1);  // 30: the old piece gives way
    EXPECT_EQ(rig.Playing(1), SizeOf(1.5));
    EXPECT_EQ(rig.Ch(1).m_nVolume, 0);
    EXPECT_EQ(rig.DeviceVolume(1), -10000);
    k = 0;
    for (int t = 1; t <= 31; ++t) {
        rig.engine->StepSoundFades(1);
        if (k < fadeIn.size() && fadeIn[k].first == t) {
            EXPECT_EQ(rig.Ch(1).m_nVolume, fadeIn[k++].second) << t;
        }
    }
    EXPECT_EQ(rig.Ch(1).m_nVolume, 80);
    EXPECT_EQ(rig.Ch(1).m_nVolumeFadeLength, 0);
    EXPECT_EQ(rig.Playing(1), SizeOf(1.5));
}

TEST(SoundChannels, OnlyTheLastOfTwoPendingPiecesStartsWhateverTheFrameSteps) {
    for (int step : {1, 2, 7, 60}) {
        Rig rig;
        rig.Play("bgm\\a.wav", 1, true);
        rig.Play("bgm\\b.wav", 1, true);
        rig.engine->StepSoundFades(step == 60 ? 1 : step);
        rig.Play("bgm\\c.wav", 1, false, 0, 70);  // during the same fade-out
        EXPECT_EQ(rig.Ch(1).m_nFadeOutLength, 30);
        for (int t = 0; t < 40; t += step) rig.engine->StepSoundFades(step);
        EXPECT_EQ(rig.Playing(1), SizeOf(1.25)) << step;
        EXPECT_EQ(rig.Ch(1).m_nVolume, 70) << step;
        EXPECT_EQ(rig.Ch(1).m_nFadeOutLength, 0);
        EXPECT_FALSE(rig.engine->m_mapLoopFiles.count(1));  // c does not loop
    }
}

TEST(SoundChannels, TheSameLoopingFileKeepsPlaying) {
    Rig rig;
    rig.Play("bgm\\a.wav", 1, true);
    IAudioBuffer* buffer = rig.Buffer(1);
    const size_t volumes = TestAudio::Volumes(buffer).size();
    // The same volume: nothing at all happens, not even the wait.
    rig.engine->PlaySoundFile("bgm\\a.wav", 1, true, true, 0, 100, false);
    EXPECT_EQ(rig.Buffer(1), buffer);
    EXPECT_EQ(TestAudio::StartCount(buffer), 1);
    EXPECT_EQ(TestAudio::Volumes(buffer).size(), volumes);
    EXPECT_EQ(rig.engine->m_nMode, MODE_RUN);
    // Another volume with a fade glides there without a restart.
    rig.Play("bgm\\a.wav", 1, true, 20, 50);
    for (int t = 0; t < 10; ++t) rig.engine->StepSoundFades(1);
    EXPECT_EQ(rig.Ch(1).m_nVolume, 75);
    for (int t = 0; t < 10; ++t) rig.engine->StepSoundFades(1);
    EXPECT_EQ(rig.Ch(1).m_nVolume, 50);
    // Without a fade it jumps.
    rig.Play("bgm\\a.wav", 1, true, 0, 20);
    EXPECT_EQ(rig.Ch(1).m_nVolume, 20);
    EXPECT_EQ(rig.DeviceVolume(1), ChannelVolumeToDevice(256, 20));
    EXPECT_EQ(rig.Buffer(1), buffer);
    EXPECT_EQ(TestAudio::StartCount(buffer), 1);
    // The names are compared byte for byte: another spelling is another piece.
    rig.Play("BGM\\A.WAV", 1, true, 0, 20);
    EXPECT_EQ(rig.Ch(1).m_nFadeOutLength, 30);
}

TEST(SoundChannels, FadeOutRules) {
    Rig rig;
    rig.Play("bgm\\a.wav", 1, true);
    rig.Play("se\\s.wav", 0);
    rig.engine->FadeOutSound(0, 0);  // stops at once
    EXPECT_EQ(rig.Playing(0), 0u);
    rig.engine->FadeOutSound(1, 0);  // music still fades, over 30
    EXPECT_EQ(rig.Ch(1).m_nFadeOutLength, 30);
    EXPECT_FALSE(rig.engine->m_mapLoopFiles.count(1));
    EXPECT_TRUE(rig.engine->IsSoundFadingOut(1));
    rig.engine->StepSoundFades(10);
    rig.engine->FadeOutSound(1, 90);  // a running fade-out keeps its length and progress
    EXPECT_EQ(rig.Ch(1).m_nFadeOutLength, 30);
    EXPECT_EQ(rig.Ch(1).m_nFadeOutTicks, 10);
    rig.engine->StepSoundFades(20);
    EXPECT_EQ(rig.Playing(1), 0u);
    EXPECT_FALSE(rig.engine->IsSoundFadingOut(1));
    // An effect faded with a length fades, then stops.
    rig.Play("se\\s.wav", 2, true, 0, 60);
    rig.engine->FadeOutSound(2, 4);
    rig.engine->StepSoundFades(2);
    EXPECT_EQ(rig.Ch(2).m_nVolume, 30);
    rig.engine->StepSoundFades(2);
    EXPECT_EQ(rig.Playing(2), 0u);
}

TEST(SoundChannels, SwitchedOffSpeakersAreNotHeard) {
    Rig rig("システムボイス話者,最終話者\r\n");
    CEngine& e = *rig.engine;
    e.m_voiceClasses[0] = CVoiceClass{"葵", "voice\\aoi_"};
    e.m_voiceClasses[1] = CVoiceClass{"小夜", "voice\\say_"};
    e.m_systemVoiceClasses[4] = CVoiceClass{"葵", "sysv\\"};
    for (int i = 2; i < kVoiceClassCount; ++i) e.m_voiceClasses[i] = CVoiceClass{"x", "unused\\"};
    e.m_dwVoiceMask = ~1u;
    e.PlaySoundFile("voice\\aoi_001.wav", 3, true, true, 0, 100, true);
    EXPECT_EQ(rig.Playing(3), 0u);
    // Still: the voice is the page's, the loop recorded, the wait entered.
    EXPECT_EQ(e.m_strLastVoice, "voice\\aoi_001.wav");
    EXPECT_EQ(e.m_mapLoopFiles.at(3), "voice\\aoi_001.wav");
    EXPECT_EQ(e.m_nMode, MODE_SOUND_WAIT);
    EXPECT_EQ(e.m_nSoundWaitMask, 1 << 3);
    // Switched on, the voice plays, and (last speaker) the system voices take its speaker.
    e.SetMode(MODE_RUN);
    e.m_dwVoiceMask = ~0u;
    e.m_nConfig[13] = 0;
    e.PlaySoundFile("voice\\aoi_001.wav", 3, false, false, 0, 100, false);
    EXPECT_EQ(e.m_nConfig[13], 0);  // not a logged voice
    e.PlaySoundFile("voice\\aoi_001.wav", 3, false, false, 0, 100, true);
    EXPECT_EQ(rig.Playing(3), SizeOf(0.75));
    EXPECT_EQ(e.m_nConfig[13], 4);
    // The switches hold on every channel.
    e.m_dwVoiceMask = ~1u;
    e.PlaySoundFile("voice\\aoi_001.wav", 0, false, false, 0, 100, false);
    EXPECT_EQ(rig.Playing(0), 0u);
}

TEST(SoundChannels, SystemSoundsAndVoicesBySettingName) {
    Rig rig(
        "セーブSE,se\\save.wav\r\n"
        "カーソルSE,se\\cursor.wav\r\n"
        "タイトルBGM,bgm\\a.wav\r\n"
        "システムボイス,メニュー:セーブ,menu_save.wav\r\n");
    CEngine& e = *rig.engine;
    e.m_systemVoiceClasses[0] = CVoiceClass{"葵", "sysv\\"};
    e.PlaySystemSE("セーブSE");
    EXPECT_EQ(rig.Playing(4), SizeOf(0.5));
    e.PlaySystemSE("カーソルSE");  // does not cut the save sound
    EXPECT_EQ(rig.Playing(4), SizeOf(0.5));
    e.StopStream(4);
    e.PlaySystemSE("カーソルSE");  // after it has ended it plays
    EXPECT_EQ(rig.Playing(4), SizeOf(0.25));
    e.PlaySystemSE("ページSE");  // not in the settings: nothing
    EXPECT_EQ(rig.Playing(4), SizeOf(0.25));
    EXPECT_EQ(e.m_strLastSystemSE, "カーソルSE");

    e.PlaySystemBGM("タイトルBGM");
    EXPECT_EQ(rig.Playing(1), SizeOf(2.0));
    EXPECT_EQ(e.m_mapLoopFiles.at(1), "bgm\\a.wav");
    e.PlaySystemBGM("アルバムBGM");  // none: the music fades out
    EXPECT_EQ(rig.Ch(1).m_nFadeOutLength, 30);

    e.PlaySystemVoice("メニュー:%s", "セーブ");
    EXPECT_EQ(rig.Playing(3), SizeOf(0.3));
    e.PlaySystemVoice("メニュー:%s", "ロード");  // no such voice
    EXPECT_EQ(rig.Playing(3), SizeOf(0.3));
    e.m_nConfig[13] = 1000;  // a speaker from a damaged system file
    e.PlaySystemVoice("メニュー:%s", "セーブ");
    EXPECT_EQ(rig.fakes.messageBox.shown.size(), 1u);  // its file is missing; no overrun
}

TEST(SoundChannels, BadFilesAndNumbersAreHarmless) {
    Rig rig;
    CEngine& e = *rig.engine;
    e.PlaySoundFile("se\\none.wav", 0, false, false, 0, 100, false);
    ASSERT_EQ(rig.fakes.messageBox.shown.size(), 1u);
    EXPECT_EQ(rig.fakes.messageBox.shown[0].text, "se\\none.wav ファイルが開けません");
    EXPECT_EQ(rig.fakes.messageBox.shown[0].caption, "error");
    EXPECT_EQ(rig.Playing(0), 0u);
    // Files that decode to nothing: the same message, nothing plays.
    rig.game.Write("se/empty.wav", fixture::MakeWave(1, kRate, 16, {}));
    rig.game.Write("se/bad.sshd", fixture::MakeSShd(22050, 2, 0, std::vector<uint8_t>(64, 0x11)));
    rig.game.Write("se/short.sshd", std::string("SShd"));
    rig.game.Write("se/bad.ogg", std::string("OggS not really"));
    for (const char* f : {"se\\empty.wav", "se\\bad.sshd", "se\\short.sshd", "se\\bad.ogg"}) {
        e.PlaySoundFile(f, 2, true, false, 0, 100, false);
        EXPECT_EQ(rig.Playing(2), 0u) << f;
    }
    EXPECT_EQ(rig.fakes.messageBox.shown.size(), 5u);
    // A format the device cannot play says so too: a rate of 0, 24-bit PCM,
    // the extensible format holding float samples.
    rig.game.Write("se/rate0.wav", fixture::MakeWave(1, 0, 16, {1, 2, 3, 4}));
    rig.game.Write("se/bits24.wav", fixture::MakeWave(1, kRate, 24, {1, 2, 3, 4, 5, 6}));
    rig.game.Write("se/float.wav", fixture::MakeWave(1, kRate, 32, {1, 2, 3, 4}, fixture::ExtensibleWave(3)));
    for (const char* f : {"se\\rate0.wav", "se\\bits24.wav", "se\\float.wav"}) {
        e.PlaySoundFile(f, 2, false, false, 0, 100, false);
        EXPECT_EQ(rig.Playing(2), 0u) << f;
    }
    ASSERT_EQ(rig.fakes.messageBox.shown.size(), 8u);
    EXPECT_EQ(rig.fakes.messageBox.shown[7].text, "se\\float.wav ファイルが開けません");
    // The extensible format with PCM inside plays like plain PCM.
    rig.game.Write("se/ext.wav",
                   fixture::MakeWave(1, kRate, 16, std::vector<uint8_t>(400, 7), fixture::ExtensibleWave(1)));
    e.PlaySoundFile("se\\ext.wav", 2, false, false, 0, 100, false);
    EXPECT_EQ(rig.Playing(2), 400u);
    EXPECT_EQ(rig.fakes.messageBox.shown.size(), 8u);
    // Channel numbers and volumes out of range from a script.
    for (int ch : {-1, 5, 99, INT_MIN}) {
        e.PlaySoundFile("se\\s.wav", ch, true, true, 10, 100, true);
        e.FadeOutSound(ch, 10);
        e.StartStream("se\\s.wav", ch, false);
        e.StopStream(ch);
        e.ApplyVolume(ch);
        EXPECT_FALSE(e.IsSoundPlaying(ch));
        EXPECT_FALSE(e.IsSoundFadingOut(ch));
    }
    EXPECT_EQ(e.m_nMode, MODE_RUN);
    // A negative fade-in starts at the volume and is over at the next step.
    e.PlaySoundFile("se\\s.wav", 0, false, false, -40, 250, false);
    EXPECT_EQ(rig.Ch(0).m_nVolume, 100);
    e.StepSoundFades(1);
    EXPECT_EQ(rig.Ch(0).m_nVolume, 100);
    EXPECT_EQ(rig.Ch(0).m_nVolumeFadeLength, 0);
}

// Fade lengths from a script: a negative one ends at the next step (music
// too), a huge one neither overflows nor ends early.
TEST(SoundChannels, FadeLengthsAtTheirExtremes) {
    Rig rig;
    CEngine& e = *rig.engine;
    rig.Play("bgm\\a.wav", 1, true);
    e.FadeOutSound(1, -5);
    EXPECT_TRUE(e.IsSoundFadingOut(1));
    e.StepSoundFades(1);
    EXPECT_FALSE(e.IsSoundFadingOut(1));
    EXPECT_EQ(rig.Playing(1), 0u);

    rig.Play("bgm\\a.wav", 1, true);
    e.FadeOutSound(1, INT_MAX);
    e.StepSoundFades(60);
    EXPECT_EQ(rig.Ch(1).m_nVolume, 99);
    rig.Ch(1).m_nFadeOutTicks = INT_MAX - 10;
    e.StepSoundFades(60);
    EXPECT_EQ(rig.Playing(1), 0u);
    EXPECT_FALSE(e.IsSoundFadingOut(1));

    rig.Play("bgm\\b.wav", 2, true);
    rig.Play("bgm\\b.wav", 2, true, INT_MAX, 50);  // the same file glides
    e.StepSoundFades(60);
    EXPECT_EQ(rig.Ch(2).m_nVolume, 99);
    rig.Ch(2).m_nVolumeFadeTicks = INT_MAX - 10;
    e.StepSoundFades(60);
    EXPECT_EQ(rig.Ch(2).m_nVolume, 50);
    EXPECT_EQ(rig.Ch(2).m_nVolumeFadeLength, 0);
    EXPECT_EQ(rig.Playing(2), SizeOf(1.5));
}

TEST(SoundChannels, WithoutADeviceEverythingIsQuiet) {
    test::DisplayFakes fakes;
    TestAudio audio;
    audio.SetOpenFails(true);
    SetAudio(&audio);
    {
        TempGameFolder game;
        game.Write("se/s.wav", Wave(0.5, 440));
        CEngine e;
        e.StartSound(nullptr);
        e.PlaySoundFile("se\\s.wav", 0, true, true, 0, 100, false);
        EXPECT_FALSE(e.IsSoundPlaying(0));
        EXPECT_EQ(e.m_nMode, MODE_SOUND_WAIT);  // the wait ends at its first update
        EXPECT_TRUE(fakes.messageBox.shown.empty());
        e.StopSound();
        // After the stop nothing happens at all: no sound, no wait, no record.
        e.SetMode(MODE_RUN);
        e.m_mapLoopFiles.clear();
        e.PlaySoundFile("se\\s.wav", 0, true, true, 0, 100, false);
        e.FadeOutSound(1, 30);
        EXPECT_FALSE(e.IsSoundPlaying(0));
        EXPECT_EQ(e.m_nMode, MODE_RUN);
        EXPECT_TRUE(e.m_mapLoopFiles.empty());
        EXPECT_FALSE(e.IsSoundFadingOut(1));
    }
    SetAudio(nullptr);
}

// Through the streaming thread: a one-second sound reports playing until the
// notification at which the bytes played reach its length (1.5 s here).
TEST(SoundThread, AShortSoundStopsAtTheNotificationAfterItsEnd) {
    Rig rig;
    rig.Play("se\\s.wav", 0);
    ASSERT_EQ(rig.Playing(0), SizeOf(1.0));
    TestAudio::Advance(rig.Buffer(0), kBlock);
    ASSERT_TRUE(rig.WaitFor([&] { return rig.Ch(0).m_pStream->GetPlayedBytes() == kBlock; }));
    EXPECT_TRUE(rig.engine->IsSoundPlaying(0));
    TestAudio::Advance(rig.Buffer(0), kBlock);
    EXPECT_TRUE(rig.WaitFor([&] { return !rig.engine->IsSoundPlaying(0); }));

    // Looping, it goes round and round.
    rig.Play("se\\s.wav", 2, true);
    for (int k = 1; k <= 8; ++k) {
        TestAudio::Advance(rig.Buffer(2), kBlock);
        ASSERT_TRUE(rig.WaitFor([&] { return rig.Ch(2).m_pStream->GetPlayedBytes() == k * kBlock; }));
    }
    EXPECT_TRUE(rig.engine->IsSoundPlaying(2));
}

namespace {
class FailingDecoder final : public CSoundDecoder {
public:
    FailingDecoder() {
        m_format.wFormatTag = WAVE_FORMAT_PCM;
        m_format.nChannels = 1;
        m_format.nSamplesPerSec = kRate;
        m_format.wBitsPerSample = 16;
        m_format.nBlockAlign = 2;
        m_format.nAvgBytesPerSec = 2 * kRate;
    }
    HRESULT Open(std::unique_ptr<uint8_t[]>, uint32_t) override { return S_OK; }
    HRESULT Close() override { return S_OK; }
    HRESULT Read(uint8_t*, uint32_t, uint32_t*) override { return E_FAIL; }
    uint32_t GetSize() override { return 1000000; }
    HRESULT Rewind() override { return S_OK; }
    const WAVEFORMATEX* GetFormat() override { return &m_format; }

private:
    WAVEFORMATEX m_format;
};
}  // namespace

// A refill that fails stops that channel; the thread goes on refilling the others.
TEST(SoundThread, AFailedRefillStopsOnlyItsChannel) {
    Rig rig;
    rig.Play("bgm\\a.wav", 1, true);
    {
        std::lock_guard<std::recursive_mutex> lock(rig.engine->m_csSound);
        std::unique_ptr<CStreamBuffer> stream;
        ASSERT_EQ(
            rig.engine->m_pSoundDevice->CreateStreamBuffer(&stream, std::make_unique<FailingDecoder>(), 0x18180, 4,
                                                           kBlock, EventHandle{&rig.engine->m_hStreamEvents, 0}),
            S_OK);
        stream->Play(0, AUDIO_PLAY_LOOPING);
        rig.Ch(0).m_bLoop = true;
        rig.Ch(0).m_pStream.reset(stream.release());
    }
    TestAudio::Advance(rig.Buffer(0), kBlock);
    ASSERT_TRUE(rig.WaitFor([&] { return !rig.Ch(0).m_pStream->IsPlaying(); }));
    TestAudio::Advance(rig.Buffer(1), kBlock);
    EXPECT_TRUE(rig.WaitFor([&] { return rig.Ch(1).m_pStream->GetWriteCursor() == kBlock; }));
    EXPECT_TRUE(rig.engine->IsSoundPlaying(1));
}

TEST(SoundThread, StartAndStopInAnyOrder) {
    test::DisplayFakes fakes;
    TestAudio audio;
    SetAudio(&audio);
    {
        CEngine e;
        for (int i = 0; i < 50; ++i) {
            e.StartSound(nullptr);
            if (i % 2) e.m_hStreamEvents.Signal(i % 5);
            e.StopSound();
        }
        e.StopSound();  // twice is harmless
        e.StartSound(nullptr);
        e.StartSound(nullptr);  // a second start replaces the first
    }                           // the destructor ends the thread
    SetAudio(nullptr);
}

// The main thread starts, stops and sets the volume of streams while a mixer
// thread moves every cursor and the streaming thread refills: no deadlock, no
// race on the streams (repeated runs; the sanitizer build watches memory).
TEST(SoundThread, LockOrderUnderLoad) {
    for (int run = 0; run < 4; ++run) {
        Rig rig;
        std::atomic<bool> stop{false};
        std::thread mixer([&] {
            // Alternately moves the cursors alone and mixes (reading the bytes
            // the refills write), as the device's callback does; far faster
            // than real time, so the refills fall whole rings behind.  A pause
            // after each mix lets the other threads at the device's lock, as
            // the callback's period does.
            std::vector<int16_t> out(2 * 1024);
            for (int k = 0; !stop.load(); ++k) {
                if (k & 1) {
                    rig.audio.Render(out.data(), 1024);
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
                } else {
                    rig.audio.AdvanceAll(4096);
                    std::this_thread::yield();
                }
            }
        });
        const char* files[] = {"se\\s.wav", "bgm\\b.wav", "se\\cursor.wav"};
        for (int i = 0; i < 150; ++i) {
            const int ch = i % 3;
            rig.engine->StartStream(files[i % 3], ch, (i & 1) != 0);
            rig.engine->m_channels[ch].m_nVolume = i % 101;
            rig.engine->ApplyVolume(ch);
            {
                std::lock_guard<std::recursive_mutex> lock(rig.engine->m_csSound);
                (void)rig.engine->IsSoundPlaying((ch + 1) % 3);
            }
            if (i % 5 == 0) rig.engine->StopStream((ch + 2) % 3);
            rig.engine->StepSoundFades(1);
        }
        stop = true;
        mixer.join();
        rig.engine->StopSound();
    }
}

// The demo game's start-up sound: the logo's system voice names our chime,
// which plays on the voice channel and is not silence.
TEST(SoundDemo, TheLogoVoiceIsTheChime) {
    test::SettingsGlobals globals;
    test::DisplayFakes fakes;
    TestAudio audio;
    SetAudio(&audio);
    GetArcFileSystem()->UnmountAll();
    hostpath::SetGameFolder(DEMO_GAME_DIR);
    {
        CEngine engine;
        ASSERT_TRUE(engine.LoadSettings());
        engine.StartSound(nullptr);
        engine.PlaySystemVoice("ロゴ");
        EXPECT_TRUE(fakes.messageBox.shown.empty());
        ASSERT_TRUE(engine.IsSoundPlaying(kSoundChannelVoice));
        const WAVEFORMATEX* f = engine.m_channels[kSoundChannelVoice].m_pStream->GetDecoder()->GetFormat();
        EXPECT_EQ(f->nSamplesPerSec, 44100u);
        EXPECT_EQ(f->nChannels, 2);
        std::vector<int16_t> out(2 * 22050);
        audio.Render(out.data(), 22050);
        int peak = 0;
        for (int16_t s : out) peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_GT(peak, 3000);
        engine.StopSound();
    }
    SetAudio(nullptr);
    GetArcFileSystem()->UnmountAll();
    hostpath::SetGameFolder(std::filesystem::current_path().string());
}
