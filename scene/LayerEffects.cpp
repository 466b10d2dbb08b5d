// The engine's per-picture hook: every picture of a layer's animation is
// drawn through it, so the layer alpha, the running screen effect (the scale
// wipes on every layer; raster, haze, vibration, rotation and warp on the
// effect's layer) and the layer's own scale and blind transitions shape the
// picture while it is drawn.
//
// The destination rectangle may be mirrored (x0 > x1, a FLIP_X picture); the
// textured triangles draw either winding, and the blinds cut their bands
// from the normalised rectangle, so mirrored pictures keep every shape.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Engine.h"
#include "media/Animation.h"
#include "media/ImageBuffer.h"
#include "scene/Effects.h"

namespace {

constexpr double kPi = std::numbers::pi;

// The band a scale wipe or transition squeezes the screen into: direction 0
// up, 1 down, 2 left, 3 right; growing (the incoming side, the IN wipe)
// opens from the far edge, else the band closes towards it.
RECT ScaleBand(int direction, double p, bool growing, int W, int H) {
    RECT b{0, 0, W, H};
    switch (direction) {
    case 0: (growing ? b.top : b.bottom) = static_cast<int>((1.0 - p) * H); break;
    case 1: (growing ? b.bottom : b.top) = static_cast<int>(p * H); break;
    case 2: (growing ? b.left : b.right) = static_cast<int>((1.0 - p) * W); break;
    default: (growing ? b.right : b.left) = static_cast<int>(p * W); break;
    }
    return b;
}

// A point turned about (cx, cy) by a (y down: positive turns clockwise).
TEX_VERTEX Turn(TEX_VERTEX v, double cx, double cy, double a) {
    const double c = std::cos(a), s = std::sin(a);
    const double rx = v.x - cx, ry = v.y - cy;
    v.x = static_cast<float>(cx + c * rx - s * ry);
    v.y = static_cast<float>(cy + c * ry + s * rx);
    return v;
}

// One axis of a sub-rectangle of a picture: the destination run [lo, hi)
// of the normalised rectangle, in the picture's own direction (a mirrored
// axis runs from hi to lo), and the source run that maps onto it.
struct AxisPart {
    float d0, d1;
    int s0, s1;
};
AxisPart PartOfAxis(int a0, int a1, int s0, int s1, int lo, int hi) {
    auto source = [&](int d) {
        return a1 == a0 ? s0 : static_cast<int>(s0 + static_cast<double>(d - a0) / (a1 - a0) * (s1 - s0));
    };
    if (a0 <= a1) return AxisPart{static_cast<float>(lo), static_cast<float>(hi), source(lo), source(hi)};
    return AxisPart{static_cast<float>(hi), static_cast<float>(lo), source(hi), source(lo)};
}

}  // namespace

