// The particle effects drawn over the background and under the characters:
// widening rings on water, falling rain, snow flakes and cherry petals.  The
// records were made when the effect began; each frame's update moves them
// (and the two offsets of the random shake), and they are drawn in the
// number the level gives, growing in with an OUT transition and thinning out
// with an IN one.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>

#include "engine/Engine.h"
#include "media/ImageBuffer.h"
#include "scene/Effects.h"

// Moves the particle records in place by the ticks it is given, then draws them as meshes or
// textured quads without changing them. SetScreenEffect must have filled the flat array first,
// three ints to a record, the third being a radius for rings and a depth for rain, snow and
// petals. A particle that reaches its limit is reused with new random values, so the array keeps
// its size. Brightness, size and sway are not stored: drawing derives them from the record, its
// index and the transition's progress.
void CEngine::StepParticles(int ticks) {
    const int level = fx::Level(m_nEffectLevel);
    const int64_t W = g_nScreenWidth;
    const int64_t H = g_nScreenHeight;
    // The shake holds two ints, so it counts as 0 records and its case tests the array size
    // itself. For the others the cap keeps the loops inside the array.
    const size_t n = std::min(static_cast<size_t>(fx::RecordsInUse(m_nScreenEffect, level)), m_pParticles.size() / 3);
    switch (m_nScreenEffect) {
    case fx::kVibrationRand:
        if (m_pParticles.size() >= 2) {
            // The product is taken in 64 bits before the truncating division. Each level doubles
            // the reach: the factor is 4 at level 0 and 8 at level 1.
            m_pParticles[0] = static_cast<int>((int64_t{rnd::Rand()} - 16383) * (4 << level) / rnd::kRandMax);
            m_pParticles[1] = static_cast<int>((int64_t{rnd::Rand()} - 16383) * (4 << level) / rnd::kRandMax);
        }
        break;
    case fx::kRipple:  // {x, y, radius}
        for (size_t k = 0; k < n; ++k) {
            int* p = &m_pParticles[k * 3];
            p[2] += ticks;
            if (p[2] >= H / 2) {
                p[0] = fx::RandomUpTo(W);
                p[1] = fx::RandomUpTo(H);
                // Subtracting instead of zeroing keeps the overshoot: with H 600, radius 299 and 3
                // ticks give 302, which becomes 2.
                p[2] -= static_cast<int>(H / 2);
            }
        }
        break;
    case fx::kRain:  // {x, y, depth}
        for (size_t k = 0; k < n; ++k) {
            int* p = &m_pParticles[k * 3];
            p[1] += 40 * ticks;
            if (p[1] >= H + 128) {
                p[0] = fx::RandomUpTo(W);
                // From y = H + 128 this leads to -H/2 - 128. DrawParticles then puts the lower tip
                // at H/2 - o * H, on or above the top edge for depths up to W, so the drop comes
                // back from out of sight.
                p[1] -= static_cast<int>(256 + 3 * H / 2);
                p[2] = fx::RandomUpTo(W);
            }
        }
        break;
    case fx::kSnow:
    case fx::kSakura: {
        // Flakes fall twice as fast as petals.
        const int fall = m_nScreenEffect == fx::kSnow ? 2 * ticks : ticks;
        for (size_t k = 0; k < n; ++k) {
            int* p = &m_pParticles[k * 3];
            p[1] += fall;
            if (p[1] >= H) {
                p[0] = fx::RandomUpTo(W);
                // With H 600, y 600 becomes -300; at depth W, where the drawn scale is 2/3, that
                // lands at -100, still above the screen.
                p[1] -= static_cast<int>(3 * H / 2);
                p[2] = fx::RandomUpTo(W);
            }
        }
        break;
    }
    default: break;
    }
}

