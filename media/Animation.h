// CAnimation: a picture placed on the screen.  Either one still picture (PNG,
// TIM2 or BMP) or an ANM animation: a token file of timed frames whose sprites
// cut cells out of pictures.  Every layer picture, face, the click-wait icon
// and the screens' figures are animations.
//
// The animation keeps its placement (centre, zoom, angle, mirror and tile
// flags), a motion that moves, zooms and turns it over a number of ticks,
// sixteen blink timers for the eye sprites, a click mask for hit tests and a
// colour filter.  It draws every picture through the display's per-picture
// hook (CDisplay::DrawLayerEffect), marks what it covers dirty, and writes and
// reads its state as a record of the game save.  Durations are ticks of 1/60 s.
//
// The ANM file, one token line each (keys exact and case-sensitive; lines with
// another key or too few tokens are ignored; a block left open runs to the end
// of the file):
//   top:    SIZE w h | FRAME
//   frame:  FRAME END | TIME n | LOOP | SPRITE
//   sprite: SPRITE END | FILE path | DEST x y | SRC x y | SIZE w h |
//           OFFSET x y | ALPHA percent | TYPE NORMAL|EYE|MOUTH | ID n
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "media/Display.h"
#include "media/Paths.h"

class CFile;

// The eye-blink timing row: 1 when the setting "目パチ" is "短", else 0.
extern int g_nBlinkPattern;

// Eye cells by blink pattern and timer / 5 (for timers 0..19).
extern const int BLINK_TABLE[2][4];
// The sprite TYPE names, by type number.
extern const char* const ANM_TYPE_NAMES[3];

constexpr int kBlinkTimers = 16;
// GetPixel's answer for a point outside the click mask.
constexpr uint32_t CLR_INVALID = 0xFFFFFFFFu;

enum AnimSpriteType { ANM_SPRITE_NORMAL = 0, ANM_SPRITE_EYE = 1, ANM_SPRITE_MOUTH = 2 };

// Placement flags.
constexpr int ANM_FLAG_MIRROR = 1;  // flip left-right
constexpr int ANM_FLAG_TILE = 2;    // tile over the whole screen

class CImageBuffer;

struct CAnimSprite {
    int m_nDestX = 0, m_nDestY = 0;      // DEST
    int m_nSrcX = 0, m_nSrcY = 0;        // SRC
    int m_nWidth = 0, m_nHeight = 0;     // SIZE
    int m_nOffsetX = 0, m_nOffsetY = 0;  // OFFSET: step from one cell to the next
    CImageBuffer* m_pImage = nullptr;    // from the animation's cache, not owned
    int m_nType = ANM_SPRITE_NORMAL;
    int m_nAlpha = 256;  // 0..256, 256 = opaque
    int m_nId = 0;       // ID
};

struct CAnimFrame {
    int m_nTime = 0;  // TIME, ticks
    std::vector<CAnimSprite> m_sprites;
};

// The click mask: a BMP's pixels as COLORREF values (0x00BBGGRR).
struct CClickMask {
    int m_nWidth = 0, m_nHeight = 0;
    std::vector<uint32_t> m_colors;  // rows top-down

    bool HasBitmap() const { return !m_colors.empty(); }
    // The colour at (x, y), CLR_INVALID outside the bitmap.
    uint32_t GetPixel(int x, int y) const;
    void Clear();
};

class CAnimation {
public:
    // All members cleared (zoom 1, no loop, filter 0), then Load(path) and
    // LoadMask(maskPath).  Either path may be empty.
    CAnimation(CDisplay* display, int layer, const std::string& path, const std::string& maskPath, int userValue);
    ~CAnimation();
    CAnimation(const CAnimation&) = delete;
    CAnimation& operator=(const CAnimation&) = delete;

    // A still picture by its extension, else an ANM file.  A file that does
    // not open leaves the animation empty (0 x 0 for a picture), without a
    // message.  Whatever was loaded before is dropped first.
    void Load(const std::string& path);
    // A BMP click mask; a missing file shows "%s ファイルが開けません", a file
    // that is not a BMP is ignored.
    void LoadMask(const std::string& path);

