// The logo screen (engine mode 18: the start-up logos one after another,
// then the opening movie or the title) and the title menu (mode 17) with its
// extras page, its title voice and the items that start a game, open the
// load, configuration and quit screens, the galleries, the costume script or
// a web address.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/Screen.h"

class CEngine;
class CSceneLayout;

// The item names of the title layouts; the index is the item's number.
constexpr int kTitleItemCount = 15;
extern const char* const TITLE_ITEMS[kTitleItemCount];
enum TitleItem : int {
    TITLE_START = 0,
    TITLE_CONTINUE = 1,
    TITLE_CONFIG = 2,
    TITLE_ALBUM = 3,
    TITLE_FLASHBACK = 4,
    TITLE_MUSIC = 5,
    TITLE_EXTRAS = 6,
    TITLE_QUIT = 7,
    TITLE_COSTUME = 8,
    TITLE_WEB = 9,  // 9-14: "Web", "Web1" to "Web5"
};

// The screen mode 17 rebuilds: 4 the scene-replay gallery (a replay has just
// ended), -1 the title.
extern int g_nTitleReturn;
// The hovered or keyboard-selected item, -1 none.
extern int g_nTitleItem;
// The page shown: 0 the main layout, 1 the extras layout.
extern int g_nTitleMenu;

class CLogoScreen : public CScreen {
public:
    explicit CLogoScreen(CEngine* engine);
    ~CLogoScreen() override;
    int Update(int ticks, int mouseX, int mouseY) override;
    void OnLButtonDown(uint32_t flags, int x, int y) override;
    int OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
    void Draw(int mouseX, int mouseY) override;

    static constexpr int kLogoTicks = 180;  // each logo, fades included

    CEngine* m_pEngine;
    std::unique_ptr<CSceneLayout> m_pLayout;  // "system\logo\bg.scn"
    int m_nCount = 0;                         // ticks of the current logo, 0 to kLogoTicks
    int m_nLogo = 0;                          // the current logo, from 0
};

class CTitleScreen : public CScreen {
public:
    explicit CTitleScreen(CEngine* engine);
    ~CTitleScreen() override;
    int Update(int ticks, int mouseX, int mouseY) override;
    void OnMouseMove(uint32_t flags, int x, int y) override;
    void OnLButtonDown(uint32_t flags, int x, int y) override;
    int OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
    int OnCancel() override;
    void Draw(int mouseX, int mouseY) override;
    // Acts on the selected item.
    void Decide();

    CSceneLayout* CurrentLayout() const { return g_nTitleMenu == 1 ? m_pExtrasLayout.get() : m_pLayout.get(); }

    int m_nState = 0;      // 0 fade-in, 1 menu, 2 fade-out then act
    int m_nFadeCount = 0;  // 0 to the fade length
    CEngine* m_pEngine;
    std::unique_ptr<CSceneLayout> m_pLayout;        // main page
    std::unique_ptr<CSceneLayout> m_pExtrasLayout;  // "omake.scn"; null when there is none

private:
    void PlayTitleVoice();
    void Select(int item);
    void MarkScreenDirty();
};
