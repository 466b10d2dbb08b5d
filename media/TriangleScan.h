// Scan conversion shared by the triangle drawers (the display's shaded
// triangle and the pictures' textured one): the choice of the top vertex, the
// orientation test, linear planes over x and y, and the rows, edges and spans
// (pixel centres, dirty spans) of a triangle on the back buffer.  Each drawer
// keeps its own per-pixel work.  All geometry is single-precision float, as
// the drawers specify.
#pragma once

#include <algorithm>
#include <cstdint>

#include "media/Display.h"

namespace tri {

// float -> int truncation toward zero that stays defined for huge values and
// NaN (a NaN or -huge gives the lowest value, +huge the highest).  The rows
// and spans below clamp what it gives to the screen, so for them any defined
// truncation gives the same result.
inline int Trunc(float v) {
    constexpr float kLimit = 1073741824.0f;  // 2^30
    if (!(v > -kLimit)) return -(1 << 30);
    if (!(v < kLimit)) return 1 << 30;
    return static_cast<int>(v);
}

// The rules on which the drawers differ.
struct Rules {
    // A counter-clockwise triangle is drawn as its clockwise twin (B and C
    // swapped); otherwise only the clockwise winding draws.
    bool bothWindings = false;
    // A row whose edge x is not a number (huge coordinates overflow the edge
    // arithmetic) draws nothing; otherwise the clamps to the screen take it
    // (a NaN left edge starts at column 0, a NaN right edge ends at the width).
    bool skipNanRows = false;
};
// The shaded triangle: clockwise only, rows with an undefined edge skipped.
inline constexpr Rules kSolidRules{false, true};
// The textured triangle: mirrored or turned pictures come in either winding.
inline constexpr Rules kPictureRules{true, false};

// The vertices renamed so that A is the top one (smallest y; on equal y the
// later vertex) and B, C follow it in cyclic order; D is the orientation,
// positive for a clockwise triangle on screen (y grows downwards).
struct Setup {
    int a = 0, b = 1, c = 2;
    float d = 0.0f;
    Rules rules;
};

// Returns false when nothing is drawn: a degenerate triangle, or (unless the
// rules draw both windings) one of the other winding.
inline bool SetUp(const float x[3], const float y[3], Rules rules, Setup& s) {
    int top = 0;
    if (y[1] <= y[top]) top = 1;
    if (y[2] <= y[top]) top = 2;
    s.a = top;
    s.b = (top + 1) % 3;
    s.c = (top + 2) % 3;
    s.rules = rules;
    s.d = (x[s.b] - x[s.a]) * (y[s.c] - y[s.a]) - (x[s.c] - x[s.a]) * (y[s.b] - y[s.a]);
    if (rules.bothWindings && s.d < 0.0f) {
        std::swap(s.b, s.c);
        s.d = -s.d;
    }
    return s.d > 0.0f;
}

// value(x, y) = c0 + gx x + gy y through the three vertices' values.
struct Plane {
    float gx = 0, gy = 0, c0 = 0;
    float At(float px, float py) const { return c0 + gx * px + gy * py; }
};

inline Plane MakePlane(const Setup& s, const float x[3], const float y[3], const float v[3]) {
    const float xa = x[s.a], ya = y[s.a];
    const float dxb = x[s.b] - xa, dyb = y[s.b] - ya, dxc = x[s.c] - xa, dyc = y[s.c] - ya;
    const float db = v[s.b] - v[s.a], dc = v[s.c] - v[s.a];
    Plane p;
    p.gx = (db * dyc - dc * dyb) / s.d;
    p.gy = (dc * dxb - db * dxc) / s.d;
    p.c0 = v[s.a] - p.gx * xa - p.gy * ya;
    return p;
}

// Calls span(row, first, end, fy) for every row of the triangle with a
// non-empty span [first, end), clipped to the back buffer and the row's
// dirty span; fy is the row's centre.  A row's span runs between the edges'
// x at the row centre, each end rounded to the nearest pixel centre.
template <class SpanFn>
void ForEachSpan(const CDisplay& display, const Setup& s, const float x[3], const float y[3], SpanFn&& span) {
    const float xa = x[s.a], ya = y[s.a], xb = x[s.b], yb = y[s.b], xc = x[s.c], yc = y[s.c];
    const int rowBegin = std::max(0, Trunc(ya + 0.5f));
    const int rowEnd = std::min(display.m_nHeight, Trunc(std::max(yb, yc) + 0.5f));
    auto edge = [](float fy, float xp, float yp, float xq, float yq) {
        return ((fy - yp) * xq + (yq - fy) * xp) / (yq - yp);
    };
    for (int row = rowBegin; row < rowEnd; ++row) {
        // Rows outside the dirty area cost no edge arithmetic.
        int dirtyLeft = 0, dirtyRight = display.m_nWidth;
        display.ClipToDirtySpan(row, dirtyLeft, dirtyRight);
        if (dirtyLeft >= dirtyRight) continue;
        const float fy = static_cast<float>(row) + 0.5f;
        const bool leftOnAc = fy <= yc && ya < yc;
        const bool rightOnAb = fy <= yb && ya < yb;
        // The B-C edge is only reached below the lower of B and C, so it is
        // never level; a level one from rounding draws nothing.
        if ((!leftOnAc || !rightOnAb) && yb == yc) continue;
        const float left = leftOnAc ? edge(fy, xa, ya, xc, yc) : edge(fy, xb, yb, xc, yc);
        const float right = rightOnAb ? edge(fy, xa, ya, xb, yb) : edge(fy, xb, yb, xc, yc);
        const float lf = left + 0.5f, rf = right + 0.5f;
        if (s.rules.skipNanRows && (lf != lf || rf != rf)) continue;
        int first = Trunc(std::max(0.0f, lf));
        int end = Trunc(std::min(static_cast<float>(display.m_nWidth), rf));
        display.ClipToDirtySpan(row, first, end);
        if (first < end) span(row, first, end, fy);
    }
}

}  // namespace tri
