/*
 * Makes small sound files in memory for the decoders to read. For a wave, samples from Sine pass
 * through PcmBytes into MakeWave, which wraps them in RIFF chunks; for SShd, SShdToneFrames packs
 * a tone with SShdFrame and MakeSShd puts the header in front. EncodeOgg takes the samples
 * directly, and WriteFile puts any of these byte vectors on disk. The functions share no state,
 * and the wave options can make a header disagree with its contents.
 */
#include "SoundFixtures.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/LittleEndian.h"
#include "media/sound/SoundWrite.h"

namespace fixture {

namespace {

using le::PutU16;
using le::PutU32;

// Takes exactly four characters with no terminator, so id must have at least that many.
void PutId(std::vector<uint8_t>& out, const char* id) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(id[i]));
}

// spec is a four-character id, one separator of any kind, then the payload. "LIST:abc" gives the
// id, a size of 3, the three bytes and a zero.
void PutChunk(std::vector<uint8_t>& out, const std::string& spec) {
    const std::string id = spec.substr(0, 4);
    const std::string payload = spec.size() > 5 ? spec.substr(5) : "";
    PutId(out, id.c_str());
    PutU32(out, static_cast<uint32_t>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    // RIFF chunks start on even offsets; the pad byte is not counted in the size.
    if (payload.size() & 1) out.push_back(0);
}

}  // namespace

// Every channel of a frame gets the same value. amplitude must stay within the 16-bit range, since
// the result is cast without clamping. At 441 Hz and a rate of 44100 a period is 100 frames, with
// the peak at frame 25.
std::vector<int16_t> Sine(double hz, uint32_t rate, uint32_t frames, int channels, double amplitude) {
    std::vector<int16_t> out;
    out.reserve(static_cast<size_t>(frames) * channels);
    for (uint32_t i = 0; i < frames; ++i) {
        const double v = amplitude * std::sin(2.0 * M_PI * hz * i / rate);
        for (int c = 0; c < channels; ++c) out.push_back(static_cast<int16_t>(std::lround(v)));
    }
    return out;
}

std::vector<uint8_t> PcmBytes(const std::vector<int16_t>& samples, int bits) {
    std::vector<uint8_t> out;
    for (int16_t s : samples) {
        if (bits == 8) {
            // 8-bit wave samples are unsigned around 128: -32768 becomes 0, 0 becomes 128 and
            // 32767 becomes 255.
            out.push_back(static_cast<uint8_t>((s >> 8) + 128));
        } else {
            PutU16(out, static_cast<uint16_t>(s));
        }
    }
    return out;
}

