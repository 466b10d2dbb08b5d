/*
 * Shows one picture on a display layer: either a still image or a list of timed frames made of
 * sprites, with blinking eyes and moving mouths. Load chooses between the two by file extension
 * and fills m_pStillImage or m_frames, whose sprites point into m_imageCache. Advance moves the
 * clock, the blink timers and a running motion and marks changed screen areas; Draw looks up the
 * current frame and hands quads to the display. The position is kept as a centre point, and
 * GetLeft and GetTop derive the corner from it, so the size must be known before SetPosition.
 */
#include "media/Animation.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "base/Number.h"
#include "base/Random.h"
#include "media/ArcFileSystem.h"
#include "media/Complemented.h"
#include "media/File.h"
#include "media/ImageBuffer.h"
#include "media/ImageDecode.h"
#include "media/Paths.h"
#include "media/TokenLine.h"

// Chooses the row of BLINK_TABLE. Draw takes the second row for 1 and the first for any other
// value, so a stray number cannot index outside the table.
int g_nBlinkPattern = 0;

// Cell to show in each quarter of a blink, indexed by the remaining ticks / 5. The timer counts
// down, so a row plays from right to left: the second row shows cell 0 for ticks 19 to 10, cell 2
// for 9 to 5 and cell 1 for 4 to 0.
const int BLINK_TABLE[2][4] = {{1, 2, 2, 1}, {1, 2, 0, 0}};
// The index of a name is stored as the sprite type, so the order must match the ANM_SPRITE_
// constants.
const char* const ANM_TYPE_NAMES[3] = {"NORMAL", "EYE", "MOUTH"};

namespace {

constexpr double kDegreesToRadians = 0.017453292519943278;

// Screen coordinates are kept well inside int so that sums of two of them
// cannot overflow.
constexpr int64_t kCoordLimit = INT_MAX / 4;

int ClampToInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

int ClampCoord(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, -kCoordLimit, kCoordLimit)); }

// Conversion toward zero that saturates instead of being undefined (NaN is 0).
int64_t TruncSat(double v) {
    if (!(v == v)) return 0;
    // Half the 64-bit range leaves room for callers to add or subtract a coordinate without
    // overflow.
    if (v >= 9.0e18) return INT64_MAX / 2;
    if (v <= -9.0e18) return INT64_MIN / 2;
    return static_cast<int64_t>(v);
}

// An edge position rounded to the pixel grid: floor(v + 0.5).  Floor rather
// than truncation, so that a fractional edge left of 0 marks the pixel the
// rasteriser reaches.
int RoundEdge(double v) {
    // NaN is caught before floor; ClampCoord then bounds infinities and huge values. As an
    // example, -0.6 becomes floor(-0.1) = -1, where truncation would give 0.
    if (!(v == v)) return 0;
    return ClampCoord(TruncSat(std::floor(v + 0.5)));
}

RECT ScreenRect() { return RECT{0, 0, g_nScreenWidth, g_nScreenHeight}; }

RECT Intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    // Edges that crossed over are replaced by one canonical empty rectangle, so callers never see
    // negative sizes.
    if (r.IsEmpty()) return RECT{0, 0, 0, 0};
    return r;
}

RECT Union(const RECT& a, const RECT& b) {
    // An empty rectangle adds nothing. Without this test, a start value of 0,0,0,0 would pull
    // every union out to the screen origin.
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// Weighted mean of the two ends, at e of d ticks; d must not be 0. From 100 to 200 with e = 3 and
// d = 10 it gives (700 + 600) / 10 = 130. The division truncates toward zero.
int Interpolate(int start, int end, int64_t e, int64_t d) {
    // Wide products: long motions over large coordinates stay exact, and an
    // elapsed count far outside the motion (a damaged save) cannot overflow.
    using Wide = __int128;
    const Wide sum = static_cast<Wide>(start) * (d - e) + static_cast<Wide>(end) * e;
    const Wide q = sum / d;
    return q > INT_MAX ? INT_MAX : q < INT_MIN ? INT_MIN : static_cast<int>(q);
}

float Interpolate(float start, float end, int64_t e, int64_t d) {
    return (start * static_cast<float>(d - e) + end * static_cast<float>(e)) / static_cast<float>(d);
}

// A new blink countdown: 20 to 320 ticks.
int NewBlinkTimer() { return rnd::Rand() * 300 / 32767 + 20; }

int ReadInt(const std::string& token) { return num::Atoi(token); }

}  // namespace

// ---- click mask ----

uint32_t CClickMask::GetPixel(int x, int y) const {
    // Points outside, and every point of an empty mask, give CLR_INVALID, the same value HitTest
    // reports for a miss. The index below is widened to size_t before multiplying, so a large mask
    // does not overflow int.
    if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight) return CLR_INVALID;
    return m_colors[static_cast<size_t>(y) * static_cast<size_t>(m_nWidth) + static_cast<size_t>(x)];
}

void CClickMask::Clear() {
    m_nWidth = m_nHeight = 0;
    m_colors.clear();
    m_colors.shrink_to_fit();
}

// ---- construction and loading ----

CAnimation::CAnimation(CDisplay* display, int layer, const std::string& path, const std::string& maskPath,
                       int userValue)
    : m_pDisplay(display), m_nLayer(layer), m_nUserValue(userValue) {
    // Load already passes m_pDisplay to the pictures it creates, so the display has to be set in
    // the initialiser list first.
    Load(path);
    LoadMask(maskPath);
}

CAnimation::~CAnimation() = default;

