#include "engine/core/routine_memory.h"

#include <array>
#include <new>
#include <vector>

#include "engine/core/routine.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define VEXA_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define VEXA_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define VEXA_POISON(p, n) ((void)(p), (void)(n))
#define VEXA_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace engine::detail {
namespace {

// Blocks are kept in classes of 64 bytes up to 4 KiB; larger frames go to the heap each time.
// Each class keeps at most kKeptPerClass blocks, so a burst of routines gives most of its memory
// back once it is over.
constexpr std::size_t kGranule = 64;
constexpr std::size_t kClasses = 64;
constexpr std::size_t kKeptPerClass = 1024;

std::size_t ClassOf(std::size_t size) {
    return (size + kGranule - 1) / kGranule;
}

// Per thread, so worlds stepped on different threads never share a list. Freed blocks are
// poisoned under the address sanitizer: a stale pointer into a recycled routine still reports.
struct Pool {
    std::array<std::vector<void*>, kClasses + 1> free;
    ~Pool();
};

// Trivially destructible, so still readable while the thread's other objects go away after ~Pool.
enum class PoolLife : unsigned char { NotYet, Alive, Gone };
thread_local PoolLife poolLife = PoolLife::NotYet;

Pool::~Pool() {
    poolLife = PoolLife::Gone;
    for (std::size_t c = 1; c <= kClasses; ++c) {
        for (void* block : free[c]) {
            VEXA_UNPOISON(block, c * kGranule);
            ::operator delete (block, std::align_val_t{kGranule});
        }
    }
}

// Null once the thread's pool is gone: blocks then come from and go to the heap directly.
Pool* ThePool() {
    if (poolLife == PoolLife::Gone) return nullptr;
    thread_local Pool pool;
    poolLife = PoolLife::Alive;
    return &pool;
}

}  // namespace

void* TakeRoutineBlock(std::size_t size) {
    const std::size_t c = ClassOf(size);
    if (c > kClasses) return ::operator new (size, std::align_val_t{kGranule});
    Pool* pool = ThePool();
    if (!pool || pool->free[c].empty())
        return ::operator new (c* kGranule, std::align_val_t{kGranule});
    std::vector<void*>& list = pool->free[c];
    void* block = list.back();
    list.pop_back();
    VEXA_UNPOISON(block, c * kGranule);
    return block;
}

void GiveRoutineBlock(void* block, std::size_t size) noexcept {
    if (!block) return;
    const std::size_t c = ClassOf(size);
    Pool* pool = c <= kClasses ? ThePool() : nullptr;
    if (pool) {
        std::vector<void*>& list = pool->free[c];
        if (list.size() < kKeptPerClass) {
            try {
                list.push_back(block);
                VEXA_POISON(block, c * kGranule);
                return;
            } catch (...) {  // no room to keep it: let it go
            }
        }
    }
    ::operator delete (block, std::align_val_t{kGranule});
}

// --- a routine's block --------------------------------------------------------------------------

void* TakeRoutineFrame(std::size_t frameSize) {
    const std::size_t size = sizeof(RoutineSlot) + frameSize;
    auto* slot = new (TakeRoutineBlock(size)) RoutineSlot;
    slot->blockSize = static_cast<std::uint32_t>(size);
    return slot + 1;
}

void GiveRoutineFrame(void* frame, std::size_t) noexcept {
    RoutineSlot* slot = static_cast<RoutineSlot*>(frame) - 1;
    slot->frameAlive = false;
    // Until started the routine is its Routine object's alone; after, lists may still name it.
    if (!slot->started) FreeRoutineSlot(*slot);
}

void FreeRoutineSlot(RoutineSlot& slot) noexcept {
    const std::size_t size = slot.blockSize;
    slot.~RoutineSlot();
    GiveRoutineBlock(&slot, size);
}

}  // namespace engine::detail
