/*
 * Draws Shift-JIS text from a cache of square glyph cells held in one image. DrawString makes one
 * pass for the effect copies and one for the text, and asks GetGlyphCell for each character. That
 * finds the cell by code or renders the glyph into the least recently used cell, then moves the
 * cell to the front of an index-linked list. DrawEffect blends the overlapping effect copies
 * together, using weights that BuildEffect stores per cell; when it declines, DrawString draws the
 * copies one by one through DrawQuad.
 */
#include "media/GlyphFont.h"

#include <algorithm>

#include "base/Sjis.h"
#include "media/ImageBlend.h"
#include "platform/Glyphs.h"

CImageBuffer* g_pExtCharImage = nullptr;
int g_nFontEffect = 0;
ARGB g_crFontEffect = 0;

namespace {

// The face name as a face name field holds it: at most 31 bytes, cut on a
// character boundary.
std::string BoundedFaceName(const std::string& name) {
    size_t end = 0;
    sjis::ForEachChar(name, [&](size_t i, size_t n) {
        // Once a character is refused, end stays behind i and nothing later is accepted. After 30
        // bytes a two-byte character would reach 32, so the name ends at 30 even if a single byte
        // follows.
        if (i + n <= static_cast<size_t>(CGlyphFont::kMaxFaceNameBytes) && end == i) end = i + n;
    });
    return name.substr(0, end);
}

// The drawing colour at full alpha gives this factor: only then does a fully
// covered pixel weigh 128 and become the colour outright.
constexpr uint32_t kOpaqueFactor = blend::AlphaFactor(0xFF000000u);

}  // namespace

CGlyphFont::CGlyphFont(CDisplay* display, const std::string& faceName, int size) {
    // The clamp guarantees at least one cell, which GetGlyphCell needs because it takes the tail
    // without checking for an empty list.
    m_nSize = std::clamp(size, 1, kCacheSide);
    m_pFace = plat::Glyphs().OpenFace(BoundedFaceName(faceName), 4 * m_nSize);
    // Glyphs are rendered at four times the size and averaged down. The four extra rows are
    // offered to the face, but RenderGlyph averages only the first 4 * m_nSize rows.
    m_work.assign(static_cast<size_t>(4 * m_nSize) * (4 * m_nSize + 4), 0);
    m_nCellsPerRow = kCacheSide / m_nSize;
    m_cells.resize(static_cast<size_t>(m_nCellsPerRow) * m_nCellsPerRow);
    m_pCache = std::make_unique<CImageBuffer>(display, kCacheSide, kCacheSide);
    m_effectCells.resize(m_cells.size());
    // Comes last because it links and clears the cell arrays sized above.
    ResetCache();
}

CGlyphFont::~CGlyphFont() = default;

void CGlyphFont::ResetCache() {
    const int n = CellCount();
    for (int i = 0; i < n; ++i) {
        // The old pixels may stay in the cache image: with the code map emptied, no lookup reaches
        // them before the cell is rendered again.
        m_cells[i].code = GLYPH_CELL::kFree;
        m_cells[i].prev = i - 1;
        m_cells[i].next = i + 1 < n ? i + 1 : GLYPH_CELL::kNone;
    }
    m_nHead = n ? 0 : GLYPH_CELL::kNone;
    m_nTail = n ? n - 1 : GLYPH_CELL::kNone;
    m_codeMap.clear();
    for (EffectCell& e : m_effectCells) e = EffectCell{};
}

void CGlyphFont::Unlink(int cell) {
    GLYPH_CELL& c = m_cells[cell];
    if (c.prev != GLYPH_CELL::kNone)
        m_cells[c.prev].next = c.next;
    else
        m_nHead = c.next;
    if (c.next != GLYPH_CELL::kNone)
        m_cells[c.next].prev = c.prev;
    else
        m_nTail = c.prev;
    c.prev = c.next = GLYPH_CELL::kNone;
}