// Drops pictures and timeline but leaves zoom, flags, angle and any motion as they are. Sprites
// hold plain pointers into m_imageCache, so frames and cache must be emptied together.
void CAnimation::Clear() {
    m_pStillImage.reset();
    m_frames.clear();
    m_imageCache.clear();
    m_nWidth = m_nHeight = 0;
    m_nTime = 0;
    m_nTotalTime = 0;
    m_nLoopStart = -1;
    // Fresh pictures carry no filter.
    m_nColorFilter = 0;
}

void CAnimation::ResetBlinkTimers() {
    for (int& t : m_nBlinkTimers) t = NewBlinkTimer();
}

void CAnimation::Load(const std::string& path) {
    // An empty path ends in this cleared state, with the centre left where it was.
    Clear();
    m_strAnmPath = path;
    if (path.empty()) return;
    if (GetFileExtension(path) != "ANM") {
        m_pStillImage = std::make_unique<CImageBuffer>(m_pDisplay, path, 1.0f);
        m_nWidth = m_pStillImage->m_nOrigWidth;
        m_nHeight = m_pStillImage->m_nOrigHeight;
    } else {
        LoadAnm(path);
    }
    // Half the size as centre puts the top left corner at 0,0 at zoom 1. For width 101 the centre
    // is 50, and GetLeft takes off the truncated 50.5, giving 0.
    m_nCenterX = m_nWidth / 2;
    m_nCenterY = m_nHeight / 2;
}

// Returns a picture shared by all sprites that name the same resolved path. The cache owns it
// through a unique_ptr, so the plain pointer stays valid while further pictures are added, and
// until Clear.
CImageBuffer* CAnimation::CachedPicture(const std::string& resolvedPath) {
    auto it = m_imageCache.find(resolvedPath);
    if (it != m_imageCache.end()) return it->second.get();
    auto picture = std::make_unique<CImageBuffer>(m_pDisplay, resolvedPath, 1.0f);
    CImageBuffer* p = picture.get();
    m_imageCache.emplace(resolvedPath, std::move(picture));
    return p;
}

namespace {

// A NORMAL sprite is cut to the opaque part of its picture, so that drawing
// and dirty marking skip its transparent border.
void CutToOpaque(CAnimSprite& s) {
    const RECT& o = s.m_pImage->m_rcOpaque;
    const int64_t dl = s.m_nDestX, dt = s.m_nDestY;
    const int64_t dr = dl + s.m_nWidth, db = dt + s.m_nHeight;
    // The shift carries picture coordinates to frame coordinates. With source 0, destination 100,
    // width 50 and an opaque span of 10 to 30, the shift is 100 and the cut span 110 to 130, so
    // the source becomes 10 and the width 20.
    const int64_t shiftX = dl - s.m_nSrcX, shiftY = dt - s.m_nSrcY;
    int64_t l = std::max<int64_t>(dl, o.left + shiftX), t = std::max<int64_t>(dt, o.top + shiftY);
    int64_t r = std::min<int64_t>(dr, o.right + shiftX), b = std::min<int64_t>(db, o.bottom + shiftY);
    // Nothing opaque inside the source box: the sprite stays in the list with zero size.
    if (l >= r || t >= b) l = t = r = b = 0;
    s.m_nSrcX = ClampToInt(s.m_nSrcX + (l - dl));
    s.m_nSrcY = ClampToInt(s.m_nSrcY + (t - dt));
    s.m_nDestX = ClampToInt(l);
    s.m_nDestY = ClampToInt(t);
    s.m_nWidth = ClampToInt(r - l);
    s.m_nHeight = ClampToInt(b - t);
}

// Cutting waits until the block closes, because the lines for place, size, picture and type may
// come in any order. Eye and mouth sprites keep their full box, since Draw can show other cells of
// the picture than the first.
void CloseSprite(CAnimFrame& frame, CAnimSprite& sprite) {
    if (sprite.m_nType == ANM_SPRITE_NORMAL && sprite.m_pImage) CutToOpaque(sprite);
    frame.m_sprites.push_back(sprite);
}

}  // namespace

