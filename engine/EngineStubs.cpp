// Placeholders for the engine operations the main window and the frame loop
// call before the work that owns each one has built it.  Move a stub out of
// this file (into the file that builds it) when you build it.
#include "engine/Engine.h"

void CEngine::PassToScreen(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    ForwardWindowMessage(message, wParam, lParam);
}
