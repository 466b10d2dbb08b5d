// State of the special calls that other parts of the engine read before the
// special-call work builds them.
#include "engine/Engine.h"

int g_nFixedMug = -1;
bool g_bMeterOn = false;
char g_szMeterCaption[132] = "";
