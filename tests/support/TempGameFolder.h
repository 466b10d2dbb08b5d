// A temporary game folder for tests that touch files: made empty, set as the
// root of every data path, and removed with everything in it at the end.
// The archive list, the base folder and the trusted roots are reset around
// it, so each test starts from the process's initial file state.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "media/ArcFileSystem.h"
#include "media/HostPath.h"
#include "media/Paths.h"

class TempGameFolder {
public:
    TempGameFolder() {
        char tmpl[] = "/tmp/engine-test-XXXXXX";
        char* dir = mkdtemp(tmpl);
        m_path = dir ? dir : "/tmp";
        Reset();
        hostpath::SetGameFolder(m_path);
    }
    ~TempGameFolder() {
        Reset();
        hostpath::SetGameFolder(std::filesystem::current_path().string());
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempGameFolder(const TempGameFolder&) = delete;
    TempGameFolder& operator=(const TempGameFolder&) = delete;

    // The host path of the folder (or of a host-relative name inside it).
    const std::string& Path() const { return m_path; }
    std::string Host(const std::string& rel) const { return m_path + "/" + rel; }

    // Writes a file at a host path relative to the folder (UTF-8 or raw
    // bytes, '/' separators), creating its folders.
    void Write(const std::string& rel, const std::string& bytes) const {
        std::filesystem::path p = std::filesystem::path(m_path) / rel;
        std::filesystem::create_directories(p.parent_path());
        FILE* f = std::fopen(p.c_str(), "wb");
        if (!f) return;
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    void Write(const std::string& rel, const std::vector<uint8_t>& bytes) const {
        Write(rel, std::string(bytes.begin(), bytes.end()));
    }
    // The bytes of a host file ("" when missing).
    std::string Read(const std::string& rel) const {
        std::string out;
        FILE* f = std::fopen(Host(rel).c_str(), "rb");
        if (!f) return out;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        std::fclose(f);
        return out;
    }

private:
    static void Reset() {
        GetArcFileSystem()->UnmountAll();
        SetBaseFolder(GetRootFolder());
        hostpath::ClearTrustedRoots();
    }

    std::string m_path;
};
