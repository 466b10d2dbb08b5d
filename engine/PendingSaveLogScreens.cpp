// The save, load and log screens' operations before their own work builds
// them: nothing opens, draws or answers.
#include "engine/Engine.h"

// save and load (screens 2 and 3)
void CEngine::OpenSaveLoadScreen(int) {}
void CEngine::DrawSaveLoadScreen(int, int) {}
void CEngine::SaveLoadScreenMouseMove(uint32_t, int, int) {}
void CEngine::SaveLoadScreenLButtonDown(uint32_t, int, int) {}
bool CEngine::SaveLoadScreenKeyDown(uint32_t, uint32_t) { return false; }
void CEngine::DecideSaveLoadScreen() {}

// log (screen 7)
void CEngine::OpenLogScreen() {}
void CEngine::DrawLogScreen(int, int) {}
void CEngine::LogScreenMouseMove(uint32_t, int, int) {}
void CEngine::LogScreenLButtonDown(uint32_t, int, int) {}
bool CEngine::LogScreenKeyDown(uint32_t, uint32_t) { return false; }
void CEngine::LogMouseWheel(int, int, int) {}
void CEngine::DecideLogScreen() {}
