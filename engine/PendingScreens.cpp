// The modal screens that mode changes and special calls create, before the
// screens' own work builds them: none is created yet.
#include "engine/Engine.h"

CScreen* CreateTitleModeScreen(CEngine*, bool) { return nullptr; }
CScreen* CreateLogoScreen(CEngine*) { return nullptr; }
CScreen* CreateIconSelectScreen(CEngine*, int) { return nullptr; }
CScreen* CreateRiddleScreen(CEngine*) { return nullptr; }
void ResetTitleState() {}
// No icon-selection screen yet: never busy.
bool g_bIconSelectBusy = false;
