// Loading designer data: a scene file of many objects and an input script of many events, from
// the file on disk to awake objects (or a queued script). Both grow with the length of one list,
// so the figures at 10k, 100k and 1M show whether a load stays linear. A chain of templates, each
// placing the next, shows the same for templates placed inside templates, loaded and copied.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/alloc_counter.h"
#include "engine/core/world.h"
#include "engine/input/input_script.h"
#include "engine/scene/content.h"
#include "engine/scene/instantiate.h"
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

// Points at the object a template's data names.
class Link : public Behaviour {
public:
    Ref<GameObject> target;
};

VEXA_COMPONENT(Link, Behaviour) {
    type.Field("target", &Link::target);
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

// "T<i>", built without `"T" + ...`, which GCC 12 at -O3 mistakes for an overlapping copy.
std::string TemplateName(long long i) {
    std::string name = std::to_string(i);
    name.insert(name.begin(), 'T');
    return name;
}

// Templates T0..T(count-1) in a folder of their own: each places the next as its root and adds a
// child that points back at that root.
class TemplateChain {
public:
    explicit TemplateChain(long long count)
        : folder_(fs::temp_directory_path() / ("vexa-bench-chain-" + TemplateName(count))) {
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "templates");
        for (long long i = 0; i < count; ++i) {
            std::ofstream file(folder_ / "templates" / (TemplateName(i) + ".json"));
            file << "{\"name\": \"T" << i << '"';
            if (i + 1 < count) file << ", \"template\": \"T" << i + 1 << '"';
            file << ", \"children\": [{\"name\": \"Own\", \"components\": [{\"type\": "
                    "\"Link\", \"target\": \"../\"}]}]}";
        }
    }
    ~TemplateChain() {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    const fs::path& Folder() const { return folder_; }

private:
    fs::path folder_;
};

// Loads the chain from its far end (so no load waits on more than one other) and makes one copy
// of its first template; reports the objects the loaded templates hold.
void BM_LoadAndCopyTemplateChain(benchmark::State& state) {
    const long long count = state.range(0);
    const TemplateChain chain(count);
    std::size_t held = 0;
    std::string refused;
    LoadIntoFreshWorlds(state, [&](World& world) {
        Content& content = Content::Of(world);
        content.SetFolders({chain.Folder()});
        try {
            GameObject* first = nullptr;
            for (long long i = count - 1; i >= 0; --i)
                first = content.FindTemplate(TemplateName(i));
            benchmark::DoNotOptimize(Instantiate(*first));
        } catch (const std::exception& e) {
            refused = e.what();
        }
        held = content.TemplateObjects();
    });
    if (!refused.empty()) state.SkipWithError(refused.c_str());
    state.counters["held_objects"] = static_cast<double>(held);
}

// Ten thousand to a million entries, timed by the clock and by the process's CPU alike.
void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(10'000)->Arg(100'000)->Arg(1'000'000);
    b->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
}
BENCHMARK(BM_LoadSceneFile)->Apply(Sizes);
BENCHMARK(BM_LoadInputScript)->Apply(Sizes);
BENCHMARK(BM_LoadAndCopyTemplateChain)
    ->Arg(100)
    ->Arg(400)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace
