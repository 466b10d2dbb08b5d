// Scene operations the engine core calls before the scene work builds them
// (layers and resets, message window, screen effects, backlog).  Each body
// stays empty until then.
#include "engine/Engine.h"

SIZE CEngine::GetWaitIconSize() { return SIZE{}; }
void CEngine::SetScreenEffect(int) {}
void CEngine::DrawScreenTransition() {}
void CEngine::DrawMessageWindow(int, int) {}
// No backlog yet: a cleared page is not kept.
void CEngine::PushLogPage() {}
// The window type and the per-picture particles are not built yet.
void CEngine::SetWindowLayout(int) {}
void CEngine::DrawParticles() {}
