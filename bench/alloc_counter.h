#pragma once

#include <cstdint>

// Counts the program's heap allocations while counting is on. Linking alloc_counter.cpp into a
// benchmark puts counting versions of malloc, calloc, realloc and the aligned allocations in
// front of the C library's, so every allocator is counted: operator new (which comes down to
// malloc) and the libraries that call malloc themselves, Bullet and Detour among them.
namespace vexa_bench {

void StartCountingAllocations();
// Stops counting; the allocations since the matching start.
std::uint64_t StopCountingAllocations();

}  // namespace vexa_bench
