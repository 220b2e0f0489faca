// What the input path costs per frame: the bridge's XR read with a headset and both controllers,
// and a whole input frame (runtime sampling, action sampling, the bridge's read and its notice).

#include <benchmark/benchmark.h>

#include "core/input/input_bridge.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/xr/xr_runtime.h"

namespace {

using C = engine::InputDeviceCharacteristics;
namespace Usages = engine::FeatureUsages;

struct Rig {
    engine::World world;
    engine::XRRuntime& runtime = engine::XRRuntime::Of(world);
    std::uint64_t left = 0, right = 0;
    Vexa::InputBridge* bridge = nullptr;

    Rig() {
        runtime.AddInputSubsystem();
        runtime.ConnectDevice(engine::XRDeviceDescription::Headset("Headset", "Vexa"));
        left = runtime.ConnectDevice(engine::XRDeviceDescription::Controller(C::Left, "Left"));
        right = runtime.ConnectDevice(engine::XRDeviceDescription::Controller(C::Right, "Right"));
        runtime.SetFeatureValue(left, Usages::grip, 0.6f);
        runtime.SetFeatureValue(right, Usages::trigger, 0.3f);
        runtime.SetFeatureValue(left, Usages::primary2DAxis, engine::Vector2{0.2f, -0.7f});
        runtime.ApplyPendingChanges();
        world.BeginBatch();
        bridge = world.CreateGameObject("InputBridge")->AddComponent<Vexa::InputBridge>();
        bridge->CheckFixedDeltaTime = false;
        world.EndBatch();
        world.Step(1.0f / 72.0f);
    }
};

void BM_UpdateXRInput(benchmark::State& state) {
    Rig rig;
    for (auto _ : state) {
        rig.bridge->UpdateXRInput();
        benchmark::DoNotOptimize(rig.bridge->LeftGrip);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_UpdateXRInput);

void BM_InputFrame(benchmark::State& state) {
    Rig rig;
    bool pressed = false;
    for (auto _ : state) {
        // A button that changes every frame keeps the edge paths busy.
        pressed = !pressed;
        rig.runtime.SetFeatureValue(rig.right, Usages::primaryButton, pressed);
        rig.world.Step(1.0f / 72.0f);
        benchmark::DoNotOptimize(rig.bridge->AButtonDown);
    }
}
BENCHMARK(BM_InputFrame);

}  // namespace
