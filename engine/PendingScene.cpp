// Scene operations the engine core calls before the scene work builds them
// (layers and resets, message page, message window, screen effects).  Each
// body stays empty until then.
#include "engine/Engine.h"

void CEngine::ResetGame() {}
bool CEngine::IsSkipping() { return false; }
bool CEngine::AreEffectsOff() { return false; }
SIZE CEngine::GetWaitIconSize() { return SIZE{}; }
void CEngine::SetScreenEffect(int) {}
void CEngine::DrawAllLayers() {}
void CEngine::DrawScreenTransition() {}
void CEngine::DrawMessageWindow(int, int) {}
void CEngine::AddMessageText(const std::string&, int, int, const std::string&) {}
void CEngine::ClearMessage(bool) {}
void CEngine::ClearScene() {}
