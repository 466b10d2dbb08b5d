// The real movie backend: a demuxer over our own file (no protocol is ever
// used, and any reference to another file is refused), the picture and sound
// decoders on a thread of their own, pictures converted to BGRA and queued with
// their times, sound converted to 44100 Hz 16-bit stereo and streamed into a
// looping buffer of the audio service.  The movie clock is the time since
// Play; the picture due at that time is handed out, scaled to the size asked.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/Audio.h"
#include "platform/Movie.h"

namespace plat {
namespace {

constexpr int kOutRate = 44100;
constexpr uint32_t kOutFrameBytes = 4;                      // 16-bit stereo
// 44100 x 4 = 176400 bytes.
constexpr uint32_t kRingBytes = kOutRate * kOutFrameBytes;  // one second of sound
constexpr size_t kMaxQueuedPictures = 8;
// Two seconds, 352800 bytes, held in memory on top of what the ring already contains.
constexpr size_t kMaxPendingSound = 2 * kRingBytes;  // beyond this the decoder waits for the device
constexpr int kIoBufferSize = 32768;
// A tenth of a second, 17640 bytes.
constexpr int64_t kLowWaterBytes = kRingBytes / 10;  // silence keeps this far ahead

// The monotonic clock is used so that a change of the system time cannot make the movie jump or
// stall.
int64_t NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// One decoded picture, rows top-down without padding. ms counts from the movie's first picture,
// not from the file's own time origin.
struct Picture {
    int64_t ms = 0;
    int width = 0, height = 0;
    std::vector<uint32_t> bgra;
};

// Reads through our own file handle only.
int ReadPacket(void* opaque, uint8_t* buf, int size) {
    const size_t n = std::fread(buf, 1, static_cast<size_t>(size), static_cast<FILE*>(opaque));
    // A short read is fine, but zero must be reported as AVERROR_EOF. A read error ends the movie
    // in the same way as the end of the file.
    return n == 0 ? AVERROR_EOF : static_cast<int>(n);
}

int64_t SeekFile(void* opaque, int64_t offset, int whence) {
    FILE* f = static_cast<FILE*>(opaque);
    // A question about the size, not a seek: the position is put back afterwards, or the demuxer's
    // next read would come from the end of the file.
    if (whence & AVSEEK_SIZE) {
        const off_t here = ftello(f);
        if (fseeko(f, 0, SEEK_END) != 0) return -1;
        const off_t size = ftello(f);
        fseeko(f, here, SEEK_SET);
        return size;
    }
    // AVSEEK_FORCE is only a hint added to whence, and fseeko would not understand it.
    whence &= ~AVSEEK_FORCE;
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return -1;
    if (fseeko(f, static_cast<off_t>(offset), whence) != 0) return -1;
    return ftello(f);
}

// A movie never opens another file or address (playlists, references).
int RefuseOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

// Works on two threads. The worker runs Run, which decodes and feeds the sound ring, while the
// caller starts, stops and takes pictures; they meet in the fields under m_mutex. Open must
// succeed before the other methods are used, and it is called once.
class FfmpegMovie : public IMovie {
public:
    ~FfmpegMovie() override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bQuit = true;
        }
        // The worker uses nearly all that is released below, so it must have ended first. The join
        // happens outside the lock because Run needs the mutex to see m_bQuit.
        if (m_worker.joinable()) m_worker.join();
        if (m_pSound) m_pSound->Stop();
        m_pSound.reset();
        sws_freeContext(m_pShowScaler);
        sws_freeContext(m_pPictureScaler);
        swr_free(&m_pResampler);
        avcodec_free_context(&m_pVideo);
        avcodec_free_context(&m_pAudio);
        avformat_close_input(&m_pFormat);
        if (m_pIo) {
            // The buffer is freed through the context, since FFmpeg may have replaced the one
            // given in Open, and avio_context_free does not free it.
            av_freep(&m_pIo->buffer);
            avio_context_free(&m_pIo);
        }
        // Closed after m_pIo is gone, since that reads through this handle.
        if (m_pFile) std::fclose(m_pFile);
    }

