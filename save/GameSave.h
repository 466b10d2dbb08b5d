// Helpers of the game saves that tests and benchmarks reach directly.
#pragma once

#include <cstdint>
#include <vector>

// The thumbnail of a W x H picture (B, G, R, A words, rows top-down) at
// w x h: each target pixel is the integer mean of its box of source pixels,
// columns x W / w to (x + 1) W / w and rows likewise, alpha 255.  Empty
// unless 0 < w <= W and 0 < h <= H.
std::vector<uint32_t> BoxFilterThumbnail(const uint32_t* source, int W, int H, int w, int h);
