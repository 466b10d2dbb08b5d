// The driver of every fuzz target: runs the target's FuzzOne over each input.
// Arguments are files, or folders whose regular files are all run (sorted by
// name); with none the input is standard input.  The fuzzer hands a file
// name; the test command hands the seed and regression folders.
//
// An allocation above kAllocationLimit aborts, so that a small input asking
// for a huge buffer counts as a fault in the fast build too (the sanitizer
// build gets the same limit from ASAN_OPTIONS=max_allocation_size_mb).
//
// Built by the fuzzer's compiler plugin (which defines __AFL_LOOP), a run
// without arguments takes its inputs from the fuzzer's shared memory, many
// in one process: a fork per input costs far more than most inputs do.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "FuzzSupport.h"

namespace {

constexpr size_t kAllocationLimit = size_t{256} << 20;

std::vector<uint8_t> ReadAll(FILE* f) {
    std::vector<uint8_t> data;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) data.insert(data.end(), buffer, buffer + n);
    return data;
}

int RunFile(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        std::fprintf(stderr, "%s: cannot be read\n", path.c_str());
        return 1;
    }
    const std::vector<uint8_t> data = ReadAll(f);
    std::fclose(f);
    FuzzOne(data.data(), data.size());
    return 0;
}

}  // namespace

#ifdef __AFL_LOOP
__AFL_FUZZ_INIT();
#endif

#if !defined(__SANITIZE_ADDRESS__)
void* operator new(size_t size) {
    if (size > kAllocationLimit) {
        std::fprintf(stderr, "allocation of %zu bytes\n", size);
        std::abort();
    }
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
#endif

int main(int argc, char** argv) {
    if (argc < 2) {
#ifdef __AFL_LOOP
        __AFL_INIT();
        const unsigned char* buffer = __AFL_FUZZ_TESTCASE_BUF;
        // A new process now and then, so that what an input leaves behind
        // (a leak the fast build does not see) cannot pile up.
        while (__AFL_LOOP(2000)) {
            const size_t size = __AFL_FUZZ_TESTCASE_LEN;
            // The input is copied so that a read past its end is one past a
            // heap block of its own size, as in the replay.
            const std::vector<uint8_t> data(buffer, buffer + size);
            FuzzOne(data.data(), data.size());
        }
        return 0;
#endif
        const std::vector<uint8_t> data = ReadAll(stdin);
        FuzzOne(data.data(), data.size());
        return 0;
    }
    int status = 0;
    size_t count = 0;
    for (int i = 1; i < argc; ++i) {
        std::error_code ec;
        if (std::filesystem::is_directory(argv[i], ec)) {
            std::vector<std::string> files;
            for (const auto& entry : std::filesystem::directory_iterator(argv[i], ec))
                if (entry.is_regular_file()) files.push_back(entry.path().string());
            std::sort(files.begin(), files.end());
            for (const std::string& f : files) status |= RunFile(f), ++count;
        } else {
            status |= RunFile(argv[i]);
            ++count;
        }
    }
    if (argc > 2 || count > 1) std::fprintf(stderr, "%zu inputs run\n", count);
    return status;
}
