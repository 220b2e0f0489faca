// What a frame of the framework's sample scene costs with its tour under way, what the same room
// costs with nobody moving, and what a frame allocates once nothing is being made. Runs on one
// core like the headset's game thread.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "bench/alloc_counter.h"
#include "engine/core/debug.h"
#include "engine/core/world.h"
#include "engine/input/input_script.h"
#include "engine/scene/content.h"
#include "engine/scene/scene_manager.h"
#include "engine/storage/settings_store.h"

namespace {

constexpr float kFrame = 1.0f / 72.0f;
// The tour walks to its first stop in these frames, and is over after this many.
constexpr int kTourStart = 19;
constexpr int kTourFrames = 9309;

// SceneSandbox as the runner plays it: the script's hardware on before the scene starts, the
// stored settings in memory, the log silenced (it is not the frame's cost).
struct SandboxWorld {
    explicit SandboxWorld(bool tour) : world(std::make_unique<engine::World>(0)) {
        quietSink_ = engine::Debug::AddSink([](const engine::LogEntry&) {});
        engine::SettingsStore::SetCurrent(std::make_shared<engine::SettingsStore>());
        world->MakeCurrent();
        if (tour) {
            engine::PlayInputScript(
                *world, engine::Content::DefaultFolder() / "input" / "SandboxTour.json", true);
        } else {
            engine::ConnectStandardHardware(*world);
        }
        engine::SceneManager::Of(*world).LoadNow("SceneSandbox");
    }
    ~SandboxWorld() {
        world.reset();
        engine::Debug::RemoveSink(quietSink_);
    }
    void Frame() { world->Step(kFrame); }

    std::unique_ptr<engine::World> world;

private:
    engine::SubscriptionId quietSink_ = 0;
};

// Every frame of the tour from its first stop to its end: the mean over the whole walk.
void BM_SandboxTourFrame(benchmark::State& state) {
    SandboxWorld sandbox(true);
    for (int i = 0; i < kTourStart; ++i) sandbox.Frame();
    for (auto _ : state) sandbox.Frame();
}
BENCHMARK(BM_SandboxTourFrame)
    ->Iterations(kTourFrames - kTourStart)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// The baseline: the same room for ten seconds with the player standing still. The gravity cubes
// spin, the platform rides its waypoints, the panels and hands update.
void BM_SandboxIdleFrame(benchmark::State& state) {
    SandboxWorld sandbox(false);
    for (int i = 0; i < 72; ++i) sandbox.Frame();
    for (auto _ : state) sandbox.Frame();
}
BENCHMARK(BM_SandboxIdleFrame)
    ->Iterations(720)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// Heap allocations, in every allocator, of each frame of the tour. A steady frame is one in which
// no object is made and no component added or removed (no shot, round, line, log text or grab
// point made, nothing destroyed); it should allocate nothing, since whatever it allocates is paid
// 72 times a second. The other frames are reported beside them. With VEXA_ALLOC_SITES set, each
// frame's allocation sites are followed by a line saying which kind of frame it was.
void BM_SandboxTourAllocations(benchmark::State& state) {
    double steadyFrames = 0, steadyAllocations = 0, allocatingSteadyFrames = 0, worstSteady = 0;
    double otherFrames = 0, otherAllocations = 0;
    const bool sites = std::getenv("VEXA_ALLOC_SITES") != nullptr;
    for (auto _ : state) {
        SandboxWorld sandbox(true);
        for (int i = 0; i < kTourStart; ++i) sandbox.Frame();
        for (int i = kTourStart; i < kTourFrames; ++i) {
            const std::uint64_t changes = sandbox.world->ComponentChanges();
            const std::size_t objects = sandbox.world->Objects().size();
            const engine::GameObject* newest = sandbox.world->Objects().back().get();
            vexa_bench::StartCountingAllocations();
            sandbox.Frame();
            const auto allocations = static_cast<double>(vexa_bench::StopCountingAllocations());
            const bool steady = sandbox.world->ComponentChanges() == changes &&
                                sandbox.world->Objects().size() == objects &&
                                sandbox.world->Objects().back().get() == newest;
            // With the allocation sites printed, say which kind of frame they belong to.
            if (sites) std::fprintf(stderr, "frame %d %s\n", i, steady ? "steady" : "other");
            if (steady) {
                ++steadyFrames;
                steadyAllocations += allocations;
                if (allocations > 0) ++allocatingSteadyFrames;
                worstSteady = std::max(worstSteady, allocations);
            } else {
                ++otherFrames;
                otherAllocations += allocations;
            }
        }
    }
    state.counters["steady_frames"] = steadyFrames;
    state.counters["allocs_per_steady_frame"] = steadyAllocations / std::max(1.0, steadyFrames);
    state.counters["steady_frames_allocating"] = allocatingSteadyFrames;
    state.counters["most_in_a_steady_frame"] = worstSteady;
    state.counters["other_frames"] = otherFrames;
    state.counters["allocs_per_other_frame"] = otherAllocations / std::max(1.0, otherFrames);
}
BENCHMARK(BM_SandboxTourAllocations)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
