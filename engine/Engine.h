// CEngine: the whole running game.  It is the display (first base) and the
// variable store (second base); its operations make up the engine core, the
// scene, the system screens, the saves and the modal screens, each folder of
// the engine library holding its own part of the class.
//
// The class reads in sections, one per capability, each with its operations
// first and its members after them, under a banner naming the file that
// builds it; a capability that is added or grown adds to its own section.
// Members stay public where tests read them.  Everything the engine owns is held
// by value, in a vector or through Owned<>, so that Shutdown and the
// destructor are safe in every partial state (never initialised, failed half
// way, shut down twice).
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/Screen.h"
#include "engine/Settings.h"
#include "engine/VariableStore.h"
#include "media/CsvTable.h"
#include "media/Display.h"
#include "platform/Audio.h"
#include "platform/Movie.h"

class CScriptData;
class CGlyphFont;
class CSceneLayout;
class CSoundDevice;

// Deleter for engine-owned objects.  It is specialised in the file of the
// engine that knows the complete type, so that this header needs only a
// forward declaration of each owned class.
template <class T>
struct EngineDelete {
    void operator()(T* p) const;
};
template <class T>
using Owned = std::unique_ptr<T, EngineDelete<T>>;

// Colour difference of two colours: the sum of the absolute differences of
// their three low bytes (red, green, blue); the top byte does not count.
int ColorDistance(uint32_t a, uint32_t b);

// A voice speaker: its name and the file-name prefix of its voices.
struct CVoiceClass {
    std::string m_strName;
    std::string m_strPrefix;
};

// ---- records of the script interpreter ----
// One entry of the block stack.
struct CGosubEntry {
    int m_nPos = 0;   // row to continue at when the body closes (a loop: the LOOP row)
    int m_nKind = 0;  // 0 body of a choice, IF or CLICK group or a re-entered block; 1 loop
};
// Kinds of call frame.  The kind is stored, not read from a missing script: a
// script frame whose file could not be read again (a save of a changed game)
// has no script either, and must not be taken for the map.
enum CallFrameKind : int {
    FRAME_SCRIPT = 0,  // a script waits for the script it called
    FRAME_MAP = 1,     // the map waits for the event script it started
};
// One entry of the call stack (newest last); it owns the caller's script.
struct CScriptCallFrame {
    int m_nKind = FRAME_SCRIPT;
    Owned<CScriptData> m_pScript;  // the caller's script; null in a map frame
    int m_nSubPos = 0;
    int m_nPos = 0;
    std::string m_strScript;  // the caller's script name, or the map's schedule table
    std::string m_strMapBgm;  // the map's music; empty in a script frame
    bool m_bMapGoto = false;  // the map was entered without a return frame
};
// One row of the open choice.
struct CChoiceItem {
    std::string m_strText;
    int m_nValue = 0;  // first row of the choice's body
};
// One region of the open click group.
struct CClickRegion {
    int m_nCommand = 0;    // CLICK COMMAND 0-5
    uint32_t m_crKey = 0;  // mask colour that marks the region
    int m_nLayer = 0;      // layer whose click mask is tested
    int m_nValue = 0;      // first row of the body
};

// ---- records of the message page and the backlog ----
constexpr int kPageLines = 32;
// One run of text on a page line.
struct CLogRun {
    std::string m_strText;
    std::string m_strRuby;  // "" none
    int m_nSize = 100;      // percent of the base font size
    int m_nColor = 0;       // 0 default colour, else ARGB with alpha 0xFF
};
using CLogLine = std::list<CLogRun>;
// One backlog page.
struct CLogPage {
    int m_nWindowType = 0;
    std::string m_strName;
    std::string m_strVoice;
    std::array<CLogLine, kPageLines> m_lines;
};

// ---- the slot summary of the save and load screens ----
struct SAVE_SLOT {
    bool bValid = false;
    int nClock[5] = {0, 0, 0, 0, 0};  // year, month, day, hour, minute
    int nCase = 1;
    int64_t timeSaved = 0;  // last-write time of the file, seconds
    std::string strTitle;
    std::string strName;
    std::array<std::string, kPageLines> astrLines;
    Owned<CImageBuffer> pThumbnail;  // owned by the table
};

// Engine modes (m_nMode): 0 runs rows, every other mode is something the game
// waits for.
enum EngineMode : int {
    MODE_RUN = 0,
    MODE_TEXT = 1,
    MODE_CLICK_LINE = 2,
    MODE_CLICK_PAGE = 3,
    MODE_CHOICE = 4,
    MODE_CLICK_REGIONS = 5,
    MODE_IF = 6,
    MODE_EFFECT_OUT = 7,
    MODE_EFFECT_IN = 8,
    MODE_WINDOW_FADE = 9,
    MODE_LAYER_TRANSITION = 10,
    MODE_TIMED_WAIT = 11,
    MODE_SOUND_WAIT = 12,
    MODE_MAP = 13,
    MODE_DATE = 14,
    MODE_MOVIE = 15,
    MODE_TIMER_SELECT = 16,
    MODE_TITLE = 17,
    MODE_LOGO = 18,
};

constexpr int kSelectLayoutCount = 16;
constexpr int kMaxLayerCount = 64;  // layer arrays are never larger than this
constexpr int kSoundChannels = 5;
constexpr int kVoiceClassCount = 32;
constexpr int kChoiceHistoryCount = 8;

// ---- sound channels ----
class CStreamBuffer;
constexpr int kSoundChannelEffects = 0;  // sound effects
constexpr int kSoundChannelMusic = 1;
constexpr int kSoundChannelEffects2 = 2;  // second sound effects
constexpr int kSoundChannelVoice = 3;
constexpr int kSoundChannelSystem = 4;  // system sounds
// The state of one sound channel.  The streaming thread reaches m_pStream and
// m_bLoop under m_csSound; everything else is the main thread's.
struct SOUND_CHANNEL {
    Owned<CStreamBuffer> m_pStream;  // a stopped stream stays until replaced
    bool m_bLoop = false;            // loop flag of every refill
    int m_nVolume = 0;               // current volume 0-100
    int m_nFadeFromVolume = 0;       // volume at which the running fade began
    int m_nTargetVolume = 0;         // volume of the last play request, 0-100
    int m_nFadeOutTicks = 0;
    int m_nFadeOutLength = 0;  // 0 = no fade-out
    int m_nVolumeFadeTicks = 0;
    int m_nVolumeFadeLength = 0;  // 0 = no volume fade
    bool m_bPendingLoop = false;  // loop flag of the file waiting for the fade-out's end
};

