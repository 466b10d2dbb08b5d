// The save and load screens' operations before their own work builds them:
// nothing opens, draws or answers.
#include "engine/Engine.h"

// save and load (screens 2 and 3)
void CEngine::OpenSaveLoadScreen(int) {}
void CEngine::DrawSaveLoadScreen(int, int) {}
void CEngine::SaveLoadScreenMouseMove(uint32_t, int, int) {}
void CEngine::SaveLoadScreenLButtonDown(uint32_t, int, int) {}
bool CEngine::SaveLoadScreenKeyDown(uint32_t, uint32_t) { return false; }
void CEngine::DecideSaveLoadScreen() {}
