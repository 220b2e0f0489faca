/*
 * Connects a headset and two controllers to the simulated input first and loads the scene
 * afterwards, so the scene's objects start with the devices already there. The public device ids
 * let a test go on feeding inputs after that. The component accessors search again on each call
 * and dereference the result unchecked, so they hold only for a rig template that carries these
 * components and this child path.
 */
#pragma once

// A small world for the rig's tests: a floor, the input bridge and the content's player rig, with
// the simulated headset worn (or not) and the rig's parts at hand.

#include <string>

#include "core/input/bridge_test_support.h"
#include "core/rig/player_gravity.h"
#include "core/rig/player_rotation.h"
#include "core/rig/player_teleport.h"
#include "core/rig/screen_fader.h"
#include "core/rig/smooth_locomotion.h"
#include "core/rig/vexa_player_controller.h"
#include "engine/core/game_object.h"
#include "engine/physics/character_controller.h"

namespace Vexa::testing {

class RigWorld : public BridgeWorld {
public:
    std::uint64_t head = 0;
    std::uint64_t left = 0;
    std::uint64_t right = 0;
    engine::GameObject* rig = nullptr;

    // `extra` adds objects to the scene (JSON objects, comma first).
    explicit RigWorld(bool headsetWorn = true, const std::string& extra = "") {
        head = Connect(engine::XRDeviceDescription::Headset());
        Set(head, Usages::userPresence, headsetWorn);
        Set(head, Usages::devicePosition, engine::Vector3(0.0f, 1.7f, 0.0f));
        left = ConnectLeft();
        right = ConnectRight();
        // The floor box is 1 m thick and centred at y = -0.5, so its top lies at y = 0 and a
        // height reads directly as metres above the floor.
        world.Load(R"({"objects": [
            {"name": "InputBridge", "components": [{"type": "InputBridge"}]},
            {"name": "Floor", "position": [0, -0.5, 0],
             "components": [{"type": "BoxCollider", "size": [60, 1, 60]}]},
            {"name": "PlayerRig", "template": "PlayerRig", "position": [0, 1.1, 0]})" +
                   extra + "]}");
        rig = world.FindObject("PlayerRig");
    }

    VexaPlayerController& Controller() const { return *rig->GetComponent<VexaPlayerController>(); }
    engine::CharacterController& Body() const {
        return *rig->GetComponent<engine::CharacterController>();
    }
    SmoothLocomotion& Locomotion() const { return *rig->GetComponent<SmoothLocomotion>(); }
    PlayerRotation& Rotation() const { return *rig->GetComponent<PlayerRotation>(); }
    PlayerTeleport& Teleport() const { return *rig->GetComponent<PlayerTeleport>(); }
    PlayerGravity& Gravity() const { return *rig->GetComponent<PlayerGravity>(); }
    ScreenFader& Fader() const {
        return *world.Find<ScreenFader>("PlayerRig/CameraRig/TrackingSpace/CenterEyeAnchor");
    }
    engine::Transform& CameraRig() const { return *Controller().CameraRig; }
    // World height of the body's lowest point: with the rig at y = 1.1, a centre at 0 and a height
    // of 2, it is 0.1. This holds while the rig is upright and unscaled.
    float Bottom() const {
        return rig->transform().Position().y + Body().Center().y - Body().Height() / 2.0f;
    }
};

}  // namespace Vexa::testing
