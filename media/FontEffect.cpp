/*
 * Holds the process-wide text effect mode and colour, initially zero.
 */
#include "media/FontEffect.h"

int g_nFontEffect = 0;
uint32_t g_crFontEffect = 0;
