// CEngine: the whole running game.  It is the display (first base) and the
// variable store (second base); its operations make up the engine core, the
// scene, the system screens, the saves and the modal screens, each folder of
// the engine library holding its own part of the class.
//
// Members are grouped by the part of the engine that owns them; each group is
// added by the work that builds that part.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Settings.h"
#include "engine/VariableStore.h"
#include "media/CsvTable.h"
#include "media/Display.h"

// A voice speaker: its name and the file-name prefix of its voices.
struct CVoiceClass {
    std::string m_strName;
    std::string m_strPrefix;
};

class CEngine : public CDisplay, public CVariableStore {
public:
    CEngine();
    ~CEngine() override;

    // ---- frame clock and frame loop (app shell) ----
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

    uint32_t m_dwLastTick = 0;
    int m_nLagFrames = 0;
    bool m_bResyncPending = false;
    bool m_bSuspended = false;

    // ---- operations the main window and the frame loop call ----
    // Declared here so the shell builds; each body is an empty stub in
    // engine/EngineStubs.cpp until the work that owns it moves it out.
    // lifecycle
    bool Initialize(plat::IWindow* window);  // first idle pass; false closes the window
    void Shutdown();
    void ResetGame();
    void ToggleScreenMode() override;        // Alt+Enter (command 32771)
    // per frame
    void Update(int ticks, int mouseX, int mouseY);
    void Render(int mouseX, int mouseY);
    void StepSoundFades(int ticks);          // the fade step over m_channels
    void AdvanceLayerPictures(int ticks);    // layer pictures and name-box faces
    void Decide();
    // input
    void OnMouseMove(uint32_t flags, int x, int y);
    int OnMouseWheel(uint32_t flags, short delta, int x, int y);
    void OnLButtonDown(uint32_t flags, int x, int y);
    void OnLButtonUp(uint32_t flags, int x, int y);
    void OnRButtonDown(uint32_t flags, int x, int y);
    void OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags);
    bool OnSetCursor(plat::IWindow* window, uint32_t hitTest, uint32_t message);
    bool ConfirmQuit();
    // the message hook's two roads out
    void HandleMovieEvents();  // the movie's event notice (WM_APP + 1)
    void PassToScreen(uint32_t message, uintptr_t wParam, intptr_t lParam);  // the current modal screen
    // called by the settings load and the configuration reset
    bool LoadSystemData();        // the player's configuration, shared variables and unlock flags
    void CreateFonts();           // the five text fonts from m_strFontName and m_nFontSize
    void ApplyVolume(int channel);
    bool SystemLayoutHasItem(std::string_view item);  // the open system layout has the item
    // State the shell reads whose owners have not landed; the owning work moves
    // each line into its own group.
    int m_nMode = 0;          // engine mode; 15 = movie
    int m_nSystemScreen = 0;  // open system screen; 0 = none

    // ---- variables, expressions and the in-game clock (engine/Evaluate.cpp) ----
    // Evaluates a script attribute or condition: TIME and NAME_CHANGE are set
    // first, and a TIME changed by the expression moves the clock.
    int Evaluate(std::string_view text, int nDefault);
    int Evaluate(const char* text, int nDefault) {
        return Evaluate(text ? std::string_view(text) : std::string_view(), nDefault);
    }

    int m_nYear = 2000, m_nMonth = 1, m_nDay = 1, m_nHour = 0, m_nMinute = 0;  // in-game clock

    // ---- dates (engine/Dates.cpp) ----
    // 0 Sunday to 6 Saturday; -1 unless 1 <= month <= 12 and 1 <= day <= 31
    // (a day beyond the month's end counts into the next month).
    static int GetWeekday(int year, int month, int day);
    // The format with its date letters replaced (y m d h H n s w A a); every
    // other byte, and every double-byte character, is copied.
    static std::string FormatDate(std::string_view format, int year, int month, int day, int hour,
                                  int minute, int second);

    // ---- settings, configuration and list tables (engine/Settings.cpp) ----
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

    CCsvTable m_settings;              // "system\setting.csv"
    std::vector<std::string> m_mapCells;  // map layout cells, map row x time point
    std::vector<int> m_timePoints;     // minutes of the day that start each time point
    int m_nTimeStep = 0;               // minutes the clock advances on returning to the map
    bool m_bActionPoints = false;      // the action-point rule of the map is on
    std::string m_strFontName;         // face of the text fonts
    std::string m_strDefaultFontName;  // default face
    int m_nFontSize = 24;              // text size in pixels at 100 %
    uint32_t m_crText = 0xFFFFFFFF;    // text colour (ARGB)
    int m_nLinePitch = 36;             // line pitch at 100 %
    uint32_t m_crName = 0xFFFF8080;    // name colour
    uint32_t m_crReadText = 0;         // colour of read text
    uint32_t m_crReadChoice = 0;       // colour of choices already taken
    std::string m_strSaveFolder = "save\\";  // folder of the save files and the system file
    std::string m_strKinsoku;          // characters that may hang past the right edge
    std::string m_strKinsokuBreak;     // characters that may not begin a line
    CVoiceClass m_voiceClasses[32];    // voice speakers
    CVoiceClass m_systemVoiceClasses[32];
    uint32_t m_dwVoiceMask = 0xFFFFFFFF;  // enabled voice speakers, bit per speaker
    int m_nConfig[kConfigCount] = {};  // one value per CONFIG_ITEMS row
    CCsvTable m_lists[kListTableCount];  // album, flashback, music and voice lists
    std::vector<int> m_unlockFlags[kListTableCount];  // per row of each list, 0 = locked
};