void CEngine::DrawLayerEffect(CImageBuffer* picture, CAnimation* animation, int layer, float x0, float y0, float x1,
                              float y1, int sx0, int sy0, int sx1, int sy1, ARGB colour, bool tag) {
    if (!picture) return;
    const int W = g_nScreenWidth, H = g_nScreenHeight;
    if (W <= 0 || H <= 0) return;

    // 1. The layer alpha scales the colour's; a stored value outside 0..255
    // (a save, a script) is held to it here.
    if (layer >= 0 && layer < static_cast<int>(m_pLayerAlpha.size())) {
        const uint32_t a = static_cast<uint32_t>(std::clamp(m_pLayerAlpha[static_cast<size_t>(layer)], 0, 255));
        if (a != 255) colour = (colour & 0x00FFFFFFu) | ((colour >> 24) * a / 255) << 24;
    }

    // The effect's progress and strength.
    const bool out = m_nMode == MODE_EFFECT_OUT, in = m_nMode == MODE_EFFECT_IN;
    const double P = (out || in) ? fx::WaitRatio(m_nWaitCount, m_nWaitFrames) : 1.0;
    const double G = out ? P : in ? 1.0 - P : 1.0;
    const int E = (AreEffectsOff() || layer < 0) ? fx::kNone : m_nScreenEffect;
    const int L = fx::Level(m_nEffectLevel);
    const double t = GetFrameTick();

    auto squeezed = [&](const RECT& b) {
        const float fx = static_cast<float>(b.right - b.left) / static_cast<float>(W);
        const float fy = static_cast<float>(b.bottom - b.top) / static_cast<float>(H);
        picture->DrawQuad(b.left + x0 * fx, b.top + y0 * fy, b.left + x1 * fx, b.top + y1 * fy, sx0, sy0, sx1, sy1,
                          colour, 0);
    };

    // 3. The scale wipes squeeze every layer.
    if (E >= fx::kWipeScaleUp && E <= fx::kWipeScaleRight) {
        squeezed(ScaleBand(E - fx::kWipeScaleUp, P, in, W, H));
        return;
    }

    // 4. The shapes of the effect's layer.
    if (E >= fx::kRaster && E <= fx::kWarpRight && (m_nEffectLayer == -1 || m_nEffectLayer == layer)) {
        const TEX_VERTEX tl{x0, y0, static_cast<float>(sx0), static_cast<float>(sy0)};
        const TEX_VERTEX tr{x1, y0, static_cast<float>(sx1), static_cast<float>(sy0)};
        const TEX_VERTEX br{x1, y1, static_cast<float>(sx1), static_cast<float>(sy1)};
        const TEX_VERTEX bl{x0, y1, static_cast<float>(sx0), static_cast<float>(sy1)};
        switch (E) {
        case fx::kRaster: {
            // 32 strips whose rows sway sideways.
            const double amplitude = (2 << L) * G;
            TEX_VERTEX left[33], right[33];
            for (int r = 0; r <= 32; ++r) {
                const float y = (y0 * (32 - r) + y1 * r) / 32;
                const float v = static_cast<float>(((32 - r) * sy0 + r * sy1) / 32);
                const float dx = static_cast<float>(std::sin((t + 4.0 * y) * kPi / H) * amplitude);
                left[r] = TEX_VERTEX{x0 + dx, y, static_cast<float>(sx0), v};
                right[r] = TEX_VERTEX{x1 + dx, y, static_cast<float>(sx1), v};
            }
            for (int r = 0; r < 32; ++r) {
                picture->DrawTriangle(left[r], right[r], right[r + 1], colour, 0);
                picture->DrawTriangle(right[r + 1], left[r + 1], left[r], colour, 0);
            }
            return;
        }
        case fx::kHaze: {
            // A 9 x 9 grid whose inner lines waver; the outline stays.
            const double amplitude = (1 << L) * G;
            TEX_VERTEX grid[9][9];
            for (int i = 0; i <= 8; ++i)
                for (int j = 0; j <= 8; ++j) {
                    const float x = (x0 * (8 - j) + x1 * j) / 8;
                    const float y = (y0 * (8 - i) + y1 * i) / 8;
                    TEX_VERTEX v{x, y, static_cast<float>((sx0 * (8 - j) + sx1 * j) / 8),
                                 static_cast<float>((sy0 * (8 - i) + sy1 * i) / 8)};
                    if (j >= 1 && j <= 7) v.x += static_cast<float>(std::sin((t + 2.0 * y) * kPi / H) * amplitude);
                    if (i >= 1 && i <= 7) v.y += static_cast<float>(std::sin((t + 2.0 * x) * kPi / H) * amplitude);
                    grid[i][j] = v;
                }
            for (int i = 0; i < 8; ++i)
                for (int j = 0; j < 8; ++j) {
                    picture->DrawTriangle(grid[i][j], grid[i][j + 1], grid[i + 1][j], colour, 0);
                    picture->DrawTriangle(grid[i + 1][j + 1], grid[i + 1][j], grid[i][j + 1], colour, 0);
                }
            return;
        }
        case fx::kVibrationHorz:
        case fx::kVibrationVert: {
            const uint32_t tick = GetFrameTick();
            const float d = static_cast<float>(std::sin(static_cast<double>(tick / 10)) * (2 << L) * G);
            const float dx = E == fx::kVibrationHorz ? d : 0.0f, dy = E == fx::kVibrationVert ? d : 0.0f;
            picture->DrawQuad(x0 + dx, y0 + dy, x1 + dx, y1 + dy, sx0, sy0, sx1, sy1, colour, 0);
            return;
        }
        case fx::kVibrationRand: {
            const bool shaking = m_pParticles.size() >= 2;
            const float dx = shaking ? static_cast<float>(m_pParticles[0] * G) : 0.0f;
            const float dy = shaking ? static_cast<float>(m_pParticles[1] * G) : 0.0f;
            picture->DrawQuad(x0 + dx, y0 + dy, x1 + dx, y1 + dy, sx0, sy0, sx1, sy1, colour, 0);
            return;
        }
        case fx::kRotateLeft:
        case fx::kRotateRight: {
            const double a = (E == fx::kRotateLeft ? -1.0 : 1.0) * G * (1 << L) * kPi / 4;
            const double cx = W / 2, cy = H / 2;
            const TEX_VERTEX c0 = Turn(tl, cx, cy, a), c1 = Turn(tr, cx, cy, a);
            const TEX_VERTEX c2 = Turn(br, cx, cy, a), c3 = Turn(bl, cx, cy, a);
            picture->DrawTriangle(c0, c1, c2, colour, 0);
            picture->DrawTriangle(c2, c3, c0, colour, 0);
            return;
        }
        default: {
            // WARP: a 33 x 33 grid over the screen, cut to the picture, each
            // point turned the more the nearer it lies to the centre.  The
            // factor runs to W^2 H^2 / 16: it is computed in double.
            const double k = (E == fx::kWarpLeft ? -1.0 : 1.0) * (4 << L) * G * kPi /
                             (static_cast<double>(W) * W * static_cast<double>(H) * H);
            const double cx = W / 2, cy = H / 2;
            const float lx = std::min(x0, x1), hx = std::max(x0, x1);
            const float ly = std::min(y0, y1), hy = std::max(y0, y1);
            TEX_VERTEX grid[33][33];
            for (int r = 0; r <= 32; ++r)
                for (int c = 0; c <= 32; ++c) {
                    const float x = std::clamp(static_cast<float>(int64_t{c} * W / 32), lx, hx);
                    const float y = std::clamp(static_cast<float>(int64_t{r} * H / 32), ly, hy);
                    const float u = x1 == x0 ? sx0 : sx0 + (x - x0) / (x1 - x0) * (sx1 - sx0);
                    const float v = y1 == y0 ? sy0 : sy0 + (y - y0) / (y1 - y0) * (sy1 - sy0);
                    const double turn = k * x * (W - x) * y * (H - y);
                    grid[r][c] = Turn(TEX_VERTEX{x, y, u, v}, cx, cy, turn);
                }
            for (int r = 0; r < 32; ++r)
                for (int c = 0; c < 32; ++c) {
                    // Columns or rows squeezed onto the picture's edge.
                    if (grid[r][c].u == grid[r][c + 1].u || grid[r][c].v == grid[r + 1][c].v) continue;
                    picture->DrawTriangle(grid[r][c], grid[r][c + 1], grid[r + 1][c], colour, 0);
                    picture->DrawTriangle(grid[r + 1][c + 1], grid[r + 1][c], grid[r][c + 1], colour, 0);
                }
            return;
        }
        }
    }

    // 5. The layer's own transition.
    if (layer >= 0 && layer < static_cast<int>(m_pLayerTransition.size()) &&
        layer < static_cast<int>(m_pLayerElapsed.size()) && layer < static_cast<int>(m_pLayerDuration.size())) {
        const size_t i = static_cast<size_t>(layer);
        const int kind = m_pLayerTransition[i];
        // A transition without length is at its end.
        const double F = fx::WaitRatio(m_pLayerElapsed[i], m_pLayerDuration[i]);
        if (kind >= fx::kTransScaleUp && kind <= fx::kTransScaleRight) {
            squeezed(ScaleBand(kind - fx::kTransScaleUp, F, tag, W, H));
            return;
        }
        if (kind >= fx::kTransBlindUp && kind <= fx::kTransBlindRight) {
            const bool rows = kind == fx::kTransBlindUp || kind == fx::kTransBlindDown;
            const bool mirrored = kind == fx::kTransBlindUp || kind == fx::kTransBlindLeft;
            const int D = rows ? H : W;
            const int s = (D + 31) / 32;
            const int ax0 = static_cast<int>(x0), ay0 = static_cast<int>(y0);
            const int ax1 = static_cast<int>(x1), ay1 = static_cast<int>(y1);
            const RECT R{std::min(ax0, ax1), std::min(ay0, ay1), std::max(ax0, ax1), std::max(ay0, ay1)};
            for (int b = 0; b < 32; ++b) {
                const fx::Span band = fx::BlindBand(b, s, F, tag, mirrored);
                RECT I = R;
                if (rows) {
                    I.top = std::max(I.top, band.from);
                    I.bottom = std::min(I.bottom, band.to);
                } else {
                    I.left = std::max(I.left, band.from);
                    I.right = std::min(I.right, band.to);
                }
                if (I.left >= I.right || I.top >= I.bottom) continue;
                const AxisPart h = PartOfAxis(ax0, ax1, sx0, sx1, I.left, I.right);
                const AxisPart v = PartOfAxis(ay0, ay1, sy0, sy1, I.top, I.bottom);
                picture->DrawQuad(h.d0, v.d0, h.d1, v.d1, h.s0, v.s0, h.s1, v.s1, colour, 0);
            }
            return;
        }
    }
    CAnimation::DrawRotatedImage(animation, picture, layer, x0, y0, x1, y1, sx0, sy0, sx1, sy1, colour);
}
