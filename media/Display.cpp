/*
 * Keeps the picture in a memory buffer, draws solid and shaded shapes into it, and copies the
 * changed parts to the window. Each row has one dirty span: MarkDirty widens it, Present sends it
 * out, and ClearDirty empties it once the window reports success. CreateDisplay sizes the buffer
 * and spans before CreateDirectDraw attaches the window, whose mode can then be switched without
 * losing the picture. Drawing goes to m_pBits, which may point away from the back buffer, while
 * Present reads the back buffer itself.
 */
#include "media/Display.h"

#include <sys/utsname.h>

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/Sjis.h"
#include "media/Animation.h"
#include "media/BlendSpans.h"
#include "media/Log.h"
#include "media/TriangleScan.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

// CreateDisplay copies these into m_nWidth and m_nHeight, from which the buffer, the row offsets
// and the spans are worked out.
int g_nScreenWidth = 800;
int g_nScreenHeight = 600;

namespace {

// Float to int, truncating toward zero; saturates instead of being undefined
// for values outside int (NaN gives 0).
int TruncToInt(float f) {
    if (f != f) return 0;
    // The limit is 2^31 because a float cannot hold INT_MAX exactly. The lower limit is exact, so
    // -2^31 itself passes on to the cast.
    if (f >= 2147483648.0f) return INT_MAX;
    if (f < -2147483648.0f) return INT_MIN;
    return static_cast<int>(f);
}

struct ProcessorFacts {
    std::string vendor;     // 12 characters from CPUID function 0; empty without CPUID
    uint32_t features = 0;  // EDX of CPUID function 1
};

ProcessorFacts ReadProcessor() {
    ProcessorFacts facts;
#if defined(__i386__) || defined(__x86_64__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(0, &eax, &ebx, &ecx, &edx)) {
        char vendor[12];
        // CPUID returns the vendor text in the order EBX, EDX, ECX, without a terminator, hence
        // the strnlen below. It has to be copied out before the second query overwrites the
        // registers.
        std::memcpy(vendor, &ebx, 4);
        std::memcpy(vendor + 4, &edx, 4);
        std::memcpy(vendor + 8, &ecx, 4);
        facts.vendor.assign(vendor, strnlen(vendor, sizeof vendor));
        if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) facts.features = edx;
    }
#endif
    return facts;
}

// Up to three leading numbers of a release text such as "6.1.0-18-amd64".
void ParseRelease(const char* text, int parts[3]) {
    parts[0] = parts[1] = parts[2] = 0;
    const char* p = text;
    for (int i = 0; i < 3; ++i) {
        if (*p < '0' || *p > '9') break;
        long v = 0;
        while (*p >= '0' && *p <= '9') {
            // Below INT_MAX / 10 another digit always fits: 214748363 x 10 + 9 is still under
            // INT_MAX. Beyond that further digits are skipped but still consumed, so parsing goes
            // on at the next dot.
            if (v < INT_MAX / 10) v = v * 10 + (*p - '0');
            ++p;
        }
        parts[i] = static_cast<int>(v);
        if (*p != '.') break;
        ++p;
    }
}

}  // namespace

CDisplay::CDisplay()
    : m_pDirectDraw(nullptr),
      m_pPrimary(nullptr),
      m_nWidth(0),
      m_nHeight(0),
      m_hDisplayWnd(nullptr),
      m_bVisible(false),
      m_bReady(false),
      m_bWindowed(true),
      m_bMMX(false),
      m_pBits(nullptr) {}

CDisplay::~CDisplay() = default;

// ---- virtual operations ----

void CDisplay::ToggleScreenMode() {
    // Before CreateDisplay, after a failed one and after DestroyDisplay there
    // is no window to switch: the request would only report a missing display.
    if (!m_bReady) return;
    // CreateDirectDraw reads this flag to choose the mode, so it is flipped before the set-up is
    // rebuilt. If the new mode fails, the flag is flipped back and the former mode is set up
    // again. The back buffer is not touched on either path.
    m_bWindowed = !m_bWindowed;
    ReleaseDirectDraw();
    if (!CreateDirectDraw()) {
        ReleaseDirectDraw();
        m_bWindowed = !m_bWindowed;
        CreateDirectDraw();
    }
}