// The cell must be unlinked first, since its old links are overwritten here without repairing its
// neighbours.
void CGlyphFont::PushFront(int cell) {
    GLYPH_CELL& c = m_cells[cell];
    c.prev = GLYPH_CELL::kNone;
    c.next = m_nHead;
    if (m_nHead != GLYPH_CELL::kNone) m_cells[m_nHead].prev = cell;
    m_nHead = cell;
    // The list was empty, as happens between Unlink and PushFront when the cache has a single
    // cell.
    if (m_nTail == GLYPH_CELL::kNone) m_nTail = cell;
}

int CGlyphFont::GetGlyphCell(uint16_t code) {
    int cell;
    auto it = m_codeMap.find(code);
    if (it != m_codeMap.end()) {
        cell = it->second;
    } else {
        // The tail is the least recently used cell. Used cells move to the front, so free ones
        // gather at the tail and are taken before any glyph is evicted.
        cell = m_nTail;
        GLYPH_CELL& c = m_cells[cell];
        if (c.code != GLYPH_CELL::kFree) m_codeMap.erase(c.code);
        c.code = code;
        m_codeMap[code] = cell;
        // The stored effect weights came from the evicted glyph's pixels and must not be applied
        // to the new one.
        m_effectCells[cell] = EffectCell{};
        // With 5 cells per row and size 24, cell 7 is column 2, row 1, at pixel (48, 24).
        RenderGlyph((cell % m_nCellsPerRow) * m_nSize, (cell / m_nCellsPerRow) * m_nSize, code);
    }
    Unlink(cell);
    PushFront(cell);
    return cell;
}

void CGlyphFont::RenderGlyph(int cellX, int cellY, uint16_t code) {
    ++m_nRenders;
    const int size = m_nSize, workW = 4 * size, workH = 4 * size + 4;
    std::fill(m_work.begin(), m_work.end(), 0);
    std::vector<uint32_t> cell(static_cast<size_t>(size) * size, 0);
    // The code holds the lead byte low and the trail byte high, as DrawString packs it: bytes 82
    // A0 arrive as 0xA082. A zero trail means a one-byte character.
    const unsigned lead = code & 0xFF, trail = code >> 8;
    const CImageBuffer* ext = g_pExtCharImage;
    // External characters are square tiles side by side, each as wide as the picture's original
    // height. Bytes F0 42 select n = 2, whose left edge is at 2 * L.
    if (lead == 0xF0 && trail >= 0x40 && ext && ext->HasPixels()) {
        // The picture's own colours, averaged over 4 x 4 samples per pixel.
        const int64_t L = ext->m_nOrigHeight, W = ext->m_nWidth, n = trail - 0x40;
        for (int i = 0; i < size; ++i) {
            for (int j = 0; j < size; ++j) {
                uint32_t sum[4] = {0, 0, 0, 0};
                for (int sy = 0; sy < 4; ++sy) {
                    const int64_t py = std::min<int64_t>((4 * i + sy) * L / (4 * size), ext->m_nHeight - 1);
                    for (int sx = 0; sx < 4; ++sx) {
                        // A tile beyond the picture's right edge repeats the last column instead
                        // of reading outside the row.
                        const int64_t px = std::min(n * L + (4 * j + sx) * L / (4 * size), W - 1);
                        const uint32_t p = ext->PixelAt(static_cast<int>(px), static_cast<int>(py));
                        for (int k = 0; k < 4; ++k) sum[k] += (p >> (8 * k)) & 0xFF;
                    }
                }
                cell[static_cast<size_t>(i) * size + j] =
                    (sum[0] >> 4) | (sum[1] >> 4) << 8 | (sum[2] >> 4) << 16 | (sum[3] >> 4) << 24;
            }
        }
    } else {
        // Without a face the work area stays zero and the cell comes out fully transparent.
        if (m_pFace) {
            const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            m_pFace->Render(std::string_view(bytes, trail ? 2 : 1), m_work.data(), workW, workH, workW);
        }
        // White, with the coverage of the 4 x 4 work pixels as alpha.
        for (int i = 0; i < size; ++i) {
            for (int j = 0; j < size; ++j) {
                uint32_t sum = 0;
                for (int sy = 0; sy < 4; ++sy) {
                    const uint8_t* row = m_work.data() + static_cast<size_t>(4 * i + sy) * workW + 4 * j;
                    sum += row[0] + row[1] + row[2] + row[3];
                }
                // Sixteen samples of 255 sum to 4080, and 4080 >> 4 is 255 again. The colour is
                // white even where alpha is 0, because BuildEffect tests the colour of every pixel
                // in the cell.
                cell[static_cast<size_t>(i) * size + j] = (sum >> 4) << 24 | 0x00FFFFFF;
            }
        }
    }
    m_pCache->SetPixels(cellX, cellY, size, size, cell.data());
}

