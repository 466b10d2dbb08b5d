// The configuration and status screens' operations before their own work
// builds them: nothing opens, draws or answers.
#include "engine/Engine.h"

// configuration (screen 4)
void CEngine::OpenConfigScreen() {}
void CEngine::DrawConfigScreen(int, int) {}
void CEngine::ConfigScreenMouseMove(uint32_t, int, int) {}
void CEngine::ConfigScreenLButtonDown(uint32_t, int, int) {}
bool CEngine::ConfigScreenKeyDown(uint32_t, uint32_t) { return false; }

// status (screen 11)
void CEngine::OpenStatusScreen() {}
void CEngine::DrawStatusScreen(int, int) {}
void CEngine::StatusScreenLButtonDown(uint32_t, int, int) {}
bool CEngine::StatusScreenKeyDown(uint32_t, uint32_t) { return false; }
