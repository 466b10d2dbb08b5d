// Arithmetic of the sound channels, shared by the channel code and its tests.
#pragma once

#include <cstdint>

#include "platform/Audio.h"

// The device volume of a channel in hundredths of a decibel: v = configValue
// (0-256) x volume (0-100) / 100, then 1000 x ln(v / 256) truncated toward
// zero, -10000 for v = 0; values outside their ranges are held to them.
int32_t ChannelVolumeToDevice(int configValue, int volume);
// The stream block for a format: 3/4 s of sound rounded down to whole frames
// (132300 bytes for 44100 Hz 16-bit stereo).
uint32_t StreamBlockBytes(const plat::WaveFormat& format);

// The configuration row whose volume scales a channel (-1 outside 0-4):
// music VOL0, voice VOL1, both effect channels and the system sounds VOL2.
int ChannelVolumeRow(int channel);
