// Glyph service backends: fontconfig + FreeType, and the box font.
#include "platform/Glyphs.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <map>
#include <set>
#include <type_traits>

#include "base/Sjis.h"
#include "platform/TextCodec.h"

namespace plat {

namespace {

// The code point of one CP932 character, or 0 for a control code, a space or
// bytes that are not a character.
char32_t CodePoint(std::string_view character) {
    if (character.empty()) return 0;
    const std::u32string u = codec::Cp932ToUtf32(character);
    // Input that decodes to more than one code point is refused as well. 0x3000 is the full-width
    // space, which has no ink either.
    if (u.size() != 1 || u[0] <= 0x20 || u[0] == 0x7F || u[0] == 0x3000) return 0;
    return u[0];
}

// ---- fontconfig + FreeType ----

struct FaceFile {
    // One font collection file can hold several faces, so the path alone does not name a face.
    // Path and index together are the key of the map of opened faces.
    std::string path;
    int index = 0;
    bool operator<(const FaceFile& o) const { return path != o.path ? path < o.path : index < o.index; }
};

// The Japanese faces fontconfig offers for a pattern, best first, with
// the characters each holds.
struct Candidate {
    FaceFile file;
    FcCharSet* charset = nullptr;  // owned by the sorted font set
};

// FreeType's library object, kept alive by every face opened from it.
using SharedLibrary = std::shared_ptr<std::remove_pointer_t<FT_Library>>;

// A font made of several files: the primary face draws what it has, and the other candidates fill
// in for missing characters. Files are opened only when first needed and then kept until the
// object goes.
class FontFace final : public IGlyphFace {
public:
    // Takes ownership of sorted, which the destructor frees. The candidates keep fontconfig's
    // order, and their charset pointers point into that set.
    FontFace(SharedLibrary library, FcFontSet* sorted, int emPixels)
        : m_library(std::move(library)), m_sorted(sorted), m_em(emPixels) {
        for (int i = 0; i < sorted->nfont; ++i) {
            FcChar8* file = nullptr;
            int index = 0;
            FcCharSet* charset = nullptr;
            // An entry without a file cannot be opened and is left out. A missing index or charset
            // is tolerated: they stay 0 and nullptr.
            if (FcPatternGetString(sorted->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
            FcPatternGetInteger(sorted->fonts[i], FC_INDEX, 0, &index);
            FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &charset);
            m_candidates.push_back({{reinterpret_cast<const char*>(file), index}, charset});
        }
        FcChar8* family = nullptr;
        if (sorted->nfont > 0 && FcPatternGetString(sorted->fonts[0], FC_FAMILY, 0, &family) == FcResultMatch)
            m_family = reinterpret_cast<const char*>(family);
    }
    ~FontFace() override {
        // The faces go before m_library is released, since the last holder of the library shuts
        // FreeType down. Null entries are files that failed to open.
        for (auto& [file, face] : m_faces)
            if (face) FT_Done_Face(face);
        FcFontSetDestroy(m_sorted);
    }

    // The first face (in fontconfig's order) that opens; nullptr when none does.
    bool Open() {
        for (const Candidate& c : m_candidates) {
            if (FT_Face face = FaceFor(c.file)) {
                // Render uses m_primary without a check, so OpenFace hands out a face only after
                // Open has returned true.
                m_primary = face;
                m_baseline = Baseline(face);
                return true;
            }
        }
        return false;
    }

    int Render(std::string_view character, uint8_t* coverage, int width, int height, int stride) override {
        // The advance for a character that draws nothing, by its byte count: at an em of 24, a
        // double-byte space moves 24 pixels and a single-byte one 12.
        const int fallbackAdvance = (character.size() >= 2 ? m_em : m_em / 2);
        const char32_t cp = CodePoint(character);
        if (cp == 0) return fallbackAdvance;
        FT_Face face = m_primary;
        FT_UInt glyph = FT_Get_Char_Index(face, cp);
        // Glyph index 0 is the font's missing-character box. Looking elsewhere here keeps that box
        // from being drawn. FallbackFor replaces glyph with the index that belongs to the face it
        // returns.
        if (glyph == 0) {
            face = FallbackFor(cp, glyph);
            if (!face) return fallbackAdvance;
        }
        // Embedded bitmaps are skipped and the outline is hinted for and rendered in one-bit mode,
        // so there are no grey edges.
        if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO) != 0 ||
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) != 0)
            return fallbackAdvance;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        // bitmap_top counts upwards from the baseline to the first row: with a baseline of 20 and
        // a top of 18, the first row lands at y = 2. The primary face's baseline is used for
        // fallback faces too, which keeps mixed characters on one line.
        const int left = slot->bitmap_left, top = m_baseline - slot->bitmap_top;
        for (unsigned r = 0; r < bm.rows; ++r) {
            const int y = top + static_cast<int>(r);
            if (y < 0 || y >= height) continue;
            const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(r) * bm.pitch;
            uint8_t* dst = coverage + static_cast<std::ptrdiff_t>(y) * stride;
            for (unsigned c = 0; c < bm.width; ++c) {
                const int x = left + static_cast<int>(c);
                if (x < 0 || x >= width) continue;
                // One-bit rows hold eight pixels a byte, leftmost in the highest bit: column 10 is
                // bit 5 of src[1]. Any other mode is read as one byte per pixel, with ink from 128
                // up.
                const bool ink =
                    bm.pixel_mode == FT_PIXEL_MODE_MONO ? (src[c >> 3] >> (7 - (c & 7))) & 1 : src[c] >= 128;
                if (ink) dst[x] = 255;
            }
        }
        // The advance is in 1/64 pixel, and adding 32 rounds it: 800, or 12.5 pixels, gives 832 >>
        // 6 = 13.
        return static_cast<int>((slot->advance.x + 32) >> 6);
    }

