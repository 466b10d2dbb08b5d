// Scene operations the engine core calls before the scene work builds them
// (layers and resets, message window, screen effects, backlog).  Each body
// stays empty until then.
#include "engine/Engine.h"

void CEngine::ResetGame() {}
void CEngine::SetScreenEffect(int) {}
void CEngine::DrawAllLayers() {}
void CEngine::DrawLayers(int) {}
void CEngine::DrawScreenTransition() {}
void CEngine::ClearScene() {}
