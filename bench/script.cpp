// Script parsing: throughput on a generated 1 MB script, and the heap the
// parsed script holds afterwards against the file's size.
//
// Every allocation of this program goes through the counting operator new
// below, which keeps the live bytes (malloc's usable size of each block) and
// the number of live blocks.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdlib>
#include <new>
#include <string>

#include "base/Random.h"
#include "media/File.h"
#include "script/ScriptParser.h"

// The benchmarks run on one thread: plain counters will do.
namespace {
std::size_t g_liveBytes = 0;
std::size_t g_liveBlocks = 0;
}  // namespace

// GCC takes the free in a replaced operator delete for a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    g_liveBytes += malloc_usable_size(p);
    ++g_liveBlocks;
    return p;
}
void operator delete(void* p) noexcept {
    if (!p) return;
    g_liveBytes -= malloc_usable_size(p);
    --g_liveBlocks;
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

// A script that looks like a chapter of the game: speaker windows, spoken
// lines of Japanese text with ruby and colour changes, pictures, sounds and
// waits, choices and branches with labels, comments; CR LF line ends.
std::string MakeScript(std::size_t size) {
    static const char* const kWords[] = {"今日は",   "とても", "静かな", "夜だった。", "彼女",     "は",     "窓の外を",
                                         "見つめて", "いる。", "「",     "」",         "どうして", "ここに", "来たの？",
                                         "ソファー", "表情",   "能力",   "十分",       "、",       "……"};
    static const char* const kNames[] = {"春香", "探偵", "$hero", "少年"};
    rnd::Seed(12345);
    std::string s;
    s.reserve(size + 1024);
    int line = 0;
    while (s.size() < size) {
        ++line;
        int kind = rnd::Rand() % 40;
        if (kind == 0) {
            s += "<IMG SRC=\"bg\\room" + std::to_string(rnd::Rand() % 20) + ".png\" EFFECT=FADE TIME=30 PLACE=BG>";
        } else if (kind == 1) {
            s += "<SOUND SRC=\"voice\\v" + std::to_string(line) + ".ogg\" CHANNEL=3 VOLUME=\"100 - a\">";
        } else if (kind == 2) {
            s += "<SELECT TEXT=\"調べる\" COND=\"flag1 == 0\">\r\n<EXP EXP=\"flag1 = 1\">\r\n<END>\r\n";
            s += "<SELECT TEXT=\"話す\">\r\n<JUMP LABEL=talk" + std::to_string(line) + ">\r\n<END>";
        } else if (kind == 3) {
            s += "<LABEL LABEL=talk" + std::to_string(line) + ">";
        } else if (kind == 4) {
            s += "<IF COND=\"count > 3\">\r\n<SCREEN EFFECT=VIBRATION_HORZ TIME=20>\r\n<END>";
        } else if (kind == 5) {
            s += "; comment: 背景を変える";
        } else if (kind < 12) {
            s += "<WINDOW NAME=\"";
            s += kNames[rnd::Rand() % 4];
            s += "\" IMAGE=\"face\\f01.png\" SPEAK=PERSON1>";
        } else {
            int words = 4 + rnd::Rand() % 10;
            for (int w = 0; w < words; ++w) {
                int r = rnd::Rand() % 64;
                if (r == 0)
                    s += "<RUBY TEXT=\"漢字\" RUBY=\"かんじ\">";
                else if (r == 1)
                    s += "<FONT COLOR=FF0000>重要<FONT COLOR=DEFAULT>";
                else if (r == 2)
                    s += "<FONT SIZE=150>！<FONT SIZE=100>";
                else if (r == 3)
                    s += "<KEYWORD KEYWORD=$hero>";
                else if (r == 4)
                    s += "<WAIT TIME=10>";
                else if (r == 5)
                    s += "\t";
                else
                    s += kWords[rnd::Rand() % 20];
            }
            if (rnd::Rand() % 3 == 0) s += "<KEYWAIT>";
        }
        s += "\r\n";
    }
    return s;
}

const std::string& Script() {
    static const std::string script = MakeScript(1 << 20);
    return script;
}

void ReportHeld(benchmark::State& state, const std::unique_ptr<CScriptData>& script, std::size_t bytesBefore,
                std::size_t blocksBefore) {
    double held = static_cast<double>(g_liveBytes - bytesBefore);
    state.counters["file_bytes"] = static_cast<double>(Script().size());
    state.counters["rows"] = script->GetSize();
    state.counters["held_bytes"] = held;
    state.counters["held_per_file_byte"] = held / static_cast<double>(Script().size());
    state.counters["held_blocks"] = static_cast<double>(g_liveBlocks - blocksBefore);
}

// Times parse() alone: deleting the script is left out of the timing.
template <class Parse>
void TimeParse(benchmark::State& state, Parse&& parse) {
    for (auto _ : state) {
        std::unique_ptr<CScriptData> script = parse();
        benchmark::DoNotOptimize(script.get());
        state.PauseTiming();
        script.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Script().size()));
}

void BM_ParseScriptText(benchmark::State& state) {
    const std::string& text = Script();
    TimeParse(state, [&] { return ParseScriptText(text); });
    std::size_t bytesBefore = g_liveBytes, blocksBefore = g_liveBlocks;
    auto script = ParseScriptText(text);
    ReportHeld(state, script, bytesBefore, blocksBefore);
}
BENCHMARK(BM_ParseScriptText)->Unit(benchmark::kMillisecond);

// The way the engine reads a script: a load archive with a 4096-byte buffer
// over the stream the archive file system opened.
void BM_ParseScriptArchive(benchmark::State& state) {
    const std::string& text = Script();
    CMemFile file(std::vector<uint8_t>(text.begin(), text.end()), false);
    TimeParse(state, [&] {
        file.Seek(0);
        CArchive ar(file);
        return ParseScript(ar);
    });
}
BENCHMARK(BM_ParseScriptArchive)->Unit(benchmark::kMillisecond);

}  // namespace
