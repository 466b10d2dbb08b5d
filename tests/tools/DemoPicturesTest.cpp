// The demo's generated system pictures read well together: the screen frame
// leaves the message window's corners alone, the quick buttons' quiet labels
// stand out from the panel, and every picture the configuration and status
// layouts name is there and fits its item.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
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

// The items of a generated layout: name, picture, source offset, place.
struct LayoutItem {
    std::string name, image;
    int sx = 0, sy = 0;
    int l = 0, t = 0, r = 0, b = 0;
};

std::vector<LayoutItem> ReadLayout(const std::string& name) {
    std::ifstream in(std::string(DEMO_SYSTEM_GENERATED_DIR) + "/" + name);
    EXPECT_TRUE(in) << name;
    std::vector<LayoutItem> items;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "CONTROL" && line.find("END") == std::string::npos) items.emplace_back();
        if (items.empty()) continue;
        LayoutItem& item = items.back();
        if (key == "NAME") words >> item.name;
        if (key == "IMAGE") words >> item.image;
        if (key == "SRC") words >> item.sx >> item.sy;
        if (key == "POS") words >> item.l >> item.t >> item.r >> item.b;
    }
    return items;
}

TEST(DemoPictures, EveryConfigurationAndStatusItemHasAPictureThatFits) {
    for (const char* page : {"config/bg.scn", "config/bg1.scn", "status/bg.scn", "status/bg1.scn"}) {
        SCOPED_TRACE(page);
        const std::string folder = std::string(page).substr(0, std::string(page).find('/') + 1);
        const std::vector<LayoutItem> items = ReadLayout(page);
        ASSERT_GE(items.size(), 3u);
        for (const LayoutItem& item : items) {
            SCOPED_TRACE(item.name);
            ASSERT_FALSE(item.image.empty());
            ASSERT_GT(item.r, item.l);
            ASSERT_GT(item.b, item.t);
            const DecodedImage image = Load(folder + item.image);
            const int w = item.r - item.l, h = item.b - item.t;
            if (item.sx || item.sy) {
                // A lit label cut from the page's lit picture: something is drawn there.
                ASSERT_LE(item.r, image.width);
                ASSERT_LE(item.b, image.height);
                int drawn = 0;
                for (int y = item.t; y < item.b; ++y)
                    for (int x = item.l; x < item.r; ++x)
                        drawn += image.pixels[static_cast<size_t>(y) * image.width + x] >> 24 != 0;
                EXPECT_GT(drawn, w * h / 2);
            } else if (item.name.rfind("画像:", 0) == 0 || item.name == "システムボイス") {
                // A sheet of cells one item wide, stacked downwards.
                EXPECT_EQ(image.width, w);
                EXPECT_EQ(image.height % h, 0);
                EXPECT_GE(image.height / h, 2);
            } else if (item.name.find("(選択)") != std::string::npos) {
                // The hover band covers its item.
                EXPECT_EQ(image.width, w);
                EXPECT_EQ(image.height, h);
            } else {
                // A slider's thumb: as tall as its track, with room to move.
                EXPECT_EQ(image.height, h);
                EXPECT_LT(image.width, w / 4);
            }
        }
    }
}

}  // namespace