class CEngine : public CDisplay, public CVariableStore {
public:
    CEngine();
    ~CEngine() override;
    CEngine(const CEngine&) = delete;
    CEngine& operator=(const CEngine&) = delete;

    // ==== engine object and lifecycle (engine/Engine.cpp) ====
    // One-time initialisation from the first idle pass; false: the game cannot start.
    bool Initialize(plat::IWindow* window);
    // At the window's close after the player confirmed it (after ResetGame).
    void Shutdown();
    void ToggleScreenMode() override;
    void PickRegionByColor(uint32_t color, int layer) override;
    std::array<Owned<CGlyphFont>, 5> m_pFonts;  // 50, 75, 100, 150, 200 % of m_nFontSize
    Owned<CImageBuffer> m_pSystemImage;         // "system\system.png": cursor and wait-icon cells
    Owned<CImageBuffer> m_pExtCharImage;        // "system\font.png": external characters
    std::array<Owned<CSceneLayout>, kSelectLayoutCount> m_pSelectLayouts;  // by number of choices
    Owned<CSceneLayout> m_pDateLayout;                                     // "system\window\date.scn"
    Owned<CSceneLayout> m_pClickLayout;                                    // "system\window\click.scn"
    Owned<CImageBuffer> m_pFrameImage;                                     // "system\frame.png"
    CSceneLayout* m_pMeterLayout = nullptr;                                // meter layout in use (one of the two below)
    std::array<Owned<CSceneLayout>, 2> m_pMeterLayouts;                    // null when absent

    // ==== frame clock and frame loop (engine/FrameLoop.cpp) ====
    bool RunFrame(int mouseX, int mouseY);
    void Repaint(int mouseX, int mouseY);
    void SetSuspended(bool suspended);
    void OnWindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
    uint32_t GetFrameTick() const { return m_dwLastTick; }
    int ResyncClock();
    std::string GetGameTitle();
    // Whole 1/60-second boundaries of the 60 Hz grid between two tick-counter
    // readings (wrap after 2^32 ms included), never negative, at most 60.
    static int FramesSince(uint32_t last, uint32_t now);
    // Milliseconds from now to the next boundary of that grid (1..17).
    static uint32_t MsToNextFrame(uint32_t last, uint32_t now);
    // Told each step of a frame as it starts, with the ticks it hands out
    // (tests, and the player's --frames option, watch the loop through it).
    enum class FrameStep { Fades, Update, Pictures, Render, Present };
    class IFrameProbe {
    public:
        virtual ~IFrameProbe() = default;
        virtual void OnFrameStep(FrameStep step, int ticks) = 0;
    };
    IFrameProbe* m_pFrameProbe = nullptr;
    void AdvanceLayerPictures(int ticks);  // layer pictures and name-box faces
    uint32_t m_dwLastTick = 0;
    int m_nLagFrames = 0;
    bool m_bResyncPending = false;
    bool m_bSuspended = false;

    // ==== modal screen interface (engine/EngineScreen.cpp) ====
    // Deletes the current screen (when there is one), then makes screen (null
    // allowed) the current one.  Installing the current screen again keeps it.
    void SetScreen(CScreen* screen);
    // The screen that gets updates and input now: the current one while no
    // system screen is open, else null.
    CScreen* GetActiveScreen() const { return m_nSystemScreen == 0 ? m_pScreen.get() : nullptr; }
    // Forwarding to the active screen.  Each returns whether a screen got the
    // call (for keys and cancel: whether the screen consumed it).  A screen
    // may replace or end itself meanwhile; it is deleted when the call returns.
    bool ForwardWindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
    bool ForwardMouseMove(uint32_t flags, int x, int y);
    bool ForwardMouseWheel(uint32_t flags, int steps, int x, int y);
    bool ForwardLButtonDown(uint32_t flags, int x, int y);
    bool ForwardLButtonUp(uint32_t flags, int x, int y);
    bool ForwardRButtonDown(uint32_t flags, int x, int y);
    bool ForwardKeyDown(uint32_t virtualKey, uint32_t repeatCount, uint32_t flags);
    bool ForwardCancel();
    // The current screen draws the frame (also under an open system screen).
    bool ForwardDraw(int mouseX, int mouseY);
    // The screen step of the per-frame update: the current screen's Update.
    int ForwardUpdate(int ticks, int mouseX, int mouseY);
    // The message hook's road to the current modal screen.
    void PassToScreen(uint32_t message, uintptr_t wParam, intptr_t lParam);  // the current modal screen
    std::unique_ptr<CScreen> m_pScreen;                                      // current modal screen, null when none
    // Screens replaced while one of their own operations runs; deleted as soon
    // as the engine's call into the screen returns.
    std::vector<std::unique_ptr<CScreen>> m_retiredScreens;
    int m_nScreenCallDepth = 0;

    // ==== modes and the per-frame update (engine/Modes.cpp) ====
    void SetMode(int mode);
    // The map layout cell of the map row "MAP" at the time point the clock is in.
    std::string GetMapLayoutCell();
    // Consumes ticks for the current wait; returns the ticks left for running rows.
    int UpdateWait(int ticks, int mouseX, int mouseY);
    void Update(int ticks, int mouseX, int mouseY);
    CSceneLayout* m_pChoiceLayout = nullptr;  // layout of the open choice (points to another)
    int m_nWaitCount = 0;                     // frames counted in the current wait
    int m_nAutoCount = 0;                     // frames waited in auto mode at a click wait
    int m_nMouthCell = 0;                     // lip-sync mouth cell 0-2
    int m_nWaitFrames = 0;                    // length of the current wait
    POINT m_ptLastMouse;                      // mouse position at the previous update
    int m_nSoundWaitMask = 0;                 // channel bits waited for in mode 12
    int m_nMode = 0;
    uint32_t m_nLipSyncCounter = 0;  // ticks seen by UpdateWait; only its multiples of 8 matter
    unsigned m_nModeChanges = 0;     // counts SetMode calls (a nested change wins)
    bool m_bClosePosted = false;     // the quit fade has asked the window to close

