// Keeps the process-wide values the settings load sets, and puts them back
// at the end of a test, so that tests loading settings leave no trace.
#pragma once

#include <algorithm>
#include <iterator>

#include "engine/Settings.h"
#include "media/Display.h"
#include "media/GlyphFont.h"

namespace test {

class SettingsGlobals {
public:
    SettingsGlobals()
        : m_width(g_nScreenWidth),
          m_height(g_nScreenHeight),
          m_layers(g_nLayerCount),
          m_saves(g_nSaveFileCount),
          m_fade(g_nFadeFrames),
          m_dialogFade(g_nDialogFadeFrames),
          m_windowFade(g_nWindowFadeFrames),
          m_effect(g_nFontEffect),
          m_effectColor(g_crFontEffect) {
        std::copy(std::begin(g_aShortcutKeys), std::end(g_aShortcutKeys), m_keys);
    }
    ~SettingsGlobals() {
        g_nScreenWidth = m_width;
        g_nScreenHeight = m_height;
        g_nLayerCount = m_layers;
        g_nSaveFileCount = m_saves;
        g_nFadeFrames = m_fade;
        g_nDialogFadeFrames = m_dialogFade;
        g_nWindowFadeFrames = m_windowFade;
        g_nFontEffect = m_effect;
        g_crFontEffect = m_effectColor;
        std::copy(std::begin(m_keys), std::end(m_keys), g_aShortcutKeys);
    }
    SettingsGlobals(const SettingsGlobals&) = delete;
    SettingsGlobals& operator=(const SettingsGlobals&) = delete;

private:
    int m_width, m_height, m_layers, m_saves, m_fade, m_dialogFade, m_windowFade, m_effect;
    uint32_t m_effectColor;
    SHORTCUT_KEY m_keys[std::size(g_aShortcutKeys)];
};

}  // namespace test
