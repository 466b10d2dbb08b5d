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

namespace {
void* Allocate(size_t n) noexcept {
    size_t seen = g_largestAllocation.load();
    while (n > seen && !g_largestAllocation.compare_exchange_weak(seen, n)) {}
    return std::malloc(n ? n : 1);
}
}  // namespace

// Every plain form (throwing and nothrow, single and array) allocates and
// frees the same way, so no pair mixes this allocator with another.
void* operator new(size_t n) {
    if (void* p = Allocate(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t n) {
    if (void* p = Allocate(n)) return p;
    throw std::bad_alloc();
}
void* operator new(size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
