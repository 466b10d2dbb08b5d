// Replaces the global operator new of the media test program to record the
// largest single request, so a test can see a decoder allocate a picture a
// header claims before the data proves it.  Kept in a file of its own: the
// replacement must not be inlined into the code that frees through it.
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {
std::atomic<size_t> g_largestAllocation{0};
}  // namespace

size_t LargestAllocation() { return g_largestAllocation.load(); }
void ResetLargestAllocation() { g_largestAllocation = 0; }

void* operator new(size_t n) {
    size_t seen = g_largestAllocation.load();
    while (n > seen && !g_largestAllocation.compare_exchange_weak(seen, n)) {
    }
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
