// The movie service: opens one movie file, plays it with its sound going into
// the audio service, and hands out its current picture as 32-bit BGRA scaled
// to the size the caller asks.  The end of the movie is polled.
//
// The service is given host paths that the caller has already resolved inside
// the game folder; it reads them as plain files and never follows a URL, a
// protocol or a reference to another file.
//
// Two backends: the real one decodes on a thread of its own (video frames are
// shown by the time since Play, the sound is fed into a streaming buffer of
// the audio service); the test one plays a small generated clip in which
// every frame request moves one frame forward, so tests stay deterministic.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {

class IMovie {
public:
    virtual ~IMovie() = default;
    // The picture size of the movie (0 x 0 for a movie without pictures).
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Starts (or resumes) the picture clock and the sound.
    virtual bool Play() = 0;
    // Stops picture and sound; Play resumes where it stopped.
    virtual void Stop() = 0;
    // True once the last picture has been shown and the sound has run out.
    virtual bool IsEnded() = 0;
    // The picture due now, scaled to width x height, into bits (width x height
    // pixels, rows top-down, back to back).  false (bits untouched) when no
    // picture has come since the last call.
    virtual bool GetFrame(uint32_t* bits, int width, int height) = 0;
    // Hundredths of a decibel, -10000 (silence) to 0 (as recorded).
    virtual void SetVolume(int32_t volume) = 0;
};

class IMoviePlayer {
public:
    virtual ~IMoviePlayer() = default;
    // Whether movies can be played at all.
    virtual bool Available() const = 0;
    // Opens the movie file at a host path; nullptr when it is missing or
    // cannot be decoded.  The movie starts stopped.
    virtual std::unique_ptr<IMovie> Open(const std::string& hostPath) = 0;
};

// The process-wide movie service; without one set, a service that plays
// nothing (Available false, Open fails).
IMoviePlayer& GetMoviePlayer();
void SetMoviePlayer(IMoviePlayer* player);

// The real backend.
std::unique_ptr<IMoviePlayer> CreateFfmpegMoviePlayer();

// The test backend.  A file opens when it exists and is not empty; its clip
// has FrameCount() pictures of ClipWidth() x ClipHeight(), picture i filled
// with FrameColour(i).  Each GetFrame of a playing movie takes the next
// picture; after the last one the movie has ended.
class TestMoviePlayer : public IMoviePlayer {
public:
    static constexpr int kClipWidth = 64;
    static constexpr int kClipHeight = 32;
    static uint32_t FrameColour(int index);

    void SetAvailable(bool available) { m_bAvailable = available; }
    void SetFrameCount(int frames) { m_nFrames = frames; }
    int FrameCount() const { return m_nFrames; }

    bool Available() const override { return m_bAvailable; }
    std::unique_ptr<IMovie> Open(const std::string& hostPath) override;

    // What the movies of this player did, in order.
    struct Record {
        std::vector<std::string> opened;   // host paths opened with success
        std::vector<std::string> refused;  // host paths that did not open
        std::vector<int32_t> volumes;      // every SetVolume
        int plays = 0, stops = 0, closes = 0, frames = 0;
    };
    const Record& Log() const { return m_log; }
    void ClearLog() { m_log = Record{}; }

private:
    bool m_bAvailable = true;
    int m_nFrames = 3;
    Record m_log;
};

}  // namespace plat
