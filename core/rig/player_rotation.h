#pragma once

#include <cstdint>
#include <vector>

#include "core/input/input_types.h"
#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/core/world_local.h"
#include "engine/input/input_action.h"

namespace Vexa {

// Turns the rig it sits on about the vertical axis from a thumbstick: in fixed snaps, each
// wrapped in OnBeforeRotate and OnAfterRotate so held objects turn with the player, or smoothly
// at a set rate (no notices).
class PlayerRotation : public engine::Behaviour {
public:
    enum class RotationMechanic : std::int32_t { Snap = 0, Smooth = 1 };

    bool AllowInput = true;
    std::vector<InputAxis> inputAxis{InputAxis::RightThumbStickAxis};
    engine::InputActionProperty RotateAction;
    RotationMechanic RotationType = RotationMechanic::Snap;
    float SnapRotationAmount = 45.0f;
    float SnapInputAmount = 0.75f;  // kept for the data: the snap fires on crossing 0.1
    float SmoothTurnSpeed = 40.0f;  // degrees per second at full input
    float SmoothTurnMinInput = 0.1f;

    static engine::WorldEvent<> OnBeforeRotate;
    static engine::WorldEvent<> OnAfterRotate;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    virtual void DoSnapRotation(float input);
    virtual float GetAxisInput();
    // The last snap was 0.1 s ago or less.
    virtual bool RecentlySnapTurned();
    virtual void DoSmoothRotation(float input);

private:
    void Turn(float degrees);

    float lastSnapTime_ = -1.0e30f;  // never snapped
    float rotationAmount_ = 0.0f;
    float axisInput_ = 0.0f;
    float previousInput_ = 0.0f;
};

}  // namespace Vexa
