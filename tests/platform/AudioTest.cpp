#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/Audio.h"

using namespace plat;

namespace {

WaveFormat Pcm(uint16_t channels, uint32_t rate, uint16_t bits) {
    WaveFormat f;
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = channels;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = bits;
    f.nBlockAlign = static_cast<uint16_t>(channels * bits / 8);
    f.nAvgBytesPerSec = f.nBlockAlign * rate;
    return f;
}

constexpr uint32_t kAll = AUDIO_CTRL_VOLUME | AUDIO_CTRL_NOTIFY | AUDIO_GLOBAL_FOCUS | AUDIO_CURSOR_EXACT;

std::unique_ptr<IAudioBuffer> MakeBuffer(IAudio& audio, const WaveFormat& f, uint32_t bytes, uint32_t flags = kAll) {
    std::unique_ptr<IAudioBuffer> b;
    EXPECT_EQ(audio.CreateBuffer(f, bytes, flags, &b), S_OK);
    return b;
}

void Fill(IAudioBuffer& b, const std::vector<uint8_t>& bytes) {
    void* p1;
    void* p2;
    uint32_t n1, n2;
    ASSERT_EQ(b.Lock(0, b.GetSize(), &p1, &n1, &p2, &n2), S_OK);
    ASSERT_EQ(n1, bytes.size());
    std::memcpy(p1, bytes.data(), n1);
    b.Unlock(p1, n1, p2, n2);
}

std::vector<uint8_t> Le16(const std::vector<int16_t>& s) {
    std::vector<uint8_t> out;
    for (int16_t v : s) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
    }
    return out;
}

}  // namespace

TEST(AudioEvents, AutoResetLowestFirstAndStickyQuit) {
    EventSet set(5);
    set.Signal(3);
    set.Signal(1);
    set.Signal(1);  // signalling twice is one signal
    EXPECT_EQ(set.WaitAny(), 1);
    EXPECT_EQ(set.WaitAny(), 3);
    EXPECT_EQ(set.WaitAnyFor(5), EventSet::kTimeout);
    set.Signal(7);  // out of range: ignored
    EXPECT_EQ(set.WaitAnyFor(5), EventSet::kTimeout);
    // A quit asked before anyone waits still ends the wait, and stays.
    set.Quit();
    set.Signal(0);
    EXPECT_EQ(set.WaitAny(), EventSet::kQuit);
    EXPECT_EQ(set.WaitAny(), EventSet::kQuit);

    EventSet other(2);
    std::thread t([&] { other.Signal(1); });
    EXPECT_EQ(other.WaitAny(), 1);
    t.join();
}

TEST(AudioBuffers, RefuseFormatsTheMixerCannotRead) {
    TestAudio audio;
    std::unique_ptr<IAudioBuffer> b;
    EXPECT_EQ(audio.CreateBuffer(Pcm(2, 44100, 16), 400, kAll, &b), CO_E_NOTINITIALIZED);  // not open
    ASSERT_EQ(audio.Open(), S_OK);
    struct Case {
        WaveFormat format;
        uint32_t bytes;
        bool ok;
    };
    WaveFormat badAlign = Pcm(2, 44100, 16);
    badAlign.nBlockAlign = 2;
    WaveFormat notPcm = Pcm(1, 22050, 16);
    notPcm.wFormatTag = 2;
    const Case cases[] = {
        {Pcm(1, 11025, 8), 4, true},     {Pcm(2, 48000, 16), 4000, true},  {Pcm(3, 44100, 16), 600, false},
        {Pcm(1, 44100, 12), 600, false}, {badAlign, 400, false},           {notPcm, 400, false},
        {Pcm(1, 50, 16), 400, false},    {Pcm(1, 300000, 16), 400, false}, {Pcm(2, 44100, 16), 0, false},
        {Pcm(2, 44100, 16), 402, false}, {Pcm(1, 0, 16), 400, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Succeeded(audio.CreateBuffer(c.format, c.bytes, kAll, &b)), c.ok)
            << c.format.nChannels << "/" << c.format.nSamplesPerSec << "/" << c.format.wBitsPerSample << " " << c.bytes;
        EXPECT_EQ(b != nullptr, c.ok);
    }
}

