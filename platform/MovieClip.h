// Writes a tiny movie file for tests of the real movie backend: frames
// pictures of width x height at fps, picture i a solid ClipColour(i), in a
// lossless codec, and with sound (a mono 22050 Hz tone) when asked.
#pragma once

#include <cstdint>
#include <string>

namespace plat {

uint32_t ClipColour(int index);  // 0xAARRGGBB, opaque
bool WriteTestMovieClip(const std::string& hostPath, int width, int height, int frames, int fps, bool sound);

}  // namespace plat
