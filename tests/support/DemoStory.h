// The demo game opens with its logos and its title.  Tests of its story want
// the story at once: this gives a copied demo folder an archive
// "system_extension.dat" (read before the "system" archive) whose settings
// table is the demo's with the story as the opening script, so start-up runs
// mainScript.adv straight away, and a click or key during it ends it (the
// title follows).
#pragma once

#include <fstream>
#include <iterator>
#include <string>

#include "engine/Engine.h"
#include "media/ArcWriter.h"
#include "media/Paths.h"

namespace test {

inline bool MakeDemoStoryOpening(const std::string& gameFolder) {
    std::ifstream in(std::string(PROJECT_SOURCE_DIR) + "/demo/system/setting.csv", std::ios::binary);
    if (!in) return false;
    std::string table((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!table.empty() && table.back() != '\n') table += "\r\n";
    table += "オープニングスクリプト,scenario\\mainScript.adv\r\n";
    CArcWriter arc;
    return arc.Add("system\\setting.csv", table) && arc.WriteHostFile(gameFolder + "/system_extension.dat");
}

// Starts the story in an engine over the demo folder as the title's
// "スタート" does: the start script runs as a call, from its first row.
inline bool StartDemoStory(CEngine& engine) {
    SetBaseFolder(GetRootFolder());
    return engine.LoadScript(ResolvePath(engine.GetParameter("開始スクリプト", "scenario\\mainScript.adv")), 0, true);
}

}  // namespace test
