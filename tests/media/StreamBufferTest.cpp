#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "media/sound/SoundBuffer.h"

using namespace plat;

namespace {

// A decoder of a byte ramp: byte i of the sound is (i * 7 + 1) mod 251 (never
// a silence byte by accident), of a given length and format.
class RampDecoder final : public CSoundDecoder {
public:
    RampDecoder(uint32_t bytes, uint16_t channels, uint32_t rate, uint16_t bits) : m_nBytes(bytes) {
        m_format.wFormatTag = WAVE_FORMAT_PCM;
        m_format.nChannels = channels;
        m_format.nSamplesPerSec = rate;
        m_format.wBitsPerSample = bits;
        m_format.nBlockAlign = static_cast<uint16_t>(channels * bits / 8);
        m_format.nAvgBytesPerSec = m_format.nBlockAlign * rate;
    }
    static uint8_t Byte(uint64_t i) { return static_cast<uint8_t>((i * 7 + 1) % 251); }

    HRESULT Open(std::unique_ptr<uint8_t[]>, uint32_t) override { return S_OK; }
    HRESULT Close() override { return S_OK; }
    HRESULT Read(uint8_t* dst, uint32_t n, uint32_t* read) override {
        ++reads;
        if (failReads) return E_FAIL;
        const uint32_t left = (emptyAfterRewind && rewinds > 0) ? 0 : m_nBytes - m_nPos;
        const uint32_t k = std::min(n, left);
        for (uint32_t i = 0; i < k; ++i) dst[i] = Byte(m_nPos + i);
        m_nPos += k;
        bytesRead += k;
        *read = k;
        return S_OK;
    }
    uint32_t GetSize() override { return m_nBytes; }
    HRESULT Rewind() override {
        ++rewinds;
        m_nPos = 0;
        return S_OK;
    }
    const WAVEFORMATEX* GetFormat() override { return &m_format; }

    int reads = 0;
    int rewinds = 0;
    uint64_t bytesRead = 0;
    bool failReads = false;
    bool emptyAfterRewind = false;

private:
    uint32_t m_nBytes;
    uint32_t m_nPos = 0;
    WAVEFORMATEX m_format;
};

struct Rig {
    TestAudio audio;
    CSoundDevice device{&audio};
    EventSet events{5};
    std::unique_ptr<CStreamBuffer> stream;
    RampDecoder* decoder = nullptr;

    Rig() { EXPECT_EQ(device.Initialize(nullptr, AUDIO_LEVEL_PRIORITY, 2, 44100, 16), S_OK); }

    // Builds, fills with the loop flag and starts a stream as the channels do.
    void Start(uint32_t soundBytes, uint32_t blockBytes, bool loop, uint16_t channels = 2, uint32_t rate = 44100,
               uint16_t bits = 16) {
        auto d = std::make_unique<RampDecoder>(soundBytes, channels, rate, bits);
        decoder = d.get();
        ASSERT_EQ(device.CreateStreamBuffer(&stream, std::move(d), 0x18180, 4, blockBytes, EventHandle{&events, 2}),
                  S_OK);
        ASSERT_EQ(stream->FillBuffer(stream->GetBuffer(0), loop), S_OK);
        ASSERT_EQ(stream->Play(0, AUDIO_PLAY_LOOPING), S_OK);
    }
    IAudioBuffer* Buffer() { return stream->GetBuffer(0); }
    std::vector<uint8_t> Bytes(uint32_t offset, uint32_t n) {
        void* p1;
        void* p2;
        uint32_t n1, n2;
        EXPECT_EQ(Buffer()->Lock(offset, n, &p1, &n1, &p2, &n2), S_OK);
        std::vector<uint8_t> out(static_cast<uint8_t*>(p1), static_cast<uint8_t*>(p1) + n1);
        if (p2) out.insert(out.end(), static_cast<uint8_t*>(p2), static_cast<uint8_t*>(p2) + n2);
        Buffer()->Unlock(p1, n1, p2, n2);
        return out;
    }
    // Plays on by bytes and handles the notification if one fired.
    bool Play(uint32_t bytes, bool loop) {
        TestAudio::Advance(Buffer(), bytes);
        if (events.WaitAnyFor(0) != 2) return false;
        EXPECT_EQ(stream->HandleNotification(loop), S_OK);
        return true;
    }
};

}  // namespace