    // ==== variables, expressions and the in-game clock (engine/Evaluate.cpp) ====
    // Evaluates a script attribute or condition: TIME and NAME_CHANGE are set
    // first, and a TIME changed by the expression moves the clock.
    // A script row passes the program it keeps for the text.
    int Evaluate(std::string_view text, int nDefault, CExpressionProgram* program = nullptr);
    int Evaluate(const char* text, int nDefault) {
        return Evaluate(text ? std::string_view(text) : std::string_view(), nDefault);
    }

    int m_nYear = 2000, m_nMonth = 1, m_nDay = 1, m_nHour = 0, m_nMinute = 0;  // in-game clock
    // The variables every evaluation sets or reads, looked up once.  The
    // string pair is the hero's name and its default, whose difference
    // NAME_CHANGE reports.
    struct {
        CVarSlot<CIntVariable> time{"TIME"};
        CVarSlot<CIntVariable> nameChange{"NAME_CHANGE"};
        CVarSlot<std::string> heroName{"主人公の名前"};
        CVarSlot<std::string> heroNameDefault{"主人公の名前"};
    } m_evalSlots;

    // ==== dates (engine/Dates.cpp) ====
    // 0 Sunday to 6 Saturday; -1 unless 1 <= month <= 12 and 1 <= day <= 31
    // (a day beyond the month's end counts into the next month).
    static int GetWeekday(int year, int month, int day);
    // The format with its date letters replaced (y m d h H n s w A a); every
    // other byte, and every double-byte character, is copied.
    static std::string FormatDate(std::string_view format, int year, int month, int day, int hour, int minute,
                                  int second);

    // ==== settings, configuration and list tables (engine/Settings.cpp) ====
    // Once at start-up, before the window exists: mounts the archives, reads
    // the settings table, resets the configuration, loads the list tables and
    // the system file.  false (after a message) ends the program.
    bool LoadSettings();
    // The configuration back to its defaults and the "コンフィグ" presets, and
    // every "キーワード" string variable to its default; bApply (the
    // configuration screen's reset) also rebuilds the fonts and volumes.
    void ResetConfig(bool bApply);
    // The "パラメータ" cell of the first row whose "項目" is item (exact
    // bytes); def when there is none.
    std::string GetParameter(std::string_view item, std::string_view def = {}) const;
    // The cell after "パラメータ" of the first row with both item and sub.
    std::string GetSubParameter(std::string_view item, std::string_view sub, std::string_view def = {}) const;
    // A boolean setting: on when its value is "あり".
    bool IsParameterOn(std::string_view item, bool def = false) const;
    // List table n (ListTable), null outside 0-3.
    CCsvTable* GetListTable(int n);
    // Unlock state of a row of list n: 0 locked, -1 all unlocked, else the
    // album's variant bits; 0 outside the table.
    int GetUnlockFlags(int n, int row) const;
    // Marks the rows of list n whose key cell names path (letter case aside).
    void UnlockByName(int n, std::string_view path);
    // The five text fonts again, from m_strFontName and m_nFontSize.
    void CreateFonts();
    CCsvTable m_settings;                          // "system\setting.csv"
    std::vector<std::string> m_mapCells;           // map layout cells, map row x time point
    std::vector<uint32_t> m_timePoints;            // minutes of the day that start each time point
    int m_nTimeStep = 0;                           // minutes the clock advances on returning to the map
    bool m_bActionPoints = false;                  // the action-point rule of the map is on
    std::string m_strFontName;                     // face of the text fonts
    std::string m_strDefaultFontName;              // default face
    int m_nFontSize = 24;                          // text size in pixels at 100 %
    uint32_t m_crText = 0xFFFFFFFF;                // text colour (ARGB)
    int m_nLinePitch = 36;                         // line pitch at 100 %
    uint32_t m_crName = 0xFFFF8080;                // name colour
    uint32_t m_crReadText = 0;                     // colour of read text
    uint32_t m_crReadChoice = 0;                   // colour of choices already taken
    std::string m_strSaveFolder = "save\\";        // folder of the save files and the system file
    CVoiceClass m_voiceClasses[kVoiceClassCount];  // voice speakers
    CVoiceClass m_systemVoiceClasses[kVoiceClassCount];
    uint32_t m_dwVoiceMask = 0xFFFFFFFF;              // enabled voice speakers, bit per speaker
    int m_nConfig[kConfigCount] = {};                 // one value per CONFIG_ITEMS row
    CCsvTable m_lists[kListTableCount];               // album, flashback, music and voice lists
    std::vector<int> m_unlockFlags[kListTableCount];  // per row of each list, 0 = locked

    // ==== script interpreter (engine/Interpreter.cpp, engine/InterpreterCalls.cpp, engine/InterpreterWaits.cpp) ====
    // Stepping: rows run only in mode 0; every other mode is a wait.
    bool IsWaiting() const { return m_nMode != MODE_RUN; }
    // Step 14 of Update: runs rows and items until a wait has used the ticks.
    void StepScript(int ticks, int mouseX, int mouseY);
    // Loads path (archive member or loose file) and runs it, as a call
    // (bCall: the running script resumes when it ends) or in its place.
    // skipToRow != 0 fast-forwards to that row.  A missing file shows
    // "%s スクリプトファイルが開けません" and changes nothing; false then.
    bool LoadScript(const std::string& path, int skipToRow, bool bCall);
    void RunScript(Owned<CScriptData> script, const std::string& name, int skipToRow, bool bCall);
    // Pushes the current position: a map frame in mode 13, else a script
    // frame that takes the running script (m_pScript is null afterwards);
    // with no script, nothing.
    void PushCallFrame();
    // Takes back the frame PushCallFrame just pushed (a save that recorded
    // the position): a script frame gives its script back to m_pScript.
    void UnpushCallFrame();
    // Deletes the running script and resumes the newest frame; false when
    // there is none.
    bool ReturnFromCall();
    // The arguments are taken by value: with bGoto the script holding the
    // MAP command is deleted here.
    void EnterMap(std::string table, int map, std::string bgm, bool bGoto);
    CScreen* ShowDate(std::string background);
    void RunOpeningScript();
    void EndGame();    // EXIT TYPE=GAME, the end of the outermost script
    void ReturnAll();  // EXIT TYPE=MAP: back to the script below the map
    void ReturnOne();  // EXIT TYPE=SCRIPT
    // Moves the counter to row, leaving the blocks passed on the way and
    // entering (outermost first) the blocks around row.
    void JumpTo(int row);
    // The first row with this label; none (or no script): nothing happens.
    void JumpToLabel(std::string_view label);
    // Enters a chosen block body at row; leaving it continues where the
    // counter stands now (after the group).
    void PushGosub(int row);
    void BeginLoop(int row);  // row = LOOP row + 1
    void BreakLoop();
    void WaitClick(bool bPage, bool bIcon);
    void AddChoice(const std::string& text, int value, const std::string& condition,
                   CExpressionProgram* program = nullptr);
    void SetChoiceLayout(const char* path);
    void AddIfBranch(const std::string& condition, int value, CExpressionProgram* program = nullptr);
    void AddClickRegion(int command, int layer, uint32_t key, int value);
    // A timed wait (mode 11) of frames; 0 holds the script until the mode
    // changes.  Without bForce skipping and switched-off effects cut it.
    void Wait(int frames, bool bForce);
    // The message page holds no text: line 0 current and empty.
    bool IsMessagePageEmpty() const { return m_nLine == 0 && m_lines[0].empty(); }
    // Pieces of one step.
    void StepRow();                // one step of row m_nPos
    void RunHeadGroup();           // a head and the heads of its group
    void StepLine();               // the row's start, one item, or the line end
    void FinishOutermostScript();  // no caller: the return snapshot, else EndGame
    // Deletes a script, first clearing a fast-forward target that points at it.
    void DeleteScript(Owned<CScriptData>& script);

