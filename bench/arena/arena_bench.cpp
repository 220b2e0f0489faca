// The combat arena as the runner plays it. A steady frame should allocate nothing: whatever a
// frame allocates is paid again 72 times a second, on a headset.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>

#include "apps/vexa/runner.h"
#include "bench/alloc_counter.h"

namespace {

constexpr long long kWarmUpFrames = 288;  // four seconds: the arena has settled
constexpr long long kSteadyFrames = 144;

// Heap allocations of a whole run of `frames` frames, loading included. Each run starts without
// a settings file, as reading one allocates too.
std::uint64_t AllocationsOfRun(long long frames, const std::filesystem::path& settings) {
    std::filesystem::remove(settings);
    vexa_app::RunOptions options;
    options.scene = "SceneCombatArena";
    options.frames = frames;
    options.quiet = true;
    options.settingsFile = settings.string();
    std::ostringstream out;
    std::ostringstream err;
    vexa_bench::StartCountingAllocations();
    vexa_app::Run(options, out, err);
    return vexa_bench::StopCountingAllocations();
}

// The runs are deterministic, so two that differ only in their length differ in exactly the
// allocations of the extra frames.
void BM_ArenaSteadyFrameAllocations(benchmark::State& state) {
    const auto settings = std::filesystem::temp_directory_path() / "vexa_bench_arena.json";
    // The process's first run also fills one-time caches.
    AllocationsOfRun(kWarmUpFrames + kSteadyFrames, settings);
    double perFrame = 0.0;
    for (auto _ : state) {
        const std::uint64_t settled = AllocationsOfRun(kWarmUpFrames, settings);
        const std::uint64_t longer = AllocationsOfRun(kWarmUpFrames + kSteadyFrames, settings);
        perFrame = (static_cast<double>(longer) - static_cast<double>(settled)) /
                   static_cast<double>(kSteadyFrames);
    }
    std::filesystem::remove(settings);
    state.counters["allocs_per_frame"] = perFrame;
}
BENCHMARK(BM_ArenaSteadyFrameAllocations)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