void CGlyphFont::DrawString(int x, int y, std::string_view text, ARGB color) {
    // The effect takes its alpha from the text colour, so both fade together; the top byte of
    // g_crFontEffect is dropped.
    const ARGB effectColor = (color & 0xFF000000) | (g_crFontEffect & 0x00FFFFFF);
    static const Offset kShadow[] = {{1, 0}, {0, 1}, {1, 1}};
    // The outline copies surround the text, which kInset puts at (1, 1) in their middle. Offsets
    // must not be negative: BuildEffect measures its area from 0 to the largest offset.
    static const Offset kOutline[] = {{2, 2}, {0, 2}, {2, 0}, {0, 0}};
    static const Offset kOrigin[] = {{0, 0}};
    static const Offset kInset[] = {{1, 1}};
    // The low two bits choose the effect, bit 4 skips the effect pass and bit 8 skips the text
    // pass. A value of 6 therefore draws no outline but still insets the text.
    const int effect = g_nFontEffect & 3;
    const size_t nul = text.find('\0');
    if (nul != std::string_view::npos) text = text.substr(0, nul);

    // The whole string's effect is drawn before its text, so the shadow of one character cannot
    // cover the face of its neighbour.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 0 && (g_nFontEffect & 4)) continue;
        if (pass == 1 && (g_nFontEffect & 8)) continue;
        const Offset* offsets = nullptr;
        int count = 0;
        if (pass == 0) {
            if (effect == 1) offsets = kShadow, count = 3;
            if (effect == 2) offsets = kOutline, count = 4;
        } else {
            offsets = effect == 2 ? kInset : kOrigin;
            count = 1;
        }
        if (!count) continue;
        const ARGB c = pass == 0 ? effectColor : color;
        int64_t cx = x;  // wide: a position far right must not overflow
        sjis::ForEachChar(text, [&](size_t i, size_t n) {
            const uint16_t code = static_cast<uint16_t>(static_cast<uint8_t>(text[i]) |
                                                        (n == 2 ? static_cast<uint8_t>(text[i + 1]) << 8 : 0));
            // Fetch and draw one glyph at a time: a later character may take
            // this one's cell.
            const int cell = GetGlyphCell(code);
            const int sx = (cell % m_nCellsPerRow) * m_nSize, sy = (cell / m_nCellsPerRow) * m_nSize;
            // When DrawEffect has handled all copies, the count becomes 0 and the loop below draws
            // nothing.
            const int copies = pass == 0 && DrawEffect(cell, sx, sy, cx, y, effect, offsets, count, c) ? 0 : count;
            for (int k = 0; k < copies; ++k) {
                const float fx = static_cast<float>(cx + offsets[k].dx),
                            fy = static_cast<float>(int64_t(y) + offsets[k].dy);
                m_pCache->DrawQuad(fx, fy, fx + static_cast<float>(m_nSize), fy + static_cast<float>(m_nSize), sx, sy,
                                   sx + m_nSize, sy + m_nSize, c, 0);
            }
            // One-byte characters advance half a cell, rounded down: 7 pixels at size 15.
            // MeasureText must use the same rule.
            cx += n == 2 ? m_nSize : m_nSize / 2;
        });
    }
}

