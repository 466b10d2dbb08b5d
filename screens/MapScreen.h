// The map: the investigation screen between scenario scripts.  The schedule
// table decides, from the in-game clock, variables and event flags, which
// event waits at which place of the map layout; the player hovers a place,
// clicks it, reads its after-move message, and the screen fades out and runs
// the event's script as a call (the call's map frame brings the map back,
// rebuilt for the new time, when the script ends).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Screen.h"

class CAnimation;
class CEngine;
class CSceneLayout;

// One layout item as a place; active while it has an event script.
struct CMapPlace {
    std::unique_ptr<CAnimation> m_pPerson;  // the person standing there, null = none
    int m_nRow = 0;                         // schedule row of the place's event
    std::string m_strScript;                // event script ("" = no event)
    std::string m_strMessage;               // shown while the place is hovered
    std::string m_strAfterMessage;          // typed out after the place is clicked

    CMapPlace();
    ~CMapPlace();
    CMapPlace(CMapPlace&&) noexcept;
    CMapPlace& operator=(CMapPlace&&) noexcept;
};

// One accepted schedule row, held only while the schedule is read.
struct CMapEvent {
    int m_nRow = 0;      // data row (0 = the first row after the header)
    int m_nPlace = -1;   // layout item of the place, -1 = placeless
    int64_t m_nKey = 0;  // priority x data rows - row (64-bit: a huge priority cannot overflow)
    std::string m_strScript, m_strPerson, m_strMessage, m_strAfterMessage;
};

// -1, 0 or 1 by the lexicographic order of the fields.
int CompareDate(int y1, int m1, int d1, int y2, int m2, int d2);
int CompareTime(int h1, int min1, int h2, int min2);
bool CompareEventOrder(const CMapEvent& a, const CMapEvent& b);

class CMapScreen : public CScreen {
public:
    CMapScreen(CEngine* engine, const char* schedule, const char* layout, const char* bgm, bool bGoto);
    ~CMapScreen() override;
    CMapScreen(const CMapScreen&) = delete;
    CMapScreen& operator=(const CMapScreen&) = delete;

    int Update(int ticks, int mouseX, int mouseY) override;
    void OnMouseMove(uint32_t, int, int) override {}  // hover follows the position Update gets
    void OnLButtonDown(uint32_t flags, int x, int y) override;
    int OnKeyDown(uint32_t virtualKey, uint32_t repeatCount, uint32_t flags) override;
    int OnCancel() override;
    void Draw(int mouseX, int mouseY) override;

    enum { STATE_FADE_IN, STATE_CHOOSE, STATE_MOVE_MESSAGE, STATE_FADE_OUT, STATE_FINISHED };

    // ---- members, in declaration order (public: tests read them) ----
    CEngine* m_pEngine;
    int m_nSelected = -1;  // layout item of the hovered place, -1 = none
    int m_nState = STATE_FADE_IN;
    int m_nTicks = 0;           // frames counted in the fades, 0 to the fade length
    std::string m_strSchedule;  // the schedule's path; also names its event-flag set
    std::string m_strBgm;       // "" = none
    bool m_bGoto;
    std::unique_ptr<CSceneLayout> m_pLayout;
    std::vector<CMapPlace> m_pPlaces;  // one per layout item, in item order
    std::string m_strMessage;          // the message shown, "" = none
    int m_nReveal = 0;                 // bytes of it revealed so far
    int m_nApItems = 0;                // the largest k with an item "AP k": the marks drawn never pass it

private:
    void LoadSchedule(const std::string& schedule, const std::string& layoutPath);
    void SetState(int state);
    void AdvanceMessage();
    void DrawMessage(const std::string& text, int nBytes);
    void MarkWholeScreen();
    void StartEvent(const std::string& script, int row);
};