TEST(AudioBuffers, LockGivesOneOrTwoSpans) {
    TestAudio audio;
    audio.Open();
    auto b = MakeBuffer(audio, Pcm(1, 44100, 8), 100);
    void* p1;
    void* p2;
    uint32_t n1, n2;
    ASSERT_EQ(b->Lock(20, 50, &p1, &n1, &p2, &n2), S_OK);
    EXPECT_EQ(n1, 50u);
    EXPECT_EQ(p2, nullptr);
    EXPECT_EQ(n2, 0u);
    uint8_t* base = static_cast<uint8_t*>(p1) - 20;
    ASSERT_EQ(b->Lock(80, 50, &p1, &n1, &p2, &n2), S_OK);
    EXPECT_EQ(p1, base + 80);
    EXPECT_EQ(n1, 20u);
    EXPECT_EQ(p2, base);
    EXPECT_EQ(n2, 30u);
    EXPECT_TRUE(Failed(b->Lock(100, 1, &p1, &n1, &p2, &n2)));
    EXPECT_TRUE(Failed(b->Lock(0, 101, &p1, &n1, &p2, &n2)));
    // A new buffer of 8-bit sound holds silence (0x80), not zero.
    ASSERT_EQ(b->Lock(0, 100, &p1, &n1, &p2, &n2), S_OK);
    EXPECT_EQ(static_cast<uint8_t*>(p1)[0], 0x80);
    // Only spans that Lock gave out can be unlocked.
    uint8_t elsewhere[4];
    EXPECT_EQ(b->Unlock(elsewhere, 4, nullptr, 0), E_INVALIDARG);
    EXPECT_EQ(b->Unlock(p1, 101, nullptr, 0), E_INVALIDARG);
}

// The mixer hears what is written into a locked span only once it is
// unlocked, so a writer a whole ring late is never heard half-written.
TEST(AudioBuffers, WritesAreHeardFromTheirUnlock) {
    TestAudio audio;
    audio.Open();
    auto b = MakeBuffer(audio, Pcm(1, 44100, 8), 4);
    b->Play(0, AUDIO_PLAY_LOOPING);
    void* p1;
    void* p2;
    uint32_t n1, n2;
    ASSERT_EQ(b->Lock(2, 4, &p1, &n1, &p2, &n2), S_OK);  // wraps: bytes 2, 3, then 0, 1
    std::memset(p1, 0xC0, n1);
    std::memset(p2, 0x40, n2);
    std::vector<int16_t> out(8);
    audio.Render(out.data(), 4);
    EXPECT_EQ(out, std::vector<int16_t>(8, 0));
    ASSERT_EQ(b->Unlock(p1, n1, p2, n2), S_OK);
    audio.Render(out.data(), 4);
    EXPECT_EQ(out, (std::vector<int16_t>{-16384, -16384, -16384, -16384, 16384, 16384, 16384, 16384}));
    // Written after the unlock: not heard.
    std::memset(p1, 0x80, n1);
    audio.Render(out.data(), 4);
    EXPECT_EQ(out[4], 16384);
}

// A writer that rewrites the span the mixer is playing (a refill a whole ring
// late) while the mixer runs on another thread: the two share no bytes (the
// thread sanitizer build watches), and the mixer hears the last bytes unlocked.
TEST(AudioBuffers, ALateWriterAndTheMixerShareNoBytes) {
    TestAudio audio;
    audio.Open();
    auto b = MakeBuffer(audio, Pcm(1, 44100, 16), 4096);
    b->Play(0, AUDIO_PLAY_LOOPING);
    std::atomic<bool> stop{false};
    std::thread mixer([&] {
        std::vector<int16_t> out(2 * 512);
        while (!stop.load()) {
            audio.Render(out.data(), 512);
            std::this_thread::yield();
        }
    });
    int last = 0;
    for (int i = 1; i <= 500; ++i) {
        void* p1;
        uint32_t n1;
        ASSERT_EQ(b->Lock(0, 4096, &p1, &n1, nullptr, nullptr), S_OK);
        std::memset(p1, i & 0x3F, n1);
        ASSERT_EQ(b->Unlock(p1, n1, nullptr, 0), S_OK);
        last = i & 0x3F;
    }
    stop = true;
    mixer.join();
    std::vector<int16_t> out(4);
    audio.Render(out.data(), 2);
    EXPECT_EQ(out[0], last * 257);
}