    // Steps run in one frame at most (a few milliseconds of stepping): a loop
    // whose body never waits goes on in the next frame instead of holding the
    // main thread, and long stretches without a wait spread over frames.
    static constexpr int kMaxStepsPerFrame = 20000;

    // Observer of the stepping, for tests and the player's script trace.
    class IScriptProbe {
    public:
        enum class Step {
            Head,     // a block head ran (item -1)
            Item,     // item `item` of a line is about to run
            LineEnd,  // the line ended; item = items run (0: a page wait)
        };
        virtual ~IScriptProbe() = default;
        virtual void OnScriptStep(Step step, const std::string& script, int row, int item) = 0;
    };
    Owned<CScriptData> m_pScript;            // the running script, null when none
    int m_nSubPos = 0;                       // next item of the current row, 0 = row not started
    int m_nPos = 0;                          // current row
    std::string m_strScript;                 // running script (in mode 13 the map's schedule table)
    CScriptData* m_pSkipToScript = nullptr;  // fast-forward target script (not owned), null when none
    int m_nSkipToRow = 0;
    std::list<CGosubEntry> m_gosubStack;
    std::list<CScriptCallFrame> m_callStack;
    Owned<CSceneLayout> m_pCustomChoiceLayout;  // set by the script for the next choice
    int m_nHover = -1;                          // hovered choice row or click region
    int m_nResult = -1;                         // row chosen by the open choice, region or IF group
    // (the in-game clock m_nYear .. m_nMinute is with the variables)
    int m_nPageStartPos = 0;
    bool m_bOpeningScript = false;
    bool m_bForceWait = false;
    std::list<CChoiceItem> m_choices;
    std::list<CClickRegion> m_regions;
    std::string m_strMapBgm;
    bool m_bMapGoto = false;
    IScriptProbe* m_pScriptProbe = nullptr;  // not owned; null: no trace

