/*
 * Exercises the font-backed and box glyph renderers along one path: open a face by name and size,
 * draw a single character into a zeroed bitmap, then inspect the bytes. What the font renderer
 * draws depends on the installed fonts, so its tests check family names, amounts of ink, empty
 * areas and repeatability. The box renderer has a fixed shape and is compared pixel by pixel. The
 * face lists are checked for particular names, their flags and their sort order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Glyphs.h"

namespace {

// One byte per pixel with rows packed, so pixel (x, y) is pixels[y * width + x]. Ink counts only
// the value 255 while Blank demands all zeros, so a bitmap holding just grey values has no ink and
// yet is not blank.
struct Bitmap {
    int width, height;
    std::vector<uint8_t> pixels;
    Bitmap(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0) {}
    int Ink() const { return static_cast<int>(std::count(pixels.begin(), pixels.end(), 255)); }
    bool Blank() const {
        return std::all_of(pixels.begin(), pixels.end(), [](uint8_t p) { return p == 0; });
    }
};

// The bitmap is four rows taller than the em: size 96 gives 96 x 100 pixels, size 16 gives 16 x
// 20.
Bitmap RenderOne(plat::IGlyphFace& face, const std::string& ch, int em) {
    Bitmap b(em, em + 4);
    face.Render(ch, b.pixels.data(), b.width, b.height, b.width);
    return b;
}

TEST(Glyphs, WindowsFaceNamesFindJapaneseFaces) {
    auto glyphs = plat::CreateFontGlyphs();
    auto gothic = glyphs->OpenFace("ＭＳ ゴシック", 96);
    ASSERT_NE(gothic, nullptr);
    EXPECT_NE(gothic->FamilyName().find("Gothic"), std::string::npos) << gothic->FamilyName();
    auto mincho = glyphs->OpenFace("ＭＳ 明朝", 96);
    ASSERT_NE(mincho, nullptr);
    EXPECT_NE(mincho->FamilyName().find("Mincho"), std::string::npos) << mincho->FamilyName();
    // A name no face has still gives a Japanese face.
    auto unknown = glyphs->OpenFace("存在しない書体", 96);
    ASSERT_NE(unknown, nullptr);
    EXPECT_FALSE(RenderOne(*unknown, "漢", 96).Blank());
}

TEST(Glyphs, RendersMonochromeInsideTheCellAndStably) {
    auto glyphs = plat::CreateFontGlyphs();
    auto face = glyphs->OpenFace("ＭＳ ゴシック", 96);
    ASSERT_NE(face, nullptr);
    for (const std::string ch : {"あ", "漢", "A", "g"}) {
        SCOPED_TRACE(ch);
        Bitmap b = RenderOne(*face, ch, 96);
        // Only 0 and 255, a fair amount of ink, the same every time.
        EXPECT_TRUE(std::all_of(b.pixels.begin(), b.pixels.end(), [](uint8_t p) { return p == 0 || p == 255; }));
        // 200 of the 9600 pixels is about 2%, a floor low enough for thin Latin letters as well as
        // dense kanji.
        EXPECT_GT(b.Ink(), 200);
        EXPECT_EQ(RenderOne(*face, ch, 96).pixels, b.pixels);
    }
    // Full-width characters sit in the whole cell, half-width in its left half.
    Bitmap a = RenderOne(*face, "A", 96);
    // Half of the 96-pixel cell is 48; starting at column 52 tolerates four columns of overhang.
    for (int y = 0; y < a.height; ++y)
        for (int x = 52; x < a.width; ++x) EXPECT_EQ(a.pixels[y * a.width + x], 0) << x << "," << y;
    // Control codes and spaces draw nothing.
    for (const std::string ch : {" ", "\t", "　"}) EXPECT_TRUE(RenderOne(*face, ch, 96).Blank());
}

TEST(Glyphs, MissingCharactersComeFromAnotherJapaneseFace) {
    auto glyphs = plat::CreateFontGlyphs();
    // A Latin face without kana: the kana still draws (from a Japanese face).
    auto latin = glyphs->OpenFace("DejaVu Sans", 96);
    ASSERT_NE(latin, nullptr);
    // An unknown name still opens some face, so a non-null result does not prove this one is
    // installed. Without the name check, the kana could come straight from a Japanese face and the
    // fallback would go untested.
    if (latin->FamilyName() != "DejaVu Sans") GTEST_SKIP() << "no Latin-only face installed";
    Bitmap kana = RenderOne(*latin, "あ", 96);
    EXPECT_GT(kana.Ink(), 200);
    EXPECT_EQ(RenderOne(*latin, "あ", 96).pixels, kana.pixels);
}

TEST(Glyphs, ListsFixedPitchJapaneseFaces) {
    auto glyphs = plat::CreateFontGlyphs();
    const std::vector<std::string> faces = glyphs->ListFixedPitchJapaneseFaces();
    EXPECT_NE(std::find(faces.begin(), faces.end(), "IPAゴシック"), faces.end());
    EXPECT_NE(std::find(faces.begin(), faces.end(), "IPA明朝"), faces.end());
    EXPECT_EQ(std::find(faces.begin(), faces.end(), "IPA Pゴシック"), faces.end());  // proportional
    EXPECT_TRUE(std::is_sorted(faces.begin(), faces.end()));
}

TEST(Glyphs, ListsJapaneseFacesWithTheirPitchAndOutlines) {
    auto glyphs = plat::CreateFontGlyphs();
    const std::vector<plat::FaceInfo> faces = glyphs->ListJapaneseFaces();
    auto find = [&](const std::string& name) {
        return std::find_if(faces.begin(), faces.end(), [&](const plat::FaceInfo& f) { return f.name == name; });
    };
    // Must stay an ASSERT: the lines below dereference the iterator, which is invalid at end().
    ASSERT_NE(find("IPAゴシック"), faces.end());
    EXPECT_TRUE(find("IPAゴシック")->fixedPitch);
    EXPECT_TRUE(find("IPAゴシック")->outline);
    ASSERT_NE(find("IPA Pゴシック"), faces.end());
    EXPECT_FALSE(find("IPA Pゴシック")->fixedPitch);
    EXPECT_TRUE(std::is_sorted(faces.begin(), faces.end(),
                               [](const plat::FaceInfo& a, const plat::FaceInfo& b) { return a.name < b.name; }));
    EXPECT_EQ(plat::CreateBoxGlyphs()->ListJapaneseFaces(), (std::vector<plat::FaceInfo>{{"BoxFont", true, true}}));
}

TEST(Glyphs, BoxFontIsExact) {
    auto glyphs = plat::CreateBoxGlyphs();
    auto face = glyphs->OpenFace("ＭＳ ゴシック", 16);
    ASSERT_NE(face, nullptr);
    Bitmap wide = RenderOne(*face, "あ", 16);
    Bitmap narrow = RenderOne(*face, "A", 16);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 16; ++x) {
            // At size 16 the box fills rows 2 to 13 of 20. A wide character covers columns 2 to
            // 13, a narrow one columns 2 to 5, inside the left half.
            const bool inY = y >= 2 && y < 14;
            EXPECT_EQ(wide.pixels[y * 16 + x], inY && x >= 2 && x < 14 ? 255 : 0);
            EXPECT_EQ(narrow.pixels[y * 16 + x], inY && x >= 2 && x < 6 ? 255 : 0);
        }
    }
    EXPECT_TRUE(RenderOne(*face, " ", 16).Blank());
}

}  // namespace
