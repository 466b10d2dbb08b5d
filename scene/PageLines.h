// The height a line of the message page takes: its largest run size (which
// may be below zero; 0 for a line without runs) times the line pitch, in
// hundredths, truncated.  The caret, the rows marked dirty and the drawing
// all advance by it, so text is drawn where it was marked.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>

#include "engine/Engine.h"

inline int64_t PageLineAdvance(const CLogLine& line, int linePitch) {
    if (line.empty()) return 0;
    int largest = INT_MIN;
    for (const CLogRun& run : line) largest = std::max(largest, run.m_nSize);
    return int64_t{largest} * linePitch / 100;
}
