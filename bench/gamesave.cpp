// Game saves: one save of a full game state to a numbered slot at 800 x 600
// (seven layers with pictures, a full page, a call stack, variables and flag
// sets, the scene rendered and box-filtered to a 160 x 120 thumbnail, the
// system file written first); the headers of 100 slots read as the save
// and load screens do when they open; and the save screen opened and drawn
// over 100 filled slots, beside a plain read of the same files.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchSupport.h"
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

// The save screen's layout: six slots a page in the item form with their
// columns, ten page items, the thumbnail, speaker and page text.
std::string SaveScreenLayout() {
    auto item = [](const std::string& name, int l, int t, int r, int b) {
        return "CONTROL\n NAME " + name + "\n POS " + std::to_string(l) + " " + std::to_string(t) + " " +
               std::to_string(r) + " " + std::to_string(b) + "\nCONTROL END\n";
    };
    std::string s = "SIZE 800 600\n";
    for (int i = 0; i < 6; ++i) {
        const int top = 80 + 72 * i;
        const std::string n = std::to_string(i);
        s += item("ファイル" + n, 40, top, 470, top + 64) + item("番号" + n, 52, top + 8, 100, top + 30) +
             item("最新ファイル" + n, 426, top + 8, 468, top + 30) +
             item("日付" + n + ":m月d日h時", 100, top + 8, 260, top + 30) +
             item("保存日時" + n + ":y/m/d h:n", 258, top + 8, 420, top + 30) +
             item("タイトル" + n, 100, top + 36, 460, top + 58);
    }
    for (int k = 0; k < 10; ++k) s += item("ページ" + std::to_string(k), 92 + 40 * k, 530, 128 + 40 * k, 556);
    return s + item("前", 40, 530, 80, 556) + item("次", 500, 530, 540, 556) + item("戻る", 680, 528, 768, 560) +
           item("サムネイル", 600, 40, 760, 160) + item("名前", 520, 270, 760, 294) +
           item("テキスト", 520, 300, 780, 580);
}

// Opening the save screen over 100 filled slots (each the full save above,
// its thumbnail included), one frame of it drawn, and closing it again.
// x_plain_read: that time over a plain read of the same 100 files.
void BM_OpenSaveScreen100(benchmark::State& state) {
    Game g;
    g.folder.Write("system/save/save.scn", SaveScreenLayout());
    g_nSaveFileCount = 100;
    g.engine.CreateFonts();
    g.engine.SaveGame(0);
    g.engine.m_pSystemLayout.reset();
    g.engine.m_pSlotTable.clear();
    const std::string file = g.folder.Read("save/save0.dat");
    for (int slot = 1; slot < 100; ++slot) g.folder.Write("save/save" + std::to_string(slot) + ".dat", file);
    g.engine.m_nLastSavedSlot = 42;

    // The least any opening does: every file's bytes read once.
    std::vector<char> buffer(file.size() + 1);
    double t0 = benchsupport::NowNs();
    constexpr int kPlainRounds = 20;
    for (int round = 0; round < kPlainRounds; ++round) {
        for (int slot = 0; slot < 100; ++slot) {
            FILE* f = std::fopen(g.folder.Host("save/save" + std::to_string(slot) + ".dat").c_str(), "rb");
            if (!f) continue;
            benchmark::DoNotOptimize(std::fread(buffer.data(), 1, buffer.size(), f));
            std::fclose(f);
        }
    }
    const double plainNs = (benchsupport::NowNs() - t0) / kPlainRounds;

    double openNs = 0;
    for (auto _ : state) {
        const double a = benchsupport::NowNs();
        g.engine.OpenSystemScreen(2);
        g.engine.m_nSystemFade = g_nDialogFadeFrames;
        g.engine.MarkDirty(RECT{0, 0, kW, kH});
        g.engine.DrawSystemScreen(0, 0);
        g.engine.OpenSystemScreen(0);
        g.engine.m_nSystemFade = 0;
        openNs += benchsupport::NowNs() - a;
    }
    state.counters["x_plain_read"] = openNs / static_cast<double>(state.iterations()) / plainNs;
}
BENCHMARK(BM_OpenSaveScreen100)->Unit(benchmark::kMillisecond);

}  // namespace
