// What the tests of drawn screens start from: an engine on an 800 x 600 fake
// display whose glyphs are the test platform's box font (every glyph a known
// solid box), font 24 on a line pitch of 36, over a game folder of its own;
// and one CONTROL block of a layout file.
//
//   class Log : public testsupport::BoxFontScreen { ... };   // SetUp calls ours first
//   folder.Write("a.scn", testsupport::LayoutItem("テキスト", 20, 420, 500, 560));
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Engine.h"
#include "platform/Glyphs.h"
#include "support/DisplayFakes.h"
#include "support/TempGameFolder.h"

namespace testsupport {

// A CONTROL block: its name (none when empty), its picture drawn at alpha
// 100 and the picture's source rectangle (each left out when empty), and its
// place.
inline std::string LayoutItem(const std::string& name, int l, int t, int r, int b, const std::string& image = "",
                              const std::string& src = "") {
    std::string s = "CONTROL\n";
    if (!name.empty()) s += "NAME " + name + "\n";
    if (!image.empty()) s += "IMAGE " + image + "\nALPHA 100\n";
    if (!src.empty()) s += "SRC " + src + "\n";
    s += "POS " + std::to_string(l) + " " + std::to_string(t) + " " + std::to_string(r) + " " + std::to_string(b) +
         "\nCONTROL END\n";
    return s;
}

class BoxFontScreen : public ::testing::Test {
protected:
    static constexpr int W = 800, H = 600;

    void SetUp() override {
        plat::SetGlyphs(box.get());
        ASSERT_TRUE(fakes.Create(engine, W, H));
        engine.m_nFontSize = 24;
        engine.m_nLinePitch = 36;
        engine.CreateFonts();
    }
    void TearDown() override { plat::SetGlyphs(nullptr); }

    std::unique_ptr<plat::IGlyphs> box = plat::CreateBoxGlyphs();
    test::DisplayFakes fakes;
    TempGameFolder folder;
    CEngine engine;
};

}  // namespace testsupport