// The refill decision and the cursor arithmetic, step by step over one
// stream of four 100-byte blocks.
TEST(StreamBuffer, RefillDecisionAndCursorArithmetic) {
    Rig rig;
    rig.Start(100000, 100, true);
    struct Step {
        uint32_t cursor;  // play cursor at the notification
        bool refill;      // the block at the write cursor is refilled
        uint32_t write;   // write cursor afterwards
        uint32_t played;  // bytes played afterwards
    };
    const Step steps[] = {
        {48, false, 0, 48},                             // still inside the block at the write cursor: counts only
        {100, true, 100, 100},                          // left block 0
        {148, false, 100, 148}, {396, true, 200, 396},  // left block 1 (far behind)
        {20, true, 300, 420},                           // wrapped: 400 - 396 + 20 counted
        {20, true, 0, 420},                             // block 3 was left too; nothing played since
        {60, false, 0, 460},    {0, false, 0, 800},     // a whole wrap back to the same block: size - last + 0
    };
    for (const Step& s : steps) {
        const uint64_t before = rig.decoder->bytesRead;
        ASSERT_EQ(rig.Buffer()->SetCurrentPosition(s.cursor), S_OK);
        ASSERT_EQ(rig.stream->HandleNotification(true), S_OK);
        EXPECT_EQ(rig.decoder->bytesRead - before, s.refill ? 100u : 0u) << s.cursor;
        EXPECT_EQ(rig.stream->GetWriteCursor(), s.write) << s.cursor;
        EXPECT_EQ(rig.stream->GetPlayedBytes(), s.played) << s.cursor;
    }
}

TEST(StreamBuffer, NotificationsSitOnTheLastByteOfEveryBlock) {
    Rig rig;
    rig.Start(100000, 400, true);
    TestAudio::Advance(rig.Buffer(), 396);  // bytes 0..395: offset 399 not passed
    EXPECT_FALSE(rig.events.IsSignalled(2));
    TestAudio::Advance(rig.Buffer(), 4);
    EXPECT_TRUE(rig.events.IsSignalled(2));
}

TEST(StreamBuffer, CreationChecksItsArguments) {
    TestAudio audio;
    EventSet events(1);
    CSoundDevice closed(&audio);
    std::unique_ptr<CStreamBuffer> s;
    EXPECT_EQ(closed.CreateStreamBuffer(&s, std::make_unique<RampDecoder>(10, 1, 8000, 8), 0, 4, 100,
                                        EventHandle{&events, 0}),
              CO_E_NOTINITIALIZED);
    CSoundDevice device(&audio);
    ASSERT_EQ(device.Initialize(nullptr, AUDIO_LEVEL_PRIORITY, 2, 44100, 16), S_OK);
    EXPECT_EQ(device.CreateStreamBuffer(&s, nullptr, 0, 4, 100, EventHandle{&events, 0}), E_INVALIDARG);
    EXPECT_EQ(device.CreateStreamBuffer(nullptr, std::make_unique<RampDecoder>(10, 1, 8000, 8), 0, 4, 100,
                                        EventHandle{&events, 0}),
              E_INVALIDARG);
    EXPECT_EQ(device.CreateStreamBuffer(&s, std::make_unique<RampDecoder>(10, 1, 8000, 8), 0, 4, 100, EventHandle{}),
              E_INVALIDARG);
    // A zero block (a format of rate or block align 0) is refused, not divided by.
    EXPECT_TRUE(Failed(device.CreateStreamBuffer(&s, std::make_unique<RampDecoder>(10, 1, 8000, 8), 0, 4, 0,
                                                 EventHandle{&events, 0})));
    // A format the device cannot play fails there.
    EXPECT_TRUE(Failed(device.CreateStreamBuffer(&s, std::make_unique<RampDecoder>(10, 1, 8000, 12), 0, 4, 100,
                                                 EventHandle{&events, 0})));
    EXPECT_FALSE(s);
    // No device at all: every creation fails quietly.
    TestAudio none;
    none.SetOpenFails(true);
    CSoundDevice missing(&none);
    EXPECT_TRUE(Failed(missing.Initialize(nullptr, AUDIO_LEVEL_PRIORITY, 2, 44100, 16)));
    EXPECT_EQ(missing.CreateStreamBuffer(&s, std::make_unique<RampDecoder>(10, 1, 8000, 8), 0, 4, 100,
                                         EventHandle{&events, 0}),
              CO_E_NOTINITIALIZED);
}

// One second of 44100 Hz 16-bit stereo in blocks of 3/4 s: it reports playing
// until the notification at 1.5 s, the first at which the bytes played reach
// its size.
TEST(StreamBuffer, ShortSoundEndsAtTheFirstNotificationPastItsLength) {
    Rig rig;
    const uint32_t block = 132300;
    rig.Start(176400, block, false);
    // The fill holds the sound, then silence.
    EXPECT_EQ(rig.Bytes(176396, 4), (std::vector<uint8_t>{RampDecoder::Byte(176396), RampDecoder::Byte(176397),
                                                          RampDecoder::Byte(176398), RampDecoder::Byte(176399)}));
    EXPECT_EQ(rig.Bytes(176400, 8), std::vector<uint8_t>(8, 0));
    EXPECT_TRUE(rig.stream->IsPlaying());
    ASSERT_TRUE(rig.Play(block, false));  // 0.75 s: block 0 refilled with silence, the end noted
    EXPECT_TRUE(rig.stream->HasEnded());
    EXPECT_EQ(rig.Bytes(0, 8), std::vector<uint8_t>(8, 0));
    EXPECT_TRUE(rig.stream->IsPlaying());
    ASSERT_TRUE(rig.Play(block, false));  // 1.5 s
    EXPECT_FALSE(rig.stream->IsPlaying());
}

