// The tag commands: the media commands (IMG, WINDOW, SELECT_SCREEN, SOUND,
// MOVIE, SCREEN, COLORMAP, SCROLL) and the flow and state commands (WAIT,
// KEYWAIT, SPEED, CLEAR, BREAK, EXIT, JUMP, SCRIPT, MAP, DATE, DATE_WINDOW,
// SAVETITLE, DEMO, SYSTEM).
//
// Each class keeps one field per attribute, set to the attribute's default
// and then read from the tag's attribute map when the parser makes it:
// expressions stay text for evaluation when the command runs, paths are
// resolved against the script's folder now, names are looked up in the
// tables below (exact match, the last equal name wins, no match keeps the
// default).
#pragma once

#include <string>

#include "script/LineItem.h"

// IMG EFFECT: the layer transition kinds.
inline constexpr const char* IMG_EFFECT_NAMES[] = {
    "NONE",       "FADE",       "MOVE_LEFT",   "MOVE_RIGHT",  "TRAIL_LEFT",  "TRAIL_RIGHT",   "SCALE_UP",
    "SCALE_DOWN", "SCALE_LEFT", "SCALE_RIGHT", "SCROLL_UP",   "SCROLL_DOWN", "SCROLL_LEFT",   "SCROLL_RIGHT",
    "BLIND_UP",   "BLIND_DOWN", "BLIND_LEFT",  "BLIND_RIGHT", "MASK",        "MASK_NEGATIVE",
};
// IMG PRIORITY: the drawing pass of the layer; TEXT draws over the message window.
inline constexpr const char* IMG_PRIORITY_NAMES[] = {"0", "1", "TEXT"};

// SCREEN EFFECT: the full-screen and layer effects, by effect number.
inline constexpr const char* SCREEN_EFFECT_NAMES[] = {
    "NONE",
    "FADE",
    "WIPE_SCROLL_UP",
    "WIPE_SCROLL_DOWN",
    "WIPE_SCROLL_LEFT",
    "WIPE_SCROLL_RIGHT",
    "WIPE_BLIND_UP",
    "WIPE_BLIND_DOWN",
    "WIPE_BLIND_LEFT",
    "WIPE_BLIND_RIGHT",
    "WIPE_SCALE_UP",
    "WIPE_SCALE_DOWN",
    "WIPE_SCALE_LEFT",
    "WIPE_SCALE_RIGHT",
    "WIPE_SPOT",
    "MOSAIC",
    "BLUR",
    "BLUR_ZOOM",
    "BLUR_HORZ",
    "FLASH",
    "NEGATIVE",
    "RASTER",
    "HAZE",
    "VIBRATION_HORZ",
    "VIBRATION_VERT",
    "VIBRATION_RAND",
    "ROTATE_LEFT",
    "ROTATE_RIGHT",
    "WARP_LEFT",
    "WARP_RIGHT",
    "RIPPLE",
    "RAIN",
    "SNOW",
    "SAKURA",
};
inline constexpr int SCREEN_EFFECT_SNOW = 32;
inline constexpr int SCREEN_EFFECT_SAKURA = 33;
// SCREEN DIR and LEVEL.
inline constexpr const char* SCREEN_DIR_NAMES[] = {"IN", "OUT"};
inline constexpr const char* SCREEN_LEVEL_NAMES[] = {"LOW", "NORMAL", "HIGH"};

// COLORMAP EFFECT: the colour filter applied to pictures loaded from then on.
inline constexpr const char* COLORMAP_NAMES[] = {"NONE", "MONOCHROME", "SEPIA", "NEGATIVE"};

// EXIT TYPE: the whole game, the scripts called since the map, the current script.
inline constexpr const char* EXIT_TYPE_NAMES[] = {"GAME", "MAP", "SCRIPT"};

// ---- media commands ----

// IMG: a picture or animation on a layer.
class CImgCommand : public CCommandItem {
public:
    static constexpr const char* TAG = "IMG";
    explicit CImgCommand(const CAttributeMap& attributes);
    void Execute(CEngine* engine) override;

    std::string m_strSrc;           // SRC, path: empty takes the layer's picture away
    std::string m_strClick;         // CLICK, path: the layer's click-mask picture
    int m_nEffect = 0;              // EFFECT, IMG_EFFECT_NAMES
    std::string m_strTime = "30";   // TIME, expression: transition frames
    int m_nPlace = 0;               // PLACE, layer
    int m_nPriority = 0;            // PRIORITY, IMG_PRIORITY_NAMES
    std::string m_strX = "0";       // X, expression
    std::string m_strY = "0";       // Y, expression
    std::string m_strZoom = "100";  // ZOOM, expression: percent
    bool m_bFlipX = false;          // FLIP_X, flag ON: mirror horizontally
    bool m_bLoop = false;           // LOOP, flag ON: tile over the screen
    bool m_bAsync = false;          // ASYNC, flag ON: do not wait for the transition
    bool m_bThumbnail = false;      // THUMBNAIL, flag ON: drawn only into save thumbnails
    std::string m_strMask;          // MASK, path: rule picture of the mask transitions
    int m_nMaskGradation = 0;       // MASK_GRADATION, integer
};

