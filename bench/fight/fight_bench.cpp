// What the whole game's fight costs a frame, and what it allocates once under way (see
// fight_world.h), with 8, 32 and 128 grunts. Runs on one core like the headset's game thread.

#include <benchmark/benchmark.h>

#include "bench/alloc_counter.h"
#include "bench/fight/fight_world.h"

namespace {

void BM_FightFrame(benchmark::State& state) {
    vexa_bench::FightWorld fight(static_cast<int>(state.range(0)));
    for (auto _ : state) fight.Frame();
    if (!fight.Intact()) state.SkipWithError("the fight fell apart (a hand let go, a grunt died)");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// A fixed ten seconds of fight after the warm-up: the crowd keeps closing in, so a frame costs
// more the longer the fight has run, and a count of frames left to the library would make a
// faster build look slower.
BENCHMARK(BM_FightFrame)->Arg(8)->Arg(32)->Arg(128)->Iterations(720)->Unit(benchmark::kMicrosecond);

// Heap allocations per frame of the fight once under way. A steady frame should allocate nothing:
// whatever it allocates is paid again 72 times a second.
void BM_FightSteadyFrameAllocations(benchmark::State& state) {
    constexpr int kFrames = 720;  // ten seconds of chasing and striking
    vexa_bench::FightWorld fight(static_cast<int>(state.range(0)));
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        vexa_bench::StartCountingAllocations();
        for (int i = 0; i < kFrames; ++i) fight.Frame();
        allocations = vexa_bench::StopCountingAllocations();
    }
    if (!fight.Intact()) state.SkipWithError("the fight fell apart (a hand let go, a grunt died)");
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / kFrames;
}
BENCHMARK(BM_FightSteadyFrameAllocations)
    ->Arg(8)
    ->Arg(32)
    ->Arg(128)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