void CDisplay::DrawLayerEffect(CImageBuffer* image, CAnimation* animation, int layer, float dx0, float dy0, float dx1,
                               float dy1, int sx0, int sy0, int sx1, int sy1, ARGB color, bool) {
    // The picture at its place, turned by the animation's angle.
    CAnimation::DrawRotatedImage(animation, image, layer, dx0, dy0, dx1, dy1, sx0, sy0, sx1, sy1, color);
}

void CDisplay::PickRegionByColor(uint32_t, int) {}

// ---- set-up ----

void CDisplay::LogProcessor() {
    const ProcessorFacts cpu = ReadProcessor();
    // Bit 23 of EDX from CPUID function 1 is the MMX flag; without CPUID the features are 0 and
    // the result is false.
    m_bMMX = (cpu.features >> 23) & 1;
    WriteLog("\nCPU\n");
    WriteLog("CPUID           0x%.8x\n", cpu.features);
    WriteLog("MMX             %s\n", m_bMMX ? "対応" : "非対応");
    WriteLog("ベンダーID      %s\n", cpu.vendor.c_str());
}

void CDisplay::LogSystem() {
    struct utsname name;
    int version[3] = {0, 0, 0};
    std::string description;
    if (uname(&name) == 0) {
        ParseRelease(name.release, version);
        description = std::string(name.sysname) + " " + name.release + " " + name.machine;
    }
    WriteLog("\nOS\n");
    WriteLog("dwMajorVersion  %d\n", version[0]);
    WriteLog("dwMinorVersion  %d\n", version[1]);
    WriteLog("dwBuildNumber   %d\n", version[2]);
    WriteLog("dwPlatformId    %d\n", 0);
    WriteLog("szCSDVersion    %s\n", description.c_str());
}

bool CDisplay::CreateDisplay(plat::IWindow* window, bool windowed) {
    LogProcessor();
    LogSystem();

    m_hDisplayWnd = window;
    m_bVisible = m_bReady = true;
    m_bWindowed = windowed;
    m_nWidth = g_nScreenWidth;
    m_nHeight = g_nScreenHeight;
    // The size is tested before anything is allocated from it, and a refusal takes back the ready
    // flags set above.
    if (m_nWidth < 1 || m_nHeight < 1 || m_nWidth > kMaxScreenSide || m_nHeight > kMaxScreenSide) {
        m_bVisible = m_bReady = false;
        ErrorBox("画面サイズ %d x %d には対応していません。", m_nWidth, m_nHeight);
        return false;
    }

    m_hBackBitmap.assign(static_cast<size_t>(m_nWidth) * static_cast<size_t>(m_nHeight), 0);
    m_pBits = m_hBackBitmap.data();
    // Left at the full width and right at 0 is the empty span: right <= left means nothing to
    // send. Rows start empty and are then marked whole, so the first Present sends the entire
    // picture.
    m_pDirtySpans.assign(static_cast<size_t>(m_nHeight), DIRTY_SPAN{m_nWidth, 0});
    MarkDirty(RECT{0, 0, m_nWidth, m_nHeight});

    const bool ok = CreateDirectDraw();
    if (!ok) {
        ReleaseDirectDraw();
        // Not ready: no frame may run on a display that was never set up.
        m_bVisible = m_bReady = false;
    }
    return ok;
}

