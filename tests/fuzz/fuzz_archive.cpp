// The archive mount and the extraction of every member it lists.
#include <string>
#include <vector>

#include "FuzzSupport.h"

// Mounts the input as data.arc, gathers the listed names first, then opens each member in three
// ways: extracted whole, streamed and as a raw file.
int FuzzOne(const uint8_t* data, size_t size) {
    fuzz::GameFolder folder;
    folder.Write("data.arc", data, size);
    CArcFileSystem* arc = GetArcFileSystem();
    if (!arc->Mount("data.arc", "")) return 0;
    std::vector<std::string> names;
    for (const auto& archive : arc->GetArchives())
        for (const auto& [name, entry] : archive->m_entries) names.push_back(name);
    for (const std::string& name : names) {
        int n = 0;
        arc->Extract(name, n);
        if (auto stream = arc->OpenStream(name)) {
            uint8_t buffer[256];
            // A short read ends the loop, so a member of exactly 256 bytes takes one more read.
            while (stream->Read(buffer, sizeof buffer) == sizeof buffer) {}
        }
        int raw = 0;
        if (FILE* f = arc->OpenRawFile(name, raw)) std::fclose(f);
    }
    return 0;
}