    std::string FamilyName() const override { return m_family; }

private:
    // Opens each file at most once. A failure is stored as nullptr too, so a broken file is not
    // tried again for every character.
    FT_Face FaceFor(const FaceFile& file) {
        auto it = m_faces.find(file);
        if (it != m_faces.end()) return it->second;
        FT_Face face = nullptr;
        if (FT_New_Face(m_library.get(), file.path.c_str(), file.index, &face) != 0 ||
            FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(m_em)) != 0) {
            // There is a face to free here only when the file opened but would not take the size,
            // as can happen with a bitmap font.
            if (face) FT_Done_Face(face);
            face = nullptr;
        }
        m_faces[file] = face;
        return face;
    }

    // Where the baseline lies below the top of the character cell: the
    // face's Windows ascent scaled to the size, as a GDI text cell has it.
    int Baseline(FT_Face face) const {
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        // Half the divisor is added to round to nearest: an ascent of 1760 in 2048 units at an em
        // of 24 gives (42240 + 1024) / 2048 = 21.
        if (os2 && os2->usWinAscent && face->units_per_EM)
            return static_cast<int>((static_cast<long>(os2->usWinAscent) * m_em + face->units_per_EM / 2) /
                                    face->units_per_EM);
        // Without a usable OS/2 table, the ascender of the scaled face serves, in 1/64 pixel. It
        // is meaningful only because FaceFor has already set the size.
        return static_cast<int>((face->size->metrics.ascender + 32) >> 6);
    }

    // Walks the candidates in order and returns the first face that has the character, with its
    // index in glyph. On nullptr the caller must not use glyph.
    FT_Face FallbackFor(char32_t cp, FT_UInt& glyph) {
        for (const Candidate& c : m_candidates) {
            // The charset spares opening files that cannot help. A candidate without one is opened
            // and asked directly.
            if (c.charset && !FcCharSetHasChar(c.charset, cp)) continue;
            FT_Face face = FaceFor(c.file);
            // The primary face has already been found to lack the character.
            if (!face || face == m_primary) continue;
            glyph = FT_Get_Char_Index(face, cp);
            if (glyph) return face;
        }
        return nullptr;
    }

    // Shared, so a face can outlive the FontGlyphs that opened it.
    SharedLibrary m_library;
    // Owned. It must live as long as m_candidates, whose charsets belong to it.
    FcFontSet* m_sorted;
    int m_em;
    std::vector<Candidate> m_candidates;
    std::map<FaceFile, FT_Face> m_faces;
    FT_Face m_primary = nullptr;
    int m_baseline = 0;
    std::string m_family;
};

// Holds the FreeType library and a fontconfig configuration of its own. Opening a face needs both;
// listing families needs only the configuration, so it still works if FreeType did not start.
class FontGlyphs final : public IGlyphs {
public:
    FontGlyphs() {
        FT_Library library = nullptr;
        // The deleter shuts FreeType down when the last holder, this object or a face, lets go.
        if (FT_Init_FreeType(&library) == 0) m_library = SharedLibrary(library, FT_Done_FreeType);
        m_config = FcInitLoadConfigAndFonts();
    }
    ~FontGlyphs() override {
        if (m_config) FcConfigDestroy(m_config);
    }

