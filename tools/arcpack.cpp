// arcpack: packs folders into an ARC2 archive.
//
//   arcpack ARCHIVE FOLDER...
//
// Every regular file below each FOLDER becomes a member named by its path
// below that FOLDER, with '\' between folders, in Shift-JIS (names on disk
// are UTF-8).  The folders are merged (the demo packs its written system files
// with the generated pictures); a name found in two of them is an error.
// Members are stored as the engine reads them: .png complemented, sounds
// verbatim, everything else LZSS-compressed.  Members are written in name
// order, so the same folder always gives the same archive.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "base/Sjis.h"
#include "media/ArcWriter.h"
#include "platform/TextCodec.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: arcpack ARCHIVE FOLDER...\n");
        return 2;
    }
    const fs::path archive = argv[1];

    struct Input {
        std::string name;
        fs::path path;
    };
    std::vector<Input> inputs;
    for (int arg = 2; arg < argc; ++arg) {
        const fs::path folder = argv[arg];
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) {
            std::fprintf(stderr, "arcpack: %s is not a folder\n", folder.c_str());
            return 1;
        }
        for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            if (!it->is_regular_file(ec)) continue;
            std::string rel = it->path().lexically_relative(folder).generic_string();
            std::string name = codec::Utf8ToCp932(rel);
            if (codec::Cp932ToUtf8(name) != rel) name = rel;  // not UTF-8: keep the raw bytes
            std::replace(name.begin(), name.end(), '/', '\\');
            inputs.push_back({name, it->path()});
        }
        if (ec) {
            std::fprintf(stderr, "arcpack: cannot read %s: %s\n", folder.c_str(), ec.message().c_str());
            return 1;
        }
    }
    std::sort(inputs.begin(), inputs.end(), [](const Input& a, const Input& b) { return a.name < b.name; });
    // The archive reader compares names without regard to letter case.
    std::set<std::string> upperNames;
    for (const Input& in : inputs) {
        if (!upperNames.insert(sjis::UpperAscii(in.name)).second) {
            std::fprintf(stderr, "arcpack: %s: another folder holds a member of that name\n", in.path.c_str());
            return 1;
        }
    }

    CArcWriter writer;
    for (const Input& in : inputs) {
        std::ifstream file(in.path, std::ios::binary);
        std::vector<uint8_t> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (!file.good() && !file.eof()) {
            std::fprintf(stderr, "arcpack: cannot read %s\n", in.path.c_str());
            return 1;
        }
        if (!writer.Add(in.name, data)) {
            std::fprintf(stderr, "arcpack: %s: name or file too long for an archive\n", in.path.c_str());
            return 1;
        }
    }
    if (!writer.WriteHostFile(archive.string())) {
        std::fprintf(stderr, "arcpack: cannot write %s\n", archive.c_str());
        return 1;
    }
    return 0;
}
