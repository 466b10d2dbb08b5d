// The screen effects: the SCREEN command's entry, the switch between effects
// with the resources each one needs (the captured frame of the blurs, the
// particle records, the snow and petal textures), and what is drawn over the
// whole composed frame: fades and wipes to and from a colour, the closing
// spot, the mosaic, the three blurs, the flash and the negative.
//
// One effect is active at a time.  An OUT transition brings it in over its
// length (mode 7) and leaves it at full strength; an IN transition (mode 8)
// takes it away, and leaving mode 8 ends the effect.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "base/Random.h"
#include "engine/Engine.h"
#include "media/ArcFileSystem.h"
#include "media/ImageBuffer.h"
#include "media/Paths.h"
#include "scene/EffectKernels.h"
#include "scene/Effects.h"

namespace {

// Colour with the alpha byte replaced.
constexpr ARGB WithAlpha(ARGB c, uint32_t alpha) { return (c & 0x00FFFFFFu) | (alpha << 24); }

// The travel of a wipe by its direction (up, down, left, right): along the
// rows or the columns, from the far end or the near one, and its length.
struct Axis {
    bool vertical;
    bool fromFar;
    int length;
};
Axis WipeAxis(int direction, int W, int H) {
    const bool vertical = direction < 2;
    return Axis{vertical, direction % 2 == 0, vertical ? H : W};
}

}  // namespace

void CEngine::StartTransition(bool bOut, int effect, int frames, int layer, int colour, int level) {
    // A negative length is a script's mistake: it counts as no length,
    // so that an IN still ends its effect rather than leaving it for good.
    if (AreEffectsOff() || IsSkipping() || frames <= 0) {
        if (!bOut) {
            SetScreenEffect(0);
            return;
        }
    } else {
        int length = frames;
        if (m_bDemo) {
            // Demo mode pays lost time back, at most half of the effect.
            length = std::max((frames + 1) / 2, frames - m_nLagFrames);
            m_nLagFrames += length - frames;
        }
        m_nWaitFrames = length;
        SetMode(bOut ? MODE_EFFECT_OUT : MODE_EFFECT_IN);
    }
    // A script colour holds red in its lowest byte, a drawing colour blue.
    const uint32_t c = static_cast<uint32_t>(colour);
    m_crEffect = 0xFF000000u | (c & 0xFFu) << 16 | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
    m_nEffectLevel = level;
    m_nEffectLayer = layer;
    SetScreenEffect(effect);
}

void CEngine::SetScreenEffect(int effect) {
    // The blurs and the particles go on when asked for again.
    if (effect == m_nScreenEffect && (fx::IsBlur(effect) || fx::IsParticles(effect))) return;

    // The old effect's resources go.
    m_pCapture.clear();
    m_pCapture.shrink_to_fit();
    m_pParticles.clear();
    m_pParticleImage.reset();
    m_nScreenEffect = effect;
    const int W = g_nScreenWidth, H = g_nScreenHeight;
    MarkDirty(RECT{0, 0, W, H});

    switch (effect) {
    case fx::kBlur:
    case fx::kBlurZoom:
    case fx::kBlurHorz:
        // The composed layers as they stand now; without a display there
        // is nothing to capture and the blur draws nothing.
        if (m_pBits && m_nWidth > 0 && m_nHeight > 0) {
            ClearDirtyPixels();
            DrawAllLayers();
            m_pCapture.assign(m_pBits, m_pBits + static_cast<size_t>(m_nWidth) * m_nHeight);
        }
        ResyncClock();
        break;
    case fx::kVibrationRand:
        // The two shake offsets.
        m_pParticles.assign(2, 0);
        break;
    case fx::kRipple:
        // Rings: centre and radius.
        for (int k = 0; k < fx::kRippleRecords; ++k) {
            const int x = fx::RandomUpTo(W);
            const int y = fx::RandomUpTo(H);
            const int radius = static_cast<int>(int64_t{rnd::Rand()} * H / 2 / rnd::kRandMax);
            m_pParticles.insert(m_pParticles.end(), {x, y, radius});
        }
        break;
    case fx::kRain:
    case fx::kSnow:
    case fx::kSakura: {
        // The texture is named from the game folder; the loaders' own
        // base folder is put back afterwards.
        if (effect != fx::kRain) {
            const std::string previous = SetBaseFolder(GetRootFolder());
            const char* png = effect == fx::kSnow ? "system\\particle\\snow.png" : "system\\particle\\sakura.png";
            const char* tm2 = effect == fx::kSnow ? "system\\particle\\snow.TM2" : "system\\particle\\sakura.TM2";
            m_pParticleImage.reset(new CImageBuffer(this, GetArcFileSystem()->Exists(png) ? png : tm2, 1.0f));
            g_strBaseFolder = previous;
        }
        // The drops and flakes start above the screen.
        for (int k = 0; k < fx::kFallingRecords; ++k) {
            const int x = fx::RandomUpTo(W);
            const int y = static_cast<int>(-3 * int64_t{rnd::Rand()} * H / 2 / rnd::kRandMax);
            const int depth = fx::RandomUpTo(W);
            m_pParticles.insert(m_pParticles.end(), {x, y, depth});
        }
        break;
    }
    default: break;
    }
}

