#include "bench/alloc_counter.h"

#include <errno.h>
#include <execinfo.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

// The C library's own entry points, which the definitions below forward to.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* p);
}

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

inline void Count() {
    if (counting.load(std::memory_order_relaxed)) {
        allocations.fetch_add(1, std::memory_order_relaxed);
        Trace();
    }
}

bool PowerOfTwo(std::size_t n) {
    return n != 0 && (n & (n - 1)) == 0;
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

// Defined in the program, these are the ones every library's calls reach. A realloc that moves
// or grows a block counts as an allocation, as a new block and a copy are what it may cost;
// freeing is not counted.
extern "C" {

void* malloc(std::size_t size) {
    Count();
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) {
    Count();
    return __libc_calloc(count, size);
}

void* realloc(void* p, std::size_t size) {
    if (size != 0) Count();
    return __libc_realloc(p, size);
}

void free(void* p) {
    __libc_free(p);
}

void* memalign(std::size_t alignment, std::size_t size) {
    Count();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
    Count();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    if (!PowerOfTwo(alignment) || alignment % sizeof(void*) != 0) return EINVAL;
    Count();
    void* p = __libc_memalign(alignment, size);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}

void* valloc(std::size_t size) {
    Count();
    return __libc_memalign(4096, size);
}

}  // extern "C"
