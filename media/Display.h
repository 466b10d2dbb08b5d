// The display: one 32-bit back buffer composed in software, with a dirty span
// per row, the solid drawing primitives, and presentation of the dirty rows to
// the window through the platform layer.
//
// Every change of the picture is marked with MarkDirty; every primitive clips
// each row to its dirty span; Present copies only dirty rows.  A change that is
// not marked never reaches the window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Platform.h"

class CImageBuffer;
class CAnimation;

// Process-wide screen size in pixels (800 x 600 unless the settings change it
// before the display is created).  Every primitive clips against these.
extern int g_nScreenWidth;
extern int g_nScreenHeight;

// The largest screen side the display accepts.
constexpr int kMaxScreenSide = 8192;

typedef uint32_t ARGB;  // drawing colour: alpha in the top byte, then red, green, blue

struct DIRTY_SPAN {
    int left;  // half-open run [left, right); clean when right <= left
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
    // Releases nothing: resources go in DestroyDisplay, which the engine's
    // shutdown calls (the vectors free their memory in any case).
    virtual ~CDisplay();

    // ---- virtual operations, in slot order ----
    // Switches between window and full screen; a failed switch falls back to
    // the previous mode.
    virtual void ToggleScreenMode();
    // Draws one picture of an animation; tag is true for the incoming side of
    // a layer transition.  The default draws the picture at its place, turned
    // by the animation's angle.
    virtual void DrawLayerEffect(CImageBuffer* image, CAnimation* animation, int layer, float dx0, float dy0, float dx1,
                                 float dy1, int sx0, int sy0, int sx1, int sy1, ARGB color, bool tag);
    // Called by the animation hit test with the click-mask colour (0x00BBGGRR)
    // under the mouse; empty here.
    virtual void PickRegionByColor(uint32_t color, int layer);
    // A modal message box (type MB_OK or MB_YESNO; IDOK, IDYES or IDNO).
    // The default is the platform's box; the engine draws its own once its
    // picture exists.
    virtual int ShowMessageBox(const std::string& text, const std::string& caption, uint32_t type);

    // ---- set-up and presentation ----
    // Logs the processor and OS facts, creates the back buffer and the spans,
    // then sets the window or full screen up.  On failure the display stays
    // not ready (m_bReady and m_bVisible 0), so no frame runs half-initialised.
    bool CreateDisplay(plat::IWindow* window, bool windowed);
    void DestroyDisplay();
    bool CreateDirectDraw();
    void ReleaseDirectDraw();
    // Copies the dirty rows to the window, equal consecutive spans as one copy,
    // and clears the spans once the picture has reached the screen.
    void Present();

    // ---- dirty spans ----
    void MarkDirty(RECT rect);
    // Narrows [left, right) to the row's dirty span (empty off the buffer).
    // Inline: the drawers ask it for every row of every triangle.
    void ClipToDirtySpan(int row, int& left, int& right) const {
        if (row < 0 || static_cast<size_t>(row) >= m_pDirtySpans.size()) {
            right = left;
            return;
        }
        const DIRTY_SPAN& span = m_pDirtySpans[static_cast<size_t>(row)];
        if (left < span.left) left = span.left;
        if (right > span.right) right = span.right;
    }
    void ClearDirty();
    void ClearDirtyPixels();

    // ---- drawing target ----
    // Every primitive writes through m_pBits.  Pointing it at a scratch buffer
    // of the screen size (width x height pixels, rows back to back) composes a
    // picture apart while clipping still follows the back buffer's dirty spans;
    // Present always copies the back buffer itself.  nullptr restores the back
    // buffer.  Returns the previous target.
    uint32_t* SetDrawTarget(uint32_t* bits);
    uint32_t* GetBackBuffer() { return m_hBackBitmap.empty() ? nullptr : m_hBackBitmap.data(); }

    // ---- solid primitives ----
    void FillColorRect(RECT rect, ARGB color);
    // Gouraud-shaded, alpha-blended triangle; only the clockwise winding on
    // screen (y down) draws.
    void FillTriangle(float x0, float y0, float x1, float y1, float x2, float y2, ARGB c0, ARGB c1, ARGB c2);
    // A grid of rows x columns vertices, row by row; two triangles per cell.
    void FillMesh(const MESH_VERTEX* vertices, int columns, int rows);
    void FillGradientRect(int left, int top, int right, int bottom, ARGB topLeft, ARGB topRight, ARGB bottomRight,
                          ARGB bottomLeft);

    // printf-style message box with the caption "error" and an OK button
    // (at most 259 bytes of text).
    void ErrorBox(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // ---- members, in declaration order ----
    // The window whose mode (window or full screen) is set up; null when released.
    plat::IWindow* m_pDirectDraw;
    // The presentation target of that set-up; null when released.  Never drawn to.
    plat::IWindow* m_pPrimary;
    std::vector<DIRTY_SPAN> m_pDirtySpans;  // one span per back-buffer row; empty before CreateDisplay
    int m_nWidth, m_nHeight;                // the screen size taken at CreateDisplay
    std::vector<uint32_t> m_hBackBitmap;    // the back buffer's pixels
    plat::IWindow* m_hDisplayWnd;           // the main window
    bool m_bVisible;                        // set up and not minimised; frames are skipped while false
    bool m_bReady;                          // set up; frames are skipped while false
    bool m_bWindowed;                       // true: normal window; false: full screen
    bool m_bMMX;        // the processor reports MMX (logged; one blend arithmetic serves every machine)
    uint32_t* m_pBits;  // drawing target: B, G, R, A per pixel, rows top-down, m_nWidth per row

private:
    void LogProcessor();
    void LogSystem();
};

// Sends drawing to another buffer for the lifetime of the object.
class CDrawTargetScope {
public:
    CDrawTargetScope(CDisplay& display, uint32_t* bits)
        : m_display(display), m_pPrevious(display.SetDrawTarget(bits)) {}
    ~CDrawTargetScope() { m_display.SetDrawTarget(m_pPrevious); }
    CDrawTargetScope(const CDrawTargetScope&) = delete;
    CDrawTargetScope& operator=(const CDrawTargetScope&) = delete;

private:
    CDisplay& m_display;
    uint32_t* m_pPrevious;
};
