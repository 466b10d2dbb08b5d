// The modal screens that mode changes create, before the screens' own work
// builds them: none is created yet.
#include "engine/Engine.h"

CScreen* CreateTitleModeScreen(CEngine*, bool) { return nullptr; }
CScreen* CreateLogoScreen(CEngine*) { return nullptr; }
void ResetTitleState() {}
