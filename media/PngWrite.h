// PNG writing through libpng: pictures out of the engine (a back buffer or a
// picture written for a failing test to show) and PNG files of any colour
// type and bit depth for fixtures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A PNG as stored: rows of packed samples in the file's own layout (16-bit
// samples big-endian), for the PNG colour types 0 grey, 2 RGB, 3 palette,
// 4 grey + alpha, 6 RGBA.
struct PngWriteSpec {
    int width = 0;
    int height = 0;
    int colorType = 6;
    int bitDepth = 8;
    std::vector<uint8_t> rows;        // height rows of rowBytes each
    std::vector<uint8_t> palette;     // colour type 3: R, G, B triples
    std::vector<uint8_t> trnsAlpha;   // colour type 3: alpha per palette entry
    std::vector<uint16_t> trnsColor;  // colour types 0 and 2: the transparent grey or R, G, B
    bool interlaced = false;

    int RowBytes() const;
};

bool EncodePng(const PngWriteSpec& spec, std::vector<uint8_t>& out);

// Writes width x height pixels of bytes B, G, R, A (stride pixels per row) to
// a PNG file at a host path, as 8-bit RGBA.
bool SavePng(const std::string& hostPath, int width, int height, const uint32_t* bgra, int stride);
