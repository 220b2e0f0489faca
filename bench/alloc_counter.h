#pragma once

#include <cstdint>

// Counts the program's heap allocations while counting is on. Linking alloc_counter.cpp into a
// benchmark replaces the global operator new and delete with ones that count and forward to
// malloc and free.
namespace vexa_bench {

void StartCountingAllocations();
// Stops counting; the allocations since the matching start.
std::uint64_t StopCountingAllocations();

}  // namespace vexa_bench
