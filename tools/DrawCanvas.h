// A small painting kit for the demo's generators: a B, G, R, A canvas on
// which shapes (inside-tests in canvas pixels) are painted 4 x 4 supersampled
// with "over" blending, text drawn through the platform's glyph faces
// (rendered four times larger and averaged down), and PNG output.  The same
// calls always give the same pixels.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/Sjis.h"
#include "media/PngWrite.h"
#include "platform/Glyphs.h"

namespace draw {

struct Rgb {
    int r, g, b;
};

// The colour a fraction t of the way from a to b; t is held to 0..1, so the
// result is always a colour between the two.
inline Rgb Mix(Rgb a, Rgb b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    auto m = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

// Whether a point (canvas pixels, fractions allowed) lies inside a shape.
using Shape = std::function<bool(double, double)>;

// The part of the canvas a shape may touch (pixels, right and bottom exclusive).
struct Box {
    int x0, y0, x1, y1;
};

inline Shape Ellipse(double cx, double cy, double rx, double ry) {
    return [=](double x, double y) {
        const double dx = (x - cx) / rx, dy = (y - cy) / ry;
        return dx * dx + dy * dy <= 1.0;
    };
}

inline Shape Rect(double x0, double y0, double x1, double y1) {
    return [=](double x, double y) { return x >= x0 && x < x1 && y >= y0 && y < y1; };
}

// A rectangle with corners rounded by radius r.
inline Shape RoundRect(double x0, double y0, double x1, double y1, double r) {
    return [=](double x, double y) {
        if (x < x0 || x >= x1 || y < y0 || y >= y1) return false;
        const double cx = std::clamp(x, x0 + r, x1 - r), cy = std::clamp(y, y0 + r, y1 - r);
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
    };
}

// The band of width w just inside the outline of a rounded rectangle.
inline Shape RoundFrame(double x0, double y0, double x1, double y1, double r, double w) {
    const Shape outer = RoundRect(x0, y0, x1, y1, r);
    const Shape inner = RoundRect(x0 + w, y0 + w, x1 - w, y1 - w, std::max(r - w, 0.0));
    return [=](double x, double y) { return outer(x, y) && !inner(x, y); };
}

// A line segment of the given width with round ends.
inline Shape Segment(double ax, double ay, double bx, double by, double width) {
    return [=](double x, double y) {
        const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
        const double t = len2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / len2, 0.0, 1.0) : 0.0;
        const double px = ax + t * dx - x, py = ay + t * dy - y;
        return px * px + py * py <= width * width / 4;
    };
}

// A closed polygon (even-odd rule).
inline Shape Polygon(std::vector<std::pair<double, double>> points) {
    return [points = std::move(points)](double x, double y) {
        bool in = false;
        for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const auto [xi, yi] = points[i];
            const auto [xj, yj] = points[j];
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
        }
        return in;
    };
}

inline Shape Union(Shape a, Shape b) {
    return [=](double x, double y) { return a(x, y) || b(x, y); };
}
inline Shape Minus(Shape a, Shape b) {
    return [=](double x, double y) { return a(x, y) && !b(x, y); };
}

class Canvas {
public:
    Canvas(int w, int h) : m_w(w), m_h(h), m_px(static_cast<size_t>(w) * h, 0) {}

    int Width() const { return m_w; }
    int Height() const { return m_h; }

