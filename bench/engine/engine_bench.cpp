// The cost of the engine's own frame: behaviours called per phase, routines resumed, objects
// copied from a template. Physics, input and the rest have their own suites.

#include <benchmark/benchmark.h>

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
