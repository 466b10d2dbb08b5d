// Drawing pictures onto the back buffer: the 1:1 blit, the stretched quad and
// the textured triangle.  Every row is clipped to the screen and to its dirty
// span; texels outside the picture are never read.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "media/ImageBlend.h"
#include "media/ImageBuffer.h"
#include "media/TriangleScan.h"

void CImageBuffer::Blit(int x, int y, int w, int h, int srcX, int srcY, ARGB color) {
    if (!HasPixels() || !m_pDisplay || !m_pDisplay->m_pBits) return;
    if (m_fZoom != 1.0f || (color & 0xFFFFFF) != 0xFFFFFF) {
        // The source end, saturated: positions come from data.
        auto end = [](int from, int size) {
            return static_cast<int>(std::clamp<int64_t>(int64_t(from) + size, INT32_MIN, INT32_MAX));
        };
        DrawQuad(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x) + static_cast<float>(w),
                 static_cast<float>(y) + static_cast<float>(h), srcX, srcY, end(srcX, w), end(srcY, h), color, 0);
        return;
    }
    const bool copy = m_bOpaque && color == 0xFFFFFFFF;
    const uint32_t e = blend::AlphaFactor(color);

    // Clipping, in this order: the picture size, a negative source position
    // (which moves the destination instead), the screen edges.  Done in 64
    // bits: positions come from data and may be anything.
    int64_t cx = x, cy = y, cw = std::min(w, m_nWidth), ch = std::min(h, m_nHeight), csx = srcX, csy = srcY;
    if (csx < 0) {
        cx -= csx;
        cw += csx;
        csx = 0;
    }
    if (csy < 0) {
        cy -= csy;
        ch += csy;
        csy = 0;
    }
    if (cx < 0) {
        cw += cx;
        csx -= cx;
        cx = 0;
    }
    cw = std::min<int64_t>(cw, m_pDisplay->m_nWidth - cx);
    if (cy < 0) {
        ch += cy;
        csy -= cy;
        cy = 0;
    }
    ch = std::min<int64_t>(ch, m_pDisplay->m_nHeight - cy);
    if (cw <= 0 || ch <= 0 || csx >= m_nWidth || csy >= m_nHeight) return;
    x = static_cast<int>(cx), y = static_cast<int>(cy), w = static_cast<int>(cw), h = static_cast<int>(ch);
    srcX = static_cast<int>(csx), srcY = static_cast<int>(csy);
    if (!copy && e == 0) return;

    uint32_t* bits = m_pDisplay->m_pBits;
    for (int i = 0; i < h; ++i) {
        const int sy = srcY + i;
        if (sy >= m_nHeight) break;
        const ROW_SPAN& span = m_pRowSpans[sy];
        int left = x + std::max(0, span.first - srcX);
        int right = x + std::min(span.end - srcX, w);
        m_pDisplay->ClipToDirtySpan(y + i, left, right);
        if (left >= right) continue;
        uint32_t* dst = bits + static_cast<size_t>(y + i) * m_pDisplay->m_nWidth + left;
        const uint32_t* src = m_pPixels.data() + static_cast<size_t>(sy) * m_nWidth + (srcX + left - x);
        if (copy)
            std::memcpy(dst, src, static_cast<size_t>(right - left) * 4);
        else
            blend::BlendSpan(dst, src, right - left, e, blend::Tint{}, false);
    }
}

namespace {

constexpr float kExactLimit = static_cast<float>(CImageBuffer::kExactLimit);

bool Whole(float v) { return v == std::floor(v) && std::fabs(v) <= kExactLimit; }

}  // namespace

