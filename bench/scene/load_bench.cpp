// Loading designer data: a scene file of many objects and an input script of many events, from
// the file on disk to awake objects (or a queued script). Both grow with the length of one list,
// so the figures at 10k, 100k and 1M show whether a load stays linear.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/alloc_counter.h"
#include "engine/core/world.h"
#include "engine/input/input_script.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/type_registry.h"

namespace {

using namespace engine;
namespace fs = std::filesystem;

class Drifter : public Behaviour {
public:
    float speed = 1.0f;
};

VEXA_COMPONENT(Drifter, Behaviour) {
    type.Field("speed", &Drifter::speed);
}

// A file in the temporary folder for the length of one benchmark.
class TempFile {
public:
    TempFile(const std::string& name, const std::string& text)
        : path_(fs::temp_directory_path() / name) {
        std::ofstream(path_, std::ios::binary) << text;
    }
    ~TempFile() {
        std::error_code ignored;
        fs::remove(path_, ignored);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// A flat scene of `count` objects, each placed and carrying one component with a field.
std::string SceneText(long long count) {
    std::string text = "{\"name\": \"Crowd\", \"objects\": [\n";
    for (long long i = 0; i < count; ++i) {
        if (i) text += ",\n";
        text += "{\"name\": \"Object " + std::to_string(i) + "\", \"position\": [" +
                std::to_string(i % 100) + ", 0, " + std::to_string(i / 100) +
                "], \"components\": [{\"type\": \"Drifter\", \"speed\": 2.5}]}";
    }
    text += "\n]}\n";
    return text;
}

// A script of `count` key presses and releases on alternate frames.
std::string ScriptText(long long count) {
    std::string text = "{\"events\": [\n";
    for (long long i = 0; i < count; ++i) {
        if (i) text += ",\n";
        text += "{\"frame\": " + std::to_string(i) + ", \"" + (i % 2 ? "keyUp" : "keyDown") +
                "\": \"Space\"}";
    }
    text += "\n]}\n";
    return text;
}

// Times `load` in a fresh world each iteration; making and freeing the world are not counted.
// Reports the heap allocations per entry loaded, counted in operator new: a load reaches neither
// physics nor navigation, the libraries that allocate with malloc.
template <class Load>
void LoadIntoFreshWorlds(benchmark::State& state, Load load) {
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<World>();
        world->MakeCurrent();
        state.ResumeTiming();
        vexa_bench::StartCountingAllocations();
        load(*world);
        allocations += vexa_bench::StopCountingAllocations();
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["allocs_per_entry"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations() * state.range(0));
}

void BM_LoadSceneFile(benchmark::State& state) {
    const TempFile file("vexa-bench-crowd.json", SceneText(state.range(0)));
    LoadIntoFreshWorlds(state, [&file](World& world) {
        benchmark::DoNotOptimize(SceneManager::Of(world).LoadNow(file.Path().string()).handle);
    });
}

void BM_LoadInputScript(benchmark::State& state) {
    const TempFile file("vexa-bench-script.json", ScriptText(state.range(0)));
    LoadIntoFreshWorlds(state, [&file](World& world) { PlayInputScript(world, file.Path()); });
}

// Ten thousand to a million entries, timed by the clock and by the process's CPU alike.
void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(10'000)->Arg(100'000)->Arg(1'000'000);
    b->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
}
BENCHMARK(BM_LoadSceneFile)->Apply(Sizes);
BENCHMARK(BM_LoadInputScript)->Apply(Sizes);

}  // namespace
