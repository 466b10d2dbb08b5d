// Scene operations the engine core calls before the scene work builds them
// (screen effects, per-picture particles).  Each body stays empty until then.
#include "engine/Engine.h"

void CEngine::SetScreenEffect(int) {}
void CEngine::DrawScreenTransition() {}
void CEngine::DrawParticles() {}