// WINDOW: the message window, name box, faces and speaker.
class CWindowCommand : public CCommandItem {
public:
    static constexpr const char* TAG = "WINDOW";
    explicit CWindowCommand(const CAttributeMap& attributes);
    void Execute(CEngine* engine) override;

    bool m_bVisible = true;   // VISIBLE, flag TRUE
    std::string m_strName;    // NAME, text: speaker name, expanded when it runs
    std::string m_strImage;   // IMAGE, path: first face picture
    std::string m_strImage2;  // IMAGE2, path: second face picture
    int m_nSpeak = -1;        // SPEAK, layer of the speaking character; -1 none
    int m_nSpeakId = 0;       // SPEAK_ID, integer
    int m_nType = 0;          // TYPE, integer: window layout 0 or 1
};

// SELECT_SCREEN: the layout of the following choice lists.
class CSelectScreenCommand : public CCommandItem {
public:
    static constexpr const char* TAG = "SELECT_SCREEN";
    explicit CSelectScreenCommand(const CAttributeMap& attributes);
    void Execute(CEngine* engine) override;

    std::string m_strScreen;  // SCREEN, path: empty returns to the standard layouts
};

// SOUND: play or stop a sound.
class CSoundCommand : public CCommandItem {
public:
    static constexpr const char* TAG = "SOUND";
    explicit CSoundCommand(const CAttributeMap& attributes);
    void Execute(CEngine* engine) override;

    std::string m_strSrc;             // SRC, path: empty stops the channel
    bool m_bLoop = false;             // LOOP, flag ON
    bool m_bWait = false;             // WAIT, flag ON: the script waits for the end
    int m_nChannel = 0;               // CHANNEL, integer 0 to 4
    std::string m_strTime = "0";      // TIME, expression: fade frames
    std::string m_strVolume = "100";  // VOLUME, expression: percent
};

// MOVIE: play a movie file.
class CMovieCommand : public CCommandItem {
public:
    static constexpr const char* TAG = "MOVIE";
    explicit CMovieCommand(const CAttributeMap& attributes);
    void Execute(CEngine* engine) override;

    std::string m_strSrc;  // SRC, path
};

// SCREEN: a full-screen or layer effect.
class CScreenCommand : public CCommandItem {
public:
    static constexpr const char* TAG = "SCREEN";
    explicit CScreenCommand(const CAttributeMap& attributes);
    void Execute(CEngine* engine) override;

    int m_nEffect = 0;             // EFFECT, SCREEN_EFFECT_NAMES, "SNOW_LOW", "SAKURA_LOW"
    int m_nDir = 0;                // DIR, SCREEN_DIR_NAMES
    std::string m_strTime = "30";  // TIME, expression
    int m_nEffectColor = 0;        // COLOR, colour used by the effect
    int m_nPlace = -1;             // PLACE, layer; -1 all layers
    int m_nLevel = 1;              // LEVEL, SCREEN_LEVEL_NAMES
};

// COLORMAP: the colour filter for pictures.
class CColorMapCommand : public CCommandItem {
public:
    static constexpr const char* TAG = "COLORMAP";
    explicit CColorMapCommand(const CAttributeMap& attributes);
    void Execute(CEngine* engine) override;

    int m_nEffect = 0;  // EFFECT, COLORMAP_NAMES
};

// SCROLL: move a layer's picture over time; every value is a change from
// where the picture stands.
class CScrollCommand : public CCommandItem {
public:
    static constexpr const char* TAG = "SCROLL";
    explicit CScrollCommand(const CAttributeMap& attributes);
    void Execute(CEngine* engine) override;

    int m_nPlace = 0;                // PLACE, layer
    std::string m_strTime = "0";     // TIME, expression
    std::string m_strOffsetX = "0";  // OFFSETX, expression: pixels
    std::string m_strOffsetY = "0";  // OFFSETY, expression
    std::string m_strZoomX = "0";    // ZOOMX, expression: percent
    std::string m_strZoomY = "0";    // ZOOMY, expression
    std::string m_strRotate = "0";   // ROTATE, expression: degrees
    bool m_bLoop = false;            // LOOP, flag ON: repeat endlessly
};

// ---- flow and state commands ----

// WAIT: a timed wait.
class CWaitCommand : public CCommandItem {
public:
    static constexpr const char* TAG = "WAIT";
    explicit CWaitCommand(const CAttributeMap& attributes);
    void Execute(CEngine* engine) override;

    std::string m_strTime = "0";  // TIME, expression: frames
};