const CGlyphFont::EffectCell& CGlyphFont::BuildEffect(int cell, int sx, int sy, int effect, const Offset* offsets,
                                                      int count) {
    EffectCell& out = m_effectCells[cell];
    const int size = m_nSize;
    if (out.white == 0) {
        // A cell in its own colours (an external character) moves pixels
        // towards different colours: its copies are drawn one by one.
        out.white = 1;
        for (int i = 0; i < size && out.white > 0; ++i)
            for (int j = 0; j < size; ++j)
                if ((m_pCache->PixelAt(sx + j, sy + i) & 0x00FFFFFF) != 0x00FFFFFF) {
                    out.white = -1;
                    break;
                }
    }
    out.groups.clear();
    // Effect 0 marks the cell as unusable for the combined form, which DrawEffect detects by
    // comparing.
    out.effect = out.white > 0 ? effect : 0;
    if (!out.effect) return out;
    int reachX = 0, reachY = 0;
    for (int k = 0; k < count; ++k) {
        reachX = std::max(reachX, offsets[k].dx);
        reachY = std::max(reachY, offsets[k].dy);
    }
    // At size 24 the outline reaches 2 pixels further, giving 26 x 26; each row then has groups at
    // 0, 8, 16 and 24, the last with two lanes in use.
    const int width = size + reachX, height = size + reachY;
    for (int y = 0; y < height; ++y) {
        for (int x0 = 0; x0 < width; x0 += 8) {
            EffectGroup g;
            g.x = static_cast<int16_t>(x0);
            g.y = static_cast<int16_t>(y);
            bool any = false, full = true;
            for (int lane = 0; lane < 8; ++lane) {
                int n = 0;
                bool covered = false;
                for (int k = 0; k < count && x0 + lane < width; ++k) {
                    // Finds the glyph pixel that copy k puts here: with offset (1, 1), position
                    // (5, 3) shows glyph pixel (4, 2).
                    const int tx = x0 + lane - offsets[k].dx, ty = y - offsets[k].dy;
                    if (tx < 0 || tx >= size || ty < 0 || ty >= size) continue;
                    const int weight = blend::PixelWeight(m_pCache->PixelAt(sx + tx, sy + ty), kOpaqueFactor);
                    if (weight == 0) continue;
                    if (weight == 128) covered = true;
                    // Nonzero weights are packed in copy order, so a lane needs only as many steps
                    // as copies that touch it.
                    g.w[n++][lane] = static_cast<uint8_t>(weight);
                }
                if (covered) {
                    // A weight of 128 sets the colour outright, and further steps towards the same
                    // colour change nothing, so one step replaces them all.
                    for (int k = 0; k < 4; ++k) g.w[k][lane] = 0;
                    g.w[0][lane] = 128;
                    n = 1;
                }
                any = any || n > 0;
                // Only a group with all eight lanes covered may be filled without reading the
                // screen.
                full = full && covered;
                g.steps = static_cast<uint8_t>(std::max<int>(g.steps, n));
            }
            if (!any) continue;
            g.full = full;
            out.groups.push_back(g);
        }
    }
    return out;
}