    // ==== sound channels (engine/Sound.cpp, engine/SoundThread.cpp) ====
    // The device and the streaming thread, from the engine's initialisation
    // to its shutdown.  Without a device every channel operation does nothing.
    bool StartSound(plat::IWindow* window);
    void StopSound();
    // Plays file on a channel: looping, waited for (mode 12), fading in over
    // fadeInTicks, at volume 0-100; music already playing is faded out first
    // (a cross-fade).  bLogVoice makes a voice the page's voice.
    void PlaySoundFile(const char* file, int channel, bool bLoop, bool bWait, int fadeInTicks, int volume,
                       bool bLogVoice);
    void FadeOutSound(int channel, int ticks);
    // Sounds, music and system voices named by the settings.
    void PlaySystemSE(const char* settingName);
    void PlaySystemBGM(const char* settingName);
    void PlaySystemVoice(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool IsSoundPlaying(int channel);
    bool IsSoundFadingOut(int channel);
    // The low-level steps, also used by the fade step, the configuration
    // screen and the settings reset.
    void StartStream(const char* file, int channel, bool bLoop);
    void StopStream(int channel);
    void ApplyVolume(int channel);
    // The streaming thread's body: refills streams as their events fire.
    static int StreamThreadProc(CEngine* engine);
    // The fade step of the frame over m_channels.
    void StepSoundFades(int ticks);
    std::array<SOUND_CHANNEL, kSoundChannels> m_channels;
    std::array<std::string, kSoundChannels> m_strPendingFile;  // started when the fade-out ends; "" = stop
    std::map<int, std::string> m_mapLoopFiles;                 // looping file on each channel (saved with the game)
    std::string m_strLastSystemSE;                             // setting name of the last system sound
    plat::EventSet m_hStreamEvents{kSoundChannels};            // one auto-reset refill event per channel
    std::thread m_hStreamThread;
    std::thread::id m_dwStreamThreadId;
    std::recursive_mutex m_csSound;  // guards the channels' streams between the threads
    Owned<CSoundDevice> m_pSoundDevice;

    // ==== movie playback (engine/Movie.cpp) ====
    bool PlayOpeningMovie();  // false: no opening movie was started
    bool OpenMovie();
    void CloseMovie();
    void PlayMovie(const std::string& file);  // the script's movie command
    // The movie volume for a music volume of 0..256, in hundredths of a decibel.
    static int32_t MovieVolume(int vol0);
    void HandleMovieEvents();  // the movie's event notice (WM_APP + 1)
    // The movie branch of the frame: the movie's picture into the back
    // buffer, scaled to fit, and the end notice once the movie has run out.
    void StepMovie();
    bool m_bMovieOpen = false;               // the movie service was taken on entering mode 15
    std::unique_ptr<plat::IMovie> m_pMovie;  // the playing movie; null when none
    bool m_bMovieEndPosted = false;          // the end notice went out for this movie
    std::vector<uint32_t> m_movieFrame;      // the scaled picture before it is placed

    // ==== layers, transitions and resets (scene/Layers.cpp) ====
    void ResetGame();
    void DrawAllLayers();
    void DrawLayers(int priority);  // the layer pictures of one priority (2: over the window)
    void ClearScene();
    // IMG: a picture on a layer (flags: 1 FLIP_X, 2 LOOP, 4 THUMBNAIL) with a
    // transition kind 0-19 of frames; a picture is drawn in the pass of its
    // priority (0, 1 under the message window, 2 over it).
    void SetLayerImage(const std::string& path, const std::string& maskPath, int layer, int kind, int frames, int x,
                       int y, float zoom, int flags, int priority, bool bAsync, const std::string& rulePath, int vague);
    // SCROLL: a relative motion of a layer's picture.
    void MoveLayer(int layer, int dx, int dy, float dZoomX, float dZoomY, int dAngle, int frames, bool bLoop);
    // One side of a running transition of a kind other than the blends.
    void DrawLayerTransition(CAnimation* picture, int layer, bool bNew, bool bOverlap);
    // Blends copy over the drawing target through the rule's alpha mapped by
    // a ramp from low (0) to high (255), within the dirty spans.
    void BlendRuleImage(const uint32_t* copy, const CImageBuffer* rule, int low, int high);
    // The layer arrays, g_nLayerCount long (held to 1..kMaxLayerCount), empty.
    void CreateLayerArrays();
    // The per-game variables back to a new game's.
    void ResetVariables();
    std::vector<Owned<CAnimation>> m_ppLayerAnim;      // current picture of each layer
    std::vector<Owned<CAnimation>> m_ppLayerPrevAnim;  // outgoing picture during a transition
    std::vector<int> m_pLayerTransition;               // running transition kind, 0 none
    std::vector<int> m_pLayerElapsed;
    std::vector<int> m_pLayerDuration;
    std::vector<Owned<CImageBuffer>> m_ppLayerRule;  // rule picture of a mask transition
    std::vector<int> m_pLayerVague;
    std::vector<int> m_pLayerAlpha;  // 0-255
    int m_nColorMap = 0;
    std::vector<uint32_t> m_layerScratch;  // screen-size copy for the fade and mask blends

    // ==== screen effects, per-picture effects and particles (scene/ScreenEffects.cpp,
    // scene/LayerEffects.cpp, scene/Particles.cpp) ====
    // SCREEN: effect 0-33 in (bOut false) or out over frames, on a layer (-1
    // every layer) in a script colour 0xBBGGRR at level 0-2.  With effects
    // off, while skipping or without a positive length an IN ends the effect
    // at once and an OUT sets it at full strength.
    void StartTransition(bool bOut, int effect, int frames, int layer, int colour, int level);
    // Makes effect the active one with what it needs (capture, records,
    // texture); a running blur or particle effect asked again goes on.
    void SetScreenEffect(int effect);
    // The effect over the composed layers (after them, before the window).
    void DrawScreenTransition();
    // Every layer picture: layer alpha, the effect's shape on its layer and
    // the layer's scale and blind transitions.
    void DrawLayerEffect(CImageBuffer* picture, CAnimation* animation, int layer, float x0, float y0, float x1,
                         float y1, int sx0, int sy0, int sx1, int sy1, ARGB colour, bool tag) override;
    // Moves the running effect's records on by ticks frames: rings widen,
    // drops, flakes and petals fall, the random shake takes new offsets.
    void StepParticles(int ticks);
    // Rings, rain, snow or petals, over the background and under the characters.
    void DrawParticles();
    std::vector<uint32_t> m_pCapture;  // composed frame for the blur effects; empty = none
    std::vector<int> m_pParticles;     // records of the running effect; empty = none
    Owned<CImageBuffer> m_pParticleImage;
    int m_nScreenEffect = 0;
    uint32_t m_crEffect = 0;
    int m_nEffectLayer = -1;
    int m_nEffectLevel = 0;

    // ==== message page and text layout (scene/MessagePage.cpp) ====
    // Adds one run of text to the page (colour -1: the default colour, else a
    // script colour 0xRRGGBB; "\n" ends the line), breaks the line where the
    // line-breaking rules say so, and decides whether the engine waits before
    // the next character (mode 1) or runs on (mode 0).
    void AddMessageText(const std::string& text, int size, int colour, const std::string& ruby);
    // Where the next run of the current line starts.
    POINT GetTextCaret() const;
    // Empties the page; with bLog a page holding text goes to the backlog
    // first and the row where it began is marked read.
    void ClearMessage(bool bLog);
    // The running script's read rows (one set per script name).
    void MarkRead(int row);
    bool IsRead(int row) const;
    // Whether waits, transitions and sounds are cut short now: skip mode or
    // Ctrl on read text (or on all text), a fast-forward target, a click
    // that cancels waits; never in demo mode, the opening script, a choice,
    // click regions or a modal screen.
    bool IsSkipping();
    // Whether transitions and effects are switched off by the configuration.
    bool AreEffectsOff();
    void SetTextSpeedBase(int n) { m_nTextSpeedBase = n; }
    // Whether text begins with one of the characters of set (double-byte
    // characters whole); an empty set or text never matches.
    static bool StartsWithAnyChar(std::string_view set, std::string_view text);
    // The text font of a run of that size (percent): the 50, 75, 100 or
    // 150 % font whose percentage first reaches it, else the 200 % one; ruby
    // uses font 0.  Null before the fonts are made.
    static int TextFontIndex(int size);
    CGlyphFont* GetTextFont(int size) const { return m_pFonts[static_cast<size_t>(TextFontIndex(size))].get(); }
    // The text area: the item "テキスト" of the window layout, else empty at (0, 0).
    RECT GetTextArea() const;
    // The stored colour of a run: 0 for -1, else alpha 0xFF with the red and
    // blue bytes exchanged and the top byte dropped.
    static int RunColor(int colour);
    // Read sets start at this many bits and double as rows are marked.
    static constexpr int kReadSetInitialBits = 32;
    int m_nLine = 0;                // current line 0-31; 32 once the page has overflowed
    int m_nTextSpeedBase = 0;       // frames per character at speed 0 (SPEED); 0 = no wait
    bool m_bClickCancel = false;    // a click asked to cut the text wait
    bool m_bPageWasRead = false;    // read state of the page start as last seen while printing
    std::string m_strKinsoku;       // "禁則文字": may not begin a line, hangs past the edge
    std::string m_strKinsokuBreak;  // "禁則文字改行": may not begin a line, takes the character before along
    std::array<CLogLine, kPageLines> m_lines;
    std::map<std::string, CFlagBits, std::less<>> m_mapScriptReadFlags;  // read rows per script

    // ==== message window (scene/MessageWindow.cpp) ====
    void DrawMessageWindow(int mouseX, int mouseY);
    // Captions of a hovered click region, by its command 0-5.
    static const char* const CLICK_COMMAND_CAPTIONS[6];
    // The page (or a backlog page) with its top-left at (x, y); colour is
    // that of runs whose own colour is 0.  Every glyph's effect lies under
    // every glyph's face.
    void DrawMessageText(int x, int y, const std::array<CLogLine, kPageLines>& lines, uint32_t colour);
    void DrawChoices();
    // The clock's digit and name cells into the layout's items.
    void DrawDate(CSceneLayout* layout, float alpha);
    // The engine's own cursor cell of the system picture, centred on the mouse.
    void DrawCursor(int cell);
    void DrawWaitIcon(int x, int y);
    SIZE GetWaitIconSize();
    // The WINDOW command: the layout of a type ("window.scn" for 0, else
    // "window1.scn"), the speaker and faces, the speaking layer.
    void SetWindowLayout(int type);
    void SetNameBox(const std::string& name, const std::string& face, const std::string& face2, bool bShow);
    void SetSpeaker(int layer, int id);

    std::array<Owned<CAnimation>, 2> m_pFaces;
    Owned<CSceneLayout> m_pWindowLayout;  // "system\window\window.scn"
    Owned<CAnimation> m_pWaitIconAnim;    // "system\window\keywait.anm", null when absent or empty
    int m_nWaitIconTime = 0;
    bool m_bWaitIcon = false;
    int m_nSpeakerLayer = -1;
    int m_nSpeakerId = 0;
    int m_nWindowType = 0;
    std::string m_strSpeakerName;
    bool m_bWindowShown = false;
    std::array<std::string, 2> m_strFace;
    int m_nWindowFade = 0;
    int m_nChoiceFade = 0;
    int m_nDateFade = 0;

    // ==== backlog (scene/Backlog.cpp) ====
    // The current page, its window type, speaker and last voice, becomes the
    // newest backlog page (nothing for an empty page, which keeps the voice).
    void PushLogPage();
    // A one-line page of a taken choice: the text at normal size and the
    // default colour, no name, no voice.
    void AddLogLine(const std::string& text);
    // Loads the log screen's layout for a window type (unless it is already
    // loaded for that type), counts its rows and keeps the first page shown
    // within the backlog.
    void SetLogLayout(int windowType);
    static constexpr int kBacklogPages = 100;
    Owned<CSceneLayout> m_pLogLayout;
    int m_nLogLayoutType = 0;
    std::string m_strLastVoice;
    int m_nLogRows = 0;
    std::list<CLogPage> m_backlog;  // oldest first, at most 100

    // ==== input routing (ui/Input.cpp) ====
    void OnMouseMove(uint32_t flags, int x, int y);
    int OnMouseWheel(uint32_t flags, short delta, int x, int y);
    void OnLButtonDown(uint32_t flags, int x, int y);
    void OnLButtonUp(uint32_t flags, int x, int y);
    void OnRButtonDown(uint32_t flags, int x, int y);
    void OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags);
    bool OnSetCursor(plat::IWindow* window, uint32_t hitTest, uint32_t message);
    bool ConfirmQuit();

