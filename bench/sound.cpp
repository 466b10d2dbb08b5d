// Sound: decoding speed in seconds of audio per second of CPU (a refill
// decodes 3/4 s on the streaming thread), and the mixer's cost for five
// playing channels as seconds of 44100 Hz output per second of CPU (its
// inverse is the share of one core the mixer takes).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "media/sound/SoundDecoder.h"
#include "platform/Audio.h"
#include "support/SoundFixtures.h"

namespace {

constexpr uint32_t kRefillBytes = 132300;

std::unique_ptr<CSoundDecoder> Open(const std::vector<uint8_t>& file) {
    auto data = std::make_unique<uint8_t[]>(file.size());
    std::memcpy(data.get(), file.data(), file.size());
    return CreateSoundDecoderFromBytes(std::move(data), static_cast<uint32_t>(file.size()));
}

void DecodeAll(benchmark::State& state, const std::vector<uint8_t>& file, double seconds) {
    std::vector<uint8_t> block(kRefillBytes);
    for (auto _ : state) {
        auto d = Open(file);
        uint32_t n = 0;
        uint64_t total = 0;
        do {
            d->Read(block.data(), kRefillBytes, &n);
            total += n;
        } while (n > 0);
        benchmark::DoNotOptimize(total);
    }
    state.counters["audio_s_per_cpu_s"] =
        benchmark::Counter(seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// One minute of 44100 Hz stereo music.
void BM_DecodeOggMinute(benchmark::State& state) {
    static const std::vector<uint8_t> file = [] {
        auto left = fixture::Sine(440, 44100, 44100 * 60, 2, 8000);
        const auto right = fixture::Sine(659, 44100, 44100 * 60, 1, 6000);
        for (size_t i = 0; i < right.size(); ++i) left[2 * i + 1] = right[i];
        return fixture::EncodeOgg(left, 2, 44100);
    }();
    DecodeAll(state, file, 60.0);
}
BENCHMARK(BM_DecodeOggMinute)->Unit(benchmark::kMillisecond);

// One minute of 44100 Hz stereo SShd in 0x800-byte interleave blocks.
void BM_DecodeSShdMinute(benchmark::State& state) {
    static const std::vector<uint8_t> file = [] {
        const uint32_t framesPerChannel = 44100 * 60 / 28;
        const uint32_t perBlock = 0x800 / 16;
        const uint32_t blocks = (framesPerChannel + perBlock - 1) / perBlock;
        return fixture::MakeSShd(44100, 2, 0x800, fixture::SShdToneFrames(blocks * perBlock * 2, 2));
    }();
    DecodeAll(state, file, 60.0);
}
BENCHMARK(BM_DecodeSShdMinute)->Unit(benchmark::kMillisecond);

// Five channels playing at once, of the formats games use, through the mixer.
void BM_MixFiveChannels(benchmark::State& state) {
    plat::TestAudio audio;
    audio.Open();
    struct Source {
        uint16_t channels;
        uint32_t rate;
        uint16_t bits;
    };
    const Source sources[] = {{2, 44100, 16}, {1, 22050, 8}, {2, 48000, 16}, {1, 44100, 16}, {2, 22050, 16}};
    std::vector<std::unique_ptr<plat::IAudioBuffer>> buffers;
    for (const Source& s : sources) {
        plat::WaveFormat f;
        f.wFormatTag = plat::WAVE_FORMAT_PCM;
        f.nChannels = s.channels;
        f.nSamplesPerSec = s.rate;
        f.wBitsPerSample = s.bits;
        f.nBlockAlign = static_cast<uint16_t>(s.channels * s.bits / 8);
        f.nAvgBytesPerSec = f.nBlockAlign * s.rate;
        std::unique_ptr<plat::IAudioBuffer> b;
        audio.CreateBuffer(f, f.nBlockAlign * s.rate * 3, plat::AUDIO_CTRL_VOLUME, &b);
        const auto pcm = fixture::PcmBytes(fixture::Sine(330, s.rate, s.rate * 3, s.channels, 9000), s.bits);
        void* p1;
        uint32_t n1;
        b->Lock(0, b->GetSize(), &p1, &n1, nullptr, nullptr);
        std::memcpy(p1, pcm.data(), std::min<size_t>(n1, pcm.size()));
        b->Unlock(p1, n1, nullptr, 0);
        b->SetVolume(-600);
        b->Play(0, plat::AUDIO_PLAY_LOOPING);
        buffers.push_back(std::move(b));
    }
    constexpr size_t kFrames = 1024;  // one callback of the real device
    std::vector<int16_t> out(kFrames * 2);
    for (auto _ : state) {
        audio.Render(out.data(), kFrames);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["audio_s_per_cpu_s"] = benchmark::Counter(
        static_cast<double>(kFrames) / 44100.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MixFiveChannels);

}  // namespace