TEST(AudioBuffers, VolumeRangeAndControls) {
    TestAudio audio;
    audio.Open();
    auto b = MakeBuffer(audio, Pcm(1, 44100, 16), 400);
    EXPECT_EQ(b->SetVolume(-693), S_OK);
    EXPECT_TRUE(Failed(b->SetVolume(100)));     // above full: refused
    EXPECT_TRUE(Failed(b->SetVolume(-10001)));  // below silence: refused
    int32_t v = 1;
    ASSERT_EQ(b->GetVolume(&v), S_OK);
    EXPECT_EQ(v, -693);
    EXPECT_EQ(b->SetVolume(-10000), S_OK);
    EXPECT_EQ(TestAudio::Volumes(b.get()), (std::vector<int32_t>{-693, -10000}));

    auto plain = MakeBuffer(audio, Pcm(1, 44100, 16), 400, 0);
    EXPECT_EQ(plain->SetVolume(0), AUDIO_E_CONTROLUNAVAIL);
    EXPECT_EQ(plain->SetNotificationPositions({1}, EventHandle{}), AUDIO_E_CONTROLUNAVAIL);

    EXPECT_EQ(VolumeToGain(0), 65536u);
    EXPECT_EQ(VolumeToGain(-10000), 0u);
    EXPECT_NEAR(VolumeToGain(-600), 65536 * 0.501187, 1.0);
}

TEST(AudioBuffers, CursorMovesOnlyWhilePlayingAndSignalsEachOffsetPassed) {
    TestAudio audio;
    audio.Open();
    EventSet events(2);
    auto b = MakeBuffer(audio, Pcm(1, 44100, 16), 400);
    ASSERT_EQ(b->SetNotificationPositions({99, 199, 299, 399}, EventHandle{&events, 1}), S_OK);
    TestAudio::Advance(b.get(), 100);  // stopped: nothing moves
    uint32_t play = 7, write = 0;
    b->GetCurrentPosition(&play, &write);
    EXPECT_EQ(play, 0u);
    ASSERT_EQ(b->Play(0, AUDIO_PLAY_LOOPING), S_OK);
    EXPECT_EQ(TestAudio::StartCount(b.get()), 1);
    TestAudio::Advance(b.get(), 98);  // bytes 0..97 read: offset 99 not yet passed
    EXPECT_FALSE(events.IsSignalled(1));
    TestAudio::Advance(b.get(), 2);
    EXPECT_TRUE(events.IsSignalled(1));
    EXPECT_EQ(events.WaitAny(), 1);
    TestAudio::Advance(b.get(), 350);  // wraps: 100 -> 50, passing 199, 299, 399
    b->GetCurrentPosition(&play, &write);
    EXPECT_EQ(play, 50u);
    EXPECT_EQ(events.WaitAnyFor(0), 1);
    uint32_t status = 0;
    b->GetStatus(&status);
    EXPECT_EQ(status, AUDIO_STATUS_PLAYING | AUDIO_STATUS_LOOPING);
    b->Stop();
    b->GetStatus(&status);
    EXPECT_EQ(status, 0u);
    b->GetCurrentPosition(&play, &write);
    EXPECT_EQ(play, 50u);  // stop keeps the position

    // Played once, a buffer stops at its end.
    b->Play(0, 0);
    TestAudio::Advance(b.get(), 1000);
    b->GetStatus(&status);
    EXPECT_EQ(status, 0u);
    TestAudio::MarkLost(b.get());
    b->GetStatus(&status);
    EXPECT_EQ(status, AUDIO_STATUS_LOST);
    EXPECT_EQ(b->Play(0, 0), AUDIO_E_BUFFERLOST);
    EXPECT_EQ(b->Restore(), S_OK);
}

TEST(AudioMixer, ConvertsResamplesScalesAndClamps) {
    TestAudio audio;
    audio.Open();
    // 8-bit mono at the mix rate: (b - 128) << 8 on both sides.
    auto u8 = MakeBuffer(audio, Pcm(1, 44100, 8), 4);
    Fill(*u8, {0x80, 0xFF, 0x00, 0x90});
    u8->Play(0, AUDIO_PLAY_LOOPING);
    std::vector<int16_t> out(8);
    audio.Render(out.data(), 4);
    EXPECT_EQ(out, (std::vector<int16_t>{0, 0, 32512, 32512, -32768, -32768, 4096, 4096}));
    u8->Stop();

    // 16-bit stereo at 22050 Hz: every other output frame is the midpoint.
    auto s16 = MakeBuffer(audio, Pcm(2, 22050, 16), 16);
    Fill(*s16, Le16({0, 1000, 2000, -1000, 4000, 0, 0, 0}));
    s16->Play(0, 0);
    out.assign(16, 99);
    audio.Render(out.data(), 8);
    const std::vector<int16_t> expect = {0, 1000, 1000, 0, 2000, -1000, 3000, -500, 4000, 0, 2000, 0, 0, 0, 0, 0};
    EXPECT_EQ(out, expect);
    uint32_t status = 1;
    s16->GetStatus(&status);
    EXPECT_EQ(status, 0u);  // played to its end once

    // Two loud sources clamp; volume scales; -10000 silences.
    auto a = MakeBuffer(audio, Pcm(1, 44100, 16), 4);
    auto b = MakeBuffer(audio, Pcm(1, 44100, 16), 4);
    Fill(*a, Le16({30000, -30000}));
    Fill(*b, Le16({30000, -30000}));
    a->Play(0, AUDIO_PLAY_LOOPING);
    b->Play(0, AUDIO_PLAY_LOOPING);
    audio.Render(out.data(), 2);
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[2], -32768);
    b->SetVolume(-10000);
    a->SetVolume(-602);  // about one half
    audio.Render(out.data(), 2);
    EXPECT_NEAR(out[0], 15000, 30);
    EXPECT_NEAR(out[3], -15000, 30);
}

