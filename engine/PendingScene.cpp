// Placeholder until the scene's screen effects and particles (scene/) build these: they do nothing.
#include "engine/Engine.h"

void CEngine::SetScreenEffect(int) {}
void CEngine::DrawScreenTransition() {}
void CEngine::DrawParticles() {}