    // Returns false at the first failure and leaves the cleanup to the destructor, which copes
    // with a movie that is only partly set up.
    bool Open(const std::string& hostPath) {
        m_pFile = std::fopen(hostPath.c_str(), "rb");
        if (!m_pFile) return false;
        auto* ioBuffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
        if (!ioBuffer) return false;
        m_pIo = avio_alloc_context(ioBuffer, kIoBufferSize, 0, m_pFile, ReadPacket, nullptr, SeekFile);
        if (!m_pIo) {
            // Until m_pIo exists nothing else owns the buffer, so it is freed by hand here.
            av_free(ioBuffer);
            return false;
        }
        m_pFormat = avformat_alloc_context();
        if (!m_pFormat) return false;
        m_pFormat->pb = m_pIo;
        // Tells avformat_close_input to leave pb alone; the destructor frees it.
        m_pFormat->flags |= AVFMT_FLAG_CUSTOM_IO;
        m_pFormat->io_open = RefuseOpen;
        AVDictionary* options = nullptr;
        av_dict_set(&options, "protocol_whitelist", "file", 0);
        const int opened = avformat_open_input(&m_pFormat, "", nullptr, &options);
        // FFmpeg leaves the options it did not use in the dictionary, so it is freed on success
        // and on failure.
        av_dict_free(&options);
        if (opened < 0) return false;  // m_pFormat is freed and null
        if (avformat_find_stream_info(m_pFormat, nullptr) < 0) return false;

        m_nVideo = OpenDecoder(AVMEDIA_TYPE_VIDEO, &m_pVideo);
        m_nAudio = OpenDecoder(AVMEDIA_TYPE_AUDIO, &m_pAudio);
        if (m_nVideo < 0 && m_nAudio < 0) return false;
        if (m_nVideo >= 0) {
            m_nWidth = m_pVideo->width;
            m_nHeight = m_pVideo->height;
            if (m_nWidth <= 0 || m_nHeight <= 0) return false;
        }
        if (m_nAudio >= 0 && !OpenSound()) {
            // Sound that cannot be set up does not fail the movie. With m_nAudio at -1, Run passes
            // over the sound packets.
            avcodec_free_context(&m_pAudio);
            m_nAudio = -1;
        }
        // Started last: the worker uses the decoders, the resampler and the sound buffer without a
        // lock, so they must be complete and stay in place until the join.
        m_worker = std::thread([this] { Run(); });
        return true;
    }

    int Width() const override { return m_nWidth; }
    int Height() const override { return m_nHeight; }

