#include "bench/fight/fight_world.h"

#include <cmath>

#include "bench/arena_grunts.h"
#include "core/grab/grabbable.h"
#include "engine/core/debug.h"
#include "engine/input/input_script.h"
#include "engine/scene/content.h"
#include "engine/scene/instantiate.h"
#include "engine/xr/xr_runtime.h"

namespace vexa_bench {

namespace {

using engine::Quaternion;
using engine::Vector3;

// Headset and controllers as a headset reports them, the right hand closing on its box.
constexpr const char* kControllers = R"({
  "events": [
    {"frame": 0, "runtime": {"loadedDeviceName": "Oculus", "refreshRate": 72, "deviceActive": true}},
    {"frame": 0, "subsystem": {"modes": ["Device", "Floor"]}},
    {"frame": 0, "connect": "head", "preset": "Headset", "name": "Headset", "manufacturer": "Vexa"},
    {"frame": 0, "connect": "left", "preset": "LeftController", "name": "Left", "manufacturer": "Vexa"},
    {"frame": 0, "connect": "right", "preset": "RightController", "name": "Right", "manufacturer": "Vexa"},
    {"frame": 0, "device": "head", "set": {"userPresence": true}, "pose": {"position": [3, 1.65, 0]}},
    {"frame": 0, "device": "left", "pose": {"position": [2.7, 1.2, 0.3]}},
    {"frame": 0, "device": "right", "pose": {"position": [3.3, 1.2, 0.3]}},
    {"frame": 4, "device": "right", "set": {"grip": 1.0}}
  ]
})";

// Where the walk round the middle starts, and the head and hands about it.
const Vector3 kStart{3.0f, 0.0f, 0.0f};
const Vector3 kHead{0.0f, 1.65f, 0.0f};
const Vector3 kLeftHand{-0.3f, 1.2f, 0.3f};
const Vector3 kRightHand{0.3f, 1.2f, 0.3f};

engine::GameObject* Place(engine::World& world, const char* name, const Vector3& at) {
    engine::GameObject* original = engine::Content::Of(world).FindTemplate(name);
    return engine::Instantiate(*original, at, Quaternion::identity);
}

}  // namespace

FightWorld::FightWorld(int enemies) : world(std::make_unique<engine::World>(1)), enemies_(enemies) {
    // The log is not part of the frame's cost.
    quietSink_ = engine::Debug::AddSink([](const engine::LogEntry&) {});
    world->MakeCurrent();
    // The arena's own rig is the player: its body walks under the headset, its fists follow the
    // controllers, and the grunts chase it.
    LoadArena(*world);
    // The arena's right fist closes on it.
    box_ = Place(*world, "GrabBox", kStart + kRightHand)->GetComponent<Vexa::Grabbable>();
    box_->gameObject().SetName("HeldBox");
    for (int i = 0; i < kProps; ++i) {
        // A 10 x 5 grid of boxes on the floor, between the middle and the pillars.
        const float x = -4.5f + static_cast<float>(i % 10);
        const float z = 4.0f + static_cast<float>(i / 10) * 0.5f;
        Place(*world, "GrabBox", {x, 0.05f, z})->SetName("Prop");
    }
    engine::PlayInputScriptText(*world, kControllers, "fight controllers");

    PlaceGrunts(*world, enemies);
    auto& xr = engine::XRRuntime::Of(*world);
    for (int i = 0; i < kWarmUpFrames; ++i) {
        Frame();
        if (!head_) head_ = xr.GetDeviceAtXRNode(engine::XRNode::CenterEye).Id();
        if (!leftHand_) leftHand_ = xr.GetDeviceAtXRNode(engine::XRNode::LeftHand).Id();
        if (!rightHand_) rightHand_ = xr.GetDeviceAtXRNode(engine::XRNode::RightHand).Id();
    }
}

FightWorld::~FightWorld() {
    world.reset();
    engine::Debug::RemoveSink(quietSink_);
}

void FightWorld::Frame() {
    clock_ += kFrame;
    if (head_ && rightHand_) {
        // The player walks a circle of 3 m round the arena's middle in the room, the hands going
        // along in a slow sway, the held box with the right one.
        const Vector3 walk{3.0f * std::cos(clock_ * 0.4f), 0, 3.0f * std::sin(clock_ * 0.4f)};
        const Vector3 sway{0.1f * std::sin(clock_ * 2.0f), 0.05f * std::cos(clock_ * 3.0f), 0.0f};
        auto& xr = engine::XRRuntime::Of(*world);
        xr.SetPose(head_, walk + kHead, Quaternion::identity);
        xr.SetPose(leftHand_, walk + kLeftHand - sway, Quaternion::identity);
        xr.SetPose(rightHand_, walk + kRightHand + sway, Quaternion::identity);
    }
    world->Step(kFrame);
}

bool FightWorld::Intact() const {
    if (!box_ || !box_->BeingHeld) return false;
    int alive = 0;
    for (auto* ai : world->FindObjectsOfType<Vexa::VREnemyAI>()) alive += ai->IsActiveAndEnabled();
    return alive == enemies_;
}

}  // namespace vexa_bench
