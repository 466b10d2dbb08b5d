// A tiny movie encoded here, so tests of the real movie backend need no
// committed media and no outside tool.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <vector>

#include "platform/MovieClip.h"

namespace plat {
namespace {

// Owns everything the muxing needs, so each early return in WriteTestMovieClip releases what was
// made so far. The FFmpeg free functions accept null pointers, so a half-filled Writer is fine
// too.
struct Writer {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    bool opened = false;

    ~Writer() {
        if (format) {
            // avformat_free_context does not close the output file, so it is closed first, and
            // only if avio_open succeeded.
            if (opened) avio_closep(&format->pb);
            avformat_free_context(format);
        }
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        av_packet_free(&packet);
        av_frame_free(&frame);
    }

    // Hands one frame to an encoder, or null to flush it, and writes each packet that comes out.
    // One frame may give no packet or several, so the loop runs until the encoder has nothing
    // ready.
    bool Send(AVCodecContext* ctx, AVStream* stream, const AVFrame* f) {
        if (avcodec_send_frame(ctx, f) < 0) return false;
        while (avcodec_receive_packet(ctx, packet) >= 0) {
            // The encoder counts in its own time base and the muxer may have chosen another for
            // the stream. At 25 fps, pts 3 becomes 120 in a stream that counts milliseconds.
            av_packet_rescale_ts(packet, ctx->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(format, packet) < 0) return false;
        }
        return true;
    }
};

}  // namespace

uint32_t ClipColour(int index) {
    static const uint32_t kColours[] = {0xFFC02020u, 0xFF20C020u, 0xFF2020C0u, 0xFFC0C020u, 0xFF20C0C0u, 0xFFC020C0u};
    // The colours repeat after six, so index 6 gives the first again. The cast keeps a negative
    // index inside the table.
    return kColours[static_cast<unsigned>(index) % (sizeof kColours / sizeof kColours[0])];
}

bool WriteTestMovieClip(const std::string& hostPath, int width, int height, int frames, int fps, bool sound) {
    if (width <= 0 || height <= 0 || frames <= 0 || fps <= 0) return false;
    Writer w;
    if (!w.packet || !w.frame) return false;
    if (avformat_alloc_output_context2(&w.format, nullptr, "matroska", hostPath.c_str()) < 0) return false;

    const AVCodec* vcodec = avcodec_find_encoder(AV_CODEC_ID_FFV1);
    if (!vcodec || !(w.video = avcodec_alloc_context3(vcodec))) return false;
    w.video->width = width;
    w.video->height = height;
    w.video->pix_fmt = AV_PIX_FMT_YUV444P;
    w.video->time_base = AVRational{1, fps};
    w.video->framerate = AVRational{fps, 1};
    // Must be set before avcodec_open2, so that the codec's setup data is ready for the container
    // header when the parameters are copied below.
    if (w.format->oformat->flags & AVFMT_GLOBALHEADER) w.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(w.video, vcodec, nullptr) < 0) return false;
    if (!(w.videoStream = avformat_new_stream(w.format, nullptr))) return false;
    // Only a wish: avformat_write_header may replace it, which is why Send rescales.
    w.videoStream->time_base = w.video->time_base;
    if (avcodec_parameters_from_context(w.videoStream->codecpar, w.video) < 0) return false;

    constexpr int kRate = 22050, kChunk = 1024;
    if (sound) {
        const AVCodec* acodec = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
        if (!acodec || !(w.audio = avcodec_alloc_context3(acodec))) return false;
        w.audio->sample_fmt = AV_SAMPLE_FMT_S16;
        w.audio->sample_rate = kRate;
        av_channel_layout_default(&w.audio->ch_layout, 1);
        w.audio->time_base = AVRational{1, kRate};
        if (avcodec_open2(w.audio, acodec, nullptr) < 0) return false;
        if (!(w.audioStream = avformat_new_stream(w.format, nullptr))) return false;
        w.audioStream->time_base = w.audio->time_base;
        if (avcodec_parameters_from_context(w.audioStream->codecpar, w.audio) < 0) return false;
    }

    if (avio_open(&w.format->pb, hostPath.c_str(), AVIO_FLAG_WRITE) < 0) return false;
    w.opened = true;
    // Both streams must exist by now, as the header describes them.
    if (avformat_write_header(w.format, nullptr) < 0) return false;

    SwsContext* toYuv = sws_getContext(width, height, AV_PIX_FMT_BGRA, width, height, AV_PIX_FMT_YUV444P, SWS_POINT,
                                       nullptr, nullptr, nullptr);
    if (!toYuv) return false;
    std::vector<uint32_t> bgra(static_cast<size_t>(width) * static_cast<size_t>(height));
    // From here failures go through ok instead of a return, so that toYuv is freed after the loop.
    bool ok = true;
    for (int i = 0; i < frames && ok; ++i) {
        // The encoder may still hold the last picture's buffer, so each picture gets a new one.
        // Format and size must be set again before av_frame_get_buffer, since the unref resets
        // them.
        av_frame_unref(w.frame);
        w.frame->format = AV_PIX_FMT_YUV444P;
        w.frame->width = width;
        w.frame->height = height;
        ok = av_frame_get_buffer(w.frame, 0) >= 0;
        if (!ok) break;
        std::fill(bgra.begin(), bgra.end(), ClipColour(i));
        const uint8_t* src[4] = {reinterpret_cast<const uint8_t*>(bgra.data()), nullptr, nullptr, nullptr};
        const int stride[4] = {width * 4, 0, 0, 0};
        sws_scale(toYuv, src, stride, 0, height, w.frame->data, w.frame->linesize);
        // Counted in units of 1/fps, so the picture number is its time.
        w.frame->pts = i;
        ok = w.Send(w.video, w.videoStream, w.frame);
    }
    sws_freeContext(toYuv);
    // The encoder may hold back packets; the null frame brings them out before the trailer.
    if (ok) ok = w.Send(w.video, w.videoStream, nullptr);

    if (ok && sound) {
        // A 440 Hz tone as long as the pictures.
        const int total = kRate * frames / fps;
        // The last chunk may be shorter: 10 pictures at 25 fps need 8820 samples, which is 8
        // chunks of 1024 and one of 628.
        for (int at = 0; at < total && ok; at += kChunk) {
            av_frame_unref(w.frame);
            w.frame->format = AV_SAMPLE_FMT_S16;
            w.frame->sample_rate = kRate;
            w.frame->nb_samples = std::min(kChunk, total - at);
            av_channel_layout_default(&w.frame->ch_layout, 1);
            ok = av_frame_get_buffer(w.frame, 0) >= 0;
            if (!ok) break;
            auto* samples = reinterpret_cast<int16_t*>(w.frame->data[0]);
            for (int s = 0; s < w.frame->nb_samples; ++s)
                samples[s] = static_cast<int16_t>(8000.0 * std::sin(2.0 * M_PI * 440.0 * (at + s) / kRate));
            // The audio time base is 1/kRate, so the sample position is the time.
            w.frame->pts = at;
            ok = w.Send(w.audio, w.audioStream, w.frame);
        }
        if (ok) ok = w.Send(w.audio, w.audioStream, nullptr);
    }
    // Written only after both encoders are flushed, since no packet may follow the trailer. The
    // file itself is closed by ~Writer on return.
    if (ok) ok = av_write_trailer(w.format) >= 0;
    return ok;
}

}  // namespace plat
