// The demo's system menu in the whole-program tests: it is the item form
// (each entry a layout item with its lit picture), so a test chooses an
// entry by its item name rather than by counting rows.
#pragma once

#include "engine/Settings.h"
#include "media/SceneLayout.h"
#include "support/TestHarness.h"

namespace test {

// The centre of a menu item (0, 0 when the layout lacks it).
inline POINT MenuItemCentre(CEngine& e, const char* item) {
    const RECT r = e.m_pMenuLayout ? e.m_pMenuLayout->GetItemRect(item) : RECT{};
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Opens the menu by the right button, waits until it has faded in, points
// at the item and clicks it; frames: how many frames run after the click.
inline void ChooseMenuItem(TestHarness& h, const char* item, int frames) {
    h.RightClick(400, 100);
    h.RunFrames(g_nWindowFadeFrames + 1);
    const POINT p = MenuItemCentre(h.Frame(), item);
    h.MoveMouse(p.x, p.y);
    h.Click(p.x, p.y);
    h.RunFrames(frames);
}

}  // namespace test
