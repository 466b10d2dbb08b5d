// Shared by the fuzz targets: the entry point each defines, and a private
// game folder for readers that take a file name rather than bytes.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "media/ArcFileSystem.h"
#include "media/Display.h"
#include "media/HostPath.h"
#include "media/Paths.h"
#include "support/DisplayFakes.h"

// One input: the target parses it and throws it away.  Never reports.
int FuzzOne(const uint8_t* data, size_t size);

namespace fuzz {

// A game folder of this process in memory-backed storage, made the root of
// every data path while it lives and removed with everything in it.
class GameFolder {
public:
    GameFolder() {
        const char* base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        m_path = std::string(base) + "/fuzz-" + std::to_string(::getpid());
        std::filesystem::create_directories(m_path);
        hostpath::SetGameFolder(m_path);
        SetBaseFolder(GetRootFolder());
    }
    ~GameFolder() {
        GetArcFileSystem()->UnmountAll();
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    // Writes bytes to a file of the folder ('/' between folders), creating
    // its folders.
    void Write(const std::string& rel, const void* data, size_t size) const {
        const std::filesystem::path p = std::filesystem::path(m_path) / rel;
        std::filesystem::create_directories(p.parent_path());
        if (FILE* f = std::fopen(p.c_str(), "wb")) {
            if (size) std::fwrite(data, 1, size, f);
            std::fclose(f);
        }
    }
    void Write(const std::string& rel, const std::string& text) const { Write(rel, text.data(), text.size()); }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// A display of w x h over the test platform, made once per process (the
// fakes stay installed).
inline CDisplay* Display(int w = 64, int h = 48) {
    static test::DisplayFakes fakes;
    static CDisplay display;
    static const bool created = fakes.Create(display, w, h);
    return created ? &display : nullptr;
}

}  // namespace fuzz