// Reads the script line by line with a three-level state: top, inside a frame, inside a sprite.
// Lines that do not fit the current level are ignored. While it runs, the base folder is that of
// the script, so that FILE entries resolve against it; each way out must put the previous folder
// back.
void CAnimation::LoadAnm(const std::string& path) {
    ResetBlinkTimers();
    const std::string previousBase = SetBaseFolder(path);
    std::unique_ptr<CFile> stream = GetArcFileSystem()->OpenStream(path);
    if (!stream) {
        SetBaseFolder(previousBase);
        return;
    }
    // The screen size stands in until a SIZE line at top level replaces it.
    m_nWidth = g_nScreenWidth;
    m_nHeight = g_nScreenHeight;

    enum { kTop, kFrame, kSprite } level = kTop;
    CAnimSprite sprite;
    CArchive archive(*stream);
    std::vector<std::string> tokens;
    while (ReadTokenLine(archive, tokens)) {
        const std::string& key = tokens[0];
        const size_t n = tokens.size();
        if (level == kTop) {
            if (key == "SIZE" && n >= 3) {
                m_nWidth = ReadInt(tokens[1]);
                m_nHeight = ReadInt(tokens[2]);
            } else if (key == "FRAME") {
                // At top level any FRAME line opens a block. Inside the block only a FRAME line
                // with a second token closes it, whatever that token is; SPRITE works the same way
                // one level down.
                m_frames.emplace_back();
                level = kFrame;
            }
        } else if (level == kFrame) {
            CAnimFrame& frame = m_frames.back();
            if (key == "FRAME" && n >= 2) {
                // The frame's time is added only when it closes, so inside a block m_nTotalTime is
                // still the moment at which that frame starts.
                m_nTotalTime = num::WrapAdd(m_nTotalTime, frame.m_nTime);
                level = kTop;
            } else if (key == "TIME" && n >= 2) {
                frame.m_nTime = ReadInt(tokens[1]);
            } else if (key == "LOOP") {
                // The loop returns to the start of the frame holding this line. After two closed
                // frames of 10 ticks each, a LOOP in the third gives 20.
                m_nLoopStart = m_nTotalTime;
            } else if (key == "SPRITE") {
                // A fresh object, so that no value carries over from the sprite before.
                sprite = CAnimSprite();
                level = kSprite;
            }
        } else {
            if (key == "SPRITE" && n >= 2) {
                CloseSprite(m_frames.back(), sprite);
                level = kFrame;
            } else if (n < 2) {
                // Every other sprite line takes at least one value.
            } else if (key == "FILE") {
                sprite.m_pImage = CachedPicture(ResolvePath(tokens[1]));
            } else if (key == "DEST" && n >= 3) {
                sprite.m_nDestX = ReadInt(tokens[1]);
                sprite.m_nDestY = ReadInt(tokens[2]);
            } else if (key == "SRC" && n >= 3) {
                sprite.m_nSrcX = ReadInt(tokens[1]);
                sprite.m_nSrcY = ReadInt(tokens[2]);
            } else if (key == "SIZE" && n >= 3) {
                sprite.m_nWidth = ReadInt(tokens[1]);
                sprite.m_nHeight = ReadInt(tokens[2]);
            } else if (key == "OFFSET" && n >= 3) {
                sprite.m_nOffsetX = ReadInt(tokens[1]);
                sprite.m_nOffsetY = ReadInt(tokens[2]);
            } else if (key == "ALPHA") {
                // Above 100 % would push the alpha product past 8 bits.
                const int64_t a = static_cast<int64_t>(ReadInt(tokens[1])) * 256 / 100;
                sprite.m_nAlpha = static_cast<int>(std::clamp<int64_t>(a, 0, 256));
            } else if (key == "TYPE") {
                // A name not in the table leaves the sprite NORMAL.
                sprite.m_nType = ANM_SPRITE_NORMAL;
                for (int i = 0; i < 3; ++i)
                    if (tokens[1] == ANM_TYPE_NAMES[i]) sprite.m_nType = i;
            } else if (key == "ID") {
                sprite.m_nId = ReadInt(tokens[1]);
            }
        }
    }
    // Blocks left open run to the end of the file: the sprite is closed and
    // the frame counted.
    if (level == kSprite) CloseSprite(m_frames.back(), sprite);
    if (level != kTop) m_nTotalTime = num::WrapAdd(m_nTotalTime, m_frames.back().m_nTime);
    SetBaseFolder(previousBase);
}

void CAnimation::LoadMask(const std::string& path) {
    // Emptied first, so that every early return below leaves no mask and HitTest does nothing. The
    // path is remembered even when loading fails, and Save writes it again.
    m_mask.Clear();
    m_strMaskPath = path;
    if (path.empty()) return;
    int size = 0;
    std::unique_ptr<uint8_t[]> data = GetArcFileSystem()->LoadFile(path, size);
    if (!data) {
        if (m_pDisplay) m_pDisplay->ErrorBox("%s ファイルが開けません", path.c_str());
        return;
    }
    if (size < 2 || data[0] != 'B' || data[1] != 'M') return;
    DecodedImage bitmap;
    if (!DecodeBmp(data.get(), static_cast<size_t>(size), bitmap)) return;
    m_mask.m_nWidth = bitmap.width;
    m_mask.m_nHeight = bitmap.height;
    // One entry per pixel, in the same order; 0xFF112233 becomes 0x00332211, with the alpha
    // dropped.
    m_mask.m_colors.resize(bitmap.pixels.size());
    // Pixels B, G, R, A (0xAARRGGBB) become COLORREF values 0x00BBGGRR.
    std::transform(bitmap.pixels.begin(), bitmap.pixels.end(), m_mask.m_colors.begin(),
                   [](uint32_t p) { return ((p >> 16) & 0xFFu) | (p & 0xFF00u) | ((p & 0xFFu) << 16); });
}

// ---- placement ----

int CAnimation::GetLeft() const {
    return ClampCoord(static_cast<int64_t>(m_nCenterX) - TruncSat(m_nWidth * m_fZoomX * 0.5));
}

int CAnimation::GetTop() const {
    return ClampCoord(static_cast<int64_t>(m_nCenterY) - TruncSat(m_nHeight * m_fZoomY * 0.5));
}

// Turns a corner into the stored centre with the same truncated half size that GetLeft and GetTop
// subtract, so they return the given corner unless clamping steps in. It neither marks areas dirty
// nor stops a motion; a running one sets centre and zoom again at the next Advance.
void CAnimation::SetPosition(int left, int top, float zoom, int flags) {
    m_fZoomX = m_fZoomY = zoom;
    m_nCenterX = ClampCoord(static_cast<int64_t>(left) + TruncSat(m_nWidth * zoom * 0.5));
    m_nCenterY = ClampCoord(static_cast<int64_t>(top) + TruncSat(m_nHeight * zoom * 0.5));
    m_nFlags = flags;
}

