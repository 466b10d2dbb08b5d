// The investigation command screen: the player picks one of the verb icons
// that lan_sen defined, then one of that verb's targets on the scene, which
// is framed while the rest is dimmed; a word-entry verb goes on to word
// entry.  The choice goes to "V" and "N" (1-based) when the screen goes, the
// word to g_strWordInput.  In word-only mode the screen goes straight to word
// entry.
//
// States: 0 open, 1 icon, 2 target, 3 frame moving, 4 word entry, 5 finished.
// The input handlers only record input flags; Step acts on them once per
// 1/60-second step.  Word entry (state 4) lives in screens/WordEntry.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "media/SceneLayout.h"

class CIconSelectScreen : public CScreen {
public:
    // Input flag bits: actions, then where they came from.
    enum : uint32_t {
        INPUT_DECIDE = 1,
        INPUT_CANCEL = 2,
        INPUT_UP = 4,
        INPUT_DOWN = 8,
        INPUT_LEFT = 0x10,
        INPUT_RIGHT = 0x20,
        INPUT_LIST_UP = 0x100,
        INPUT_LIST_DOWN = 0x200,
        INPUT_KEYBOARD = 0x10000,
        INPUT_MOUSE = 0x20000,
        INPUT_WHEEL = 0x40000,
    };
    static constexpr int kGlideSteps = 10;
    static constexpr int kMoveSteps = 10;

    CIconSelectScreen(CEngine* engine, int nMode);
    ~CIconSelectScreen() override;

    void OnWindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    int Update(int ticks, int mouseX, int mouseY) override;
    void OnMouseMove(uint32_t flags, int x, int y) override;
    void OnMouseWheel(uint32_t flags, int steps, int x, int y) override;
    void OnLButtonDown(uint32_t flags, int x, int y) override;
    void OnLButtonUp(uint32_t flags, int x, int y) override;
    void OnRButtonDown(uint32_t flags, int x, int y) override;
    int OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
    int OnCancel() override;
    void Draw(int mouseX, int mouseY) override;
    const char* GetName() override { return m_bWordOnly ? "Riddle2" : "IconSelect"; }

    // The screen's own states (not the engine's modes).
    void SetMode(int n);
    void Step();
    // Glides the mouse cursor from where it is to the centre of rect.
    void MoveCursorTo(const RECT& rect);

    // ---- word entry (screens/WordEntry.cpp) ----
    void BuildWordEntry();
    void StartWordEntry();
    void EndWordEntry();
    void StepWordEntry();
    void WordEntryMouseMove(int x, int y);
    void WordEntryLButtonDown(int x, int y);
    void DrawWordEntry(int mouseX, int mouseY);
    void SetInputText(const std::string& text);
    bool AppendChar(const char* ch);
    void ApplyVoicedMark(bool bSemiVoiced);
    void DeleteLastChar();
    void RebuildCandidates();
    void TogglePanel(int bits);
    void SetHistoryCursor(int index);
    bool SetHistoryScroll(int top, bool bResetCursor);
    void LayoutKeyboards();
    void UpdateCompositionWindow();
    bool HasWordEntry() const { return m_pInputPanel != nullptr; }

    // The target panel's origin when the frame is the rectangle r.
    POINT TargetPanelOrigin(const RECT& r) const;
    // An item rectangle of a layout moved by that layout's origin.
    static RECT PlacedRect(const CSceneLayout* layout, const char* name);

    // ---- members, in declaration order ----
    CEngine* m_pEngine;
    int m_nMode = 0;
    int m_nTicks = 0;
    POINT m_ptGlideFrom, m_ptGlideTo;
    int m_nGlideSteps = 0;
    std::unique_ptr<CSceneLayout> m_pSelectLayout;                            // null in word-only mode
    std::unique_ptr<CSceneLayout> m_pTargetLayout;                            // null in word-only mode
    std::unique_ptr<CSceneLayout> m_pInputPanel, m_pListPanel, m_pKanaPanel;  // null without word entry
    int m_nIcon = 0;
    int m_nTarget = 0;
    int m_nTargetCount = 0;
    RECT m_rcTarget{}, m_rcFrom{}, m_rcTo{};
    uint32_t m_nInputFlags = 0;
    unsigned char m_chLeadByte = 0;
    CGlyphFont* m_pFont = nullptr;
    std::vector<std::string> m_astrCandidates;
    int m_nListCursor = -1;
    int m_nListTop = 0;
    int m_nListRows = 0;
    int m_nDragOffset = 0;
    bool m_bTextInput = false;  // the platform's text input is on for this screen (state 4)
    bool m_bWordOnly = false;
    // The game the screen was made in: a screen that outlives it (a game
    // loaded over it) leaves the new game's "V" and "N" alone.
    unsigned m_nGameGeneration = 0;
};
