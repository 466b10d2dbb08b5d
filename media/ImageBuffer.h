// CImageBuffer: every picture of the system.  A 32-bit picture (bytes B, G, R,
// A per pixel, rows top-down) decoded from a PNG, TIM2 or BMP file, optionally
// rescaled once at load, with per-row spans and a bounding box of its visible
// pixels; drawn onto the display's back buffer 1:1 (Blit) or through textured
// triangles (DrawQuad, DrawTriangle) with a tint, an alpha factor and a blend
// or additive mode.  It also serves as a blank canvas.
//
// A picture that fails to load is 0 x 0 without pixels and draws nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "media/Display.h"

struct DecodedImage;

struct TEX_VERTEX {
    float x, y;  // back-buffer position
    float u, v;  // texel position in unzoomed picture pixels
};

// One output row of a colour filter: coefficients for R, G, B and an offset.
struct COLOR_FILTER_ROW {
    int r, g, b, offset;
};
struct COLOR_FILTER {
    COLOR_FILTER_ROW red, green, blue;
};
// NONE, MONOCHROME, SEPIA, NEGATIVE.
extern const COLOR_FILTER COLOR_FILTERS[4];

// The run [first, end) of a row from the first to one past the last visible pixel.
struct ROW_SPAN {
    int first = 0;
    int end = 0;
};

class CImageBuffer {
public:
    // Loads the file by its extension: "PNG", "TM2" (TIM2), anything else BMP.
    // A zoom other than exactly 1 rescales it (clamped to 0.1..2.0).
    CImageBuffer(CDisplay* display, const std::string& path, float zoom = 1.0f);
    // Blank canvas: transparent black, every row span the whole row.
    CImageBuffer(CDisplay* display, int width, int height);
    // A decoded picture (empty for a failed decode), as a file load would give it.
    CImageBuffer(CDisplay* display, DecodedImage&& decoded, float zoom = 1.0f);
    ~CImageBuffer();
    CImageBuffer(const CImageBuffer&) = delete;
    CImageBuffer& operator=(const CImageBuffer&) = delete;

    // Below this size every value of the two triangles' set-up (edge
    // positions, products of differences, texture planes) is an exact float,
    // so a 1:1 quad at whole pixels covers exactly its rectangle and maps each
    // pixel to its texel: the one-to-one path gives the triangles' bytes.
    static constexpr int kExactLimit = 2000;

    bool HasPixels() const { return !m_pPixels.empty(); }
    uint32_t* Pixels() { return m_pPixels.data(); }
    const uint32_t* Pixels() const { return m_pPixels.data(); }
    uint32_t PixelAt(int x, int y) const { return m_pPixels[static_cast<size_t>(y) * m_nWidth + x]; }

    // Copies height rows of width pixels (packed rows in source) to (x, y).
    // Spans, box and opacity stay as they were.  Rows and columns outside the
    // picture are left out.
    void SetPixels(int x, int y, int width, int height, const uint32_t* source);
    // Every pixel's alpha becomes (B + G + R) / 3.
    void AlphaFromBrightness();
    // One of the four COLOR_FILTERS; indices outside them change nothing.
    void ApplyColorFilter(int index);

    // Draws the w x h block at (srcX, srcY) at (x, y) of the back buffer.
    void Blit(int x, int y, int w, int h, int srcX, int srcY, ARGB color);
    // Draws the source rectangle stretched onto the destination rectangle; a
    // mirrored destination (x0 > x1 or y0 > y1) draws the picture mirrored.
    void DrawQuad(float dx0, float dy0, float dx1, float dy1, int sx0, int sy0, int sx1, int sy1, ARGB color,
                  int flags);
    // One textured triangle, either winding; flags 0 blends, any other value adds.
    void DrawTriangle(const TEX_VERTEX& a, const TEX_VERTEX& b, const TEX_VERTEX& c, ARGB color, int flags);

    // ---- members, in declaration order ----
    CDisplay* m_pDisplay = nullptr;
    std::vector<uint32_t> m_pPixels;          // m_nWidth x m_nHeight; empty when nothing loaded
    int m_nWidth = 0, m_nHeight = 0;          // current size (after the zoom)
    int m_nOrigWidth = 0, m_nOrigHeight = 0;  // size before the zoom: the drawn size
    RECT m_rcOpaque{};                        // box of pixels with alpha above 3, unzoomed
    float m_fZoom = 1.0f;
    bool m_bOpaque = true;              // every alpha is 252 or more: Blit may copy
    std::vector<ROW_SPAN> m_pRowSpans;  // per unzoomed row

private:
    // DrawQuad's path for an unzoomed picture drawn 1:1 at whole pixels
    // (within a size where the triangles' arithmetic is exact): the same
    // bytes as the two triangles, blended row by row.  False when the quad is
    // not such a one.
    bool BlitOneToOne(float dx0, float dy0, float dx1, float dy1, int sx0, int sy0, int sx1, int sy1, ARGB color,
                      int flags);
    void Adopt(DecodedImage&& decoded, float zoom);
    void ComputeSpans();
    void Resample(float zoom);
};
