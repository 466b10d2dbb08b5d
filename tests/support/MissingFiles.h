// Tests of a game shipped without one of its files: the member is taken out
// of every mounted archive (the archive files stay as they are; the next
// game folder mounts them afresh).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/Sjis.h"
#include "media/ArcFileSystem.h"

namespace test {

// The data path (system\logo\bg.scn) is no longer found in an archive; the
// number of members forgotten.
inline size_t ForgetArchiveMember(std::string_view path) {
    const std::string upper = sjis::UpperAscii(path);
    size_t forgotten = 0;
    for (const auto& arc : GetArcFileSystem()->GetArchives()) {
        std::string_view rest = upper;
        const std::string& prefix = arc->m_strPrefix;
        if (!prefix.empty()) {
            if (rest.size() <= prefix.size() || rest.compare(0, prefix.size(), prefix) != 0 ||
                rest[prefix.size()] != '\\')
                continue;
            rest.remove_prefix(prefix.size() + 1);
        }
        forgotten += arc->m_entries.erase(std::string(rest));
    }
    return forgotten;
}

}  // namespace test
