// The cost of the engine's own frame: behaviours called per phase, routines resumed, objects
// copied from a template. Physics, input and the rest have their own suites.

#include <benchmark/benchmark.h>

#include <coroutine>
#include <vector>

#include "engine/core/world.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/type_registry.h"

namespace {

using namespace engine;

class Spinner : public Behaviour {
public:
    float speed = 90.0f;
    void Update() override { transform().Rotate(Vector3::up, speed * Time::DeltaTime()); }
};

class Pulser : public Behaviour {
public:
    int beats = 0;
    void Start() override { StartRoutine(Beat()); }
    Routine Beat() {
        for (;;) {
            ++beats;
            co_await WaitForNextFrame();
        }
    }
};

VEXA_COMPONENT(Spinner, Behaviour) {
    type.Field("speed", &Spinner::speed);
}
VEXA_COMPONENT(Pulser, Behaviour) {}

// One frame of a thousand spinning objects.
void BM_FrameOfUpdates(benchmark::State& state) {
    World world;
    for (int i = 0; i < state.range(0); ++i) world.CreateGameObject("S")->AddComponent<Spinner>();
    world.Step(1.0f / 72.0f);
    for (auto _ : state) world.Step(1.0f / 72.0f);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameOfUpdates)->Arg(1000);

// One frame of a thousand routines waiting a frame each.
void BM_FrameOfRoutines(benchmark::State& state) {
    World world;
    for (int i = 0; i < state.range(0); ++i) world.CreateGameObject("P")->AddComponent<Pulser>();
    world.Step(1.0f / 72.0f);
    for (auto _ : state) world.Step(1.0f / 72.0f);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameOfRoutines)->Arg(1000);

// The floor for the two above: resuming a coroutine that does nothing but suspend again.
struct Bare {
    struct promise_type {
        Bare get_return_object() { return Bare{Handle::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() {}
    };
    using Handle = std::coroutine_handle<promise_type>;
    Handle handle;
};

Bare Counting(int& count) {
    for (;;) {
        ++count;
        co_await std::suspend_always{};
    }
}

void BM_BareCoroutineResume(benchmark::State& state) {
    int count = 0;
    Bare bare = Counting(count);
    for (auto _ : state) bare.handle.resume();
    bare.handle.destroy();
    benchmark::DoNotOptimize(count);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareCoroutineResume);

// The same floor for many routines: a thousand frames resumed in turn, each counting on its own,
// so the memory a frame of routines walks is part of the figure.
void BM_BareCoroutinesResume(benchmark::State& state) {
    std::vector<int> counts(static_cast<std::size_t>(state.range(0)));
    std::vector<Bare> bares;
    for (int& count : counts) bares.push_back(Counting(count));
    for (auto _ : state) {
        for (Bare& bare : bares) bare.handle.resume();
    }
    for (Bare& bare : bares) bare.handle.destroy();
    benchmark::DoNotOptimize(counts.data());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BareCoroutinesResume)->Arg(1000);

// A routine doing just what the bare coroutines above do, counting in a slot of one shared list,
// so the difference between the two is what resuming through the world costs.
class Counter : public Behaviour {
public:
    int* count = nullptr;
    void Start() override { StartRoutine(Count(*count)); }
    // Given its slot, as the bare ones are, so the frame holds all it needs.
    static Routine Count(int& slot) {
        for (;;) {
            ++slot;
            co_await WaitForNextFrame();
        }
    }
};
VEXA_COMPONENT(Counter, Behaviour) {}

// One frame of a thousand such routines, for the ratio to BM_BareCoroutinesResume/1000.
void BM_RoutineResume(benchmark::State& state) {
    std::vector<int> counts(static_cast<std::size_t>(state.range(0)));
    World world;
    for (int& count : counts) world.CreateGameObject("C")->AddComponent<Counter>()->count = &count;
    world.Step(1.0f / 72.0f);
    for (auto _ : state) world.Step(1.0f / 72.0f);
    benchmark::DoNotOptimize(counts.data());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RoutineResume)->Arg(1000);

class Sleeper : public Behaviour {
public:
    void Start() override { StartRoutine(Sleep()); }
    Routine Sleep() {
        for (;;) co_await WaitForSeconds(1000.0f);
    }
};
VEXA_COMPONENT(Sleeper, Behaviour) {}

// A frame where a thousand routines sleep and ten are due: the sleepers should cost nothing.
void BM_FrameOfSleepingRoutines(benchmark::State& state) {
    World world;
    for (int i = 0; i < state.range(0); ++i) world.CreateGameObject("Z")->AddComponent<Sleeper>();
    for (int i = 0; i < 10; ++i) world.CreateGameObject("P")->AddComponent<Pulser>();
    world.Step(1.0f / 72.0f);
    for (auto _ : state) world.Step(1.0f / 72.0f);
    state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(BM_FrameOfSleepingRoutines)->Arg(1000);

// Copying a small hierarchy with fields, then sweeping it away.
void BM_InstantiateAndDestroy(benchmark::State& state) {
    World world;
    SceneManager::Of(world).LoadFromText(R"({"objects": [{"name": "Orb",
        "components": [{"type": "Spinner", "speed": 45}],
        "children": [{"name": "A", "components": [{"type": "Spinner"}]},
                     {"name": "B", "children": [{"name": "C"}]}]}]})");
    GameObject* original = GameObject::Find("Orb");
    for (auto _ : state) {
        GameObject* copy = Instantiate(*original, Vector3::zero, Quaternion::identity);
        Object::Destroy(copy);
        world.Sweep();
    }
}
BENCHMARK(BM_InstantiateAndDestroy);

}  // namespace