bool CImageBuffer::BlitOneToOne(float dx0, float dy0, float dx1, float dy1, int sx0, int sy0, int sx1, int sy1,
                                ARGB color, int flags) {
    if (m_fZoom != 1.0f || !Whole(dx0) || !Whole(dy0) || !Whole(dx1) || !Whole(dy1)) return false;
    const int x = static_cast<int>(dx0), y = static_cast<int>(dy0);
    const int w = static_cast<int>(dx1) - x, h = static_cast<int>(dy1) - y;
    if (w <= 0 || h <= 0 || int64_t(sx1) - sx0 != w || int64_t(sy1) - sy0 != h) return false;
    if (std::abs(sx0) > kExactLimit || std::abs(sy0) > kExactLimit || std::abs(sx1) > kExactLimit ||
        std::abs(sy1) > kExactLimit)
        return false;
    if (!HasPixels() || !m_pDisplay || !m_pDisplay->m_pBits) return true;
    const uint32_t e = blend::AlphaFactor(color);
    if (e == 0) return true;
    const blend::Tint tint = blend::Tint::FromColor(color);
    const bool additive = flags != 0;
    // The rectangle on the screen, and within it the columns whose texels lie
    // in the picture (the others weigh nothing).
    const int top = std::max(y, 0), bottom = std::min(y + h, m_pDisplay->m_nHeight);
    const int left = std::max({x, 0, x - sx0}), right = std::min({x + w, m_pDisplay->m_nWidth, x - sx0 + m_nWidth});
    uint32_t* bits = m_pDisplay->m_pBits;
    for (int row = top; row < bottom; ++row) {
        const int v = sy0 + (row - y);
        if (v < 0 || v >= m_nHeight) continue;
        int first = left, end = right;
        m_pDisplay->ClipToDirtySpan(row, first, end);
        if (first >= end) continue;
        blend::BlendSpan(bits + static_cast<size_t>(row) * m_pDisplay->m_nWidth + first,
                         m_pPixels.data() + static_cast<size_t>(v) * m_nWidth + (sx0 + first - x), end - first, e, tint,
                         additive);
    }
    return true;
}

void CImageBuffer::DrawQuad(float dx0, float dy0, float dx1, float dy1, int sx0, int sy0, int sx1, int sy1, ARGB color,
                            int flags) {
    const int w = tri::Trunc(dx1 - dx0 + 0.5f), h = tri::Trunc(dy1 - dy0 + 0.5f);
    if (w == int64_t(sx1) - sx0 && h == int64_t(sy1) - sy0 && flags == 0 && m_fZoom == 1.0f &&
        (color & 0xFFFFFF) == 0xFFFFFF) {
        Blit(tri::Trunc(std::floor(dx0)), tri::Trunc(std::floor(dy0)), w, h, sx0, sy0, color);
        return;
    }
    // Tinted or additive at 1:1 on whole pixels (all text): whole rows at once.
    if (BlitOneToOne(dx0, dy0, dx1, dy1, sx0, sy0, sx1, sy1, color, flags)) return;
    const float u0 = static_cast<float>(sx0), v0 = static_cast<float>(sy0);
    const float u1 = static_cast<float>(sx1), v1 = static_cast<float>(sy1);
    const TEX_VERTEX c0{dx0, dy0, u0, v0}, c1{dx1, dy0, u1, v0}, c2{dx1, dy1, u1, v1}, c3{dx0, dy1, u0, v1};
    if ((dx0 < dx1) == (dy0 < dy1)) {
        DrawTriangle(c0, c1, c2, color, flags);
        DrawTriangle(c0, c2, c3, color, flags);
    } else {
        // Mirrored on one axis: the other vertex order keeps the winding.
        DrawTriangle(c0, c2, c1, color, flags);
        DrawTriangle(c0, c3, c2, color, flags);
    }
}

