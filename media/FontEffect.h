// The effect the glyph fonts draw around text, chosen by the settings
// ("フォント効果", "フォント効果の色") and read by the fonts.
#pragma once

#include <cstdint>

extern int g_nFontEffect;         // 0 none, 1 shadow, 2 outline
extern uint32_t g_crFontEffect;   // the effect's colour, with its own alpha
