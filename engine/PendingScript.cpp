// Script-interpreter operations the engine core calls before the interpreter
// work builds them.  Each body stays empty until then.
#include "engine/Engine.h"

void CEngine::RunOpeningScript() {}
void CEngine::PushGosub(int) {}
void CEngine::SetChoiceLayout(const char*) {}
void CEngine::StepScript(int, int, int) {}
