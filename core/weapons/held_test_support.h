#pragma once

// Shared set-up of the held-weapon tests: a physics world stepping once per frame, both
// controllers connected (so haptic pulses are recorded), an input bridge whose values the tests
// write themselves, and hands that can hold things.

#include <cstdint>

#include "core/grab/grabber.h"
#include "core/input/input_bridge.h"
#include "engine/core/game_object.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/physics_test_support.h"
#include "engine/physics/rigidbody.h"
#include "engine/xr/xr_runtime.h"

namespace Vexa::testing {

class HeldWorld {
public:
    explicit HeldWorld(float rate = 72.0f) : world(rate) {
        world.MakeCurrent();
        auto& runtime = engine::XRRuntime::Of(world);
        using C = engine::InputDeviceCharacteristics;
        leftDevice = runtime.ConnectDevice(
            engine::XRDeviceDescription::Controller(C::Left, "Left Controller", "Vexa"));
        rightDevice = runtime.ConnectDevice(
            engine::XRDeviceDescription::Controller(C::Right, "Right Controller", "Vexa"));
        runtime.ApplyPendingChanges();
        input = InputBridge::Instance();
        input->SetEnabled(false);
    }

    // A hand with a kinematic body, as the rig's hands are.
    Grabber* Hand(ControllerHandSide side, const engine::Vector3& at) {
        engine::GameObject* go =
            world.Spawn(side == ControllerHandSide::Left ? "LeftHand" : "RightHand");
        go->transform().SetPosition(at);
        go->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
        go->AddComponent<engine::ConfigurableJoint>();
        auto* g = go->AddComponent<Grabber>();
        g->HandSide = side;
        return g;
    }
    // Pulses the given hand's controller received so far.
    int Pulses(ControllerHandSide side) {
        const std::uint64_t device = side == ControllerHandSide::Left ? leftDevice : rightDevice;
        int n = 0;
        for (const auto& impulse : engine::XRRuntime::Of(world).Impulses())
            if (impulse.device == device) ++n;
        return n;
    }

    engine::testing::PhysicsTestWorld world;
    std::uint64_t leftDevice = 0;
    std::uint64_t rightDevice = 0;
    InputBridge* input = nullptr;
};

}  // namespace Vexa::testing
