// Movie operations the engine core calls before the movie work builds them.
// Each body stays empty until then.
#include "engine/Engine.h"

bool CEngine::PlayOpeningMovie() { return false; }
bool CEngine::OpenMovie() { return false; }
void CEngine::CloseMovie() {}
