// What the modal screens share: the base folder reset to the game folder
// while a screen loads its files.
#pragma once

#include <string>

#include "media/Paths.h"

namespace screenkit {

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
