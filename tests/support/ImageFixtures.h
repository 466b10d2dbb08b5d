// Builders of small picture files for tests: TIM2 and BMP byte images made
// from explicit header fields and stored pixel bytes, and PNGs through the
// engine's own PNG writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace testsupport {

struct Tim2Spec {
    int imageType = 3;  // 1 16-bit, 2 24-bit, 3 32-bit, 4 4-bit indexed, 5 8-bit indexed
    int clutType = 0;   // low 5 bits: 1 16-bit, 2 24-bit, 3 32-bit; 0x80 with 0xC0 bits: linear order
    int width = 0, height = 0;
    int clutColors = -1;         // -1: as many as clut holds
    std::vector<uint8_t> image;  // stored pixel bytes
    std::vector<uint8_t> clut;   // stored CLUT bytes
};
std::vector<uint8_t> BuildTim2(const Tim2Spec& spec);

struct BmpSpec {
    int headerSize = 40;        // 12 core, 40 info, 108 V4, 124 V5
    int width = 0, height = 0;  // height < 0: top-down
    int bitCount = 24;
    int compression = 0;            // 0 RGB, 3 bit fields
    uint32_t masks[3] = {0, 0, 0};  // bit fields R, G, B
    std::vector<uint8_t> palette;   // stored entries (B, G, R[, 0])
    int colorsUsed = 0;
    std::vector<std::vector<uint8_t>> rows;  // stored rows (file order), padding added
};
std::vector<uint8_t> BuildBmp(const BmpSpec& spec);

// 8-bit RGBA PNG of the given B, G, R, A pixels.
std::vector<uint8_t> BuildPngRgba(int width, int height, const std::vector<uint32_t>& bgra, bool interlaced = false);

// A w x h PNG of one colour.
inline std::vector<uint8_t> SolidPng(int w, int h, uint32_t bgra) {
    return BuildPngRgba(w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, bgra));
}

}  // namespace testsupport
