// Settings values and variable access the engine core uses before the
// settings and variables work lands: the built-in defaults.
#include "engine/Engine.h"

int g_nLayerCount = 7;
int g_nWindowFadeFrames = 10;
int g_nDialogFadeFrames = 20;

std::string CEngine::GetParameter(const char*, const char* defaultValue) { return defaultValue; }