// The 22 extra bytes carry the real format code at the start of the GUID, as the tag itself only
// says "extensible". With their length word they make a fmt chunk of 40 bytes.
WaveOptions ExtensibleWave(uint8_t code) {
    WaveOptions o;
    o.formatTag = 0xFFFE;
    // valid bits, channel mask, then the GUID {code}-0000-0010-8000-00AA00389B71
    o.formatExtra = {16,   0,    3,    0,    0,    0,    code, 0,    0,    0,    0x00,
                     0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    return o;
}

std::vector<uint8_t> MakeWave(uint16_t channels, uint32_t rate, uint16_t bits, const std::vector<uint8_t>& pcm,
                              const WaveOptions& o) {
    std::vector<uint8_t> body;
    PutId(body, "WAVE");
    for (const auto& c : o.chunksBeforeFmt) PutChunk(body, c);
    std::vector<uint8_t> fmt;
    // Bytes in one frame over all channels: stereo at 16 bits gives 4, so 44100 Hz is 176400 bytes
    // a second.
    const uint16_t align = static_cast<uint16_t>(channels * (bits / 8));
    PutU16(fmt, o.formatTag);
    PutU16(fmt, channels);
    PutU32(fmt, rate);
    PutU32(fmt, rate * align);
    PutU16(fmt, align);
    PutU16(fmt, bits);
    // Plain PCM keeps the 16-byte form and ignores formatExtra; other tags get the length word
    // even when there are no extra bytes.
    if (o.formatTag != 1) {
        PutU16(fmt, static_cast<uint16_t>(o.formatExtra.size()));
        fmt.insert(fmt.end(), o.formatExtra.begin(), o.formatExtra.end());
    }
    PutId(body, "fmt ");
    // An override changes only the stated size, not the bytes that follow; 0 means the true size.
    PutU32(body, o.fmtSizeOverride ? o.fmtSizeOverride : static_cast<uint32_t>(fmt.size()));
    body.insert(body.end(), fmt.begin(), fmt.end());
    if (fmt.size() & 1) body.push_back(0);
    for (const auto& c : o.chunksBeforeData) PutChunk(body, c);
    PutId(body, "data");
    PutU32(body, o.dataSizeOverride ? o.dataSizeOverride : static_cast<uint32_t>(pcm.size()));
    body.insert(body.end(), pcm.begin(), pcm.end());
    std::vector<uint8_t> out;
    PutId(out, "RIFF");
    // Counts "WAVE" and all after it, but not the eight bytes of id and size.
    PutU32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Packs one 16-byte frame: two header bytes, then 28 four-bit samples, the earlier one in the low
// half. Samples 1 and 2 make 0x21. Missing samples stay zero and those past 28 are dropped.
std::vector<uint8_t> SShdFrame(int shift, int filter, int flag, const std::vector<int>& nibbles) {
    std::vector<uint8_t> f(16, 0);
    f[0] = static_cast<uint8_t>((shift & 0x0F) | ((filter & 0x0F) << 4));
    f[1] = static_cast<uint8_t>(flag);
    for (size_t i = 0; i < 28 && i < nibbles.size(); ++i) {
        const uint8_t n = static_cast<uint8_t>(nibbles[i] & 0x0F);
        f[2 + i / 2] |= (i & 1) ? static_cast<uint8_t>(n << 4) : n;
    }
    return f;
}

// The frames are appended as given, so for more than one channel the caller must already have
// arranged them by interleave.
std::vector<uint8_t> MakeSShd(uint32_t rate, uint32_t channels, uint32_t interleave,
                              const std::vector<uint8_t>& frames) {
    std::vector<uint8_t> out;
    PutId(out, "SShd");
    PutU32(out, 0x18);
    PutU32(out, 0x10);
    PutU32(out, rate);
    PutU32(out, channels);
    PutU32(out, interleave);
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, 0);
    out.insert(out.end(), frames.begin(), frames.end());
    return out;
}

std::vector<uint8_t> SShdToneFrames(uint32_t frames, int shift) {
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(frames) * 16);
    // Runs on across frames, so the sine has no jump at a frame border.
    uint32_t t = 0;
    for (uint32_t f = 0; f < frames; ++f) {
        std::vector<int> nibbles(28);
        for (int i = 0; i < 28; ++i, ++t) {
            const double v = 7.0 * std::sin(2.0 * M_PI * 440.0 * t / 44100.0);
            // An amplitude of 7 fits a signed four-bit sample; the mask keeps the two's complement
            // form, so -7 becomes 9.
            nibbles[i] = static_cast<int>(std::lround(v)) & 0x0F;
        }
        const auto frame = SShdFrame(shift, 0, 0, nibbles);
        out.insert(out.end(), frame.begin(), frame.end());
    }
    return out;
}

std::vector<uint8_t> EncodeOgg(const std::vector<int16_t>& samples, int channels, uint32_t rate) {
    // The leading :: is needed: a plain EncodeOgg would find this three-argument function, which
    // hides the global one.
    return ::EncodeOgg(samples, channels, rate, 0.4f);
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The file is closed even after a short write, and a failed close counts as failure because
    // buffered bytes may only reach the disk then.
    return std::fclose(f) == 0 && ok;
}

}  // namespace fixture
