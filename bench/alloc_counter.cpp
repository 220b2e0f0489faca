#include "bench/alloc_counter.h"

#include <execinfo.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> counting{false};
std::atomic<std::uint64_t> allocations{0};

// With VEXA_ALLOC_SITES set, the first allocations counted keep their call stacks, printed to
// standard error when counting stops: where a frame that should allocate nothing still does.
constexpr int kSites = 4096;
constexpr int kDepth = 12;
struct Site {
    void* frames[kDepth];
    int depth;
};
Site sites[kSites];
int siteCount = 0;
bool tracing = false;
thread_local bool inTrace = false;

void Trace() {
    if (!tracing || inTrace || siteCount >= kSites) return;
    inTrace = true;
    Site& site = sites[siteCount++];
    site.depth = backtrace(site.frames, kDepth);
    inTrace = false;
}

void PrintSites() {
    for (int i = 0; i < siteCount; ++i) {
        std::fprintf(stderr, "allocation %d:\n", i + 1);
        backtrace_symbols_fd(sites[i].frames, sites[i].depth, 2);
    }
    siteCount = 0;
}

void* Allocate(std::size_t size, std::size_t alignment) {
    if (counting.load(std::memory_order_relaxed)) {
        allocations.fetch_add(1, std::memory_order_relaxed);
        Trace();
    }
    if (size == 0) size = 1;
    void* p = nullptr;
    if (alignment <= alignof(std::max_align_t)) {
        p = std::malloc(size);
    } else if (posix_memalign(&p, alignment, size) != 0) {
        p = nullptr;
    }
    return p;
}

void* AllocateOrThrow(std::size_t size, std::size_t alignment) {
    void* p = Allocate(size, alignment);
    if (!p) throw std::bad_alloc();
    return p;
}

}  // namespace

namespace vexa_bench {

void StartCountingAllocations() {
    static const bool traceSites = std::getenv("VEXA_ALLOC_SITES") != nullptr;
    if (traceSites) {
        void* warm[1];
        backtrace(warm, 1);  // its first call loads what it needs, allocating
        tracing = true;
    }
    allocations.store(0, std::memory_order_relaxed);
    counting.store(true, std::memory_order_relaxed);
}

std::uint64_t StopCountingAllocations() {
    counting.store(false, std::memory_order_relaxed);
    if (tracing) {
        tracing = false;
        PrintSites();
    }
    return allocations.load(std::memory_order_relaxed);
}

}  // namespace vexa_bench

constexpr std::size_t kPlain = alignof(std::max_align_t);

void* operator new(std::size_t size) {
    return AllocateOrThrow(size, kPlain);
}
void* operator new[](std::size_t size) {
    return AllocateOrThrow(size, kPlain);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size, kPlain);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size, kPlain);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return AllocateOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return AllocateOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return Allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return Allocate(size, static_cast<std::size_t>(alignment));
}

void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
