// Rows of text one line pitch high, centred in a layout's area: the text-row
// menu's six rows, the prompt's two answers, a choice's rows.  Sums and
// products are taken wide, so that no layout value overflows them.
#pragma once

#include <cstdint>

#include "platform/Platform.h"

namespace ui {

// Top of the rows.
inline int CentredRowsTop(const RECT& area, int rows, int pitch) {
    return static_cast<int>((int64_t{area.top} + area.bottom - int64_t{rows} * pitch) / 2);
}

// The row under the point, -1 outside the rows or the area's width, or with
// rows of no height.
inline int CentredRowAt(const RECT& area, int rows, int pitch, int x, int y) {
    if (pitch <= 0 || x < area.left || x >= area.right) return -1;
    const int64_t dy = int64_t{y} - CentredRowsTop(area, rows, pitch);
    if (dy < 0 || dy >= int64_t{rows} * pitch) return -1;
    return static_cast<int>(dy / pitch);
}

}  // namespace ui
