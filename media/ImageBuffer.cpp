// CImageBuffer: loading, spans, the load-time zoom and the whole-picture
// operations.  Drawing is in ImageDraw.cpp.
#include "media/ImageBuffer.h"

#include <algorithm>
#include <cstring>

#include "media/ImageDecode.h"
#include "media/ImageLoad.h"

// A picture's pixels come from a decoded image or start as a zeroed canvas. Adopt takes over
// decoded pixels, has ComputeSpans measure their visible runs, notes the size and only then lets
// Resample replace them, so spans, box and original size describe the unzoomed picture while the
// pixels, width and height describe the zoomed one. The editing operations then work in place on
// the pixels and drop the alpha plane first; AlphaPlane builds it again on demand.
const COLOR_FILTER COLOR_FILTERS[4] = {
    {{256, 0, 0, 0}, {0, 256, 0, 0}, {0, 0, 256, 0}},           // NONE
    {{85, 85, 85, 0}, {85, 85, 85, 0}, {85, 85, 85, 0}},        // MONOCHROME
    {{120, 88, 88, 0}, {72, 104, 72, 0}, {64, 64, 96, 0}},      // SEPIA
    {{-256, 0, 0, 255}, {0, -256, 0, 255}, {0, 0, -256, 255}},  // NEGATIVE
};

CImageBuffer::CImageBuffer(CDisplay* display, const std::string& path, float zoom) : m_pDisplay(display) {
    DecodedImage decoded;
    LoadPictureFile(path, decoded);
    Adopt(std::move(decoded), zoom);
}

CImageBuffer::CImageBuffer(CDisplay* display, DecodedImage&& decoded, float zoom) : m_pDisplay(display) {
    Adopt(std::move(decoded), zoom);
}

CImageBuffer::CImageBuffer(CDisplay* display, int width, int height) : m_pDisplay(display) {
    // A refused size leaves the picture 0 x 0 without pixels. The sign tests come first because a
    // negative int would become a huge size_t in the product.
    if (width <= 0 || height <= 0 || static_cast<size_t>(width) * height > kMaxImagePixels) return;
    m_nWidth = m_nOrigWidth = width;
    m_nHeight = m_nOrigHeight = height;
    m_pPixels.assign(static_cast<size_t>(width) * height, 0);
    m_bOpaque = false;
    m_rcOpaque = {0, 0, width, height};
    // The zeroed pixels have no visible run of their own, and SetPixels leaves spans alone, so
    // full-width spans are what lets pixels written later count as visible.
    m_pRowSpans.assign(height, ROW_SPAN{0, width});
}

CImageBuffer::~CImageBuffer() = default;

void CImageBuffer::Adopt(DecodedImage&& decoded, float zoom) {
    DropAlphaPlane();
    // A pixel count that does not match the size is treated like a failed decode: the members keep
    // their empty defaults.
    if (decoded.width > 0 && decoded.height > 0 &&
        decoded.pixels.size() == static_cast<size_t>(decoded.width) * decoded.height) {
        m_nWidth = decoded.width;
        m_nHeight = decoded.height;
        m_pPixels = std::move(decoded.pixels);
    }
    ComputeSpans();
    m_nOrigWidth = m_nWidth;
    m_nOrigHeight = m_nHeight;
    m_fZoom = zoom;
    if (zoom != 1.0f && HasPixels()) Resample(zoom);
}

void CImageBuffer::ComputeSpans() {
    m_pRowSpans.assign(m_nHeight, ROW_SPAN{});
    m_rcOpaque = {};
    m_bOpaque = true;
    bool any = false;
    for (int y = 0; y < m_nHeight; ++y) {
        const uint32_t* row = m_pPixels.data() + static_cast<size_t>(y) * m_nWidth;
        int first = -1, last = -1;
        for (int x = 0; x < m_nWidth; ++x) {
            const uint32_t a = row[x] >> 24;
            if (a < 252) m_bOpaque = false;
            if (a > 3) {
                if (first < 0) first = x;
                // A span bridges transparent gaps: alphas 0, 9, 0, 200, 0 give first 1 and last 3,
                // stored as {1, 4}. A row with nothing visible keeps {0, 0}.
                last = x;
            }
        }
        if (first < 0) continue;
        m_pRowSpans[y] = {first, last + 1};
        if (!any) {
            m_rcOpaque = {first, y, last + 1, y + 1};
            any = true;
        } else {
            m_rcOpaque.left = std::min(m_rcOpaque.left, first);
            m_rcOpaque.right = std::max(m_rcOpaque.right, last + 1);
            m_rcOpaque.bottom = y + 1;
        }
    }
}