template <class Fn>
void CAnimation::ForEachPlacement(float x, float y, Fn&& fn) const {
    // Calls fn once at the given origin, or once per tile when tiling, so drawing and dirty
    // marking share the same placements.
    if (!(m_nFlags & ANM_FLAG_TILE)) {
        fn(x, y);
        return;
    }
    const float zw = m_nWidth * m_fZoomX, zh = m_nHeight * m_fZoomY;
    // Tiles below a pixel would be millions of draws (or, once y0 + zh ==
    // y0, an endless walk); they draw nothing.
    if (!(zw >= 1.0f) || !(zh >= 1.0f) || !std::isfinite(zw) || !std::isfinite(zh)) return;
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    const float w = static_cast<float>(g_nScreenWidth), h = static_cast<float>(g_nScreenHeight);
    // The remainder lies between -zh and zh, so taking off one more tile always starts above the
    // screen edge. For x = 250 and a tile width of 100 the columns begin at -50, 50, 150 and so
    // on.
    for (float y0 = std::fmod(y, zh) - zh; y0 < h; y0 += zh)
        for (float x0 = std::fmod(x, zw) - zw; x0 < w; x0 += zw) fn(x0, y0);
}

// ---- motion and time ----

void CAnimation::StartMotion(int dx, int dy, float dZoomX, float dZoomY, int dAngle, int ticks, bool bLoop) {
    // A looping motion never arrives at its end, so only a one-way motion counts as heading
    // somewhere.
    const bool heading = HasMotion() && !m_bMotionLoop;
    // The old place is cleared too: a move at once would otherwise leave it.
    MarkDirty();
    if (ticks != 0) {
        // The start is the place shown now, even if an earlier motion is cut off, so the picture
        // does not jump. If it stands at 150 on the way from 100 to 200, a new dx of 50 moves it
        // from 150 to 250.
        m_nMotionStartX = m_nCenterX;
        m_nMotionStartY = m_nCenterY;
        m_fZoomStartX = m_fZoomX;
        m_fZoomStartY = m_fZoomY;
        m_nAngleStart = m_nAngle;
        // A new motion continues from where the old one was heading.
        const int baseX = heading ? m_nMotionEndX : m_nCenterX;
        const int baseY = heading ? m_nMotionEndY : m_nCenterY;
        const float baseZoomX = heading ? m_fZoomEndX : m_fZoomX;
        const float baseZoomY = heading ? m_fZoomEndY : m_fZoomY;
        const int baseAngle = heading ? m_nAngleEnd : m_nAngle;
        m_nMotionEndX = num::WrapAdd(baseX, dx);
        m_nMotionEndY = num::WrapAdd(baseY, dy);
        m_fZoomEndX = baseZoomX + dZoomX;
        m_fZoomEndY = baseZoomY + dZoomY;
        m_nAngleEnd = num::WrapAdd(baseAngle, dAngle);
    } else {
        // With no ticks the pending motion is finished at once and the change applied on top; the
        // zero duration stored below then ends it.
        if (heading) {
            m_nCenterX = m_nMotionEndX;
            m_nCenterY = m_nMotionEndY;
            m_fZoomX = m_fZoomEndX;
            m_fZoomY = m_fZoomEndY;
            m_nAngle = m_nAngleEnd;
        }
        m_nCenterX = num::WrapAdd(m_nCenterX, dx);
        m_nCenterY = num::WrapAdd(m_nCenterY, dy);
        m_fZoomX += dZoomX;
        m_fZoomY += dZoomY;
        m_nAngle = num::WrapAdd(m_nAngle, dAngle);
    }
    // The count starts at 2: a motion of 10 ticks that is advanced by 1 is first placed at 3/10 of
    // its way.
    m_nMotionElapsed = 2;
    m_nMotionDuration = ticks;
    m_bMotionLoop = bLoop;
    MarkDirty();
}

// Sets centre, angle and zoom from the elapsed share of the motion. The duration must not be 0, as
// it is the divisor.
void CAnimation::InterpolateMotion() {
    const int64_t e = m_nMotionElapsed, d = m_nMotionDuration;
    m_nCenterX = Interpolate(m_nMotionStartX, m_nMotionEndX, e, d);
    m_nCenterY = Interpolate(m_nMotionStartY, m_nMotionEndY, e, d);
    m_nAngle = Interpolate(m_nAngleStart, m_nAngleEnd, e, d);
    m_fZoomX = Interpolate(m_fZoomStartX, m_fZoomEndX, e, d);
    m_fZoomY = Interpolate(m_fZoomStartY, m_fZoomEndY, e, d);
}

