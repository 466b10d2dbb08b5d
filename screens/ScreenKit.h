// Small helpers the modal screens share: hit tests in the Win32 manner
// (right and bottom exclusive), the whole-screen rectangle, and the base
// folder reset to the game folder while a screen loads its files.
#pragma once

#include <string>

#include "media/Display.h"
#include "media/Paths.h"

namespace screenkit {

inline RECT WholeScreen() { return RECT{0, 0, g_nScreenWidth, g_nScreenHeight}; }

// The screens name their files from the game folder; the script's own base
// folder comes back when the screen's loading is done.
class RootFolderScope {
public:
    RootFolderScope() : m_strOld(SetBaseFolder(GetRootFolder())) {}
    ~RootFolderScope() { SetBaseFolder(m_strOld); }
    RootFolderScope(const RootFolderScope&) = delete;
    RootFolderScope& operator=(const RootFolderScope&) = delete;

private:
    std::string m_strOld;
};

}  // namespace screenkit
