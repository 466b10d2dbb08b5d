// CGlyphFont: Shift-JIS text in one face at one pixel size.  Each character
// is rendered once at four times the size, reduced by a 4 x 4 box filter to an
// alpha coverage mask and kept in a 256 x 256 cache picture of square cells,
// least recently used first out; a string is then drawn as one tinted quad per
// glyph, so text blends like any picture.  Codes whose lead byte is 0xF0 are
// external characters taken from a picture.  A shadow or an outline is drawn
// under the face by the global text effect.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "media/Display.h"
#include "media/ImageBuffer.h"

namespace plat {
class IGlyphFace;
}

// The external-character picture ("system\font.png"): square cells of its
// height side by side, cell n for trail byte 0x40 + n.  Set by the engine.
extern CImageBuffer* g_pExtCharImage;
// Text effect: 0 none, 1 shadow, 2 outline in the low two bits; 4 added
// leaves out the effect pass, 8 the face pass.
extern int g_nFontEffect;
// Colour of the shadow or outline (its red, green and blue are used).
extern ARGB g_crFontEffect;

// One cell of the cache and its place in the least-recently-used list.
struct GLYPH_CELL {
    static constexpr uint16_t kFree = 0xFFFF;  // no character (no code has lead byte 0xFF)
    static constexpr int kNone = -1;
    uint16_t code = kFree;  // first byte low, second byte (0 for one byte) high
    int prev = kNone;
    int next = kNone;
};

class CGlyphFont {
public:
    static constexpr int kCacheSide = 256;
    static constexpr int kMaxFaceNameBytes = 31;

    // The pixel size is clamped to 1..256 (the sizes whose cells fit the
    // cache picture).
    CGlyphFont(CDisplay* display, const std::string& faceName, int size);
    ~CGlyphFont();
    CGlyphFont(const CGlyphFont&) = delete;
    CGlyphFont& operator=(const CGlyphFont&) = delete;

    // Every cell free, chained in index order; the code map emptied.
    void ResetCache();
    // The cell holding the character, rendered on a miss; it becomes the most
    // recently used.
    int GetGlyphCell(uint16_t code);
    // Renders one character into the cache picture at that pixel position.
    void RenderGlyph(int cellX, int cellY, uint16_t code);
    // Draws the text on one line with its top-left corner at (x, y); no
    // control character is interpreted.  The text ends at a NUL byte.
    void DrawString(int x, int y, std::string_view text, ARGB color);
    // size per double-byte character, size / 2 per single byte; height size.
    SIZE MeasureText(std::string_view text) const;

    int GetSize() const { return m_nSize; }
    int CellsPerRow() const { return m_nCellsPerRow; }
    int CellCount() const { return static_cast<int>(m_cells.size()); }
    // Glyph renders since construction (cache misses).
    int RenderCount() const { return m_nRenders; }
    const CImageBuffer& CachePicture() const { return *m_pCache; }
    // The least recently used cell (the next one a miss takes).
    int LruTail() const { return m_nTail; }
    int LruHead() const { return m_nHead; }
    const GLYPH_CELL& Cell(int index) const { return m_cells[index]; }

private:
    // Eight pixels of a character's shadow or outline: for each, the weights
    // of the copies that reach it, in drawing order, without the copies that
    // leave it alone; a pixel a copy covers fully has the one weight 128,
    // since that copy makes it the colour whatever came before.
    struct EffectGroup {
        int16_t x = 0, y = 0;  // from the top-left corner of the character
        uint8_t steps = 0;     // the most weights any of the eight has
        bool full = false;     // all eight become the colour
        uint8_t w[4][8] = {};
    };
    // The shadow or outline of one cached character, as groups of eight
    // pixels; built on first use, dropped when the cell is rendered again.
    struct EffectCell {
        int effect = 0;  // the groups': 1 shadow, 2 outline; 0 none built
        int white = 0;   // 1 every texel is white, -1 not (an external character), 0 not looked at
        std::vector<EffectGroup> groups;
    };
    struct Offset {
        int dx, dy;
    };

    void Unlink(int cell);
    void PushFront(int cell);
    // The copies of the shadow or outline pass drawn together, pixel by
    // pixel, in the order the copies would have been drawn one by one (the
    // same bytes).  False when this glyph or this drawing cannot be drawn so.
    bool DrawEffect(int cell, int sx, int sy, int64_t x, int64_t y, int effect, const Offset* offsets, int count,
                    ARGB color);
    const EffectCell& BuildEffect(int cell, int sx, int sy, int effect, const Offset* offsets, int count);

    // ---- members, in declaration order ----
    std::unique_ptr<plat::IGlyphFace> m_pFace;  // the face at 4 x size; null when no face exists
    std::vector<uint8_t> m_work;                // coverage, 4 x size wide, 4 x size + 4 high
    int m_nSize = 0;
    int m_nCellsPerRow = 0;
    int m_nHead = GLYPH_CELL::kNone;
    int m_nTail = GLYPH_CELL::kNone;
    std::unordered_map<uint16_t, int> m_codeMap;
    std::vector<GLYPH_CELL> m_cells;
    std::unique_ptr<CImageBuffer> m_pCache;
    int m_nRenders = 0;
    std::vector<EffectCell> m_effectCells;  // per cell
};