    // Paints c where inside(x, y) holds, each pixel by the share of its 16
    // samples inside, times alpha (0-255).
    void Paint(const Shape& inside, Rgb c, int alpha = 255) { Paint(inside, c, alpha, Box{0, 0, m_w, m_h}); }
    void Paint(const Shape& inside, Rgb c, int alpha, Box box) {
        Shade(
            inside, [&](double, double) { return c; }, alpha, box);
    }
    // The same with a colour that varies over the canvas.
    void Shade(const Shape& inside, const std::function<Rgb(double, double)>& colour, int alpha, Box box) {
        Clip(box);
        for (int y = box.y0; y < box.y1; ++y)
            for (int x = box.x0; x < box.x1; ++x) {
                int hits = 0;
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx) hits += inside(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4);
                if (hits) Over(x, y, colour(x + 0.5, y + 0.5), hits * alpha / 16);
            }
    }
    // The whole canvas opaque, shading from top at the top edge to bottom at
    // the bottom one.
    void Gradient(Rgb top, Rgb bottom) {
        const double h = m_h;
        Shade(
            Rect(0, 0, m_w, m_h), [&](double, double y) { return Mix(top, bottom, y / h); }, 255, Box{0, 0, m_w, m_h});
    }
    // An opaque rectangle with no edge blending (cell backgrounds).
    void Fill(int x0, int y0, int x1, int y1, Rgb c) {
        for (int y = std::max(y0, 0); y < std::min(y1, m_h); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, m_w); ++x)
                m_px[static_cast<size_t>(y) * m_w + x] = Pack(c, 255);
    }
    // Blends one pixel of colour c at alpha a (0-255) over the canvas.
    void Over(int x, int y, Rgb c, int a) {
        if (x < 0 || y < 0 || x >= m_w || y >= m_h || a <= 0) return;
        uint32_t& d = m_px[static_cast<size_t>(y) * m_w + x];
        a = std::min(a, 255);
        const int da = static_cast<int>(d >> 24);
        const int oa = a + da * (255 - a) / 255;
        if (oa == 0) return;
        // Rounding in the two terms can reach 256: held to the byte.
        auto mix = [&](int s, int dc) { return std::min((s * a + dc * da * (255 - a) / 255) / oa, 255); };
        d = Pack({mix(c.r, (d >> 16) & 255), mix(c.g, (d >> 8) & 255), mix(c.b, d & 255)}, oa);
    }
    // Copies another canvas's pixels with its top-left at (x, y).
    void Put(const Canvas& src, int x, int y) {
        for (int sy = 0; sy < src.m_h; ++sy)
            for (int sx = 0; sx < src.m_w; ++sx) {
                const int dx = x + sx, dy = y + sy;
                if (dx >= 0 && dy >= 0 && dx < m_w && dy < m_h)
                    m_px[static_cast<size_t>(dy) * m_w + dx] = src.m_px[static_cast<size_t>(sy) * src.m_w + sx];
            }
    }
    bool Save(const std::filesystem::path& path) const {
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        return SavePng(path.string(), m_w, m_h, m_px.data(), m_w);
    }

private:
    static uint32_t Pack(Rgb c, int a) {
        return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 |
               static_cast<uint32_t>(c.b);
    }
    void Clip(Box& b) const {
        b.x0 = std::max(b.x0, 0), b.y0 = std::max(b.y0, 0);
        b.x1 = std::min(b.x1, m_w), b.y1 = std::min(b.y1, m_h);
    }

    int m_w, m_h;
    std::vector<uint32_t> m_px;
};

// Text in one glyph face, drawn anti-aliased: each character is rendered at
// four times the size and every 4 x 4 block of its coverage averaged.
class TextPen {
public:
    // face is a CP932 face name; the closest Japanese face stands in.  With
    // no Japanese face at all the pen draws nothing (and measures 0).
    TextPen(std::string_view faceCp932, int emPixels)
        : m_em(emPixels), m_face(plat::Glyphs().OpenFace(faceCp932, emPixels * 4)) {}

    bool HasFace() const { return m_face != nullptr; }
    int Em() const { return m_em; }