// Attaches the window kept by CreateDisplay and sets the mode that m_bWindowed asks for. It can
// run again after ReleaseDirectDraw, which is how a mode switch and a lost display are handled.
bool CDisplay::CreateDirectDraw() {
    if (!m_hDisplayWnd || !m_hDisplayWnd->Exists()) {
        ErrorBox("このゲームを遊ぶにはDirectX8.1以上が必要です。\nDirectX8.1以上をインストールして下さい。");
        return false;
    }
    m_pDirectDraw = m_hDisplayWnd;

    const plat::VideoDriverInfo info = m_pDirectDraw->GetVideoDriverInfo();
    WriteLog("\nDirectDraw\n");
    WriteLog("ドライバの名前  %s\n", info.name.c_str());
    WriteLog("ドライバの記述  %s\n", info.description.c_str());
    WriteLog("liDriverVersion %d %d %d %d\n", info.version[0], info.version[1], info.version[2], info.version[3]);
    WriteLog("dwVendorId      %d\n", static_cast<int>(info.vendorId));
    WriteLog("dwDeviceId      %d\n", static_cast<int>(info.deviceId));
    WriteLog("dwSubSysId      %d\n", static_cast<int>(info.subSysId));
    WriteLog("dwRevision      %d\n", static_cast<int>(info.revision));

    // Window: the client area is exactly the back-buffer size, centred.
    // Full screen: the desktop, with the picture scaled to fit.
    if (!m_pDirectDraw->SetFullscreen(!m_bWindowed)) return false;

    m_pPrimary = m_pDirectDraw;
    // The window may have changed size or lost its contents, so the whole picture is due again,
    // not just what was drawn since the last Present.
    MarkDirty(RECT{0, 0, m_nWidth, m_nHeight});
    return true;
}

// Leaves m_hDisplayWnd, the back buffer and the spans alone, so CreateDirectDraw can follow
// directly. A repeated call finds m_pDirectDraw null and does nothing more.
void CDisplay::ReleaseDirectDraw() {
    m_pPrimary = nullptr;
    if (m_pDirectDraw) {
        // Ending the set-up gives the desktop back.
        if (m_pDirectDraw->IsFullscreen()) m_pDirectDraw->SetFullscreen(false);
        m_pDirectDraw = nullptr;
    }
}

void CDisplay::DestroyDisplay() {
    m_bReady = m_bVisible = false;
    ReleaseDirectDraw();
    m_hBackBitmap.clear();
    m_hBackBitmap.shrink_to_fit();
    m_pBits = nullptr;
    // Empty spans also serve as the sign that there is no display: Present, MarkDirty,
    // FillColorRect and FillTriangle return at once when they see them.
    m_pDirtySpans.clear();
    m_pDirtySpans.shrink_to_fit();
}

// ---- presentation ----

void CDisplay::Present() {
    if (m_pDirtySpans.empty() || !m_hDisplayWnd || !m_hDisplayWnd->Exists()) return;

    const uint32_t* bits = m_hBackBitmap.data();
    bool copied = false;
    for (int i = 0; i < m_nHeight;) {
        const DIRTY_SPAN span = m_pDirtySpans[static_cast<size_t>(i)];
        const int l = std::max(0, span.left), r = std::min(m_nWidth, span.right);
        if (r <= l) {
            ++i;
            continue;
        }
        int j = i + 1;
        // Neighbouring rows with equal spans go out as one rectangle: rows 10 to 19, each dirty
        // from 100 to 200, become a single copy of {100, 10, 200, 20}. An 800 x 600 picture dirty
        // all over takes one copy.
        while (j < m_nHeight && m_pDirtySpans[static_cast<size_t>(j)].left == span.left &&
               m_pDirtySpans[static_cast<size_t>(j)].right == span.right)
            ++j;
        m_hDisplayWnd->CopyRect(bits, m_nWidth, m_nHeight, RECT{l, i, r, j});
        copied = true;
        i = j;
    }
    if (copied) m_hDisplayWnd->Flip();

    // Without a set-up (a toggle that failed both ways) the spans stay, so
    // the picture goes out again once a set-up exists.
    if (!m_pDirectDraw) return;
    // The spans are emptied only on Ok. After Busy or Failed they stay, and the next Present
    // copies the same areas again along with newer ones. After Lost the set-up is rebuilt, and its
    // success marks the whole picture.
    switch (m_pDirectDraw->TestPresentState()) {
    case plat::PresentState::Ok: ClearDirty(); break;
    case plat::PresentState::Busy: plat::Get().Clock().Sleep(10); break;
    case plat::PresentState::Lost:
        ReleaseDirectDraw();
        CreateDirectDraw();
        break;
    case plat::PresentState::Failed: break;
    }
}

// ---- dirty spans ----