// False means nothing was drawn and the caller must draw the copies itself; true means the effect
// is finished, even if no pixel was visible.
bool CGlyphFont::DrawEffect(int cell, int sx, int sy, int64_t x, int64_t y, int effect, const Offset* offsets,
                            int count, ARGB color) {
    // The fast forms only; the reference draws every copy.
    if (!blend::SimdEnabled() || blend::AlphaFactor(color) != kOpaqueFactor || m_pCache->m_fZoom != 1.0f) return false;
    // Every copy where a one-to-one copy draws exactly its rectangle.
    const int64_t reach = m_nSize + 2, limit = CImageBuffer::kExactLimit;
    if (x < -limit || x + reach > limit || y < -limit || y + reach > limit) return false;
    // Weights are reused while the effect is unchanged. A cell known not to be white is not
    // examined again: its effect is 0, so the next test rejects it.
    const EffectCell& fx = m_effectCells[cell].effect == effect ? m_effectCells[cell]
                           : m_effectCells[cell].white < 0      ? m_effectCells[cell]
                                                                : BuildEffect(cell, sx, sy, effect, offsets, count);
    if (fx.effect != effect) return false;
    CDisplay* display = m_pCache->m_pDisplay;
    if (!display || !display->m_pBits || display->m_nWidth <= 0 || display->m_nHeight <= 0) return true;
    // The colour every covered pixel moves towards: the tinted white texel,
    // its alpha byte counting as 255.
    const blend::Tint tint = blend::Tint::FromColor(color);
    const uint32_t solid = 0xFF000000u | (255u * tint.r >> 7) << 16 | (255u * tint.g >> 7) << 8 | (255u * tint.b >> 7);
    const int W = display->m_nWidth, H = display->m_nHeight;
    uint32_t* bits = display->m_pBits;
    // The groups go row by row: each row is clipped once.
    int row = INT32_MIN, left = 0, right = 0;
    uint32_t* p = nullptr;
    for (const EffectGroup& g : fx.groups) {
        // Relies on BuildEffect storing the groups in row order.
        if (static_cast<int>(y) + g.y != row) {
            row = static_cast<int>(y) + g.y;
            // A row off the screen gets an empty run, so its groups are skipped and the clamped
            // row pointer is never used.
            left = 0, right = row >= 0 && row < H ? W : 0;
            display->ClipToDirtySpan(row, left, right);
            p = bits + static_cast<size_t>(std::clamp(row, 0, H - 1)) * W;
        }
        const int x0 = static_cast<int>(x) + g.x;
        // With x0 = -3 and left = 0, first is 0 and end is 5, so only lanes 3 to 7 are drawn.
        const int first = std::max(x0, left), end = std::min(x0 + 8, right);
        if (first >= end) continue;
        if (first == x0 && end == x0 + 8) {
            if (g.full)
                std::fill(p + x0, p + x0 + 8, solid);
            else
                blend::StepTowards8(p + x0, solid, &g.w[0][0], g.steps);
            continue;
        }
        // Cut by the screen's edge or the dirty span: the lanes outside it
        // weigh nothing and are never read or written.
        uint32_t part[8] = {};
        uint8_t w[4][8] = {};
        for (int lane = first - x0; lane < end - x0; ++lane) {
            part[lane] = p[x0 + lane];
            for (int k = 0; k < g.steps; ++k) w[k][lane] = g.w[k][lane];
        }
        blend::StepTowards8(part, solid, &w[0][0], g.steps);
        // Only the lanes inside the run go back, leaving the neighbouring pixels untouched.
        for (int lane = first - x0; lane < end - x0; ++lane) p[x0 + lane] = part[lane];
    }
    return true;
}

// Adds up the advances DrawString uses. The pixels by which a shadow or outline reaches past the
// last cell are not included.
SIZE CGlyphFont::MeasureText(std::string_view text) const {
    const size_t nul = text.find('\0');
    if (nul != std::string_view::npos) text = text.substr(0, nul);
    int64_t width = 0;
    sjis::ForEachChar(text, [&](size_t, size_t n) { width += n == 2 ? m_nSize : m_nSize / 2; });
    SIZE s;
    // The sum is kept in 64 bits and capped, so a very long text cannot give a negative width.
    s.cx = static_cast<int>(std::min<int64_t>(width, INT32_MAX));
    s.cy = m_nSize;
    return s;
}
