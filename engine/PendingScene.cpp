// Scene operations the engine core calls before the scene work builds them
// (layers and resets, message window, screen effects, backlog).  Each body
// stays empty until then.
#include "engine/Engine.h"

void CEngine::ResetGame() {}
SIZE CEngine::GetWaitIconSize() { return SIZE{}; }
void CEngine::SetScreenEffect(int) {}
void CEngine::DrawAllLayers() {}
void CEngine::DrawScreenTransition() {}
void CEngine::DrawMessageWindow(int, int) {}
void CEngine::ClearScene() {}