// Moves everything that depends on time by the given ticks: blink timers, motion, then the frame
// clock. Areas are marked here, so Draw itself marks nothing.
void CAnimation::Advance(int ticks) {
    if (m_nTotalTime != 0) {
        for (int& t : m_nBlinkTimers) {
            t = num::WrapSub(t, ticks);
            // A timer at 0 still belongs to the blink; only below 0 does a new countdown begin.
            if (t < 0) t = NewBlinkTimer();
        }
    }

    if (HasMotion()) {
        // Marked before and after the move, so that both the place left behind and the new one are
        // redrawn.
        MarkDirty();
        m_nMotionElapsed = num::WrapAdd(m_nMotionElapsed, ticks);
        if (m_bMotionLoop) {
            // Wraps to the start of the path: 9 + 3 ticks in a loop of 10 go on at 2.
            m_nMotionElapsed = num::SafeMod(m_nMotionElapsed, m_nMotionDuration);
            InterpolateMotion();
        } else if (static_cast<int64_t>(m_nMotionElapsed) + ticks >= m_nMotionDuration) {
            // The test looks one step of the same size ahead, so the motion ends exactly on its
            // target instead of just short of it. With 10 ticks in steps of 2, it snaps to the end
            // when the count reaches 8. The zero duration marks it as finished.
            m_nCenterX = m_nMotionEndX;
            m_nCenterY = m_nMotionEndY;
            m_fZoomX = m_fZoomEndX;
            m_fZoomY = m_fZoomEndY;
            m_nAngle = m_nAngleEnd;
            m_nMotionDuration = m_nMotionElapsed = 0;
        } else {
            InterpolateMotion();
        }
        MarkDirty();
    }

    const int oldTime = m_nTime;
    int64_t t = static_cast<int64_t>(m_nTime) + ticks;
    if (t > INT_MAX) {
        // After years of play: fold into the loop (the frame shown is the
        // same), or stay on the last frame.
        if (m_nLoopStart >= 0 && m_nTotalTime > 0)
            t = m_nLoopStart + (t - m_nLoopStart) % m_nTotalTime;
        else
            t = INT_MAX;
    }
    m_nTime = static_cast<int>(std::max<int64_t>(t, INT_MIN));
    // A still picture has no frames; without this return, the null results of FindFrame would be
    // used below.
    if (m_frames.empty()) return;
    const CAnimFrame* before = FindFrame(oldTime);
    const CAnimFrame* now = FindFrame(m_nTime);
    // NORMAL sprites look the same for as long as their frame lasts, so they are marked only when
    // the frame changes, both the old set and the new.
    if (before != now) {
        for (const CAnimSprite& s : before->m_sprites)
            if (s.m_nType == ANM_SPRITE_NORMAL) MarkSprite(s);
        for (const CAnimSprite& s : now->m_sprites)
            if (s.m_nType == ANM_SPRITE_NORMAL) MarkSprite(s);
    }
    // Eyes and mouths can change cell within a frame, through the blink timers or the mouth cell
    // given to Draw, so they are marked on every call.
    for (const CAnimSprite& s : now->m_sprites)
        if (s.m_nType != ANM_SPRITE_NORMAL) MarkSprite(s);
}

// Finds the frame for a time by taking off frame times until it goes negative. Frames of 10, 20
// and 30 with the loop at 10 show the last one from 30 to 69, and at 70 the time folds back to 10,
// the second frame. Without a loop the last frame stays. The pointer holds until m_frames changes.
const CAnimFrame* CAnimation::FindFrame(int time) const {
    if (m_frames.empty()) return nullptr;
    int64_t t = time;
    // Modulo the whole total, not the loop length: after the last frame the
    // last frame stays m_nLoopStart ticks more before the loop repeats.  A
    // total of 0 or less has nothing to wrap.
    if (m_nLoopStart >= 0 && t > m_nLoopStart && m_nTotalTime > 0) t = m_nLoopStart + (t - m_nLoopStart) % m_nTotalTime;
    for (size_t i = 0; i + 1 < m_frames.size(); ++i) {
        t -= m_frames[i].m_nTime;
        if (t < 0) return &m_frames[i];
    }
    return &m_frames.back();
}

// ---- dirty areas ----

void CAnimation::MarkRect(const RECT& r) {
    if (m_pDisplay) m_pDisplay->MarkDirty(r);
}

void CAnimation::MarkScreen() { MarkRect(ScreenRect()); }

RECT CAnimation::SpriteScreenRect(const CAnimSprite& s, float originX, float originY) const {
    int64_t left = s.m_nDestX, right = left + s.m_nWidth;
    // Mirrors the span about the full width, keeping left below right: in a width of 200, a sprite
    // at 30 that is 50 wide covers 120 to 170.
    if (m_nFlags & ANM_FLAG_MIRROR) {
        left = static_cast<int64_t>(m_nWidth) - s.m_nDestX - s.m_nWidth;
        right = static_cast<int64_t>(m_nWidth) - s.m_nDestX;
    }
    const int64_t top = s.m_nDestY, bottom = top + s.m_nHeight;
    return RECT{RoundEdge(originX + static_cast<double>(left) * m_fZoomX),
                RoundEdge(originY + static_cast<double>(top) * m_fZoomY),
                RoundEdge(originX + static_cast<double>(right) * m_fZoomX),
                RoundEdge(originY + static_cast<double>(bottom) * m_fZoomY)};
}

// Screen box of the opaque part of the still image, which must exist. Tiling and turning are not
// covered here; MarkDirty and GetBounds deal with them first by taking the whole screen.
RECT CAnimation::StillScreenRect() const {
    RECT r = m_pStillImage->m_rcOpaque;
    // A zoomed or turned picture is drawn mirrored about its whole width (at
    // zoom 1 only the opaque part is flipped in place, which keeps its box).
    const bool wholeMirrored = (m_nFlags & ANM_FLAG_MIRROR) && (m_fZoomX != 1.0f || m_fZoomY != 1.0f || m_nAngle != 0);
    if (wholeMirrored) {
        const int w = m_pStillImage->m_nOrigWidth;
        // With a width of 100, an opaque span of 10 to 40 becomes 60 to 90.
        r = RECT{w - r.right, r.top, w - r.left, r.bottom};
    }
    const double l = GetLeft(), t = GetTop();
    return RECT{RoundEdge(l + r.left * static_cast<double>(m_fZoomX)),
                RoundEdge(t + r.top * static_cast<double>(m_fZoomY)),
                RoundEdge(l + r.right * static_cast<double>(m_fZoomX)),
                RoundEdge(t + r.bottom * static_cast<double>(m_fZoomY))};
}

