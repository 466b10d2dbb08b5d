#include "media/Display.h"

int g_nScreenWidth = 800;
int g_nScreenHeight = 600;

CDisplay::CDisplay() = default;
CDisplay::~CDisplay() = default;
void CDisplay::ToggleScreenMode() {}
void CDisplay::DrawLayerEffect(CImageBuffer*, CAnimation*, int, float, float, float, float, int, int, int, int, ARGB, bool) {}
void CDisplay::PickRegionByColor(uint32_t, int) {}