    bool Play() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A second Play while playing must not move the start time, or the time already run would
        // be lost.
        if (!m_bPlaying) {
            m_nStartMs = NowMs();
            m_bPlaying = true;
        }
        if (m_pSound) m_pSound->Play(0, AUDIO_PLAY_LOOPING);
        return true;
    }

    void Stop() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_bPlaying) {
            // Only playing time counts. Play at 1000, Stop at 1500 and Play again at 9000 make the
            // clock read 600 at 9100.
            m_nElapsedMs += NowMs() - m_nStartMs;
            m_bPlaying = false;
        }
        if (m_pSound) m_pSound->Stop();
    }

    bool IsEnded() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        // All three are needed: nothing more will be decoded, each picture has been taken, and the
        // clock has passed the end of the last picture and sound. Pictures leave the queue only
        // through GetFrame, so a movie with pictures ends only for a caller that keeps asking for
        // them.
        return m_bDrained && m_pictures.empty() && ClockMs() >= m_nEndMs;
    }

    bool GetFrame(uint32_t* bits, int width, int height) override {
        if (!bits || width <= 0 || height <= 0) return false;
        Picture picture;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            const int64_t now = ClockMs();
            bool found = false;
            // A late caller skips ahead: with pictures at 0, 40 and 80 and the clock at 90, all
            // three leave the queue and the one at 80 is shown. Taking them out also makes room
            // for the decoder.
            while (!m_pictures.empty() && m_pictures.front().ms <= now) {
                picture = std::move(m_pictures.front());
                m_pictures.pop_front();
                found = true;
            }
            if (!found) return false;
        }
        // Scaling runs after the lock is released, so the decoder is not held up. The context is
        // reused while the sizes stay the same and rebuilt when the caller asks for another size.
        m_pShowScaler = sws_getCachedContext(m_pShowScaler, picture.width, picture.height, AV_PIX_FMT_BGRA, width,
                                             height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!m_pShowScaler) return false;
        const uint8_t* src[4] = {reinterpret_cast<const uint8_t*>(picture.bgra.data()), nullptr, nullptr, nullptr};
        const int srcStride[4] = {picture.width * 4, 0, 0, 0};
        uint8_t* dst[4] = {reinterpret_cast<uint8_t*>(bits), nullptr, nullptr, nullptr};
        const int dstStride[4] = {width * 4, 0, 0, 0};
        return sws_scale(m_pShowScaler, src, srcStride, 0, picture.height, dst, dstStride) > 0;
    }

    void SetVolume(int32_t volume) override {
        if (m_pSound) m_pSound->SetVolume(std::clamp(volume, AUDIO_VOLUME_MIN, AUDIO_VOLUME_MAX));
    }

