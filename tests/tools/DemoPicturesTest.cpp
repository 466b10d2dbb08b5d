// The demo's generated system pictures read well together: the screen frame
// leaves the message window's corners alone, and the quick buttons' quiet
// labels stand out from the panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "media/ImageDecode.h"

namespace {

DecodedImage Load(const std::string& name) {
    std::ifstream in(std::string(DEMO_SYSTEM_GENERATED_DIR) + "/" + name, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    DecodedImage image;
    EXPECT_TRUE(DecodePng(bytes.data(), bytes.size(), image)) << name;
    return image;
}

// The message window's panel (window.scn): (16, 424)-(784, 592); its button
// row is the panel's bottom 30 pixels.
constexpr int kPanelLeft = 16, kPanelTop = 424, kPanelRight = 784, kPanelBottom = 592;

TEST(DemoPictures, TheFrameLeavesTheMessageWindowAlone) {
    const DecodedImage frame = Load("frame.png");
    ASSERT_EQ(frame.width, 800);
    ASSERT_EQ(frame.height, 600);
    int covered = 0, drawn = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const bool visible = frame.pixels[static_cast<size_t>(y) * frame.width + x] >> 24 != 0;
            drawn += visible;
            covered += visible && x >= kPanelLeft - 8 && x < kPanelRight + 8 && y >= kPanelTop - 8 && y < kPanelBottom;
        }
    EXPECT_GT(drawn, 0) << "the frame still has its ornaments";
    EXPECT_EQ(covered, 0);
}

TEST(DemoPictures, TheQuietButtonLabelsAreReadable) {
    const DecodedImage panel = Load("window/panel.png");
    ASSERT_EQ(panel.width, kPanelRight - kPanelLeft);
    ASSERT_EQ(panel.height, kPanelBottom - kPanelTop);
    // The brightest label pixel of the button row, as luminance over the panel.
    int brightest = 0;
    for (int y = panel.height - 30; y < panel.height - 4; ++y)
        for (int x = 80; x < panel.width - 12; ++x) {
            const uint32_t p = panel.pixels[static_cast<size_t>(y) * panel.width + x];
            const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
            brightest = std::max(brightest, (r * 299 + g * 587 + b * 114) / 1000);
        }
    EXPECT_GE(brightest, 160);
}

}  // namespace
