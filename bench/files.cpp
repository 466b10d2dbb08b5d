// Archive and table reading: LZSS decoding, member lookup, CSV loading.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <time.h>
#include <cstring>
#include <filesystem>
#include <random>

#include "media/ArcFileSystem.h"
#include "media/ArcWriter.h"
#include "media/CsvTable.h"
#include "media/HostPath.h"

namespace {

// (<chrono> cannot be used here: its micro-second suffix has no CP932 form.)
double Now() {
    struct timespec ts;
    // The monotonic clock does not jump when the system time is set, so the difference of two
    // readings is a valid duration in seconds.
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

// About 4 MB that compresses like game data: script-like text, runs of
// picture-like bytes and some noise.
std::vector<uint8_t> MixedData() {
    // The seed is fixed, so each call returns the same bytes. The decode and plain-copy benchmarks
    // each build their own data and still measure equal input.
    std::mt19937 rng(42);
    std::vector<uint8_t> out;
    const char* words[] = {
        "【",     "ト書き",          "<IMG SRC=\"bg01.png\" PLACE=\"BG\">", "「", "」\r\n", "の", "は", "です。",
        "SOUND ", "WAIT TIME=30\r\n"};
    // The size is tested only between chunks, so the result runs slightly past 4,194,304 bytes.
    // Callers take the length from size().
    while (out.size() < (4u << 20)) {
        switch (rng() % 3) {
        case 0:
            for (int k = 0; k < 50; ++k) {
                // The 10 must equal the number of entries in words.
                const char* w = words[rng() % 10];
                out.insert(out.end(), w, w + std::strlen(w));
            }
            break;
        case 1: {
            // One random pixel is repeated 300 times, giving 1200 bytes with a period of four.
            uint8_t px[4] = {static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), 0x80, 0xFF};
            for (int k = 0; k < 300; ++k) out.insert(out.end(), px, px + 4);
            break;
        }
        default:
            for (int k = 0; k < 200; ++k) out.push_back(static_cast<uint8_t>(rng()));
        }
    }
    return out;
}

void BM_LzssDecode(benchmark::State& state) {
    // The library may call this function several times while it settles the iteration count.
    // Static data is generated and packed only once.
    static const std::vector<uint8_t> plain = MixedData();
    static const std::vector<uint8_t> packed = LzssEncode(plain.data(), plain.size());
    std::vector<uint8_t> out(plain.size());
    std::vector<uint8_t> copy(plain.size());

    // The same output written by a plain copy, for the ratio.
    double t0 = Now();
    // ClobberMemory makes the compiler treat the copied bytes as read, so it cannot drop the
    // repeated memcpy. The average of 20 copies is the unit for x_plain_copy.
    for (int k = 0; k < 20; ++k) {
        std::memcpy(copy.data(), plain.data(), plain.size());
        benchmark::ClobberMemory();
    }
    double copySeconds = (Now() - t0) / 20;

    double decodeSeconds = 0;
    for (auto _ : state) {
        double a = Now();
        size_t n = LzssDecode(packed.data(), packed.size(), out.data(), out.size());
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
        decodeSeconds += Now() - a;
    }
    // Throughput counts decoded bytes, not packed ones, so it compares directly with BM_PlainCopy.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * plain.size()));
    state.counters["stored_ratio"] = static_cast<double>(packed.size()) / plain.size();
    // Mean decode time over mean copy time: 8 ms against 2 ms would report 4.
    state.counters["x_plain_copy"] = decodeSeconds / state.iterations() / copySeconds;
}
BENCHMARK(BM_LzssDecode)->Unit(benchmark::kMillisecond);

void BM_PlainCopy(benchmark::State& state) {
    static const std::vector<uint8_t> plain = MixedData();
    std::vector<uint8_t> out(plain.size());
    for (auto _ : state) {
        std::memcpy(out.data(), plain.data(), plain.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * plain.size()));
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond);

// A game folder in /tmp holding an archive of many small members.
struct ArchiveFixture {
    std::string folder;
    std::vector<std::string> names;
    explicit ArchiveFixture(int members) {
        // mkdtemp replaces the six X's in place, so the template has to be a writable array.
        char tmpl[] = "/tmp/engine-bench-XXXXXX";
        folder = mkdtemp(tmpl);
        CArcWriter w;
        for (int i = 0; i < members; ++i) {
            // Members spread over 40 chapter folders: number 41 becomes
            // SCENARIO\CHAPTER1\SCENE41.ADV.
            names.push_back("SCENARIO\\CHAPTER" + std::to_string(i % 40) + "\\SCENE" + std::to_string(i) + ".ADV");
            w.Add(names.back(), "<TEXT>" + std::to_string(i) + "</TEXT>");
        }
        w.WriteHostFile(folder + "/data.arc");
        // The game folder is set before the mount because data.arc is given without a path.
        // Unmounting first keeps archives mounted earlier out of the measurement.
        hostpath::SetGameFolder(folder);
        GetArcFileSystem()->UnmountAll();
        GetArcFileSystem()->Mount("data.arc", "");
    }
    ~ArchiveFixture() {
        // The archive is unmounted before its file is deleted. The error_code form of remove_all
        // reports a failed removal without throwing from the destructor.
        GetArcFileSystem()->UnmountAll();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

void BM_MemberLookup(benchmark::State& state) {
    ArchiveFixture fx(static_cast<int>(state.range(0)));
    std::mt19937 rng(1);
    // Queries are prepared up front so random numbers and string building stay outside the timed
    // loop.
    std::vector<std::string> queries;
    for (int i = 0; i < 1024; ++i) {
        std::string q = fx.names[rng() % fx.names.size()];
        for (char& c : q)
            if (rng() % 2 && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);  // any letter case
        queries.push_back(q);
    }
    size_t i = 0;
    // The mask wraps the index only because there are exactly 1024 queries, a power of two.
    for (auto _ : state) benchmark::DoNotOptimize(GetArcFileSystem()->Exists(queries[i++ & 1023]));
}
BENCHMARK(BM_MemberLookup)->Arg(1000)->Arg(10000);

void BM_MemberExtract(benchmark::State& state) {
    ArchiveFixture fx(5000);
    size_t i = 0;
    for (auto _ : state) {
        int size = 0;
        // 7919 shares no factor with 5000, so the walk jumps about (0, 2919, 838) yet reaches all
        // members before repeating one.
        auto data = GetArcFileSystem()->Extract(fx.names[(i++ * 7919) % fx.names.size()], size);
        benchmark::DoNotOptimize(data.get());
    }
}
BENCHMARK(BM_MemberExtract)->Unit(benchmark::kMicrosecond);

void BM_CsvLoad(benchmark::State& state) {
    std::string text = "項目,パラメータ,説明,値1,値2,値3\r\n";
    for (int i = 0; i < state.range(0); ++i)
        text +=
            "システムボイス" + std::to_string(i) + ",voice\\sys" + std::to_string(i) + ".ogg,メニュー:開く,1,2,3\r\n";
    std::vector<uint8_t> bytes(text.begin(), text.end());
    for (auto _ : state) {
        // The file and table are built anew each round, so no load starts from what the last one
        // left; their construction is part of the measured time.
        CMemFile file(bytes, false);
        CCsvTable table;
        table.Load(file);
        benchmark::DoNotOptimize(table.GetRowCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_CsvLoad)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