void CEngine::DrawParticles() {
    const int effect = m_nScreenEffect;
    if (!fx::IsParticles(effect) || AreEffectsOff()) return;
    const int W = g_nScreenWidth, H = g_nScreenHeight;
    if (W <= 0 || H <= 0) return;

    // Rings use P to fade, while drops and flakes use it to cut their count, so the lowest records
    // appear first and go last.
    double P = 1.0;
    if (m_nMode == MODE_EFFECT_OUT)
        P = fx::WaitRatio(m_nWaitCount, m_nWaitFrames);
    else if (m_nMode == MODE_EFFECT_IN)
        P = 1.0 - fx::WaitRatio(m_nWaitCount, m_nWaitFrames);
    const int n = std::min(fx::RecordsInUse(effect, m_nEffectLevel), static_cast<int>(m_pParticles.size() / 3));
    const double pi = std::numbers::pi;
    // At least 1, since the ring's fade divides by it.
    const int half = std::max(H / 2, 1);

    switch (effect) {
    case fx::kRipple:
        for (int i = 0; i < n; ++i) {
            const int* rec = &m_pParticles[static_cast<size_t>(i) * 3];
            const double cx = rec[0], cy = rec[1], radius = rec[2];
            // The ring fades as it widens.
            const int r = static_cast<int>((P - radius / half) * 128.0);
            // r is the ring's peak alpha. With H 600 and radius 150 it is 64 at P 1 but 0 at P
            // 0.5, so wide rings are the first to go.
            if (r <= 0) continue;
            MESH_VERTEX mesh[33 * 3];
            // Step 32 repeats the angle of step 0 to close the ring.
            for (int k = 0; k <= 32; ++k) {
                const double a = k * pi / 16;
                // The sign of l picks which rim is white and its size sets the middle's alpha. It
                // peaks at the upper left and lower right and passes through 0 between them, where
                // the ring disappears.
                const int l = static_cast<int>(r * std::sin((k + 20) * pi / 16));
                const ARGB lit = 0x00FFFFFFu, shade = 0x00000000u;
                const ARGB colours[3] = {l < 0 ? lit : shade, static_cast<ARGB>(std::abs(l)) << 24 | 0xC0C0C0u,
                                         l < 0 ? shade : lit};
                const double distances[3] = {radius - 12, radius, radius + 12};
                // Clockwise on the screen, the winding the mesh draws.
                for (int j = 0; j < 3; ++j)
                    mesh[k * 3 + j] = MESH_VERTEX{static_cast<float>(cx + distances[j] * std::cos(a)),
                                                  static_cast<float>(cy + distances[j] * std::sin(a)), colours[j]};
            }
            FillMesh(mesh, 3, 33);
        }
        break;

    case fx::kRain: {
        const int drops = static_cast<int>(n * P);
        for (int i = 0; i < drops; ++i) {
            const int* rec = &m_pParticles[static_cast<size_t>(i) * 3];
            const double x = rec[0], y = rec[1], depth = rec[2];
            // Farther drops are shorter, nearer the horizon and fainter.
            const double o = W / (W + depth);
            // Heights scale about the middle row. With H 600 and y 500, a drop at depth 0 spans
            // 372 to 628, and one at depth W 336 to 464.
            const double middle = H / 2;
            const float heights[3] = {static_cast<float>(middle + o * (y - middle - 128)),
                                      static_cast<float>(middle + o * (y - middle)),
                                      static_cast<float>(middle + o * (y - middle + 128))};
            const ARGB clear = 0x00FFFFFFu;
            const ARGB streak = static_cast<ARGB>(static_cast<int>(o * 128)) << 24 | 0xFFFFFFu;
            const ARGB colours[3] = {clear, streak, clear};
            MESH_VERTEX mesh[6];
            for (int row = 0; row < 3; ++row) {
                mesh[row * 2] = MESH_VERTEX{static_cast<float>(x - 1), heights[row], colours[row]};
                mesh[row * 2 + 1] = MESH_VERTEX{static_cast<float>(x + 1), heights[row], colours[row]};
            }
            FillMesh(mesh, 2, 3);
        }
        break;
    }

    case fx::kSnow:
    case fx::kSakura: {
        // Without a texture there is nothing to draw.
        CImageBuffer* texture = m_pParticleImage.get();
        if (!texture || !texture->HasPixels()) break;
        const int flakes = static_cast<int>(n * P);
        const bool snow = effect == fx::kSnow;
        for (int i = 0; i < flakes; ++i) {
            const int* rec = &m_pParticles[static_cast<size_t>(i) * 3];
            const int x = rec[0], y = rec[1], depth = rec[2];
            // The scale is 2 at depth 0, 1 at W/2 and 2/3 at W; the cast keeps the division from
            // truncating.
            const double o = W / (depth + static_cast<double>(W / 2));
            // The index offsets the phase so that neighbours at the same height do not sway in
            // step.
            const int phase = y + 8 * i;
            const double sway = snow ? 4 * o * std::sin(phase * 3 * pi / H) : 16 * o * std::sin(phase * 6 * pi / H);
            const double cx = x + sway;
            const double cy = o * (y - H / 2) + H / 2;
            const double side = (snow ? 4 : 8) * o;
            const float l = static_cast<float>(cx - side), r = static_cast<float>(cx + side);
            const float t = static_cast<float>(cy - side), b = static_cast<float>(cy + side);
            if (snow) {
                texture->DrawQuad(l, t, r, b, 0, 0, 32, 32, 0xFFFFFFFFu, 0);
            } else {
                // The petal turns as it falls: one of 256 cells of 16 x 16.
                const int cell = phase & 0xFF;
                // The mask keeps the cell in 0 to 255 even while y is negative. Cell 37 gives u
                // 80, v 32.
                const int u = (cell % 16) * 16, v = (cell / 16) * 16;
                texture->DrawQuad(l, t, r, b, u, v, u + 16, v + 16, 0xFFFFFFFFu, 0);
            }
        }
        break;
    }

    default: break;
    }
}
