// Placeholder until the game saves (save/) build these: nothing is saved, every load fails.
#include "engine/Engine.h"

void CEngine::ClearChoiceHistory() {}
// Nothing can be restored yet: every load fails and leaves the game as it is.
bool CEngine::LoadGame(int) { return false; }
// No snapshot can be written yet.
bool CEngine::SaveGame(int) { return false; }
