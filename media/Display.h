// The display: one 32-bit back buffer composed in software, with a dirty span
// per row, the solid drawing primitives, and presentation of the dirty rows to
// the window through the platform layer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Platform.h"

class CImageBuffer;
class CAnimation;

// Process-wide screen size in pixels; the settings may change it before the
// display is created.  Every primitive clips against these.
extern int g_nScreenWidth;
extern int g_nScreenHeight;

typedef uint32_t ARGB;  // drawing colour: alpha in the top byte, then red, green, blue

struct DIRTY_SPAN {
    int left;   // half-open run [left, right); clean when right <= left
    int right;
};

struct MESH_VERTEX {
    float x;
    float y;
    ARGB color;
};

using RECT = plat::Rect;

struct POINT {
    int x = 0;
    int y = 0;
};

struct SIZE {
    int cx = 0;
    int cy = 0;
};

class CDisplay {
public:
    CDisplay();
    virtual ~CDisplay();

    // ---- virtual operations, in slot order ----
    virtual void ToggleScreenMode();
    virtual void DrawLayerEffect(CImageBuffer* image, CAnimation* animation, int layer,
                                 float dx0, float dy0, float dx1, float dy1,
                                 int sx0, int sy0, int sx1, int sy1, ARGB color, bool tag);
    virtual void PickRegionByColor(uint32_t color, int layer);

    bool CreateDisplay(plat::IWindow* window, bool windowed);
    void DestroyDisplay();
    bool CreateDirectDraw();
    void ReleaseDirectDraw();
    void Present();

    void MarkDirty(RECT rect);
    void ClipToDirtySpan(int row, int& left, int& right) const;
    void ClearDirty();
    void ClearDirtyPixels();

    void FillColorRect(RECT rect, ARGB color);
    void FillTriangle(float x0, float y0, float x1, float y1, float x2, float y2, ARGB c0, ARGB c1, ARGB c2);
    void FillMesh(const MESH_VERTEX* vertices, int columns, int rows);
    void FillGradientRect(int left, int top, int right, int bottom, ARGB topLeft, ARGB topRight,
                          ARGB bottomRight, ARGB bottomLeft);

    // printf-style message box with the caption "error" and an OK button.
    void ErrorBox(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // ---- members, in declaration order ----
    // The set-up that chooses window or full screen; non-null while it is in place.
    plat::IWindow* m_pDirectDraw = nullptr;
    std::vector<DIRTY_SPAN> m_pDirtySpans;  // one span per back-buffer row
    int m_nWidth = 0, m_nHeight = 0;
    std::vector<uint32_t> m_backBuffer;     // storage behind m_pBits
    plat::IWindow* m_hDisplayWnd = nullptr; // the main window
    bool m_bVisible = false;
    bool m_bReady = false;
    bool m_bWindowed = true;
    bool m_bMMX = false;
    uint32_t* m_pBits = nullptr;            // B, G, R, A per pixel, rows top-down
};
