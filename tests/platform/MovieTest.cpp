// The movie backends: the real one decoding a tiny clip encoded by the test
// (pictures in order, scaled, sound into the audio service, the end), and
// files it must refuse; the test one's generated clip.
#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Audio.h"
#include "platform/Movie.h"
#include "platform/MovieClip.h"

namespace {

// Plays short generated clips through two movie players and checks what comes out. For the
// decoding player, a clip is written into a temporary directory, opened, started, then polled in a
// loop that fetches pictures and, where sound matters, renders audio from a test device. Pictures
// are recognised by their colour, which gives their index and so their order. The generated player
// needs no decoding and hands out one picture per successful call, so its test runs without
// waiting.
class TempDir {
public:
    TempDir() {
        // mkdtemp writes the unique suffix into this array and returns a pointer to it, so the
        // array must be writable and its text copied into m_path before the constructor ends.
        char tmpl[] = "/tmp/movie-test-XXXXXX";
        const char* dir = mkdtemp(tmpl);
        m_path = dir ? dir : "/tmp";
    }
    ~TempDir() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Compares the three low bytes separately and ignores the top one. A difference of 6 passes and 7
// fails, so decoded colours need not match exactly.
bool Near(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int x = static_cast<int>((a >> shift) & 0xFF), y = static_cast<int>((b >> shift) & 0xFF);
        if (std::abs(x - y) > 6) return false;
    }
    return true;
}

// Returns the first match, so the clip's colours must lie more than 6 apart in some channel; -1
// means no picture of the clip.
int ColourIndex(uint32_t pixel, int count) {
    for (int i = 0; i < count; ++i)
        if (Near(pixel, plat::ClipColour(i))) return i;
    return -1;
}

void Nap() {
    const timespec ms{0, 2 * 1000 * 1000};
    nanosleep(&ms, nullptr);
}

class FfmpegMovie : public ::testing::Test {
protected:
    FfmpegMovie() : player(plat::CreateFfmpegMoviePlayer()) {
        EXPECT_EQ(audio.Open(), plat::S_OK);
        plat::SetAudio(&audio);
    }
    // Runs before the members are destroyed, so the global audio pointer is cleared while the
    // device still exists.
    ~FfmpegMovie() override { plat::SetAudio(nullptr); }

    TempDir dir;
    plat::TestAudio audio;
    std::unique_ptr<plat::IMoviePlayer> player;
};

TEST_F(FfmpegMovie, DecodesTheClipInOrderWithItsSoundAndEnds) {
    constexpr int kFrames = 6, kFps = 25;
    const std::string clip = dir.File("clip.mkv");
    ASSERT_TRUE(plat::WriteTestMovieClip(clip, 32, 16, kFrames, kFps, true));
    ASSERT_TRUE(player->Available());
    auto movie = player->Open(clip);
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->Width(), 32);
    EXPECT_EQ(movie->Height(), 16);

    // The sound goes into one stream buffer of the device's mix format.
    ASSERT_EQ(audio.Buffers().size(), 1u);
    plat::IAudioBuffer* sound = audio.Buffers()[0];
    EXPECT_EQ(sound->GetFormat().nSamplesPerSec, 44100u);
    EXPECT_EQ(sound->GetFormat().nChannels, 2u);
    EXPECT_EQ(sound->GetFormat().wBitsPerSample, 16u);
    movie->SetVolume(-693);
    // The one entry shows that opening the movie had set no volume of its own.
    EXPECT_EQ(plat::TestAudio::Volumes(sound), std::vector<int32_t>{-693});

    ASSERT_TRUE(movie->Play());
    EXPECT_EQ(plat::TestAudio::StartCount(sound), 1);
    std::vector<int> seen;
    // Half the clip's width and height, so GetFrame has to scale.
    std::vector<uint32_t> bits(16 * 8, 0);
    // 441 stereo frames, 10 ms at 44100 Hz.
    std::vector<int16_t> mixed(2 * 441);
    bool heard = false;
    // The turn limit makes a movie that never ends fail the test instead of hanging it; with 2 ms
    // naps it allows about ten seconds or more.
    for (int turn = 0; turn < 5000 && !movie->IsEnded(); ++turn) {
        if (movie->GetFrame(bits.data(), 16, 8)) {
            const int index = ColourIndex(bits[0], kFrames);
            EXPECT_GE(index, 0) << std::hex << bits[0];
            // The first and last pixels must agree: the picture is one colour and has to fill the
            // whole buffer.
            EXPECT_EQ(bits[0], bits[16 * 8 - 1]);
            // A picture fetched several times in a row is recorded once, so the strict order check
            // below can hold.
            if (seen.empty() || seen.back() != index) seen.push_back(index);
        }
        audio.Render(mixed.data(), 441);
        for (int16_t s : mixed) heard = heard || s != 0;
        Nap();
    }
    EXPECT_TRUE(movie->IsEnded());
    ASSERT_FALSE(seen.empty());
    // Pictures may be skipped when late, never shown out of order.
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_LT(seen[i - 1], seen[i]);
    EXPECT_EQ(seen.back(), kFrames - 1);
    EXPECT_TRUE(heard);
    movie->Stop();
    movie.reset();
    // Destroying the movie removes its buffer from the device, so sound must not be used from here
    // on.
    EXPECT_TRUE(audio.Buffers().empty());
}

