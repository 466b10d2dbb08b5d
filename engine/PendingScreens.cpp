// Placeholder until the modal screens (screens/: logo, title, icon selection, riddle) build these: none opens.
#include "engine/Engine.h"

CScreen* CreateTitleModeScreen(CEngine*, bool) { return nullptr; }
CScreen* CreateLogoScreen(CEngine*) { return nullptr; }
CScreen* CreateIconSelectScreen(CEngine*, int) { return nullptr; }
CScreen* CreateRiddleScreen(CEngine*) { return nullptr; }
void ResetTitleState() {}
// No icon-selection screen yet: never busy.
bool g_bIconSelectBusy = false;
