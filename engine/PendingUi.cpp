// System-screen operations and the drawing of the system screens the engine core calls before the
// system-screen work builds them.  Each body stays empty until then.
#include "engine/Engine.h"

void CEngine::OpenSystemScreen(int) {}
void CEngine::DrawMenu(int, int) {}
void CEngine::DrawSystemScreen(int, int) {}
void CEngine::DrawPrompt(int, int) {}

// The prompt's and the system screens' own input.
void CEngine::PromptMouseMove(uint32_t, int, int) {}
void CEngine::PromptLButtonDown(uint32_t, int, int) {}
bool CEngine::PromptKeyDown(uint32_t, uint32_t) { return false; }
void CEngine::SystemScreenMouseMove(uint32_t, int, int) {}
void CEngine::SystemScreenLButtonDown(uint32_t, int, int) {}
bool CEngine::SystemScreenKeyDown(uint32_t, uint32_t) { return false; }
void CEngine::LogMouseWheel(int, int, int) {}
