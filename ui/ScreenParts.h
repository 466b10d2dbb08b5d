// Small helpers the engine's own screens and modes share: the whole frame
// marked for redrawing, an item's rectangle in a layout that may be missing,
// the name of a page's tab item, and a text's size in a font that may be
// missing.
#pragma once

#include <string>
#include <string_view>

#include "engine/Engine.h"
#include "media/Display.h"
#include "media/GlyphFont.h"
#include "media/SceneLayout.h"

namespace ui {

inline void WholeScreenDirty(CEngine& e) { e.MarkDirty(RECT{0, 0, g_nScreenWidth, g_nScreenHeight}); }

// A layout may be missing (a choice without a layout, a closed system screen):
// its items then have the empty rectangle.
inline RECT ItemRect(const CSceneLayout* layout, const std::string& name) {
    return layout ? layout->GetItemRect(name) : RECT{};
}

// The tab item of page k ("ページ0", "ページ1", ...).
inline std::string PageItem(int k) { return "ページ" + std::to_string(k); }

// A missing font (its face failed to load) measures every text as empty.
inline SIZE Measure(const CGlyphFont* font, std::string_view text) { return font ? font->MeasureText(text) : SIZE{}; }

}  // namespace ui