void CAnimation::MarkSprite(const CAnimSprite& sprite) {
    // A turned sprite lies elsewhere than its rectangle: the whole screen.
    if (m_nAngle != 0) {
        MarkScreen();
        return;
    }
    ForEachPlacement(static_cast<float>(GetLeft()), static_cast<float>(GetTop()),
                     [&](float x, float y) { MarkRect(SpriteScreenRect(sprite, x, y)); });
}

// Marks what the present position, zoom and frame cover. Code that changes any of these has to
// call it before the change as well as after, as StartMotion and Advance do.
void CAnimation::MarkDirty() {
    if ((m_nFlags & ANM_FLAG_TILE) || m_nAngle != 0) {
        MarkScreen();
        return;
    }
    if (m_pStillImage) {
        MarkRect(StillScreenRect());
        return;
    }
    const CAnimFrame* frame = FindFrame(m_nTime);
    if (!frame) return;
    const float l = static_cast<float>(GetLeft()), t = static_cast<float>(GetTop());
    for (const CAnimSprite& s : frame->m_sprites) MarkRect(SpriteScreenRect(s, l, t));
}

// Box around everything shown, clipped to the screen. It is 0,0,0,0 when there is nothing to show
// or all of it lies outside.
RECT CAnimation::GetBounds() const {
    if ((m_nFlags & ANM_FLAG_TILE) || m_nAngle != 0) return ScreenRect();
    RECT bounds{0, 0, 0, 0};
    if (m_pStillImage) {
        bounds = StillScreenRect();
    } else if (const CAnimFrame* frame = FindFrame(m_nTime)) {
        const float l = static_cast<float>(GetLeft()), t = static_cast<float>(GetTop());
        for (const CAnimSprite& s : frame->m_sprites) bounds = Union(bounds, SpriteScreenRect(s, l, t));
    }
    return Intersect(bounds, ScreenRect());
}

// ---- drawing ----

void CAnimation::Draw(int dx, int dy, ARGB color, int mouthCell, int speakerId, int tag, bool bNoBlink) {
    if (!m_pDisplay) return;
    // Written as a negated comparison so that a NaN zoom is refused too.
    if (!(m_fZoomX > 0.0f) || !(m_fZoomY > 0.0f) || m_nWidth == 0 || m_nHeight == 0) return;
    const float zw = m_nWidth * m_fZoomX, zh = m_nHeight * m_fZoomY;
    // dx and dy shift this one drawing only; the stored centre stays as it is. The sum is made in
    // 64 bits.
    const float x = static_cast<float>(static_cast<int64_t>(dx) + GetLeft());
    const float y = static_cast<float>(static_cast<int64_t>(dy) + GetTop());
    const bool mirrored = (m_nFlags & ANM_FLAG_MIRROR) != 0;
    const bool tagged = tag != 0;

    if (m_pStillImage) {
        CImageBuffer* picture = m_pStillImage.get();
        if (!picture->HasPixels()) return;
        const int pw = picture->m_nOrigWidth, ph = picture->m_nOrigHeight;
        if (m_nFlags & ANM_FLAG_TILE) {
            ForEachPlacement(x, y, [&](float x0, float y0) {
                float a = x0, b = x0 + zw;
                // Swapped x edges with unchanged source edges make the quad draw mirrored. The
                // branches below use the same method.
                if (mirrored) std::swap(a, b);
                m_pDisplay->DrawLayerEffect(picture, this, m_nLayer, a, y0, b, y0 + zh, 0, 0, pw, ph, color, tagged);
            });
        } else if (m_fZoomX != 1.0f || m_fZoomY != 1.0f || m_nAngle != 0) {
            float a = x, b = x + zw;
            if (mirrored) std::swap(a, b);
            m_pDisplay->DrawLayerEffect(picture, this, m_nLayer, a, y, b, y + zh, 0, 0, pw, ph, color, tagged);
        } else {
            // Only the visible box; mirrored, it is flipped in place.
            const RECT& r = picture->m_rcOpaque;
            if (r.IsEmpty()) return;
            float a = x + r.left, b = x + r.right;
            if (mirrored) std::swap(a, b);
            m_pDisplay->DrawLayerEffect(picture, this, m_nLayer, a, y + r.top, b, y + r.bottom, r.left, r.top, r.right,
                                        r.bottom, color, tagged);
        }
        return;
    }

    // A script whose frames add up to no time is not drawn.
    if (m_nTotalTime == 0) return;
    const CAnimFrame* frame = FindFrame(m_nTime);
    if (!frame) return;
    const bool plain = (color >> 24) < 0xFF || bNoBlink;
    const int pattern = g_nBlinkPattern == 1 ? 1 : 0;
    for (const CAnimSprite& s : frame->m_sprites) {
        int cell = 0;
        // Only an eye whose id is a valid index has a timer; other eyes stay on cell 0.
        const bool timedEye = s.m_nType == ANM_SPRITE_EYE && s.m_nId >= 0 && s.m_nId < kBlinkTimers;
        int* timer = timedEye ? &m_nBlinkTimers[s.m_nId] : nullptr;
        if (plain) {
            // A translucent or blink-free picture shows open eyes; a running
            // blink is cut short.
            if (timer && *timer <= 19) *timer = 0;
        } else if (timer && *timer <= 19) {
            // The clamp keeps a negative timer on the first entry.
            cell = BLINK_TABLE[pattern][std::clamp(*timer / 5, 0, 3)];
        } else if (s.m_nType == ANM_SPRITE_MOUTH && s.m_nId == speakerId) {
            // Only the mouth of the character speaking moves; the others keep cell 0.
            cell = mouthCell;
        }
        // A sprite without a FILE line has nothing to draw.
        if (!s.m_pImage) continue;

        // Each cell lies one offset further on in the picture: source 0 with an offset of 64 puts
        // cell 2 at 128.
        const int sx0 = ClampCoord(s.m_nSrcX + static_cast<int64_t>(cell) * s.m_nOffsetX);
        const int sy0 = ClampCoord(s.m_nSrcY + static_cast<int64_t>(cell) * s.m_nOffsetY);
        const int sx1 = ClampCoord(static_cast<int64_t>(sx0) + s.m_nWidth);
        const int sy1 = ClampCoord(static_cast<int64_t>(sy0) + s.m_nHeight);
        float ax = static_cast<float>(s.m_nDestX),
              bx = static_cast<float>(static_cast<int64_t>(s.m_nDestX) + s.m_nWidth);
        // Here the first edge is the right one, which flips the sprite as well as moving it to the
        // mirrored place.
        if (mirrored) {
            ax = static_cast<float>(static_cast<int64_t>(m_nWidth) - s.m_nDestX);
            bx = static_cast<float>(static_cast<int64_t>(m_nWidth) - s.m_nDestX - s.m_nWidth);
        }
        const float top = static_cast<float>(s.m_nDestY);
        const float bottom = static_cast<float>(static_cast<int64_t>(s.m_nDestY) + s.m_nHeight);
        // The sprite's alpha scales that of the colour: 255 with 128 gives 127, and with 256 stays
        // 255. The RGB part passes through.
        const ARGB c = (color & 0x00FFFFFFu) | (((color >> 24) * static_cast<uint32_t>(s.m_nAlpha) / 256) << 24);
        ForEachPlacement(x, y, [&](float ox, float oy) {
            m_pDisplay->DrawLayerEffect(s.m_pImage, this, m_nLayer, ox + ax * m_fZoomX, oy + top * m_fZoomY,
                                        ox + bx * m_fZoomX, oy + bottom * m_fZoomY, sx0, sy0, sx1, sy1, c, tagged);
        });
    }
}

