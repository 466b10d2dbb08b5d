// Sound files out of the engine's own tools and the tests' fixtures: plain
// 16-bit RIFF WAVE files and Ogg Vorbis files encoded with libvorbisenc.
#pragma once

#include <cstdint>
#include <vector>

// A RIFF WAVE file of interleaved 16-bit PCM samples.
std::vector<uint8_t> EncodeWave(const std::vector<int16_t>& samples, int channels, uint32_t rate);

// An Ogg Vorbis file of interleaved 16-bit samples at a variable-bit-rate
// quality (-0.1 to 1.0); empty when the encoder refuses the format.  The same
// samples always give the same bytes.
std::vector<uint8_t> EncodeOgg(const std::vector<int16_t>& samples, int channels, uint32_t rate, float quality);
