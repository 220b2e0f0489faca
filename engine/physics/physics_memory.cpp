// Bullet's memory. Bullet allocates and frees small blocks as pairs, manifolds and its trees'
// nodes come and go (its bounding-volume trees keep one spare node each, its pools have a fixed
// size), so a crowd that keeps moving would reach the C library's allocator every frame. Its
// allocator is set here, before any Bullet object exists, to one that keeps freed blocks by size
// and hands them out again: once a fight has reached its busiest, its steps allocate nothing.
// Blocks go back to the C library only when they are large. Under AddressSanitizer the C
// library's allocator stays, so that a block used after Bullet freed it is still caught.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>

#include "engine/physics/bullet.h"

namespace engine::detail {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kRecycle = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kRecycle = false;
#else
constexpr bool kRecycle = true;
#endif
#else
constexpr bool kRecycle = true;
#endif

// What sits just before each block handed out: where its memory starts and its size class.
struct alignas(16) Header {
    void* start;
    std::uint32_t sizeClass;
};
static_assert(sizeof(Header) == 16);

constexpr std::uint32_t kDirect = ~0u;  // not kept: freed to the C library
constexpr int kClasses = 13;            // 32 bytes to 128 KiB, each twice the last
constexpr std::size_t kSmallest = 32;

struct FreeBlock {
    FreeBlock* next;
};

class Recycler {
public:
    void* Allocate(std::size_t size, std::size_t alignment) {
        const std::size_t need = size + sizeof(Header);
        if (alignment <= alignof(Header)) {
            const int c = ClassOf(need);
            if (c >= 0) {
                void* start = nullptr;
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    if (FreeBlock* b = free_[c]) {
                        free_[c] = b->next;
                        start = b;
                    }
                }
                if (!start) start = std::malloc(kSmallest << c);
                if (!start) return nullptr;
                return Stamp(start, static_cast<std::byte*>(start) + sizeof(Header),
                             static_cast<std::uint32_t>(c));
            }
        }
        void* start = std::malloc(need + alignment);
        if (!start) return nullptr;
        auto at = reinterpret_cast<std::uintptr_t>(start) + sizeof(Header);
        at = (at + alignment - 1) & ~(static_cast<std::uintptr_t>(alignment) - 1);
        return Stamp(start, reinterpret_cast<std::byte*>(at), kDirect);
    }

    void Free(void* p) {
        if (!p) return;
        const Header& h =
            *reinterpret_cast<const Header*>(static_cast<std::byte*>(p) - sizeof(Header));
        void* start = h.start;
        const std::uint32_t c = h.sizeClass;
        if (c == kDirect) {
            std::free(start);
            return;
        }
        auto* b = static_cast<FreeBlock*>(start);
        std::lock_guard<std::mutex> lock(mutex_);
        b->next = free_[c];
        free_[c] = b;
    }

private:
    static int ClassOf(std::size_t need) {
        std::size_t size = kSmallest;
        for (int c = 0; c < kClasses; ++c, size *= 2) {
            if (need <= size) return c;
        }
        return -1;
    }
    static void* Stamp(void* start, std::byte* payload, std::uint32_t sizeClass) {
        auto* h = reinterpret_cast<Header*>(payload - sizeof(Header));
        h->start = start;
        h->sizeClass = sizeClass;
        return payload;
    }

    std::mutex mutex_;
    FreeBlock* free_[kClasses] = {};
};

// Never destroyed: Bullet objects of other static objects may be freed after it would be.
Recycler& TheRecycler() {
    static Recycler* recycler = new Recycler();
    return *recycler;
}

void* AllocateForBullet(std::size_t size, int alignment) {
    return TheRecycler().Allocate(size, static_cast<std::size_t>(alignment > 0 ? alignment : 16));
}

void FreeForBullet(void* p) {
    TheRecycler().Free(p);
}

}  // namespace

// Set while the program starts, before anything can have asked Bullet for memory.
extern const bool kBulletAllocatorSet;
const bool kBulletAllocatorSet = [] {
    if (kRecycle) btAlignedAllocSetCustomAligned(&AllocateForBullet, &FreeForBullet);
    return kRecycle;
}();

}  // namespace engine::detail
