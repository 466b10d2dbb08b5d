// An engine drawing a scene for a benchmark: an 800 x 600 fake display, a
// game folder of its own for the pictures it loads, and the seven layers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Settings.h"
#include "media/PngWrite.h"
#include "tests/support/DisplayFakes.h"
#include "tests/support/TempGameFolder.h"

namespace benchsupport {

struct SceneBench {
    static constexpr int kW = 800, kH = 600;

    test::DisplayFakes fakes;
    TempGameFolder folder;
    CEngine engine;

    SceneBench() {
        fakes.Create(engine, kW, kH);
        g_nLayerCount = 7;
        engine.CreateLayerArrays();
    }

    // A w x h picture in the game folder, rows of w pixels.
    void WritePicture(const std::string& name, int w, int h, const std::vector<uint32_t>& pixels) {
        SavePng(folder.Host(name), w, h, pixels.data(), w);
    }
};

// A grey rule picture rising from black at the top-left to white at the
// bottom-right, along the diagonal.
inline std::vector<uint32_t> DiagonalRule(int w, int h) {
    std::vector<uint32_t> rule(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t v = static_cast<uint32_t>((x + y) * 255 / (w + h));
            rule[static_cast<size_t>(y) * w + x] = 0xFF000000u | v << 16 | v << 8 | v;
        }
    return rule;
}

}  // namespace benchsupport