void CDisplay::MarkDirty(RECT rect) {
    // A row holds one span, so separate marks merge with the gap between them: 10..20 and then
    // 100..110 gives 10..110. Right and bottom are exclusive, and parts outside the screen are cut
    // off first.
    if (m_pDirtySpans.empty()) return;
    const int l = std::max(rect.left, 0), t = std::max(rect.top, 0);
    const int r = std::min(rect.right, m_nWidth), b = std::min(rect.bottom, m_nHeight);
    if (l >= r || t >= b) return;
    for (int row = t; row < b; ++row) {
        DIRTY_SPAN& span = m_pDirtySpans[static_cast<size_t>(row)];
        if (span.right <= span.left) {
            span.left = l;
            span.right = r;
        } else {
            span.left = std::min(span.left, l);
            span.right = std::max(span.right, r);
        }
    }
}

void CDisplay::ClearDirty() {
    for (DIRTY_SPAN& span : m_pDirtySpans) span = DIRTY_SPAN{m_nWidth, 0};
}

// Zeroes the marked pixels of the current draw target, alpha included, and leaves the spans as
// they are. It has to run before ClearDirty, which would leave it nothing to erase.
void CDisplay::ClearDirtyPixels() {
    if (!m_pBits) return;
    for (int row = 0; row < static_cast<int>(m_pDirtySpans.size()); ++row) {
        const DIRTY_SPAN& span = m_pDirtySpans[static_cast<size_t>(row)];
        const int l = std::max(0, span.left), r = std::min(m_nWidth, span.right);
        if (l < r)
            std::memset(m_pBits + static_cast<size_t>(row) * static_cast<size_t>(m_nWidth) + l, 0,
                        static_cast<size_t>(r - l) * sizeof(uint32_t));
    }
}

// Redirects drawing; null selects the back buffer again. The drawing code steps m_nWidth pixels
// per row, so another target needs that row length and m_nHeight rows. The returned pointer lets
// the caller restore the former target.
uint32_t* CDisplay::SetDrawTarget(uint32_t* bits) {
    uint32_t* previous = m_pBits;
    m_pBits = bits ? bits : GetBackBuffer();
    return previous;
}

// ---- solid primitives ----

void CDisplay::FillColorRect(RECT rect, ARGB color) {
    if (m_pDirtySpans.empty() || !m_pBits) return;
    // Alpha 0..255 becomes a weight of 0..256, so that 255 gives 256 and replaces the pixel fully.
    // Alpha 128 gives 128 x 256 / 255 = 128, and alpha 1 still gives 1.
    const int d = static_cast<int>((color >> 24) * 256 / 255);
    if (d == 0) return;  // alpha 0 changes nothing
    const int l = std::max(rect.left, 0), t = std::max(rect.top, 0);
    const int r = std::min(rect.right, m_nWidth), b = std::min(rect.bottom, m_nHeight);
    for (int row = t; row < b; ++row) {
        int left = l, right = r;
        // The limits are taken afresh for each row because the clipping may narrow them. The test
        // that follows also drops rectangles lying wholly to the left or right of the screen.
        ClipToDirtySpan(row, left, right);
        if (left < right)
            blend::SolidSpanFast(m_pBits + static_cast<size_t>(row) * static_cast<size_t>(m_nWidth) + left,
                                 right - left, color, d);
    }
}

