// The highlight bar under the selected row of every text-row list (menu,
// prompts, choices): white at alpha 0xC0, fading to clear over 16 pixels at
// each end.
#include <cstdint>

#include "engine/Engine.h"

void CEngine::DrawHighlightBar(int x, int y, int width, int height) {
    constexpr ARGB kClear = 0x00FFFFFFu, kBar = 0xC0FFFFFFu;
    constexpr int kEdge = 16;
    const int right = static_cast<int>(static_cast<int64_t>(x) + width);
    const int bottom = static_cast<int>(static_cast<int64_t>(y) + height);
    FillGradientRect(x, y, x + kEdge, bottom, kClear, kBar, kBar, kClear);
    FillColorRect(RECT{x + kEdge, y, right - kEdge, bottom}, kBar);
    FillGradientRect(right - kEdge, y, right, bottom, kBar, kClear, kClear, kBar);
}
