// One full message page laid out run by run, as a skipping engine does it in
// one frame: 32 script rows of 38 double-byte characters in a 24 px font and
// a 680 px text area, so that each row wraps once and the page holds 32
// lines (the rows past line 31 are dropped, as on a real overfull page); the
// line-breaking look-ahead reads each row's following characters against the
// kinsoku sets of a real game.  items_per_second is runs offered.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/Engine.h"
#include "media/SceneLayout.h"
#include "script/ScriptData.h"
#include "script/ScriptParser.h"
#include "tests/support/DisplayFakes.h"
#include "tests/support/TempGameFolder.h"

namespace {

void BM_LayOutAPage(benchmark::State& state) {
    test::DisplayFakes fakes;
    TempGameFolder folder;
    CEngine engine;
    fakes.Create(engine, 800, 600);
    engine.m_nFontSize = 24;
    engine.CreateFonts();
    folder.Write("w.scn", "CONTROL\nNAME テキスト\nPOS 60 446 740 554\nCONTROL END\n");
    engine.m_pWindowLayout.reset(new CSceneLayout(&engine, "w.scn"));
    engine.m_strKinsoku = "、。，．・？！ー」』）〕］｝〉》ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮ";
    engine.m_strKinsokuBreak = "「『（〔［｛〈《";
    engine.m_bSkip = true;
    engine.m_nConfig[CONFIG_SKNW] = 1;

    std::string line;
    for (int i = 0; i < 2; ++i) line += "霧の深い夜、わたしは「丘」の上にいた。";
    std::string text;
    for (int i = 0; i < kPageLines; ++i) text += line + "\n";
    Owned<CScriptData> script(ParseScriptText(text).release());
    engine.m_pScript = std::move(script);

    int64_t runs = 0;
    for (auto _ : state) {
        engine.ClearMessage(false);
        for (int row = 0; row < kPageLines; ++row) {
            engine.m_nPos = row;
            const CScriptRow* r = engine.m_pScript->GetAt(row);
            for (int i = 0; i < r->GetItemCount(); ++i) {
                engine.m_nSubPos = i + 1;
                engine.AddMessageText(r->GetItem(i)->GetText(), 100, -1, "");
                ++runs;
            }
            engine.AddMessageText("\n", 0, -1, "");
        }
        benchmark::DoNotOptimize(engine.m_nLine);
    }
    state.SetItemsProcessed(runs);
}
BENCHMARK(BM_LayOutAPage);

}  // namespace