// Draws a quad turned by the animation's angle in degrees about its centre. With y growing
// downward, a positive angle turns clockwise. Without an animation, or at angle 0, it is a plain
// quad.
void CAnimation::DrawRotatedImage(CAnimation* animation, CImageBuffer* picture, int, float x0, float y0, float x1,
                                  float y1, int sx0, int sy0, int sx1, int sy1, ARGB color) {
    if (!picture) return;
    const int angle = animation ? animation->m_nAngle : 0;
    if (angle == 0) {
        picture->DrawQuad(x0, y0, x1, y1, sx0, sy0, sx1, sy1, color, 0);
        return;
    }
    const double a = angle * kDegreesToRadians;
    const double c = std::cos(a), s = std::sin(a);
    const double cx = animation->m_nCenterX, cy = animation->m_nCenterY;
    auto turn = [&](float x, float y, int u, int v) {
        const double rx = x - cx, ry = y - cy;
        return TEX_VERTEX{static_cast<float>(cx + c * rx - s * ry), static_cast<float>(cy + c * ry + s * rx),
                          static_cast<float>(u), static_cast<float>(v)};
    };
    // Each corner keeps its own texture coordinates, so the picture turns along with it. For a
    // mirrored quad the point named tl lies to the right of tr.
    const TEX_VERTEX tl = turn(x0, y0, sx0, sy0), tr = turn(x1, y0, sx1, sy0);
    const TEX_VERTEX br = turn(x1, y1, sx1, sy1), bl = turn(x0, y1, sx0, sy1);
    // Turning keeps the winding; a rectangle mirrored on one axis takes the
    // other vertex order so that both triangles keep the drawn winding.
    if ((x0 < x1) == (y0 < y1)) {
        picture->DrawTriangle(tl, tr, br, color, 0);
        picture->DrawTriangle(br, bl, tl, color, 0);
    } else {
        picture->DrawTriangle(tl, br, tr, color, 0);
        picture->DrawTriangle(br, tl, bl, color, 0);
    }
}

// ---- hit test and filter ----

