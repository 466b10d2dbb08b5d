// Placeholder until the logo and title screens (screens/) build these: none opens.
#include "engine/Engine.h"

CScreen* CreateTitleModeScreen(CEngine*, bool) { return nullptr; }
CScreen* CreateLogoScreen(CEngine*) { return nullptr; }
void ResetTitleState() {}
