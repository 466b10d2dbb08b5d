// System-screen operations and the drawing of the system screens the engine core calls before the
// system-screen work builds them.  Each body stays empty until then, except
// that a cancel request already reaches the current modal screen.
#include "engine/Engine.h"

void CEngine::OpenSystemScreen(int) {}
void CEngine::Decide() {}
void CEngine::DrawMenu(int, int) {}
void CEngine::DrawSystemScreen(int, int) {}
void CEngine::DrawPrompt(int, int) {}
// No quick command runs from a button yet, so none lights up on hover.
bool CEngine::IsSystemCommandEnabled(int) { return false; }
void CEngine::DrawHighlightBar(int, int, int, int) {}

void CEngine::Cancel() {
    // The current screen is offered the request first; a screen that consumes
    // it keeps the engine from its own cancel actions (later work).
    if (ForwardCancel()) return;
}