// Blends a triangle whose corner colours and alphas are interpolated across it. Each channel
// becomes a plane over x and y; ForEachSpan supplies the pixel runs, and each run starts from the
// plane's value and then advances by a fixed step.
void CDisplay::FillTriangle(float x0, float y0, float x1, float y1, float x2, float y2, ARGB c0, ARGB c1, ARGB c2) {
    if (m_pDirtySpans.empty() || !m_pBits) return;
    const float xs[3] = {x0, x1, x2};
    const float ys[3] = {y0, y1, y2};
    const ARGB cs[3] = {c0, c1, c2};
    tri::Setup s;
    if (!tri::SetUp(xs, ys, tri::kSolidRules, s)) return;

    // One colour plane per channel (B, G, R, A), carried in 1/128 with 16-bit
    // wrap; the float -> int steps saturate (NaN gives 0).
    tri::Plane planes[4];
    int16_t step[4];
    for (int k = 0; k < 4; ++k) {
        float channel[3];
        // Shifts of 0, 8, 16 and 24 pick B, G, R and alpha, the lane order that ShadeSpan expects.
        for (int i = 0; i < 3; ++i) channel[i] = static_cast<float>((cs[i] >> (8 * k)) & 0xFF);
        planes[k] = tri::MakePlane(s, xs, ys, channel);
        // A plane's x gradient is the same everywhere, so one step serves every row. A channel
        // rising from 0 to 255 over 100 pixels has a gradient of 2.55, which gives 326.4 and is
        // cut to 326.
        step[k] = blend::Wrap16(TruncToInt(128.0f * planes[k].gx));
    }

    tri::ForEachSpan(*this, s, xs, ys, [&](int row, int first, int end, float fy) {
        blend::ShadeSpan span;
        // The plane is sampled at the pixel's centre, half a pixel past its left edge. Starting
        // each run from the plane keeps the rounding of the steps from carrying over into the next
        // row.
        const float fx = static_cast<float>(first) + 0.5f;
        for (int k = 0; k < 4; ++k) {
            // A full channel gives 255 x 128 = 32640, which just fits 16 bits. A value
            // extrapolated to 300 gives 38400 and wraps to -27136.
            span.value[k] = blend::Wrap16(TruncToInt(128.0f * planes[k].At(fx, fy)));
            span.step[k] = step[k];
        }
        blend::ShadeSpanFast(m_pBits + static_cast<size_t>(row) * static_cast<size_t>(m_nWidth) + first, end - first,
                             span);
    });
}

// Vertices are stored row by row, columns to a row. Each cell is split along the diagonal from v0
// to v2, so a mesh of 3 columns and 2 rows draws two cells as four triangles.
void CDisplay::FillMesh(const MESH_VERTEX* vertices, int columns, int rows) {
    if (!vertices || columns < 2 || rows < 2) return;
    for (int r = 0; r + 1 < rows; ++r) {
        for (int c = 0; c + 1 < columns; ++c) {
            const MESH_VERTEX& v0 = vertices[r * columns + c];
            const MESH_VERTEX& v1 = vertices[r * columns + c + 1];
            const MESH_VERTEX& v2 = vertices[(r + 1) * columns + c + 1];
            const MESH_VERTEX& v3 = vertices[(r + 1) * columns + c];
            FillTriangle(v0.x, v0.y, v1.x, v1.y, v2.x, v2.y, v0.color, v1.color, v2.color);
            FillTriangle(v0.x, v0.y, v2.x, v2.y, v3.x, v3.y, v0.color, v2.color, v3.color);
        }
    }
}

// Splits the rectangle along the diagonal from top left to bottom right. The top-right colour
// therefore affects only the upper triangle, and the bottom-left colour only the lower one.
void CDisplay::FillGradientRect(int left, int top, int right, int bottom, ARGB topLeft, ARGB topRight, ARGB bottomRight,
                                ARGB bottomLeft) {
    const float l = static_cast<float>(left), t = static_cast<float>(top);
    const float r = static_cast<float>(right), b = static_cast<float>(bottom);
    FillTriangle(l, t, r, t, r, b, topLeft, topRight, bottomRight);
    FillTriangle(l, t, r, b, l, b, topLeft, bottomRight, bottomLeft);
}

// ---- messages ----

void CDisplay::ErrorBox(const char* format, ...) {
    char buffer[260];
    buffer[0] = '\0';
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    std::string text(buffer);
    // vsnprintf returns the length the full text would have had, so 260 or more means that only
    // the first 259 bytes were kept.
    if (length >= static_cast<int>(sizeof buffer)) {
        // The cut may have split a double-byte character: drop its lone lead byte.
        size_t last = 0;
        // The walk starts at the beginning because a Shift-JIS trail byte can have the value of a
        // lead byte; the last byte alone would not tell which it is. Only a final character that
        // starts on the last byte and is a lead byte has been cut in half.
        sjis::ForEachChar(text, [&](size_t i, size_t) { last = i; });
        if (!text.empty() && last == text.size() - 1 && sjis::IsLeadByte(static_cast<unsigned char>(text[last])))
            text.pop_back();
    }
    ShowMessageBox(text, "error", plat::MB_OK);
}

int CDisplay::ShowMessageBox(const std::string& text, const std::string& caption, uint32_t type) {
    return plat::Get().MessageBox().Show(text, caption, type);
}