TEST(StreamBuffer, EightBitSilenceIs0x80) {
    Rig rig;
    rig.Start(150, 100, false, 1, 11025, 8);
    EXPECT_EQ(rig.Bytes(150, 250), std::vector<uint8_t>(250, 0x80));
    ASSERT_TRUE(rig.Play(100, false));
    EXPECT_EQ(rig.Bytes(0, 100), std::vector<uint8_t>(100, 0x80));
    ASSERT_TRUE(rig.Play(100, false));
    EXPECT_FALSE(rig.stream->IsPlaying());
}

// A looping sound of an odd length: the fill repeats it, and the blocks
// refilled as the cursor goes round continue the repetition with no gap and
// no repeat, and the stream never stops.
TEST(StreamBuffer, LoopingThroughARewindIsSeamless) {
    Rig rig;
    const uint32_t length = 1003;
    rig.Start(length, 400, true, 1, 22050, 8);
    EXPECT_EQ(rig.Bytes(0, 1600), [&] {
        std::vector<uint8_t> v;
        for (uint64_t i = 0; i < 1600; ++i) v.push_back(RampDecoder::Byte(i % length));
        return v;
    }());
    uint64_t stream = 1600;  // position in the endless repetition of the next refill
    for (int k = 0; k < 24; ++k) {
        const uint32_t block = rig.stream->GetWriteCursor();
        ASSERT_TRUE(rig.Play(400, true));
        const auto bytes = rig.Bytes(block, 400);
        for (uint32_t i = 0; i < 400; ++i)
            ASSERT_EQ(bytes[i], RampDecoder::Byte((stream + i) % length)) << k << " " << i;
        stream += 400;
        EXPECT_TRUE(rig.stream->IsPlaying());
    }
    EXPECT_GT(rig.decoder->rewinds, 8);
}

TEST(StreamBuffer, ALoopWhoseDecoderYieldsNothingAfterARewindEnds) {
    Rig rig;
    rig.Start(300, 100, true, 1, 22050, 8);  // the fill already rewinds once
    rig.decoder->emptyAfterRewind = true;
    for (int i = 0; i < 8 && rig.stream->IsPlaying(); ++i) rig.Play(100, true);
    EXPECT_TRUE(rig.stream->HasEnded());
    EXPECT_FALSE(rig.stream->IsPlaying());
}

TEST(StreamBuffer, AFailedReadIsReported) {
    Rig rig;
    rig.Start(100000, 100, true);
    rig.decoder->failReads = true;
    TestAudio::Advance(rig.Buffer(), 100);
    EXPECT_EQ(rig.stream->HandleNotification(true), E_FAIL);
}

TEST(StreamBuffer, ALostBufferStartsOverAndDoesNothingElse) {
    Rig rig;
    rig.Start(100000, 100, true);
    ASSERT_TRUE(rig.Play(100, true));
    ASSERT_TRUE(rig.Play(100, true));
    ASSERT_EQ(rig.stream->GetWriteCursor(), 200u);
    const uint32_t played = rig.stream->GetPlayedBytes();
    const int rewinds = rig.decoder->rewinds;
    TestAudio::MarkLost(rig.Buffer());
    ASSERT_EQ(rig.stream->HandleNotification(true), S_OK);
    EXPECT_EQ(rig.decoder->rewinds, rewinds + 1);
    EXPECT_EQ(rig.Bytes(0, 4), (std::vector<uint8_t>{RampDecoder::Byte(0), RampDecoder::Byte(1), RampDecoder::Byte(2),
                                                     RampDecoder::Byte(3)}));
    EXPECT_EQ(rig.stream->GetWriteCursor(), 200u);
    EXPECT_EQ(rig.stream->GetPlayedBytes(), played);
}

TEST(SoundBuffer, OperationsWithoutBuffers) {
    CSoundBuffer empty({}, 0, std::make_unique<RampDecoder>(10, 1, 8000, 8));
    EXPECT_EQ(empty.Play(0, 0), CO_E_NOTINITIALIZED);
    EXPECT_EQ(empty.Stop(), CO_E_NOTINITIALIZED);
    EXPECT_EQ(empty.Reset(), CO_E_NOTINITIALIZED);
    EXPECT_EQ(empty.GetFreeBuffer(), nullptr);
    EXPECT_EQ(empty.GetBuffer(0), nullptr);
    EXPECT_FALSE(empty.IsPlaying());
    EXPECT_EQ(empty.FillBuffer(nullptr, false), CO_E_NOTINITIALIZED);
}
