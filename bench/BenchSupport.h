// What several benchmark programs share: a clock and a sprite-like picture.
#pragma once

#include <time.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace benchsupport {

// (<chrono> does not build with a CP932 execution character set.)
inline double NowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// A picture like a character sprite: smooth colours, opaque in the middle,
// transparent at the sides, a soft edge between.
inline std::vector<uint32_t> SpritePixels(int w, int h) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int edge = std::min(x, w - 1 - x);
            const uint32_t a = edge < w / 8   ? 0
                               : edge < w / 4 ? static_cast<uint32_t>((edge - w / 8) * 255 / (w / 8))
                                              : 255;
            px[static_cast<size_t>(y) * w + x] =
                a << 24 | static_cast<uint32_t>((x * 255 / w) << 16 | (y * 255 / h) << 8 | ((x ^ y) & 255));
        }
    }
    return px;
}

}  // namespace benchsupport
