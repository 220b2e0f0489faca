#pragma once

#include <cstddef>
#include <new>

namespace engine::detail {

// Routines come and go all game long (a hit's reaction, a flash, a delayed spawn), and each brings
// a coroutine frame and a record. Their blocks are kept per size once freed, so that starting a
// routine allocates only while the game's high-water mark of routines still rises.
void* TakeRoutineBlock(std::size_t size);
void GiveRoutineBlock(void* block, std::size_t size) noexcept;

// Hands std::allocate_shared the recycled blocks.
template <class T>
struct RoutineBlockAllocator {
    using value_type = T;
    RoutineBlockAllocator() = default;
    template <class U>
    RoutineBlockAllocator(const RoutineBlockAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(TakeRoutineBlock(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { GiveRoutineBlock(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const RoutineBlockAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace engine::detail
