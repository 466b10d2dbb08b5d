// Game saves: one save of a full game state to a numbered slot at 800 x 600
// (seven layers with pictures, a full page, a call stack, variables and flag
// sets, the scene rendered and box-filtered to a 160 x 120 thumbnail, the
// system file written first); and the headers of 100 slots read as the save
// and load screens do when they open.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Settings.h"
#include "media/SceneLayout.h"
#include "tests/support/DisplayFakes.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/TempGameFolder.h"

namespace {

constexpr int kW = 800, kH = 600;

struct Game {
    TempGameFolder folder;
    test::DisplayFakes fakes;
    CEngine engine;
    Game() {
        std::vector<uint32_t> px(static_cast<size_t>(kW) * kH);
        for (size_t i = 0; i < px.size(); ++i) px[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
        folder.Write("bg.png", testsupport::BuildPngRgba(kW, kH, px));
        folder.Write("chara.png", testsupport::BuildPngRgba(300, 500, std::vector<uint32_t>(300 * 500, 0x80FFC0A0)));
        folder.Write("save.scn", "CONTROL\n NAME サムネイル\n POS 600 40 760 160\nCONTROL END\n");
        std::string script;
        for (int i = 0; i < 2000; ++i) script += "text of row " + std::to_string(i) + "<KEYWAIT>\n";
        folder.Write("scenario/main.adv", script);
        folder.Write("scenario/sub.adv", script);
        g_nLayerCount = 7;
        fakes.Create(engine, kW, kH);
        engine.CreateLayerArrays();
        engine.SetTextSpeedBase(0);
        engine.LoadScript("scenario\\main.adv", 0, true);
        engine.LoadScript("scenario\\sub.adv", 0, true);
        engine.SetMode(MODE_RUN);
        engine.StepScript(1, 0, 0);
        engine.SetLayerImage("bg.png", "", 0, 0, 0, 0, 0, 1.0f, 0, 0, false, "", 0);
        for (int layer = 1; layer < 7; ++layer)
            engine.SetLayerImage("chara.png", "", layer, 0, 0, layer * 100, 50, 1.0f, 0, 0, false, "", 0);
        for (CLogLine& line : engine.m_lines) line.push_back(CLogRun{std::string(60, 'a'), "", 100, 0});
        for (int v = 0; v < 300; ++v) engine.SetVariable("V" + std::to_string(v), v);
        for (int s = 0; s < 50; ++s) engine.m_mapEventFlags["F" + std::to_string(s)].Set(1000);
        engine.m_pSystemLayout.reset(new CSceneLayout(&engine, "save.scn"));
        engine.m_pSlotTable.resize(100);
    }
};

void BM_SaveGameWithThumbnail(benchmark::State& state) {
    Game g;
    for (auto _ : state) benchmark::DoNotOptimize(g.engine.SaveGame(1));
}
BENCHMARK(BM_SaveGameWithThumbnail)->Unit(benchmark::kMillisecond);

void BM_ReadSlotHeaders100(benchmark::State& state) {
    Game g;
    g.engine.SaveGame(0);
    const std::string file = g.folder.Read("save/save0.dat");
    for (int slot = 1; slot < 100; ++slot) g.folder.Write("save/save" + std::to_string(slot) + ".dat", file);
    for (auto _ : state) {
        g.engine.m_nNewestSlot = -1;
        for (int slot = 0; slot < 100; ++slot) g.engine.ReadSlotInfo(slot);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 100 * static_cast<int64_t>(file.size()));
}
BENCHMARK(BM_ReadSlotHeaders100)->Unit(benchmark::kMillisecond);

void BM_LoadGame(benchmark::State& state) {
    Game g;
    g.engine.SaveGame(0);
    for (auto _ : state) benchmark::DoNotOptimize(g.engine.LoadGame(0));
}
BENCHMARK(BM_LoadGame)->Unit(benchmark::kMillisecond);

}  // namespace
