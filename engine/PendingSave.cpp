// Save operations the engine core calls before the save work builds them.
// Each body stays empty until then.
#include "engine/Engine.h"

bool CEngine::SaveSystemData() { return true; }
void CEngine::ClearChoiceHistory() {}
// No system file yet: the defaults stay in force.
bool CEngine::LoadSystemData() { return false; }
// Nothing can be restored yet: every load fails and leaves the game as it is.
bool CEngine::LoadGame(int) { return false; }