    // ==== system commands and menu (ui/SystemCommands.cpp, ui/SystemScreenMenu.cpp) ====
    // Runs quick command 0-9 (IsSystemCommandEnabled tells whether it can);
    // a command that is not enabled does nothing.
    void ExecuteSystemCommand(int command);
    bool IsSystemCommandEnabled(int command);  // quick command 0-9 can run now
    // The decide and cancel actions: the prompt's answer when one is open,
    // else the open screen's (or the game's) own.
    void Decide();
    void Cancel();
    // -- the menu, screen 1 (ui/SystemScreenMenu.cpp): six text rows in the
    // layout's "選択肢", or without that area the layout's own items --
    // What deciding a menu row does: a quick command (when it is enabled), a
    // system screen, the log (the decide sound, then its command), the
    // previous choice (when a snapshot exists), or closing the menu before a
    // command.
    enum MENU_ACTION { MENU_COMMAND, MENU_SCREEN, MENU_LOG, MENU_PREVIOUS_CHOICE, MENU_CLOSE_THEN_COMMAND };
    // One menu row, the same in both forms: its item in the menu layout, its
    // text in the text-row form (only the first six rows have one) and its
    // action with the command or screen number.
    struct MENU_ROW {
        const char* item;
        const char* text;
        MENU_ACTION action;
        int number;
    };
    static const MENU_ROW MENU_ROWS[13];
    void OpenMenuScreen();
    void DrawMenu(int mouseX, int mouseY);
    void MenuMouseMove(uint32_t flags, int x, int y);
    void MenuLButtonDown(uint32_t flags, int x, int y);
    bool MenuKeyDown(uint32_t key, uint32_t flags);
    Owned<CSceneLayout> m_pMenuLayout;    // "system\window\menu.scn"
    Owned<CSceneLayout> m_pSystemLayout;  // layout of the open save, load, configuration or status screen
    int m_nSystemCursor = 0;
    bool m_bAuto = false;
    bool m_bSkip = false;
    bool m_bWindowHidden = false;
    int m_nSystemScreen = 0;

    // ==== frame render and prompts (ui/Render.cpp, ui/HighlightBar.cpp, ui/SystemScreenPrompt.cpp) ====
    void Render(int mouseX, int mouseY);
    void OnRenderEnd();
    void DrawHighlightBar(int x, int y, int width, int height);  // bar under the hovered row
    // -- the yes/no prompt (ui/SystemScreenPrompt.cpp): shown over the open
    // screen or the game while m_pszPrompt is set, it takes the input before
    // the screen; m_nSystemCursor is the answer --
    static const char* const PROMPT_ANSWERS[2];  // "はい", "いいえ"
    // Asks text (one of the fixed questions), the cursor on "いいえ".
    void OpenPrompt(const char* text);
    void DrawPrompt(int mouseX, int mouseY);
    // The key handler returns true when the key took a path that ends it
    // (no Escape cancel follows).
    void PromptMouseMove(uint32_t flags, int x, int y);
    void PromptLButtonDown(uint32_t flags, int x, int y);
    bool PromptKeyDown(uint32_t key, uint32_t flags);
    // The prompt's share of Decide and Cancel: nothing until the box has
    // faded in; the answer acts for the screen that asked.
    void DecidePrompt();
    void CancelPrompt();
    Owned<CSceneLayout> m_pPromptLayout;  // "system\window\message.scn"
    int m_nMenuFade = 0;
    int m_nSystemFade = 0;
    const char* m_pszPrompt = nullptr;  // text of the open yes/no prompt
    int m_nPromptFade = 0;

