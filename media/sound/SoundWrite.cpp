/*
 * Encodes interleaved 16-bit samples into complete sound files held in memory. EncodeWave writes a
 * fixed header and copies the samples after it; EncodeOgg passes them through the Vorbis encoder
 * and collects the Ogg pages as they fill. The two share no state.
 */
#include "media/sound/SoundWrite.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

#include "base/LittleEndian.h"

using le::PutU16;
using le::PutU32;

std::vector<uint8_t> EncodeWave(const std::vector<int16_t>& samples, int channels, uint32_t rate) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    const uint16_t blockAlign = static_cast<uint16_t>(channels * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own 8-byte chunk header, so it is the 44 header bytes less 8,
    // plus the data. 200 samples make 400 data bytes, a RIFF size of 436 and a file of 444 bytes.
    PutU32(out, 36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutU32(out, 16);
    PutU16(out, 1);  // PCM
    PutU16(out, static_cast<uint16_t>(channels));
    PutU32(out, rate);
    PutU32(out, rate * blockAlign);
    PutU16(out, blockAlign);
    PutU16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutU32(out, dataBytes);
    for (int16_t s : samples) PutU16(out, static_cast<uint16_t>(s));
    return out;
}

std::vector<uint8_t> EncodeOgg(const std::vector<int16_t>& samples, int channels, uint32_t rate, float quality) {
    std::vector<uint8_t> out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, static_cast<long>(rate), quality) != 0) {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1234);  // a fixed serial number: the same bytes every time
    ogg_packet header, comm, code;
    // Vorbis needs these three header packets first and in this order. They are flushed to pages
    // of their own so that audio begins on a new page.
    vorbis_analysis_headerout(&vd, &vc, &header, &comm, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comm);
    ogg_stream_packetin(&os, &code);
    ogg_page og;
    // A page points into memory owned by the stream state, so its bytes are copied out before the
    // next libogg call.
    auto putPage = [&](const ogg_page& page) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    while (ogg_stream_flush(&os, &og) != 0) putPage(og);

    // A frame is one sample per channel, so channels must not be 0; leftover samples short of a
    // full frame are dropped.
    const size_t frames = samples.size() / channels;
    size_t done = 0;
    bool eos = false;
    while (!eos) {
        // 2500 frames go in as 1024, 1024 and 452; the next pass gets 0, which tells the encoder
        // that the input is over.
        const size_t n = std::min<size_t>(1024, frames - done);
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i) {
                for (int c = 0; c < channels; ++c) buf[c][i] = samples[(done + i) * channels + c] / 32768.0f;
            }
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            done += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og) != 0) {
                    putPage(og);
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
        // Ends the loop even if no page carried the end mark, after writing out what the stream
        // still holds.
        if (n == 0 && !eos) {
            while (ogg_stream_flush(&os, &og) != 0) {
                putPage(og);
                if (ogg_page_eos(&og)) eos = true;
            }
            eos = true;
        }
    }
    // Cleared in reverse order of setup, because the block refers to the DSP state and that state
    // to vi.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}