// KEYWAIT: wait for a click where the tag stands.
class CKeyWaitCommand : public CCommandItem {
public:
    static constexpr const char* TAG = "KEYWAIT";
    explicit CKeyWaitCommand(const CAttributeMap& attributes);
    void Execute(CEngine* engine) override;

    bool m_bCursor = true;  // CURSOR, flag ON: show the click-wait icon
};

// SPEED: the text speed base.
class CSpeedCommand : public CCommandItem {
public:
    static constexpr const char* TAG = "SPEED";
    explicit CSpeedCommand(const CAttributeMap& attributes);
    void Execute(CEngine* engine) override;

    std::string m_strTime = "0";  // TIME, expression: 0 prints text at once
};

// CLEAR: the page goes to the backlog and is emptied.
class CClearCommand : public CCommandItem {
public:
    static constexpr const char* TAG = "CLEAR";
    explicit CClearCommand(const CAttributeMap& attributes);
    void Execute(CEngine* engine) override;
};

// BREAK: leave the innermost loop.
class CBreakCommand : public CCommandItem {
public:
    static constexpr const char* TAG = "BREAK";
    explicit CBreakCommand(const CAttributeMap& attributes);
    void Execute(CEngine* engine) override;
};

// EXIT: leave the game, the scripts called since the map, or the current script.
class CExitCommand : public CCommandItem {
public:
    static constexpr const char* TAG = "EXIT";
    explicit CExitCommand(const CAttributeMap& attributes);
    void Execute(CEngine* engine) override;

    int m_nType = 0;  // TYPE, EXIT_TYPE_NAMES
};

// JUMP: go to a label of the current script.
class CJumpCommand : public CCommandItem {
public:
    static constexpr const char* TAG = "JUMP";
    explicit CJumpCommand(const CAttributeMap& attributes);
    void Execute(CEngine* engine) override;

    std::string m_strLabel;  // LABEL, text
};

// SCRIPT: call another script, or with GOTO replace the current one.
class CScriptCommand : public CCommandItem {
public:
    static constexpr const char* TAG = "SCRIPT";
    explicit CScriptCommand(const CAttributeMap& attributes);
    void Execute(CEngine* engine) override;

    std::string m_strSrc;    // SRC, path
    std::string m_strLabel;  // LABEL, text: where to start in that script
    bool m_bGoto = false;    // GOTO, flag ON
};

// MAP: enter the map screen.
class CMapCommand : public CCommandItem {
public:
    static constexpr const char* TAG = "MAP";
    explicit CMapCommand(const CAttributeMap& attributes);
    void Execute(CEngine* engine) override;

    std::string m_strSrc;  // SRC, path: the map's schedule table
    int m_nMap = 0;        // MAP, integer: map number
    std::string m_strBgm;  // BGM, path: music for the map
    bool m_bGoto = false;  // GOTO, flag ON: leave the current script
};

// DATE: set the in-game clock, and show the date screen.
class CDateCommand : public CCommandItem {
public:
    static constexpr const char* TAG = "DATE";
    explicit CDateCommand(const CAttributeMap& attributes);
    void Execute(CEngine* engine) override;

    int m_nYear = 2000;      // YEAR, integer
    int m_nMonth = 1;        // MONTH, integer
    int m_nDay = 1;          // DAY, integer
    int m_nHour = 0;         // HOUR, integer
    int m_nMinute = 0;       // MINUTE, integer
    bool m_bScreen = false;  // SCREEN, flag TRUE: show the date screen
    std::string m_strBg;     // BG, path: background of the date screen
};

// DATE_WINDOW: the date panel in the message window.
class CDateWindowCommand : public CCommandItem {
public:
    static constexpr const char* TAG = "DATE_WINDOW";
    explicit CDateWindowCommand(const CAttributeMap& attributes);
    void Execute(CEngine* engine) override;

    bool m_bVisible = true;  // VISIBLE, flag TRUE
};

// SAVETITLE: the title shown for save slots.
class CSaveTitleCommand : public CCommandItem {
public:
    static constexpr const char* TAG = "SAVETITLE";
    explicit CSaveTitleCommand(const CAttributeMap& attributes);
    void Execute(CEngine* engine) override;

    std::string m_strTitle;  // TITLE, text
};

// DEMO: demo mode and the label a click jumps to.
class CDemoCommand : public CCommandItem {
public:
    static constexpr const char* TAG = "DEMO";
    explicit CDemoCommand(const CAttributeMap& attributes);
    void Execute(CEngine* engine) override;

    bool m_bDemo = true;    // DEMO, flag TRUE
    std::string m_strSkip;  // SKIP, text: label
};

// SYSTEM: a special call with its words.
class CSystemCommand : public CCommandItem {
public:
    static constexpr const char* TAG = "SYSTEM";
    explicit CSystemCommand(const CAttributeMap& attributes);
    void Execute(CEngine* engine) override;

    std::string m_strCommand;  // COMMAND, text
};