    // Width in pixels of a CP932 text.
    double Measure(std::string_view text) {
        double w = 0;
        ForEach(text, [&](std::string_view ch) { w += Advance(ch) / 4.0; });
        return w;
    }
    // Draws a CP932 text with the top-left of its first cell at (x, y).
    void Draw(Canvas& canvas, double x, double y, std::string_view text, Rgb c, int alpha = 255) {
        if (!m_face) return;
        const int big = m_em * 4;
        ForEach(text, [&](std::string_view ch) {
            const int w = big * 2, h = big + big / 4;
            std::vector<uint8_t> cov(static_cast<size_t>(w) * h, 0);
            const int advance = m_face->Render(ch, cov.data(), w, h, w);
            const int ox = static_cast<int>(std::floor(x * 4)), oy = static_cast<int>(std::floor(y * 4));
            // Each canvas pixel gathers the big pixels that fall in it.
            const int px0 = ox / 4 - 1, py0 = oy / 4 - 1;
            for (int py = py0; py <= py0 + h / 4 + 2; ++py)
                for (int px = px0; px <= px0 + w / 4 + 2; ++px) {
                    int sum = 0;
                    for (int sy = 0; sy < 4; ++sy)
                        for (int sx = 0; sx < 4; ++sx) {
                            const int bx = px * 4 + sx - ox, by = py * 4 + sy - oy;
                            if (bx >= 0 && by >= 0 && bx < w && by < h && cov[static_cast<size_t>(by) * w + bx]) ++sum;
                        }
                    if (sum) canvas.Over(px, py, c, sum * alpha / 16);
                }
            x += advance / 4.0;
        });
    }
    // Draws a text centred horizontally on cx.
    void DrawCentred(Canvas& canvas, double cx, double y, std::string_view text, Rgb c, int alpha = 255) {
        Draw(canvas, cx - Measure(text) / 2, y, text, c, alpha);
    }

private:
    int Advance(std::string_view ch) {
        if (!m_face) return 0;
        uint8_t scratch = 0;
        return m_face->Render(ch, &scratch, 0, 0, 0);
    }
    template <class F>
    static void ForEach(std::string_view text, F f) {
        sjis::ForEachChar(text, [&](size_t i, size_t n) { f(text.substr(i, n)); });
    }

    int m_em;
    std::unique_ptr<plat::IGlyphFace> m_face;
};

// One item of a scene layout a generator writes beside its pictures
// (POS left top right bottom).  cut: its picture is its own rectangle of
// image (SRC = its position), so a lit sheet drawn at the screen's places
// serves every item.
struct LayoutControl {
    std::string name;
    Box at;
    std::string image;
    bool cut = false;
};

// The text of a scene layout: a comment line, the screen's size, the
// background and the items.
inline std::string LayoutText(const char* comment, int w, int h, const char* background,
                              const std::vector<LayoutControl>& items) {
    std::string s = std::string("; ") + comment + "\nSIZE " + std::to_string(w) + " " + std::to_string(h) + "\nBG " +
                    background + "\n";
    for (const LayoutControl& c : items) {
        s += "CONTROL\nNAME " + c.name + "\n";
        if (!c.image.empty()) s += "IMAGE " + c.image + "\n";
        if (c.cut) s += "SRC " + std::to_string(c.at.x0) + " " + std::to_string(c.at.y0) + "\n";
        s += "ALPHA 100\nPOS " + std::to_string(c.at.x0) + " " + std::to_string(c.at.y0) + " " +
             std::to_string(c.at.x1) + " " + std::to_string(c.at.y1) + "\nCONTROL END\n";
    }
    return s;
}

// Writes a text file (an ANM) at a path, creating its folder.
inline bool WriteText(const std::filesystem::path& path, const std::string& text) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

// One picture a generator writes, and where.
struct Output {
    std::filesystem::path path;
    Canvas picture;
};

// A text file (an ANM) a generator writes, and where.
struct TextOutput {
    std::filesystem::path path;
    std::string text;
};

// Writes the pictures, then the texts, each creating its folder.  The first
// that cannot be written is named on stderr after the tool's name and ends
// the run with false.
inline bool WriteAll(const char* tool, const std::vector<Output>& pictures, const std::vector<TextOutput>& texts = {}) {
    for (const Output& o : pictures)
        if (!o.picture.Save(o.path)) {
            std::fprintf(stderr, "%s: cannot write %s\n", tool, o.path.c_str());
            return false;
        }
    for (const TextOutput& t : texts)
        if (!WriteText(t.path, t.text)) {
            std::fprintf(stderr, "%s: cannot write %s\n", tool, t.path.c_str());
            return false;
        }
    return true;
}

}  // namespace draw