void CImageBuffer::Resample(float zoom) {
    if (zoom > 2.0f) zoom = 2.0f;
    // Written as a negation so that a NaN zoom also ends up at 0.1.
    if (!(zoom > 0.1f)) zoom = 0.1f;
    // Drawing scales texture coordinates by the zoom the picture really has.
    m_fZoom = zoom;
    const int srcW = m_nWidth, srcH = m_nHeight;
    // Rounds to the nearest pixel, so a small side can vanish: 4 pixels at zoom 0.1 give int(0.9)
    // = 0, and the picture becomes empty.
    const int newW = static_cast<int>(zoom * static_cast<float>(srcW) + 0.5f);
    const int newH = static_cast<int>(zoom * static_cast<float>(srcH) + 0.5f);
    std::vector<uint32_t> out;
    if (newW > 0 && newH > 0) {
        out.resize(static_cast<size_t>(newW) * newH);
        const int64_t t = static_cast<int64_t>(65536.0f / zoom);
        // Source columns and weights for one axis: p = t/2 + 32768 + k t in 16.16.
        struct Tap {
            int i0, i1, f;
        };
        auto taps = [t](int count, int size) {
            std::vector<Tap> v(count);
            for (int k = 0; k < count; ++k) {
                // The whole part is the right-hand neighbour and the fraction its weight in 1/256.
                // At zoom 2, t is 32768; k = 1 gives p = 81920, so whole is 1 and f is 64: three
                // quarters of pixel 0 and one quarter of pixel 1. At the borders the clamps below
                // repeat the edge pixel.
                const int64_t p = t / 2 + 32768 + k * t;
                const int whole = static_cast<int>(p >> 16);
                v[k].i1 = std::min(whole, size - 1);
                v[k].i0 = std::min(std::max(whole - 1, 0), size - 1);
                v[k].f = static_cast<int>((p >> 8) & 255);
            }
            return v;
        };
        const std::vector<Tap> cols = taps(newW, srcW), rows = taps(newH, srcH);
        for (int y = 0; y < newH; ++y) {
            const Tap& r = rows[y];
            const uint32_t* row0 = m_pPixels.data() + static_cast<size_t>(r.i0) * srcW;
            const uint32_t* row1 = m_pPixels.data() + static_cast<size_t>(r.i1) * srcW;
            const uint32_t g = static_cast<uint32_t>(r.f);
            for (int x = 0; x < newW; ++x) {
                const Tap& c = cols[x];
                const uint32_t f = static_cast<uint32_t>(c.f);
                // The four weights add up to 65536, so the shift by 16 yields a true average of at
                // most 255 and no channel spills into the next.
                const uint32_t w00 = (256 - f) * (256 - g), w01 = f * (256 - g), w10 = (256 - f) * g, w11 = f * g;
                const uint32_t s00 = row0[c.i0], s01 = row0[c.i1], s10 = row1[c.i0], s11 = row1[c.i1];
                uint32_t o = 0;
                for (int k = 0; k < 32; k += 8) {
                    const uint32_t v = (((s00 >> k) & 255) * w00 + ((s01 >> k) & 255) * w01 + ((s10 >> k) & 255) * w10 +
                                        ((s11 >> k) & 255) * w11) >>
                                       16;
                    o |= v << k;
                }
                out[static_cast<size_t>(y) * newW + x] = o;
            }
        }
    }
    DropAlphaPlane();
    m_pPixels = std::move(out);
    // If either side rounded to 0, both become 0, in step with the empty pixel vector.
    m_nWidth = m_pPixels.empty() ? 0 : newW;
    m_nHeight = m_pPixels.empty() ? 0 : newH;
}

void CImageBuffer::SetPixels(int x, int y, int width, int height, const uint32_t* source) {
    const int left = std::max(x, 0);
    // The sum is taken in 64 bits so that a large x plus width cannot overflow before it is
    // clipped.
    const int right = static_cast<int>(std::min<int64_t>(int64_t(x) + width, m_nWidth));
    if (!source || left >= right) return;
    DropAlphaPlane();
    for (int i = 0; i < height; ++i) {
        const int row = y + i;
        if (row < 0 || row >= m_nHeight) continue;
        // The source advances by the full unclipped width per row. With x = -2 and width 5, left
        // is 0 and right at most 3, so two source pixels are skipped and up to three copied.
        std::memcpy(m_pPixels.data() + static_cast<size_t>(row) * m_nWidth + left,
                    source + static_cast<size_t>(i) * width + (left - x), static_cast<size_t>(right - left) * 4);
    }
}

// An in-place edit keeps the pixel count, which the size check cannot notice, so code that changes
// pixels has to drop the plane itself.
const uint8_t* CImageBuffer::AlphaPlane() const {
    // The size check also rebuilds it for pixels resized from outside.
    if (m_alphaPlane.size() != m_pPixels.size()) {
        m_alphaPlane.resize(m_pPixels.size());
        for (size_t i = 0; i < m_pPixels.size(); ++i) m_alphaPlane[i] = static_cast<uint8_t>(m_pPixels[i] >> 24);
    }
    return m_alphaPlane.data();
}

void CImageBuffer::AlphaFromBrightness() {
    DropAlphaPlane();
    for (uint32_t& p : m_pPixels) {
        const uint32_t a = ((p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF)) / 3;
        p = (p & 0x00FFFFFF) | a << 24;
    }
}

void CImageBuffer::ApplyColorFilter(int index) {
    if (index <= 0 || index >= 4) return;
    DropAlphaPlane();  // the alpha stays, but the plane follows every change
    const COLOR_FILTER& f = COLOR_FILTERS[index];
    auto apply = [](const COLOR_FILTER_ROW& row, int r, int g, int b) {
        // Coefficients are in 1/256. NEGATIVE turns 100 into -100 + 255 = 155; SEPIA red for white
        // reaches 294 and is clamped. Without the clamp, a value outside 0..255 would spill into
        // neighbouring bytes when packed.
        return static_cast<uint32_t>(std::clamp(((row.r * r + row.g * g + row.b * b) >> 8) + row.offset, 0, 255));
    };
    for (uint32_t& p : m_pPixels) {
        const int b = p & 0xFF, g = (p >> 8) & 0xFF, r = (p >> 16) & 0xFF;
        p = (p & 0xFF000000u) | apply(f.red, r, g, b) << 16 | apply(f.green, r, g, b) << 8 | apply(f.blue, r, g, b);
    }
}