void CImageBuffer::DrawTriangle(const TEX_VERTEX& a, const TEX_VERTEX& b, const TEX_VERTEX& c, ARGB color, int flags) {
    if (!HasPixels() || !m_pDisplay || !m_pDisplay->m_pBits) return;
    const uint32_t l = blend::AlphaFactor(color);
    if (l == 0) return;
    const blend::Tint tint = blend::Tint::FromColor(color);
    const bool additive = flags != 0;
    // Drawn whole and untinted, most texels are stored or skipped rather
    // than blended (the fast forms only: the reference blends every one).
    const bool replaces =
        blend::SimdEnabled() && !additive && l == blend::AlphaFactor(0xFF000000u) && tint.IsIdentity();

    const float x[3] = {a.x, b.x, c.x}, y[3] = {a.y, b.y, c.y};
    float u[3] = {a.u, b.u, c.u}, v[3] = {a.v, b.v, c.v};
    // Mirrored or turned pictures reach here in either winding; both draw.
    tri::Setup s;
    if (!tri::SetUp(x, y, tri::kPictureRules, s)) return;
    if (m_fZoom != 1.0f) {
        for (int k = 0; k < 3; ++k) {
            u[k] *= m_fZoom;
            v[k] *= m_fZoom;
        }
    }
    const tri::Plane pu = tri::MakePlane(s, x, y, u), pv = tri::MakePlane(s, x, y, v);
    const int32_t du = tri::Trunc(65536.0f * pu.gx), dv = tri::Trunc(65536.0f * pv.gx);
    const uint32_t* pixels = m_pPixels.data();
    const int width = m_nWidth, height = m_nHeight;
    uint32_t* bits = m_pDisplay->m_pBits;

    tri::ForEachSpan(*m_pDisplay, s, x, y, [&](int row, int first, int end, float fy) {
        const float fx = static_cast<float>(first) + 0.5f;
        // 16.16 texture position, stepped with wrap-around.
        uint32_t tu = static_cast<uint32_t>(tri::Trunc(65536.0f * pu.At(fx, fy)));
        uint32_t tv = static_cast<uint32_t>(tri::Trunc(65536.0f * pv.At(fx, fy)));
        uint32_t* dst = bits + static_cast<size_t>(row) * m_pDisplay->m_nWidth;
        if (dv == 0 && du == 65536) {
            // A row that runs along a picture row texel by texel (every
            // unturned 1:1 or vertically stretched picture, all text): the
            // texels in the picture are blended straight from it.
            const int iv = static_cast<int32_t>(tv) >> 16;
            const int64_t iu0 = static_cast<int32_t>(tu) >> 16;
            const int64_t n = end - first;
            if (iu0 + n - 1 <= INT16_MAX) {  // no wrap of the 16.16 position within the row
                if (iv < 0 || iv >= height) return;
                const int64_t k0 = std::max<int64_t>(0, -iu0), k1 = std::min<int64_t>(n, width - iu0);
                if (k0 < k1)
                    blend::BlendSpan(dst + first + k0, pixels + static_cast<size_t>(iv) * width + (iu0 + k0),
                                     static_cast<int>(k1 - k0), l, tint, additive);
                return;
            }
        }
        if (replaces) {
            // Drawn whole and untinted: an opaque texel weighs 128 and is
            // stored as it is, one below alpha 8 (and any outside the
            // picture) weighs nothing; only the others are blended.
            for (int px = first; px < end; ++px) {
                const int iu = static_cast<int32_t>(tu) >> 16, iv = static_cast<int32_t>(tv) >> 16;
                tu += static_cast<uint32_t>(du);
                tv += static_cast<uint32_t>(dv);
                if (static_cast<unsigned>(iu) >= static_cast<unsigned>(width) ||
                    static_cast<unsigned>(iv) >= static_cast<unsigned>(height)) [[unlikely]]
                    continue;
                const uint32_t texel = pixels[static_cast<size_t>(iv) * width + iu];
                if (texel >= 0xFF000000u)
                    dst[px] = texel;
                else if (texel >= 0x08000000u)
                    dst[px] = blend::BlendPixelRef(dst[px], texel, l, tint);
            }
            return;
        }
        constexpr int kBatch = 64;
        uint32_t texels[kBatch];
        for (int px = first; px < end; px += kBatch) {
            const int n = std::min(kBatch, end - px);
            for (int k = 0; k < n; ++k) {
                const int iu = static_cast<int32_t>(tu) >> 16, iv = static_cast<int32_t>(tv) >> 16;
                // A texel outside the picture is passed as 0, which weighs nothing.
                if (static_cast<unsigned>(iu) < static_cast<unsigned>(width) &&
                    static_cast<unsigned>(iv) < static_cast<unsigned>(height)) [[likely]]
                    texels[k] = pixels[static_cast<size_t>(iv) * width + iu];
                else
                    texels[k] = 0;
                tu += static_cast<uint32_t>(du);
                tv += static_cast<uint32_t>(dv);
            }
            blend::BlendSpan(dst + px, texels, n, l, tint, additive);
        }
    });
}