    std::unique_ptr<IGlyphFace> OpenFace(std::string_view nameCp932, int emPixels) override {
        if (!m_library || !m_config || emPixels <= 0) return nullptr;
        FcPattern* pattern = FcPatternCreate();
        const std::string name = codec::Cp932ToUtf8(nameCp932);
        // With no name, the request rests on language, weight and slant alone.
        if (!name.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
        // Japanese coverage, as the Shift-JIS character set asked for on Windows.
        FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
        FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
        // Both substitutions must come before the sort: they apply the configuration's rules, such
        // as aliases, and fill in what the pattern leaves open.
        FcConfigSubstitute(m_config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        // FcTrue trims the result: fonts that add no characters beyond those earlier in the list
        // are dropped, which keeps the fallback walk short.
        FcFontSet* sorted = FcFontSort(m_config, pattern, FcTrue, nullptr, &result);
        FcPatternDestroy(pattern);
        if (!sorted) return nullptr;
        if (sorted->nfont == 0) {
            FcFontSetDestroy(sorted);
            return nullptr;
        }
        // From here the face owns sorted, so a failed Open frees the set along with the face.
        auto face = std::make_unique<FontFace>(m_library, sorted, emPixels);
        if (!face->Open()) return nullptr;
        return face;
    }

    std::vector<FaceInfo> ListJapaneseFaces() override {
        if (!m_config) return {};
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
        FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_SPACING, FC_OUTLINE, nullptr);
        FcFontSet* list = FcFontList(m_config, pattern, objects);
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);
        if (!list) return {};
        std::map<std::string, FaceInfo> families;
        for (int i = 0; i < list->nfont; ++i) {
            FcPattern* font = list->fonts[i];
            // Fontconfig may leave the spacing out, and such a font counts as proportional.
            int spacing = FC_PROPORTIONAL;
            FcPatternGetInteger(font, FC_SPACING, 0, &spacing);
            FcBool outline = FcFalse;
            FcPatternGetBool(font, FC_OUTLINE, 0, &outline);
            std::string chosen;
            FcChar8* family = nullptr;
            // Names and their languages run in parallel under the index k. The first name is kept
            // until one tagged ja turns up: with languages en, ja the second name is chosen.
            for (int k = 0; FcPatternGetString(font, FC_FAMILY, k, &family) == FcResultMatch; ++k) {
                FcChar8* lang = nullptr;
                const bool japanese = FcPatternGetString(font, FC_FAMILYLANG, k, &lang) == FcResultMatch &&
                                      std::string_view(reinterpret_cast<const char*>(lang)) == "ja";
                if (chosen.empty() || japanese) chosen = reinterpret_cast<const char*>(family);
                if (japanese) break;
            }
            const std::string cp932 = codec::Utf8ToCp932(chosen);
            // A name with no CP932 form could not be passed back to OpenFace, so the font is
            // skipped.
            if (cp932.empty()) continue;
            // All styles of a family share one record, and a flag is set once any of them has it.
            // Spacing from FC_DUAL up also takes in the monospaced and cell-spaced kinds. The
            // map's key order gives the sorted result.
            FaceInfo& info = families[cp932];
            info.name = cp932;
            // Dual width (full-width kanji and kana, half-width ASCII) is what
            // a fixed-pitch Japanese face is.
            info.fixedPitch = info.fixedPitch || spacing >= FC_DUAL;
            info.outline = info.outline || outline == FcTrue;
        }
        FcFontSetDestroy(list);
        std::vector<FaceInfo> out;
        for (auto& [name, info] : families) out.push_back(info);
        return out;
    }

private:
    SharedLibrary m_library;
    FcConfig* m_config = nullptr;
};

// ---- the box font ----

class BoxFace final : public IGlyphFace {
public:
    explicit BoxFace(int em) : m_em(em) {}
    int Render(std::string_view character, uint8_t* coverage, int width, int height, int stride) override {
        const int advance = character.size() >= 2 ? m_em : m_em / 2;
        if (CodePoint(character) == 0) return advance;
        // At an em of 16 the margin is 2, so a single-byte character, with an advance of 8, fills
        // x 2 to 5 and y 2 to 13. Below an em of 8 the margin is 0 and the box fills its cell.
        const int margin = m_em / 8;
        for (int y = std::max(0, margin); y < std::min(height, m_em - margin); ++y)
            for (int x = std::max(0, margin); x < std::min(width, advance - margin); ++x)
                coverage[static_cast<std::ptrdiff_t>(y) * stride + x] = 255;
        return advance;
    }
    std::string FamilyName() const override { return "BoxFont"; }

private:
    int m_em;
};

class BoxGlyphs final : public IGlyphs {
public:
    // Any name gives the same box face; only the size matters.
    std::unique_ptr<IGlyphFace> OpenFace(std::string_view, int emPixels) override {
        if (emPixels <= 0) return nullptr;
        return std::make_unique<BoxFace>(emPixels);
    }
    std::vector<FaceInfo> ListJapaneseFaces() override { return {FaceInfo{"BoxFont", true, true}}; }
};

// Not owned; nullptr means Glyphs uses the real backend.
IGlyphs* g_glyphs = nullptr;

}  // namespace

std::vector<std::string> IGlyphs::ListFixedPitchJapaneseFaces() {
    std::vector<std::string> names;
    // Filters the virtual list, so every backend gets this without its own version, and the order
    // stays as listed.
    for (const FaceInfo& face : ListJapaneseFaces())
        if (face.fixedPitch) names.push_back(face.name);
    return names;
}

std::unique_ptr<IGlyphs> CreateFontGlyphs() { return std::make_unique<FontGlyphs>(); }
std::unique_ptr<IGlyphs> CreateBoxGlyphs() { return std::make_unique<BoxGlyphs>(); }

IGlyphs& Glyphs() {
    if (g_glyphs) return *g_glyphs;
    // Built on the first call made with no service installed. A test that installs its own
    // beforehand does not pay for loading the system's fonts.
    static std::unique_ptr<IGlyphs> real = CreateFontGlyphs();
    return *real;
}

// The caller keeps the service alive while it is installed and sets nullptr before destroying it.
void SetGlyphs(IGlyphs* glyphs) { g_glyphs = glyphs; }

}  // namespace plat
