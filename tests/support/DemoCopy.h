// A copy of the built demo game for a test to play in.  The built demo is
// also the folder `./setup.sh play` plays, so it may hold a player's saves,
// system file and log; the copy leaves those out, so every test starts from
// the game as built.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

inline void CopyDemoGame(const std::filesystem::path& to, const std::filesystem::path& from = DEMO_GAME_DIR) {
    namespace fs = std::filesystem;
    fs::create_directories(to);
    for (const auto& entry : fs::directory_iterator(from)) {
        const std::string name = entry.path().filename().string();
        if (name == "save" || name == "system.log") continue;
        fs::copy(entry.path(), to / name, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
}

}  // namespace testsupport
