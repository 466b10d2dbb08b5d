// Placeholder until the system screens (ui/: menu, save and load screens, configuration, prompts) build these.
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
