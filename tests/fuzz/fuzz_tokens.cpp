// Token lines, as the layout and animation readers take them.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "media/TokenLine.h"

int FuzzOne(const uint8_t* data, size_t size) {
    CMemFile file(std::vector<uint8_t>(data, data + size), false);
    CArchive archive(file, 64);
    std::vector<std::string> tokens;
    while (ReadTokenLine(archive, tokens)) {}
    SplitTokenLine(std::string(reinterpret_cast<const char*>(data), size), tokens);
    return 0;
}
