// The map screen: reading a schedule of 1,000 rows over 20 places (every
// row passes its windows and evaluates its condition), and one frame of the
// fade-in at 800 x 600 (background, the full-screen black overlay).
// items_per_second is schedules read, or frames drawn.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Settings.h"
#include "media/PngWrite.h"
#include "screens/MapScreen.h"
#include "tests/support/DisplayFakes.h"
#include "tests/support/TempGameFolder.h"

namespace {

// Builds a game folder holding a map layout and a schedule, then times the map screen against it
// in two ways. Both benchmarks make their own Map before the timed loop, so writing the files
// isn't measured. One constructs a new screen in each iteration; the other constructs a single
// screen and redraws it.
constexpr int kW = 800, kH = 600, kPlaces = 20, kRows = 1000;

struct Map {
    test::DisplayFakes fakes;
    TempGameFolder folder;
    CEngine engine;

    Map() {
        fakes.Create(engine, kW, kH);
        const std::vector<uint32_t> floor(static_cast<size_t>(kW) * kH, 0xFF304050);
        SavePng(folder.Host("floor.png"), kW, kH, floor.data(), kW);
        std::string layout = "BG floor.png\n";
        // Five columns of 160 by four rows of 150 fill 800 x 600, with a 10 pixel gap after each
        // box: place 7 spans 320,150 to 470,290.
        for (int p = 0; p < kPlaces; ++p) {
            const int x = p % 5 * 160, y = p / 5 * 150;
            layout += "CONTROL\nNAME room" + std::to_string(p) + "\nPOS " + std::to_string(x) + " " +
                      std::to_string(y) + " " + std::to_string(x + 150) + " " + std::to_string(y + 140) +
                      "\nCONTROL END\n";
        }
        folder.Write("map.scn", layout);
        std::string csv = "開始日,終了日,開始時間,終了時間,場所,スクリプト,優先度,回数,条件,メッセージ\r\n";
        // Row r goes to room r % 20, giving each place 50 rows. With X set to 1 below, the
        // condition X + r > 0 holds even for row 0, so no row drops out on it.
        for (int r = 0; r < kRows; ++r)
            csv += "1/1,12/31,0:00,23:59,room" + std::to_string(r % kPlaces) + ",e.adv," + std::to_string(r % 7) +
                   ",無制限,X + " + std::to_string(r) + " > 0,message " + std::to_string(r) + "\r\n";
        folder.Write("sched.csv", csv);
        engine.SetVariable("X", 1);
    }
};

void BM_ReadSchedule(benchmark::State& state) {
    Map m;
    int64_t n = 0;
    // The screen's destruction at the end of each iteration is timed too.
    for (auto _ : state) {
        auto screen = std::make_unique<CMapScreen>(&m.engine, "sched.csv", "map.scn", "", false);
        benchmark::DoNotOptimize(screen->m_pPlaces.data());
        ++n;
    }
    state.SetItemsProcessed(n);
}

void BM_FadeFrame(benchmark::State& state) {
    Map m;
    g_nFadeFrames = 30;
    CMapScreen screen(&m.engine, "sched.csv", "map.scn", "", false);
    // Updates stop after 15 of the 30 fade frames and the timed loop makes none, so the fade isn't
    // stepped on between the frames drawn.
    for (int i = 0; i < 15; ++i) screen.Update(1, 0, 0);
    int64_t frames = 0;
    for (auto _ : state) {
        m.engine.MarkDirty(RECT{0, 0, kW, kH});
        screen.Draw(0, 0);
        benchmark::DoNotOptimize(m.engine.m_pBits[0]);
        ++frames;
    }
    state.SetItemsProcessed(frames);
}

}  // namespace

BENCHMARK(BM_ReadSchedule)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FadeFrame)->Unit(benchmark::kMillisecond);