    // Places the top-left of the zoomed picture at (left, top).
    void SetPosition(int left, int top, float zoom, int flags);
    // Blink timers, motion and time; marks the changed areas dirty.
    void Advance(int ticks);
    // The frame shown at a time; nullptr for an animation without frames.
    const CAnimFrame* FindFrame(int time) const;
    // Draws at the placement shifted by (dx, dy).  color: alpha and tint;
    // mouthCell: the cell of the MOUTH sprites whose ID is speakerId; tag goes
    // unchanged to the display's hook; bNoBlink shows every eye open.
    void Draw(int dx, int dy, ARGB color, int mouthCell, int speakerId, int tag, bool bNoBlink);
    // The default of the display's per-picture hook: the picture at its place,
    // turned by the animation's angle about its centre (clockwise on the
    // screen for positive angles).  A mirrored rectangle (x0 > x1) draws too.
    static void DrawRotatedImage(CAnimation* animation, CImageBuffer* picture, int layer, float x0, float y0, float x1,
                                 float y1, int sx0, int sy0, int sx1, int sy1, ARGB color);

    // Marks what the animation covers at its current time.
    void MarkDirty();
    // What the animation covers, cut to the screen.
    RECT GetBounds() const;
    // Reports the click-mask colour under the screen point (x, y) to the
    // display's PickRegionByColor; nothing without a mask.
    void HitTest(int x, int y);

    // Moves by (dx, dy), zooms by (dZoomX, dZoomY) and turns by dAngle over
    // ticks (at once for 0 ticks); bLoop repeats the motion.
    void StartMotion(int dx, int dy, float dZoomX, float dZoomY, int dAngle, int ticks, bool bLoop);
    // 0 none, 1 MONOCHROME, 2 SEPIA, 3 NEGATIVE: applied to the pictures in
    // place.  Other values are kept (a save record round-trips) but change
    // nothing.
    void SetColorFilter(int index);

    // The save record, every byte complemented.  Restore reads what Save
    // wrote but the three reserved words; false on a short or failed stream.
    bool Save(CFile& file) const;
    bool Restore(CFile& file);

    // The placed top-left of the zoomed picture.
    int GetLeft() const;
    int GetTop() const;
    bool IsStill() const { return m_pStillImage != nullptr; }
    bool IsEmpty() const { return m_nWidth == 0 && m_nHeight == 0; }

    // ---- members, in declaration order ----
    std::unique_ptr<CImageBuffer> m_pStillImage;  // null for an ANM or an empty animation
    std::vector<CAnimFrame> m_frames;             // ANM frames in file order
    // resolved path (any letter case: one entry per file) -> sprite picture
    std::map<std::string, std::unique_ptr<CImageBuffer>, DataPathLess> m_imageCache;
    int m_nWidth = 0, m_nHeight = 0;  // ANM SIZE (screen size when absent) or the picture's size
    int m_nBlinkTimers[kBlinkTimers] = {};
    CDisplay* m_pDisplay = nullptr;
    CClickMask m_mask;
    int m_nCenterX = 0, m_nCenterY = 0;
    int m_nMotionStartX = 0, m_nMotionStartY = 0, m_nMotionEndX = 0, m_nMotionEndY = 0;
    int m_nMotionElapsed = 0, m_nMotionDuration = 0;  // duration 0: no motion
    float m_fZoomX = 1.0f, m_fZoomY = 1.0f;
    float m_fZoomStartX = 1.0f, m_fZoomStartY = 1.0f, m_fZoomEndX = 1.0f, m_fZoomEndY = 1.0f;
    int m_nAngle = 0;  // degrees, 0 = none
    int m_nAngleStart = 0, m_nAngleEnd = 0;
    int m_nFlags = 0;  // ANM_FLAG_MIRROR, ANM_FLAG_TILE
    bool m_bMotionLoop = false;
    int m_nLayer = -1;     // handed to the display's hooks; -1 outside the layers
    int m_nUserValue = 0;  // kept in the save record (a layer picture's priority)
    int m_nColorFilter = 0;
    std::string m_strAnmPath, m_strMaskPath;
    int m_nTime = 0;        // current time in ticks
    int m_nTotalTime = 0;   // sum of the frame TIMEs; 0 for a still picture
    int m_nLoopStart = -1;  // time at which the LOOP frame starts, -1 = no loop

private:
    void Clear();
    void LoadAnm(const std::string& path);
    CImageBuffer* CachedPicture(const std::string& resolvedPath);
    void ResetBlinkTimers();
    bool HasMotion() const { return m_nMotionDuration != 0; }
    void InterpolateMotion();
    void MarkRect(const RECT& r);
    void MarkScreen();
    // The sprite's area on the screen for a placement origin.
    RECT SpriteScreenRect(const CAnimSprite& sprite, float originX, float originY) const;
    // The still picture's visible box on the screen.
    RECT StillScreenRect() const;
    void MarkSprite(const CAnimSprite& sprite);
    // Calls fn(x, y) for every placement origin: each tile position when
    // tiled, else the origin itself.
    template <class Fn>
    void ForEachPlacement(float x, float y, Fn&& fn) const;
};