void CAnimation::HitTest(int x, int y) {
    if (!m_mask.HasBitmap() || !m_pDisplay) return;
    uint32_t color = CLR_INVALID;
    if (m_fZoomX > 0.0f && m_fZoomY > 0.0f && std::isfinite(m_fZoomX) && std::isfinite(m_fZoomY)) {
        const int64_t rx = static_cast<int64_t>(x) - GetLeft(), ry = static_cast<int64_t>(y) - GetTop();
        // Floor, so that a point left of or above the picture stays outside.
        int64_t mx = TruncSat(std::floor(static_cast<double>(rx) / m_fZoomX));
        const int64_t my = TruncSat(std::floor(static_cast<double>(ry) / m_fZoomY));
        if (m_nFlags & ANM_FLAG_MIRROR) {
            // The column drawn at the point: the mirror of the drawing itself,
            // exact at both edges.
            const bool flippedInPlace =
                m_pStillImage && !(m_nFlags & ANM_FLAG_TILE) && m_fZoomX == 1.0f && m_fZoomY == 1.0f && m_nAngle == 0;
            if (flippedInPlace) {
                const RECT& r = m_pStillImage->m_rcOpaque;
                // Reflects within the opaque box: with a span of 10 to 40, point 10 reads column
                // 39 and point 39 reads column 10.
                mx = static_cast<int64_t>(r.left) + r.right - 1 - rx;
            } else {
                // The half measures from the middle of the screen pixel. At width 100 and zoom 2,
                // point 0 gives floor(99.75) = 99 and point 199 gives floor(0.25) = 0.
                mx = TruncSat(std::floor(m_nWidth - (static_cast<double>(rx) + 0.5) / m_fZoomX));
            }
        }
        // Range is checked in 64 bits before the casts, which could otherwise wrap a far point
        // back into the mask.
        if (mx >= 0 && my >= 0 && mx <= INT_MAX && my <= INT_MAX)
            color = m_mask.GetPixel(static_cast<int>(mx), static_cast<int>(my));
    }
    m_pDisplay->PickRegionByColor(color, m_nLayer);
}

void CAnimation::SetColorFilter(int index) {
    // The number is kept even when it names no filter, and Save writes it as it stands. Filters go
    // onto the pictures loaded at this moment, so this must follow Load, which also resets the
    // number to 0.
    m_nColorFilter = index;
    // 0 is none; a value from a damaged save indexes no filter.
    if (index < 1 || index > 3) return;
    for (auto& entry : m_imageCache) entry.second->ApplyColorFilter(index);
    if (m_pStillImage) m_pStillImage->ApplyColorFilter(index);
}

// ---- save record ----

bool CAnimation::Save(CFile& file) const {
    bool ok = WriteComplementedString(file, MakeRelativePath(m_strAnmPath)) &&
              WriteComplementedString(file, MakeRelativePath(m_strMaskPath)) &&
              WriteComplementedInt(file, m_nCenterX) && WriteComplementedInt(file, m_nCenterY) &&
              WriteComplementedFloat(file, m_fZoomX) && WriteComplementedFloat(file, m_fZoomY) &&
              WriteComplementedInt(file, m_nUserValue) && WriteComplementedInt(file, m_nFlags) &&
              WriteComplementedInt(file, m_nColorFilter) && WriteComplementedInt(file, m_nMotionDuration);
    // Motion fields are present only for a nonzero duration, which is written just before them so
    // the reader knows whether to expect them.
    if (ok && m_nMotionDuration != 0) {
        ok = WriteComplementedInt(file, m_nMotionStartX) && WriteComplementedInt(file, m_nMotionStartY) &&
             WriteComplementedInt(file, m_nMotionEndX) && WriteComplementedInt(file, m_nMotionEndY) &&
             WriteComplementedFloat(file, m_fZoomStartX) && WriteComplementedFloat(file, m_fZoomStartY) &&
             WriteComplementedFloat(file, m_fZoomEndX) && WriteComplementedFloat(file, m_fZoomEndY) &&
             WriteComplementedInt(file, m_nAngleStart) && WriteComplementedInt(file, m_nAngleEnd) &&
             WriteComplementedInt(file, m_nMotionElapsed) && WriteComplementedInt(file, m_bMotionLoop ? 1 : 0);
    }
    for (int i = 0; ok && i < 3; ++i) ok = WriteComplementedInt(file, 0);
    return ok;
}

bool CAnimation::Restore(CFile& file) {
    std::string anm, mask;
    if (!ReadComplementedString(file, anm) || !ReadComplementedString(file, mask)) return false;
    // Written through MakeRelativePath, which keeps them relative to the
    // same base: they load as read.
    Load(anm);
    LoadMask(mask);
    int32_t filter = 0, duration = 0;
    // These go straight into the members, so a false return can leave the object partly restored.
    if (!ReadComplementedInt(file, m_nCenterX) || !ReadComplementedInt(file, m_nCenterY) ||
        !ReadComplementedFloat(file, m_fZoomX) || !ReadComplementedFloat(file, m_fZoomY) ||
        !ReadComplementedInt(file, m_nUserValue) || !ReadComplementedInt(file, m_nFlags) ||
        !ReadComplementedInt(file, filter))
        return false;
    SetColorFilter(filter);
    // Read into a local, so that no motion counts as running until its end points have been read
    // as well.
    if (!ReadComplementedInt(file, duration)) return false;
    if (duration == 0) {
        m_nMotionDuration = 0;
        return true;
    }
    int32_t loop = 0;
    const bool ok = ReadComplementedInt(file, m_nMotionStartX) && ReadComplementedInt(file, m_nMotionStartY) &&
                    ReadComplementedInt(file, m_nMotionEndX) && ReadComplementedInt(file, m_nMotionEndY) &&
                    ReadComplementedFloat(file, m_fZoomStartX) && ReadComplementedFloat(file, m_fZoomStartY) &&
                    ReadComplementedFloat(file, m_fZoomEndX) && ReadComplementedFloat(file, m_fZoomEndY) &&
                    ReadComplementedInt(file, m_nAngleStart) && ReadComplementedInt(file, m_nAngleEnd) &&
                    ReadComplementedInt(file, m_nMotionElapsed) && ReadComplementedInt(file, loop);
    // A motion cut short by the end of the record is dropped, not half-run.
    m_nMotionDuration = ok ? duration : 0;
    m_bMotionLoop = ok && loop != 0;
    if (!ok) m_nMotionElapsed = 0;
    return ok;
}
