// The test movie backend: a generated clip of solid-colour pictures that moves
// one picture per frame request.
#include <algorithm>
#include <cstdio>

#include "platform/Movie.h"

namespace plat {
namespace {

// Stands in for a video decoder: Open hands out a clip whose position advances only when GetFrame
// succeeds, so playback follows requests and not time. Plays, stops, frames, volumes and the
// closing are tallied in the player's Record, which the clip holds by reference and still writes
// to in its destructor, so the Record must outlive the clip.
class TestMovie : public IMovie {
public:
    TestMovie(TestMoviePlayer::Record& log, int frames) : m_log(log), m_nFrames(frames) {}
    ~TestMovie() override { ++m_log.closes; }

    int Width() const override { return TestMoviePlayer::kClipWidth; }
    int Height() const override { return TestMoviePlayer::kClipHeight; }
    bool Play() override {
        ++m_log.plays;
        m_bPlaying = true;
        return true;
    }
    void Stop() override {
        ++m_log.stops;
        m_bPlaying = false;
    }
    bool IsEnded() override { return m_nNext >= m_nFrames; }
    bool GetFrame(uint32_t* bits, int width, int height) override {
        // A refused request neither advances nor counts; Stop keeps the position, so a later Play
        // resumes there.
        if (!m_bPlaying || m_nNext >= m_nFrames || !bits || width <= 0 || height <= 0) return false;
        std::fill(bits, bits + static_cast<size_t>(width) * static_cast<size_t>(height),
                  TestMoviePlayer::FrameColour(m_nNext));
        ++m_nNext;
        ++m_log.frames;
        return true;
    }
    void SetVolume(int32_t volume) override { m_log.volumes.push_back(volume); }

private:
    TestMoviePlayer::Record& m_log;
    int m_nFrames;
    int m_nNext = 0;
    bool m_bPlaying = false;
};

}  // namespace

uint32_t TestMoviePlayer::FrameColour(int index) {
    // Opaque, and different for every picture of a short clip.
    const uint32_t i = static_cast<uint32_t>(index) + 1;
    // Each product keeps its low byte: index 0 gives 0xFF402511, index 3 (i = 4) wraps red to 0
    // and gives 0xFF009444.
    return 0xFF000000u | ((i * 0x40u) & 0xFFu) << 16 | ((i * 0x25u) & 0xFFu) << 8 | ((i * 0x11u) & 0xFFu);
}

std::unique_ptr<IMovie> TestMoviePlayer::Open(const std::string& hostPath) {
    bool ok = false;
    if (m_bAvailable) {
        if (FILE* f = std::fopen(hostPath.c_str(), "rb")) {
            // Reading one byte refuses an empty file like a missing one.
            ok = std::fgetc(f) != EOF;
            std::fclose(f);
        }
    }
    if (!ok) {
        m_log.refused.push_back(hostPath);
        return nullptr;
    }
    m_log.opened.push_back(hostPath);
    return std::make_unique<TestMovie>(m_log, m_nFrames);
}

}  // namespace plat