TEST_F(FfmpegMovie, SoundFarAheadOfThePicturesIsKept) {
    // One picture a second: the eight queued pictures hold eight seconds of
    // sound ahead of them, which the decoder must keep, not drop.
    const std::string clip = dir.File("slow.mkv");
    ASSERT_TRUE(plat::WriteTestMovieClip(clip, 8, 8, 10, 1, true));
    auto movie = player->Open(clip);
    ASSERT_NE(movie, nullptr);
    ASSERT_TRUE(movie->Play());
    // Let the decoder run ahead before the device takes any sound.
    for (int i = 0; i < 100; ++i) Nap();
    std::vector<int16_t> mixed(2 * 441);
    int64_t heard = 0;
    // Seven seconds in stereo frames, one less than the eight the queue spans.
    constexpr int64_t kWanted = 7 * 44100;
    for (int turn = 0; turn < 6000 && heard < kWanted; ++turn) {
        audio.Render(mixed.data(), 441);
        // Samples are interleaved left and right; a frame counts once if either is non-zero, so
        // silence rendered for want of data adds nothing.
        for (size_t f = 0; f < mixed.size(); f += 2) heard += mixed[f] != 0 || mixed[f + 1] != 0;
        Nap();
    }
    EXPECT_GE(heard, kWanted) << "seconds heard: " << heard / 44100.0;
}

TEST_F(FfmpegMovie, PicturesWithoutSoundAndWithoutADevice) {
    const std::string clip = dir.File("quiet.mkv");
    ASSERT_TRUE(plat::WriteTestMovieClip(clip, 8, 8, 2, 50, true));
    // The fixture opened the device, so it is closed before Open, which must then manage without a
    // buffer.
    audio.Close();
    auto movie = player->Open(clip);
    ASSERT_NE(movie, nullptr);
    EXPECT_TRUE(audio.Buffers().empty());
    movie->SetVolume(0);  // nothing to set
    ASSERT_TRUE(movie->Play());
    std::vector<uint32_t> bits(8 * 8);
    int pictures = 0;
    for (int turn = 0; turn < 5000 && !movie->IsEnded(); ++turn) {
        if (movie->GetFrame(bits.data(), 8, 8)) ++pictures;
        Nap();
    }
    EXPECT_TRUE(movie->IsEnded());
    // Two pictures at 50 a second last 40 ms and a late one may be skipped, so one is enough.
    EXPECT_GE(pictures, 1);
}

TEST_F(FfmpegMovie, FilesThatDoNotOpen) {
    const std::string clip = dir.File("clip.mkv");
    ASSERT_TRUE(plat::WriteTestMovieClip(clip, 8, 8, 2, 25, false));
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is opened below.
    std::ofstream(dir.File("text.mpg")) << "this is not a movie\n";
    std::ofstream(dir.File("empty.mpg"));
    // A playlist would make the decoder open other files or addresses.
    std::ofstream(dir.File("list.m3u8")) << "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n"
                                         << clip << "\n#EXTINF:1,\nhttp://127.0.0.1:9/clip.mkv\n#EXT-X-ENDLIST\n";
    std::ofstream(dir.File("list.ffconcat")) << "ffconcat version 1.0\nfile 'clip.mkv'\n";
    for (const char* name : {"missing.mpg", "text.mpg", "empty.mpg", "list.m3u8", "list.ffconcat"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(player->Open(dir.File(name)), nullptr);
    }
    // A host path is a file, never an address.
    EXPECT_EQ(player->Open("file:" + clip), nullptr);
    // The same clip opens by its plain path, so the refusal above comes from the prefix and not
    // from the file.
    EXPECT_NE(player->Open(clip), nullptr);
}

TEST(TestMovie, GeneratedClip) {
    TempDir dir;
    // One byte is enough: this player generates its pictures and refuses a missing or empty file.
    std::ofstream(dir.File("a.mpg")) << "x";
    std::ofstream(dir.File("empty.mpg"));
    plat::TestMoviePlayer player;
    player.SetFrameCount(2);
    EXPECT_EQ(player.Open(dir.File("empty.mpg")), nullptr);
    EXPECT_EQ(player.Open(dir.File("none.mpg")), nullptr);
    auto movie = player.Open(dir.File("a.mpg"));
    ASSERT_NE(movie, nullptr);
    uint32_t px[4] = {};
    EXPECT_FALSE(movie->GetFrame(px, 2, 2));  // not playing yet
    movie->Play();
    EXPECT_TRUE(movie->GetFrame(px, 2, 2));
    EXPECT_EQ(px[3], plat::TestMoviePlayer::FrameColour(0));
    EXPECT_FALSE(movie->IsEnded());
    EXPECT_TRUE(movie->GetFrame(px, 2, 2));
    EXPECT_EQ(px[0], plat::TestMoviePlayer::FrameColour(1));
    // The end is reported as soon as the last picture has been handed out, without a further call.
    EXPECT_TRUE(movie->IsEnded());
    EXPECT_FALSE(movie->GetFrame(px, 2, 2));
    movie.reset();
    EXPECT_EQ(player.Log().refused.size(), 2u);
    EXPECT_EQ(player.Log().opened.size(), 1u);
    EXPECT_EQ(player.Log().closes, 1);
    // The two GetFrame calls that returned false, before Play and after the end, are not counted.
    EXPECT_EQ(player.Log().frames, 2);
}

}  // namespace
