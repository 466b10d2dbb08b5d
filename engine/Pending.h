// Stand-ins for services of the engine's lower layers that are being built in
// parallel (layouts).  Each has the shape
// of the real operation; the engine calls them until the real one lands, and
// each is then replaced by a direct call and removed from here.
#pragma once

#include <string>

#include "media/Display.h"

class CSceneLayout;

namespace pending {

// Layouts; null until their code lands.
CSceneLayout* NewLayout(CDisplay* display, const std::string& path);
RECT LayoutItemRect(CSceneLayout* layout, const char* name);
void LayoutMarkDirty(CSceneLayout* layout, const char* name);

}  // namespace pending
