// The glyph service: a face found by its CP932 name, one character rendered
// white on black into a coverage bitmap, and the list of fixed-pitch Japanese
// faces for the font dialog.
//
// The real backend finds faces with fontconfig (asking for Japanese coverage,
// so "ＭＳ ゴシック" gives a Japanese gothic face and "ＭＳ 明朝" a mincho one)
// and renders them monochrome with FreeType; a character the face lacks comes
// from another Japanese face, never as a box.  The test backend is a fixed
// box font whose pixels are known exactly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class IGlyphFace {
public:
    virtual ~IGlyphFace() = default;
    // Renders one character (one byte, or a lead byte and its trail byte, in
    // CP932) with the pen at x = 0 and the top of the character cell at y = 0,
    // as coverage 0 (background) or 255 (ink) into a width x height bitmap
    // of stride bytes per row; ink outside the bitmap is dropped.  The bitmap
    // is not cleared first.  Returns the advance in pixels.  Control codes and
    // characters no face has draw nothing.
    virtual int Render(std::string_view character, uint8_t* coverage, int width, int height, int stride) = 0;
    // The face's family name as fontconfig matched it (UTF-8), for the log.
    virtual std::string FamilyName() const = 0;
};

// One installed Japanese face family, as the font dialog sees it.
struct FaceInfo {
    std::string name;         // CP932; the Japanese family name where there is one
    bool fixedPitch = false;  // characters of fixed width (full-width kana and kanji, half-width ASCII)
    bool outline = false;     // scalable outlines, not bitmaps
    bool operator==(const FaceInfo&) const = default;
};

class IGlyphs {
public:
    virtual ~IGlyphs() = default;
    // The face of that name (CP932) with an em height of emPixels pixels (the
    // character height without internal leading).  A name no face has gives
    // the closest Japanese face; nullptr only when there is none at all.
    virtual std::unique_ptr<IGlyphFace> OpenFace(std::string_view nameCp932, int emPixels) = 0;
    // Families (CP932 names, their Japanese names where they have one) of the
    // installed Japanese faces whose characters are of fixed width, sorted.
    virtual std::vector<std::string> ListFixedPitchJapaneseFaces();
    // Every installed Japanese face family (those whose names have a CP932
    // form), one record each, sorted by name.
    virtual std::vector<FaceInfo> ListJapaneseFaces() = 0;
};

// The process-wide glyph service: the real backend unless a test set another.
IGlyphs& Glyphs();
// Installs a service (not owned); nullptr returns to the real backend.
void SetGlyphs(IGlyphs* glyphs);

// fontconfig + FreeType.
std::unique_ptr<IGlyphs> CreateFontGlyphs();

// The box font: every character other than a control code or a space is a
// solid box over [em / 8, advance - em / 8) x [em / 8, em - em / 8), the
// advance being em for a double-byte character and em / 2 for a single byte.
// It lists one face, "BoxFont".
std::unique_ptr<IGlyphs> CreateBoxGlyphs();

}  // namespace plat