    // ==== system screens: the frame and the per-screen dispatch (ui/SystemScreen.cpp) ====
    // OpenSystemScreen, DrawSystemScreen and the SystemScreen* handlers pick
    // the open screen's own operations by m_nSystemScreen.  Each screen has
    // its set (Open*, Draw*, *MouseMove, *LButtonDown, *KeyDown, Decide*) in a
    // file of its own, ui/SystemScreen<Name>.cpp, declared in the screen's
    // section.  Input reaches a screen only
    // while no prompt is open; the key handlers return true when the key
    // took a path that ends it (no Escape cancel follows).
    // Leaves the open system screen and opens screen 0-11 (0: the game).
    void OpenSystemScreen(int screen);
    // Render's layer over the scene: the screen's background at its fade
    // (the fade to black without one), then the open screen itself.
    void DrawSystemScreen(int mouseX, int mouseY);
    void SystemScreenMouseMove(uint32_t flags, int x, int y);    // screens 1, 2, 3, 4, 7
    void SystemScreenLButtonDown(uint32_t flags, int x, int y);  // screens 1, 2, 3, 4, 7, 11
    bool SystemScreenKeyDown(uint32_t key, uint32_t flags);      // screens 1, 2, 3, 4, 7, 11

    // ==== save, load and log screens (ui/SystemScreenSaveLoad.cpp, ui/SystemScreenLog.cpp) ====
    // save and load, screens 2 and 3 (ui/SystemScreenSaveLoad.cpp)
    void OpenSaveLoadScreen(int screen);
    void DrawSaveLoadScreen(int mouseX, int mouseY);
    void SaveLoadScreenMouseMove(uint32_t flags, int x, int y);
    void SaveLoadScreenLButtonDown(uint32_t flags, int x, int y);
    bool SaveLoadScreenKeyDown(uint32_t key, uint32_t flags);
    void DecideSaveLoadScreen();
    // log, screen 7 (ui/SystemScreenLog.cpp)
    void OpenLogScreen();
    void DrawLogScreen(int mouseX, int mouseY);
    void LogScreenMouseMove(uint32_t flags, int x, int y);  // also the thumb drag under the capture
    void LogScreenLButtonDown(uint32_t flags, int x, int y);
    bool LogScreenKeyDown(uint32_t key, uint32_t flags);
    void LogMouseWheel(int steps, int x, int y);  // the log's scrolling (steps > 0: down)
    void DecideLogScreen();
    std::vector<SAVE_SLOT> m_pSlotTable;  // while the save or load screen is open
    int m_nNewestSlot = -1;
    int m_nSlotCursor = 0;
    int m_nSlotsPerPage = 0;
    int m_nLastSavedSlot = 0;
    int m_nLogCursor = -1;
    int m_nLogTop = 0;
    int m_nLogDragTop = 0;
    POINT m_ptLogDrag;

    // ==== configuration and status screens (ui/SystemScreenConfig.cpp, ui/SystemScreenStatus.cpp) ====
    // configuration, screen 4 (ui/SystemScreenConfig.cpp)
    // The hover item of each configuration row (null: the row has none).
    static const char* const CONFIG_SELECT_ITEMS[kConfigCount];
    void OpenConfigScreen();
    void DrawConfigScreen(int mouseX, int mouseY);
    void ConfigScreenMouseMove(uint32_t flags, int x, int y);  // also the slider drag under the capture
    void ConfigScreenLButtonDown(uint32_t flags, int x, int y);
    bool ConfigScreenKeyDown(uint32_t key, uint32_t flags);
    // The label index that shows a row's value (toggles, speed buttons,
    // switches, voice rows; 0 for the others).
    int ConfigValueLabel(int row);
    // A voice speaker of list 3 that is not unlocked yet (beyond the list: never).
    bool IsVoiceRowLocked(int speaker) const;
    // The system-voice speaker moves by direction to the next named one;
    // false (the value kept) when none has a name.
    bool StepSystemVoice(int direction);
    void ApplyConfigVolume(int row);           // the channels whose volume row it is
    void DragConfigSlider(int x);              // the dragged slider m_nConfigCursor follows x
    int ConfigCurrentRow(int x, int y) const;  // the keyboard's row under the mouse, -1 none
    void WarpToConfigValue(int row);           // the mouse to the label showing the row's value
    void ConfigArrowLeftRight(int row, uint32_t key);
    void ConfigEnter(int x, int y);  // Enter: the button under the mouse acts
    // Pages of the configuration ("config") and status ("status") screens.
    void LoadConfigPage(const char* folder, int page);
    bool TurnConfigPage(const char* folder, uint32_t key);  // Page Up / Down to a page that exists
    // status, screen 11 (ui/SystemScreenStatus.cpp)
    void OpenStatusScreen();
    void DrawStatusScreen(int mouseX, int mouseY);
    void StatusScreenLButtonDown(uint32_t flags, int x, int y);
    bool StatusScreenKeyDown(uint32_t key, uint32_t flags);
    int m_nConfigCursor = -1;
    int m_nConfigPage = 0;

    // ==== game save and load (save/GameSave.cpp) ====
    // Slot >= 0: "save%d.dat" (with a thumbnail while a system layout with
    // the item "サムネイル" is open), -1 the quick save, -2 the
    // previous-choice snapshot (refused while a return snapshot is held),
    // -3 the return snapshot.  false when the file could not be written (the
    // old one stays) or the slot is beyond the slot count.
    bool SaveGame(int slot);
    // The game rebuilt from a slot; false, with nothing changed, for a
    // missing or damaged file, an empty history or snapshot, or a save whose
    // current script cannot be read any more.
    bool LoadGame(int slot);
    void ClearChoiceHistory();
    std::array<std::vector<uint8_t>, kChoiceHistoryCount> m_aChoiceHistory;  // newest first; empty = none
    std::vector<uint8_t> m_pReturnSnapshot;  // restored when the script ends; empty = none

