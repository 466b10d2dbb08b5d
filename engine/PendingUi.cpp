// System-screen and render operations the engine core calls before the
// system-screen work builds them.  Each body stays empty until then.
#include "engine/Engine.h"

void CEngine::OpenSystemScreen(int) {}
void CEngine::Decide() {}
void CEngine::Render(int, int) {}