void CEngine::DrawScreenTransition() {
    if (!m_pBits || m_nWidth <= 0 || m_nHeight <= 0) return;
    const int W = m_nWidth, H = m_nHeight;
    const bool off = AreEffectsOff();
    const double p =
        m_nMode == MODE_EFFECT_OUT || m_nMode == MODE_EFFECT_IN ? fx::Progress(m_nWaitCount, m_nWaitFrames) : 1.0;
    const bool in = m_nMode == MODE_EFFECT_IN;
    const double q = in ? 1.0 - p : p;
    const ARGB C = m_crEffect, C0 = WithAlpha(m_crEffect, 0);
    const int L = fx::Level(m_nEffectLevel);
    const int effect = m_nScreenEffect;

    switch (effect) {
    case fx::kFade: FillColorRect(RECT{0, 0, W, H}, WithAlpha(C, static_cast<uint32_t>(255.0 * q))); break;

    case fx::kWipeScrollUp:
    case fx::kWipeScrollDown:
    case fx::kWipeScrollLeft:
    case fx::kWipeScrollRight: {
        const auto [vertical, fromFar, D] = WipeAxis(effect - fx::kWipeScrollUp, W, H);
        const int e1 = static_cast<int>(1.25 * D * p);
        const int e0 = e1 - D / 4;
        const ARGB a = in ? C : C0, b = in ? C0 : C;
        // Three runs along the travel: solid, soft edge (first colour to
        // second), solid.
        int edge0, edge1;
        ARGB first, second;
        if (fromFar) {
            edge0 = D - e1;
            edge1 = D - e0;
            first = a;
            second = b;
        } else {
            edge0 = e0;
            edge1 = e1;
            first = b;
            second = a;
        }
        auto run = [&](int from, int to, ARGB c0, ARGB c1) {
            if (to <= from) return;
            if (vertical) {
                if (c0 == c1)
                    FillColorRect(RECT{0, from, W, to}, c0);
                else
                    FillGradientRect(0, from, W, to, c0, c0, c1, c1);
            } else {
                if (c0 == c1)
                    FillColorRect(RECT{from, 0, to, H}, c0);
                else
                    FillGradientRect(from, 0, to, H, c0, c1, c1, c0);
            }
        };
        run(0, edge0, first, first);
        run(edge0, edge1, first, second);
        run(edge1, D, second, second);
        break;
    }

    case fx::kWipeBlindUp:
    case fx::kWipeBlindDown:
    case fx::kWipeBlindLeft:
    case fx::kWipeBlindRight: {
        const auto [vertical, fromFar, D] = WipeAxis(effect - fx::kWipeBlindUp, W, H);
        const int s = (D + 31) / 32;
        for (int i = 0; i < 32; ++i) {
            const fx::Span band = fx::BlindBand(i, s, p, !in, fromFar);
            if (band.to <= band.from) continue;
            FillColorRect(vertical ? RECT{0, band.from, W, band.to} : RECT{band.from, 0, band.to, H}, C);
        }
        break;
    }

    case fx::kWipeSpot: {
        // Three rings of 33 points: clear inside the first, soft to the
        // second, covered beyond it.
        const double radii[3] = {std::max(std::trunc((1.0 - q) * W - W / 4), 0.0), (1.0 - q) * W,
                                 static_cast<double>(W) + H};
        const ARGB colours[3] = {C0, C, C};
        MESH_VERTEX mesh[3 * 33];
        const double cx = W / 2, cy = H / 2;
        for (int ring = 0; ring < 3; ++ring)
            for (int k = 0; k < 33; ++k) {
                const double a = (2 * k + 1) * std::numbers::pi / 32;
                mesh[ring * 33 + k] = MESH_VERTEX{static_cast<float>(cx + radii[ring] * std::cos(a)),
                                                  static_cast<float>(cy - radii[ring] * std::sin(a)), colours[ring]};
            }
        FillMesh(mesh, 33, 3);
        break;
    }

    case fx::kMosaic: {
        if (off) break;
        const double k = 50.0 * q + 1.0;
        // A screen of fewer than 51 pixels keeps at least one block.
        const int nx = std::max(static_cast<int>(W / k), 1);
        const int ny = std::max(static_cast<int>(H / k), 1);
        std::vector<int> columns(static_cast<size_t>(W)), rows(static_cast<size_t>(H));
        fx::MosaicTable(W, nx, columns.data());
        fx::MosaicTable(H, ny, rows.data());
        // Every source lies above and left of its pixel, so working back
        // from the last pixel reads only pixels not yet replaced.
        for (int y = H - 1; y >= 0; --y) {
            int left = 0, right = W;
            ClipToDirtySpan(y, left, right);
            uint32_t* row = m_pBits + static_cast<size_t>(y) * W;
            const uint32_t* source = m_pBits + static_cast<size_t>(rows[static_cast<size_t>(y)]) * W;
            for (int x = right - 1; x >= left; --x) row[x] = source[columns[static_cast<size_t>(x)]];
        }
        break;
    }

    case fx::kBlur:
    case fx::kBlurZoom:
    case fx::kBlurHorz: {
        if (off || in) DrawAllLayers();
        if (off || m_pCapture.size() != static_cast<size_t>(W) * H) break;
        const int w = in ? static_cast<int>(256.0 * q) : 256;
        const uint32_t* cap = m_pCapture.data();
        auto clampTo = [](int v, int size) { return std::clamp(v, 0, size - 1); };
        std::vector<int> identity(static_cast<size_t>(W)), minus(static_cast<size_t>(W)), plus(static_cast<size_t>(W));
        for (int x = 0; x < W; ++x) identity[static_cast<size_t>(x)] = x;
        if (effect == fx::kBlur || effect == fx::kBlurHorz) {
            const int d = static_cast<int>(((effect == fx::kBlur ? 8 << L : 16 << L) - 1) * q);
            for (int x = 0; x < W; ++x) {
                minus[static_cast<size_t>(x)] = clampTo(x - d, W);
                plus[static_cast<size_t>(x)] = clampTo(x + d, W);
            }
            for (int y = 0; y < H; ++y) {
                int left = 0, right = W;
                ClipToDirtySpan(y, left, right);
                if (left >= right) continue;
                uint32_t* row = m_pBits + static_cast<size_t>(y) * W;
                const uint32_t* here = cap + static_cast<size_t>(y) * W;
                if (effect == fx::kBlurHorz) {
                    const fx::BlurTap taps[2] = {{here, minus.data()}, {here, plus.data()}};
                    fx::BlurTwoFast(row, left, right, taps, w);
                } else {
                    const fx::BlurTap taps[4] = {{here, minus.data()},
                                                 {here, plus.data()},
                                                 {cap + static_cast<size_t>(clampTo(y - d, H)) * W, identity.data()},
                                                 {cap + static_cast<size_t>(clampTo(y + d, H)) * W, identity.data()}};
                    fx::BlurFourFast(row, left, right, taps, w);
                }
            }
        } else {
            // Each pixel with the one nearer the centre on its ray.
            const int Z = 32 << L;
            const int cx = W / 2, cy = H / 2;
            const double kx = cx / (cx + Z * q);
            const double ky = cy / (cy + Z * q * H / W);
            std::vector<int>& toward = plus;
            for (int x = 0; x < W; ++x)
                toward[static_cast<size_t>(x)] = clampTo(static_cast<int>((x - cx) * kx) + cx, W);
            for (int y = 0; y < H; ++y) {
                int left = 0, right = W;
                ClipToDirtySpan(y, left, right);
                if (left >= right) continue;
                const int sy = clampTo(static_cast<int>((y - cy) * ky) + cy, H);
                const fx::BlurTap taps[2] = {{cap + static_cast<size_t>(y) * W, identity.data()},
                                             {cap + static_cast<size_t>(sy) * W, toward.data()}};
                fx::BlurTwoFast(m_pBits + static_cast<size_t>(y) * W, left, right, taps, w);
            }
        }
        // The next frame blurs this one again.
        std::memcpy(m_pCapture.data(), m_pBits, m_pCapture.size() * sizeof(uint32_t));
        break;
    }

    case fx::kFlash:
    case fx::kNegative: {
        if (off) break;
        uint8_t table[256];
        if (effect == fx::kFlash)
            fx::FlashTable(q, table);
        else
            fx::NegativeTable(q, table);
        for (int y = 0; y < H; ++y) {
            int left = 0, right = W;
            ClipToDirtySpan(y, left, right);
            fx::MapBytes(m_pBits + static_cast<size_t>(y) * W, left, right, table);
        }
        break;
    }

    default:
        // The scale wipes, the per-picture effects and the particles are
        // drawn with the pictures; an unknown effect draws nothing.
        break;
    }
}