    // ==== slot headers and thumbnails (save/SlotInfo.cpp) ====
    // The summary of a slot's file into m_pSlotTable [slot] (nothing for a
    // slot outside the table): valid, file time, title, CASE, clock,
    // speaker, page lines; keeps m_nNewestSlot.  A missing or damaged file
    // only clears bValid.
    void ReadSlotInfo(int slot);
    // The selected slot's (m_nSlotCursor) thumbnail, read from its file once,
    // when the open system layout has a "サムネイル" item.
    void LoadSlotThumbnail();
    bool m_bThumbnailRender = false;  // the save's scene render: THUMBNAIL pictures are drawn

    // ==== system file (save/SystemFile.cpp) ====
    bool SaveSystemData();  // false when the file could not be written (the old one stays)
    bool LoadSystemData();  // the player's configuration, shared variables and unlock flags
    bool m_bQuickSaveExists = false;

    // ==== flow and state commands (set by the script commands) ====
    std::string m_strSaveTitle;
    bool m_bDateWindow = false;
    bool m_bDemo = false;
    std::string m_strDemoSkipLabel;

    // ---- special calls (engine/ExecuteCommand.cpp) ----
    // The SYSTEM command's COMMAND: a call name and its words (SplitCallWords).
    void ExecuteCommand(const char* text);
    void DefineIconEntries(const std::vector<std::string>& words);             // lan_sen
    void DefineIconTargets(int entry, const std::vector<std::string>& words);  // lan_sen1 to lan_sen8
    void TestEnteredWord(bool bFind, const std::vector<std::string>& words);   // word_equal, word_find
    void UseCharacterWindow();                                                 // ぬるぺウィンドウ
    // The screen of a call that holds the script with a zero-frame wait.
    void InstallCallScreen(CScreen* screen);
    // Counts the game resets; a screen made in one game leaves a later
    // game's variables alone.
    unsigned m_nGameGeneration = 0;

    // ==== scene-replay gallery (screens/FlashbackScreen.cpp) ====
    bool m_bReplay = false;  // a scene replay runs, or its gallery is open after one

    // ==== dialogs and hero name (ui/HeroName.cpp, ui/MessageBoxDialog.cpp; the dialogs in ui/Dialogs.h) ====
    // The hero-name question before a new game (when "姓名入力" is on):
    // false when the player cancelled.
    bool InputHeroName();
    // The hero-name words of the scripts as the player entered them, any
    // other name as the string variable of that name, else the name itself.
    std::string ExpandName(std::string_view name);
    // Message boxes are drawn by the engine once its picture exists (the
    // platform's box before that).
    int ShowMessageBox(const std::string& text, const std::string& caption, uint32_t type) override;
    std::string m_strHeroSurname;
    std::string m_strHeroGivenName;
};

// ---- modal screens, built by the screens' own work ----
CScreen* CreateTitleModeScreen(CEngine* engine, bool bPlayTitleVoice);
CScreen* CreateLogoScreen(CEngine* engine);
// The map of mode 13 (screens/MapScreen.cpp): its layout cell, the schedule path
// (m_strScript), the map music and whether it was entered with GOTO.
CScreen* CreateMapScreen(CEngine* engine, const char* schedule, const char* layout, const char* bgm, bool bGoto);
CScreen* CreateDateScreen(CEngine* engine, const char* background);
// The title menu starts from its first item (the opening script road).
void ResetTitleState();

// ---- system file: records it keeps that live outside the engine ----
extern uint32_t g_dwTitleVoicePlayed;               // bit k: the k-th title voice has been played
extern int g_nWordPanelFlags;                       // word entry: bit 0 list shown, bit 1 kana, bit 2 registered view
extern std::vector<std::string> g_astrWordHistory;  // decided words, newest first
extern std::vector<std::string> g_astrRegisteredWords;  // registered words, newest first

// ---- special calls (engine/ExecuteCommand.cpp) ----
// The words of a special call: the runs between blanks, tabs, line ends and
// commas, at most 64; there is no quoting.
std::vector<std::string> SplitCallWords(std::string_view text);
// The verb icons and their targets that lan_sen and lan_sen1 to lan_sen8
// define for the icon screen.  The record is a file layout: game saves
// store the table and the points as they lie in memory (little-endian).
constexpr int kIconEntries = 8;
constexpr int kIconTargets = 8;
constexpr int kIconVerbs = 16;
constexpr int kIconKindWordEntry = 15;               // 文字入力: word entry after the target
constexpr uint32_t kIconEntryPresent = 0x80000000u;  // bit 31 of m_dwMask
struct ICON_ENTRY {
    int32_t m_nKind;                 // verb index 0-15, also the icon's sprite cell
    RECT m_rcTargets[kIconTargets];  // target rectangles in screen pixels
    uint32_t m_dwMask;               // bit 31 present, bit j target j present
};
static_assert(sizeof(ICON_ENTRY) == 136, "ICON_ENTRY is a save-file record");
extern ICON_ENTRY g_IconTable[kIconEntries];
// Where the word-entry panels go for target j of a word-entry verb (point 0
// also serves word-only entry); x = y = -1: none.
extern POINT g_ptRiddleTarget[kIconTargets];
// The verb names by index: the kanji form and the kana form.
extern const char* const ICON_VERBS[kIconVerbs];
extern const char* const ICON_VERBS_KANA[kIconVerbs];
// Empties the table and sets every point to -1.
void ClearIconTable();
// The riddle's answers, NUL-terminated, empty when not given.
constexpr int kRiddleWords = 8;
constexpr int kRiddleWordBytes = 128;
extern char g_szRiddleWords[kRiddleWords][kRiddleWordBytes];
// The word the player entered last ("CANCEL" after a cancelled word-only
// entry); the word tests read it, the game reset empties it.
extern std::string g_strWordInput;
// Face cell of the meter fixed by "fix_mug"; -1: the face follows "DP".
extern int g_nFixedMug;
// The meter overlay ("meter_on" / "meter_off") and its caption.
extern bool g_bMeterOn;
extern char g_szMeterCaption[132];
// The screens the calls open: the timer choice (the words with the call's
// name first), the icon screen (0 icons and targets, 1 word only) and the
// riddle grid.
CScreen* CreateTimerSelectScreen(CEngine* engine, const std::vector<std::string>& words);
// The word lists held to what word entry keeps: 300 decided words and 30
// registered ones (a system file may hold more).
void CapWordLists();
CScreen* CreateIconSelectScreen(CEngine* engine, int nMode);
CScreen* CreateRiddleScreen(CEngine* engine);
// The icon-selection screen is busy (the meter is not drawn meanwhile).
extern bool g_bIconSelectBusy;