TEST(AudioMixer, SignalsWhileRendering) {
    TestAudio audio;
    audio.Open();
    EventSet events(1);
    auto b = MakeBuffer(audio, Pcm(2, 44100, 16), 4000);  // 1000 frames
    b->SetNotificationPositions({1999, 3999}, EventHandle{&events, 0});
    b->Play(0, AUDIO_PLAY_LOOPING);
    std::vector<int16_t> out(2 * 600);
    audio.Render(out.data(), 400);
    EXPECT_FALSE(events.IsSignalled(0));
    audio.Render(out.data(), 200);
    EXPECT_TRUE(events.IsSignalled(0));
    uint32_t play = 0;
    b->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 2400u);
}

// The real backend through SDL's disk driver: what reaches the file is the
// tone at its pitch and level, then silence once it is stopped.
TEST(AudioSdl, DiskDriverGetsTheToneThenSilence) {
    const std::string path = std::string(TEST_BINARY_DIR) + "/audio-disk-test.raw";
    std::remove(path.c_str());
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    auto audio = CreateSdlAudio();
    if (Failed(audio->Open())) GTEST_SKIP() << "SDL has no disk audio driver";
    ASSERT_EQ(audio->SetFormat(2, 44100, 16), S_OK);

    // One second of 1 kHz at 22050 Hz mono, level 16000, looping.
    const uint32_t rate = 22050;
    std::vector<int16_t> tone(rate);
    for (uint32_t i = 0; i < rate; ++i)
        tone[i] = static_cast<int16_t>(std::lround(16000 * std::sin(2 * M_PI * 1000.0 * i / rate)));
    std::unique_ptr<IAudioBuffer> b;
    ASSERT_EQ(audio->CreateBuffer(Pcm(1, rate, 16), rate * 2, kAll, &b), S_OK);
    Fill(*b, Le16(tone));
    b->SetVolume(-602);  // half: level 8000
    ASSERT_EQ(b->Play(0, AUDIO_PLAY_LOOPING), S_OK);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    b->Stop();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    audio->Close();
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");

    std::ifstream in(path, std::ios::binary);
    std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> pcm(raw.size() / 2);
    std::memcpy(pcm.data(), raw.data(), pcm.size() * 2);
    ASSERT_GT(pcm.size(), 44100u);  // more than half a second reached the file
    size_t first = 0, last = 0;
    for (size_t i = 0; i < pcm.size(); i += 2) {
        if (pcm[i] != 0) {
            if (!first) first = i;
            last = i;
        }
    }
    ASSERT_GT(last, first + 2 * 44100 / 4);  // a quarter second of tone at least
    // Pitch from the zero crossings of the left channel, level from its peak.
    int crossings = 0;
    int peak = 0;
    for (size_t i = first + 2; i <= last; i += 2) {
        if ((pcm[i - 2] < 0) != (pcm[i] < 0)) ++crossings;
        peak = std::max(peak, std::abs(static_cast<int>(pcm[i])));
        EXPECT_EQ(pcm[i], pcm[i + 1]);  // mono on both sides
    }
    const double seconds = static_cast<double>(last - first) / 2 / 44100;
    EXPECT_NEAR(crossings / 2.0 / seconds, 1000.0, 15.0);
    EXPECT_NEAR(peak, 8000, 160);
    // After the stop: silence to the end of the file, for a while.
    EXPECT_GT(pcm.size() - last, 2u * 44100 / 10);
    std::remove(path.c_str());
}
