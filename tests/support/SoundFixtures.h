// Sound fixtures built by the tests themselves: tones, RIFF WAVE files, SShd
// files frame by frame, and small Ogg Vorbis files encoded with libvorbis.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fixture {

// Interleaved 16-bit samples of a sine tone.
std::vector<int16_t> Sine(double hz, uint32_t rate, uint32_t frames, int channels, double amplitude);
// The same samples as little-endian bytes (or 8-bit unsigned when bits is 8).
std::vector<uint8_t> PcmBytes(const std::vector<int16_t>& samples, int bits);

struct WaveOptions {
    uint16_t formatTag = 1;
    std::vector<uint8_t> formatExtra;          // after a 16-bit count, for tags other than 1
    uint32_t fmtSizeOverride = 0;              // a "fmt " size other than the natural one
    uint32_t dataSizeOverride = 0;             // a "data" size other than the bytes given
    std::vector<std::string> chunksBeforeFmt;  // each "ID:payload", written with its pad byte
    std::vector<std::string> chunksBeforeData;
};
// The options of a WAVE file in the extensible format (tag 0xFFFE) whose
// sub-format GUID names the format code (1 PCM, 3 float).
WaveOptions ExtensibleWave(uint8_t code);
// A RIFF WAVE file of the given format and PCM bytes.
std::vector<uint8_t> MakeWave(uint16_t channels, uint32_t rate, uint16_t bits, const std::vector<uint8_t>& pcm,
                              const WaveOptions& options = {});

// One 16-byte SShd frame: shift, filter index, flag and 28 nibbles.
std::vector<uint8_t> SShdFrame(int shift, int filter, int flag, const std::vector<int>& nibbles);
// An SShd file: the 40-byte header and the frame bytes after it.
std::vector<uint8_t> MakeSShd(uint32_t rate, uint32_t channels, uint32_t interleave,
                              const std::vector<uint8_t>& frames);
// Encodes SShd frames whose nibbles approximate the given mono samples with
// filter 0 and a fixed shift (for sizeable files in benchmarks).
std::vector<uint8_t> SShdToneFrames(uint32_t frames, int shift);

// An Ogg Vorbis file of the given interleaved samples (quality about 0.4).
std::vector<uint8_t> EncodeOgg(const std::vector<int16_t>& samples, int channels, uint32_t rate);

// Writes bytes to a file; false on failure.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace fixture
