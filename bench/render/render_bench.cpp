// What the render state and the tracked poses cost: finding the main camera among many, asking a
// renderer whether any camera sees it, and a frame of tracked-pose drivers following a tracker.

#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/world.h"
#include "engine/input/tracked_pose_driver.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/xr/xr_runtime.h"

namespace {

using C = engine::InputDeviceCharacteristics;

// `count` cameras of which only the last is the main one, so Main walks them all.
void BM_MainCamera(benchmark::State& state) {
    engine::World world;
    world.MakeCurrent();
    const auto count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        engine::GameObject* go = world.CreateGameObject("Camera");
        if (i == count - 1) go->SetTag("MainCamera");
        go->AddComponent<engine::Camera>();
    }
    for (auto _ : state) benchmark::DoNotOptimize(engine::Camera::Main());
}
BENCHMARK(BM_MainCamera)->Arg(8)->Arg(32)->Arg(128);

// One renderer out of every camera's view, so every frustum is tried.
void BM_IsVisible(benchmark::State& state) {
    engine::World world;
    world.MakeCurrent();
    for (int i = 0; i < state.range(0); ++i)
        world.CreateGameObject("Camera")->AddComponent<engine::Camera>();
    auto box = engine::Mesh::CreateBox(engine::Vector3::one);
    engine::GameObject* crate = world.CreateGameObject("Crate");
    crate->transform().SetPosition({0, 0, -10});
    crate->AddComponent<engine::MeshFilter>()->sharedMesh = box.get();
    auto* renderer = crate->AddComponent<engine::MeshRenderer>();
    for (auto _ : state) benchmark::DoNotOptimize(renderer->IsVisible());
}
BENCHMARK(BM_IsVisible)->Arg(8)->Arg(32)->Arg(128);

// A frame of `count` drivers, half on a foot tracker's pose actions and half on the headset node.
void BM_TrackedPoseFrame(benchmark::State& state) {
    engine::World world;
    world.MakeCurrent();
    engine::XRRuntime& runtime = engine::XRRuntime::Of(world);
    const auto tracker = runtime.ConnectDevice(engine::XRDeviceDescription::Tracker(C::Left));
    runtime.ConnectDevice(engine::XRDeviceDescription::Headset());
    runtime.ApplyPendingChanges();
    for (int i = 0; i < state.range(0); ++i) {
        auto* driver = world.CreateGameObject("Tracked")->AddComponent<engine::TrackedPoseDriver>();
        if (i % 2 == 0) {
            driver->SetEnabled(false);
            driver->positionAction.bindings = {"<XRTracker>{LeftFoot}/devicePosition"};
            driver->rotationAction.bindings = {"<XRTracker>{LeftFoot}/deviceRotation"};
            driver->SetEnabled(true);
        }
    }
    float x = 0.0f;
    for (auto _ : state) {
        x += 0.001f;
        runtime.SetPose(tracker, {x, 0.05f, 0.3f}, engine::Quaternion::Euler(0, x, 0));
        world.Step(1.0f / 72.0f);
    }
}
BENCHMARK(BM_TrackedPoseFrame)->Arg(8)->Arg(32)->Arg(128);

}  // namespace