private:
    // Opens a decoder for the stream FFmpeg rates best of this type. Returns the stream index and
    // sets *out, or returns -1 and leaves *out as it was. Index 0 is a valid stream, so callers
    // must test for below zero.
    int OpenDecoder(AVMediaType type, AVCodecContext** out) {
        const AVCodec* codec = nullptr;
        const int index = av_find_best_stream(m_pFormat, type, -1, -1, &codec, 0);
        if (index < 0 || !codec) return -1;
        AVCodecContext* ctx = avcodec_alloc_context3(codec);
        if (!ctx) return -1;
        if (avcodec_parameters_to_context(ctx, m_pFormat->streams[index]->codecpar) < 0 ||
            avcodec_open2(ctx, codec, nullptr) < 0) {
            avcodec_free_context(&ctx);
            return -1;
        }
        *out = ctx;
        return index;
    }

    bool OpenSound() {
        // Some files give only a channel count. The resampler needs a real layout, so the usual
        // one for that count is taken, with mono as the least.
        AVChannelLayout in{};
        if (m_pAudio->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || m_pAudio->ch_layout.nb_channels <= 0)
            av_channel_layout_default(&in, std::max(m_pAudio->ch_layout.nb_channels, 1));
        else if (av_channel_layout_copy(&in, &m_pAudio->ch_layout) < 0)
            return false;
        AVChannelLayout stereo{};
        av_channel_layout_default(&stereo, 2);
        const int made = swr_alloc_set_opts2(&m_pResampler, &stereo, AV_SAMPLE_FMT_S16, kOutRate, &in,
                                             m_pAudio->sample_fmt, m_pAudio->sample_rate, 0, nullptr);
        // The resampler keeps copies of the layouts, so both can be released here.
        av_channel_layout_uninit(&in);
        av_channel_layout_uninit(&stereo);
        if (made < 0 || m_pAudio->sample_rate <= 0 || swr_init(m_pResampler) < 0) return false;
        WaveFormat format;
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = 2;
        format.nSamplesPerSec = kOutRate;
        format.wBitsPerSample = 16;
        format.nBlockAlign = kOutFrameBytes;
        format.nAvgBytesPerSec = kOutRate * kOutFrameBytes;
        // Without an audio device the movie plays without its sound.
        return Succeeded(
                   GetAudio().CreateBuffer(format, kRingBytes, AUDIO_CTRL_VOLUME | AUDIO_GLOBAL_FOCUS, &m_pSound)) &&
               m_pSound;
    }

    // Whether the decoder waits: enough pictures queued, or enough sound
    // waiting for the device.  Sound is never dropped to keep up with the
    // pictures (a slow clip, an audio-only file, sound that outlasts the
    // pictures would lose it); the caller holds the lock.
    bool Full() const { return m_pictures.size() >= kMaxQueuedPictures || m_pending.size() >= kMaxPendingSound; }

    // The movie clock in milliseconds; the caller holds the lock.
    int64_t ClockMs() const { return m_nElapsedMs + (m_bPlaying ? NowMs() - m_nStartMs : 0); }

    // The worker's loop. Each pass feeds the sound ring and then reads at most one packet, so the
    // ring is served regularly even while much is being decoded. It keeps running after the end of
    // the file, because sound still waiting must reach the device and silence must follow it.
    void Run() {
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        bool eof = false;
        while (packet && frame) {
            bool idle;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_bQuit) break;
                idle = eof || Full();
            }
            // Naps 5 ms when there is nothing to decode, instead of spinning.
            if (idle) {
                const timespec nap{0, 5 * 1000 * 1000};
                nanosleep(&nap, nullptr);
            }
            FeedSound();
            if (eof) continue;
            bool full;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                // Asked again, because FeedSound may have moved waiting sound to the device and
                // the caller may have taken pictures since the first look.
                full = Full();
            }
            if (full) continue;
            // Reading and decoding happen outside the lock, so a slow file does not block GetFrame
            // or Stop.
            const int read = av_read_frame(m_pFormat, packet);
            if (read < 0) {
                // The end (or an unreadable rest): what the decoders still hold comes out.
                if (m_pVideo) Decode(m_pVideo, nullptr, frame);
                if (m_pAudio) Decode(m_pAudio, nullptr, frame);
                eof = true;
                std::lock_guard<std::mutex> lock(m_mutex);
                // Set only after both decoders are emptied; earlier, IsEnded could answer true
                // with the last pictures still to come.
                m_bDrained = true;
                continue;
            }
            if (packet->stream_index == m_nVideo)
                Decode(m_pVideo, packet, frame);
            else if (packet->stream_index == m_nAudio)
                Decode(m_pAudio, packet, frame);
            av_packet_unref(packet);
        }
        av_frame_free(&frame);
        av_packet_free(&packet);
    }

    // Sends one packet, or null to flush, and takes out each frame that is ready. Emptying the
    // decoder every time keeps it able to accept the next packet.
    void Decode(AVCodecContext* ctx, const AVPacket* packet, AVFrame* frame) {
        // A packet the decoder refuses is skipped; the movie goes on.
        if (avcodec_send_packet(ctx, packet) < 0 && packet) return;
        while (avcodec_receive_frame(ctx, frame) >= 0) {
            if (ctx == m_pVideo)
                TakePicture(frame);
            else
                TakeSound(frame);
            av_frame_unref(frame);
        }
    }

    void TakePicture(const AVFrame* frame) {
        const AVStream* stream = m_pFormat->streams[m_nVideo];
        const int64_t ts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
        int64_t ms = ts == AV_NOPTS_VALUE ? m_nLastPictureMs + m_nPictureStepMs
                                          : av_rescale_q(ts, stream->time_base, AVRational{1, 1000});
        // The first picture defines time zero: file times of 1000 and 1040 ms become 0 and 40.
        if (m_nFirstPictureMs == AV_NOPTS_VALUE) m_nFirstPictureMs = ms;
        ms -= m_nFirstPictureMs;
        Picture picture;
        picture.width = frame->width;
        picture.height = frame->height;
        picture.ms = ms;
        if (picture.width <= 0 || picture.height <= 0) return;
        picture.bgra.resize(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height));
        // The stream may change size or format midway; the context is then rebuilt, and otherwise
        // reused.
        m_pPictureScaler = sws_getCachedContext(m_pPictureScaler, frame->width, frame->height,
                                                static_cast<AVPixelFormat>(frame->format), frame->width, frame->height,
                                                AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!m_pPictureScaler) return;
        uint8_t* dst[4] = {reinterpret_cast<uint8_t*>(picture.bgra.data()), nullptr, nullptr, nullptr};
        const int dstStride[4] = {picture.width * 4, 0, 0, 0};
        if (sws_scale(m_pPictureScaler, frame->data, frame->linesize, 0, frame->height, dst, dstStride) <= 0) return;
        // Only a step forward updates the step; pictures with equal or falling times leave it as
        // it was.
        if (ms > m_nLastPictureMs && m_nLastPictureMs >= 0) m_nPictureStepMs = ms - m_nLastPictureMs;
        m_nLastPictureMs = ms;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pictures.push_back(std::move(picture));
        // The last picture stays up for one step: at 960 ms with a step of 40, the movie ends at
        // 1000.
        m_nEndMs = std::max(m_nEndMs, ms + m_nPictureStepMs);
    }

    void TakeSound(const AVFrame* frame) {
        if (!m_pResampler || !m_pSound) return;
        // An upper limit that includes samples the resampler still holds; the buffer is cut to the
        // real count after the conversion.
        const int outSamples = swr_get_out_samples(m_pResampler, frame->nb_samples);
        if (outSamples <= 0) return;
        std::vector<uint8_t> out(static_cast<size_t>(outSamples) * kOutFrameBytes);
        uint8_t* dst[1] = {out.data()};
        const int got = swr_convert(m_pResampler, dst, outSamples, const_cast<const uint8_t**>(frame->extended_data),
                                    frame->nb_samples);
        if (got <= 0) return;
        out.resize(static_cast<size_t>(got) * kOutFrameBytes);
        m_nSoundSamples += got;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pending.insert(m_pending.end(), out.begin(), out.end());
        // The sound's end follows from the samples produced, not from file times: 66150 samples
        // end at 1500 ms.
        m_nEndMs = std::max(m_nEndMs, m_nSoundSamples * 1000 / kOutRate);
    }

    // Tops the ring up behind the play cursor: sound while there is some,
    // silence after it, so a looping ring never plays old sound again.
    void FeedSound() {
        if (!m_pSound) return;
        uint32_t play = 0, write = 0;
        if (Failed(m_pSound->GetCurrentPosition(&play, &write))) return;
        // The cursor wraps, so the distance is taken modulo the ring: from 176000 to 400 is 800
        // bytes. This holds only while less than a full second passes between two calls, as a
        // whole lap would count as nothing.
        m_nPlayed += (play + kRingBytes - m_nLastPlay) % kRingBytes;
        m_nLastPlay = play;
        const int64_t queued = m_nWritten - m_nPlayed;
        // One sample frame stays free, so the write position never catches up with the play cursor
        // from behind. With 100000 bytes queued, 76396 may be written.
        const int64_t room = static_cast<int64_t>(kRingBytes) - std::max<int64_t>(queued, 0) - kOutFrameBytes;
        // Sound as far as there is room; silence only to keep a little ahead
        // of the cursor when the sound is late or over.
        int64_t want;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            want = static_cast<int64_t>(m_pending.size());
        }
        // With no sound waiting and 10000 bytes queued, 7640 bytes of silence are wanted; with
        // 20000 queued, none.
        want = std::max(want, kLowWaterBytes - std::max<int64_t>(queued, 0));
        want = std::min(want, room);
        // Skips writes below 256 bytes. A shorter tail of sound is not lost: as the queue drains,
        // the low water mark asks for more and takes the tail along.
        if (want < static_cast<int64_t>(kOutFrameBytes) * 64) return;
        // Rounded down to whole sample frames, or left and right would change places.
        const uint32_t bytes = static_cast<uint32_t>(want) / kOutFrameBytes * kOutFrameBytes;
        void* p1 = nullptr;
        void* p2 = nullptr;
        uint32_t n1 = 0, n2 = 0;
        const uint32_t at = static_cast<uint32_t>(m_nWritten % kRingBytes);
        if (Failed(m_pSound->Lock(at, bytes, &p1, &n1, &p2, &n2))) return;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            size_t taken = 0;
            // The span to write may come in two parts, and taken carries the place in the sound
            // from one to the next. With 600 bytes waiting and a part of 1000, 600 are copied and
            // 400 become zero, which is silence in 16-bit sound.
            auto fill = [&](void* p, uint32_t n) {
                if (!p) return;
                const size_t real = std::min<size_t>(n, m_pending.size() - taken);
                if (real > 0) std::memcpy(p, m_pending.data() + taken, real);
                std::memset(static_cast<uint8_t*>(p) + real, 0, n - real);
                taken += real;
            };
            fill(p1, n1);
            fill(p2, n2);
            m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(taken));
        }
        m_pSound->Unlock(p1, n1, p2, n2);
        // Counts what was granted, sound and silence alike, since both move the write position.
        m_nWritten += n1 + n2;
    }

    FILE* m_pFile = nullptr;
    AVIOContext* m_pIo = nullptr;
    AVFormatContext* m_pFormat = nullptr;
    AVCodecContext* m_pVideo = nullptr;
    AVCodecContext* m_pAudio = nullptr;
    int m_nVideo = -1, m_nAudio = -1;
    int m_nWidth = 0, m_nHeight = 0;         // the picture size at the start
    SwsContext* m_pPictureScaler = nullptr;  // decode thread: decoded picture -> BGRA
    SwsContext* m_pShowScaler = nullptr;     // caller's thread: BGRA -> the size asked
    SwrContext* m_pResampler = nullptr;
    std::unique_ptr<IAudioBuffer> m_pSound;

    // Decode thread only.
    int64_t m_nFirstPictureMs = AV_NOPTS_VALUE;
    // Below zero means no picture has come yet, so no step is measured from it.
    int64_t m_nLastPictureMs = -1;
    // Used until two picture times give a real distance.
    int64_t m_nPictureStepMs = 40;
    int64_t m_nSoundSamples = 0;
    // Running totals in bytes, not ring positions; their difference is what is still queued for
    // the device.
    int64_t m_nWritten = 0, m_nPlayed = 0;
    uint32_t m_nLastPlay = 0;

    // Shared, under m_mutex.
    std::mutex m_mutex;
    std::deque<Picture> m_pictures;
    std::vector<uint8_t> m_pending;
    // The latest end of a picture or sound decoded so far; final only once m_bDrained is set.
    int64_t m_nEndMs = 0;
    bool m_bDrained = false;
    bool m_bQuit = false;
    bool m_bPlaying = false;
    // When the current run began, and the playing time of the runs before it.
    int64_t m_nStartMs = 0, m_nElapsedMs = 0;

    std::thread m_worker;
};

class FfmpegMoviePlayer : public IMoviePlayer {
public:
    // The log level belongs to the whole process, so this quiets other uses of FFmpeg too.
    FfmpegMoviePlayer() { av_log_set_level(AV_LOG_FATAL); }
    bool Available() const override { return true; }
    std::unique_ptr<IMovie> Open(const std::string& hostPath) override {
        auto movie = std::make_unique<FfmpegMovie>();
        if (!movie->Open(hostPath)) return nullptr;
        return movie;
    }
};

}  // namespace

std::unique_ptr<IMoviePlayer> CreateFfmpegMoviePlayer() { return std::make_unique<FfmpegMoviePlayer>(); }

}  // namespace plat
