/*
 * Turns the rig from one horizontal input value per frame, gathered by GetAxisInput from the
 * listed stick axes and the optional action. Update hands that value to the snap or the smooth
 * turn, and both end in Turn, which changes the yaw. Snapping depends on previousInput_, the value
 * of the last frame that read input, so that holding the stick gives a single snap.
 */
#include "core/rig/player_rotation.h"

#include <cmath>

#include "core/input/input_bridge.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

using RotationMechanic = PlayerRotation::RotationMechanic;

VEXA_ENUM(RotationMechanic, {"Snap", 0}, {"Smooth", 1});

engine::WorldEvent<> PlayerRotation::OnBeforeRotate;
engine::WorldEvent<> PlayerRotation::OnAfterRotate;

VEXA_COMPONENT(PlayerRotation, engine::Behaviour) {
    type.Field("AllowInput", &PlayerRotation::AllowInput)
        .Doc("", "turning is read at all")
        .Field("inputAxis", &PlayerRotation::inputAxis)
        .Doc("", "stick axes whose horizontal part turns")
        .Field("RotateAction", &PlayerRotation::RotateAction)
        .Doc("", "optional 2-D action whose x turns")
        .Field("RotationType", &PlayerRotation::RotationType)
        .Doc("", "snap or smooth")
        .Field("SnapRotationAmount", &PlayerRotation::SnapRotationAmount)
        .Doc("deg", "size of one snap")
        .Field("SnapInputAmount", &PlayerRotation::SnapInputAmount)
        .Doc("", "designer setting kept in the data; the snap threshold does not use it")
        .Field("SmoothTurnSpeed", &PlayerRotation::SmoothTurnSpeed)
        .Doc("deg/s", "smooth turning rate")
        .Field("SmoothTurnMinInput", &PlayerRotation::SmoothTurnMinInput)
        .Doc("", "smallest input magnitude that turns smoothly");
}

// A turn action bound in the scene data by its own paths runs only while this component does.
void PlayerRotation::OnEnable() {
    RotateAction.EnableInline();
}

void PlayerRotation::OnDisable() {
    RotateAction.DisableInline();
}

void PlayerRotation::Update() {
    // While input is off previousInput_ keeps its value, so the first frame back is compared with
    // the stick as it was before.
    if (!AllowInput) return;
    axisInput_ = GetAxisInput();
    if (RotationType == RotationMechanic::Smooth) {
        DoSmoothRotation(axisInput_);
    } else {
        DoSnapRotation(axisInput_);
    }
    // Stored after the turn, since DoSnapRotation needs the older value to see a crossing.
    previousInput_ = axisInput_;
}

// Folds the sources into one value: a zero so far gives way to the next reading, and 0.3 followed
// by 0.6 gives 0.6.
float PlayerRotation::GetAxisInput() {
    float result = 0.0f;
    InputBridge* bridge = InputBridge::Instance();
    for (const InputAxis axis : inputAxis) {
        const float value = bridge->GetInputAxisValue(axis).x;
        if (result == 0.0f || (value != 0.0f && value > result)) result = value;
    }
    if (RotateAction.IsSet()) {
        if (engine::InputAction* action = RotateAction.Action()) {
            const float value = action->ReadValue<engine::Vector2>().x;
            if (result == 0.0f || (value != 0.0f && value > result)) result = value;
        }
    }
    return result;
}

void PlayerRotation::DoSnapRotation(float input) {
    rotationAmount_ = 0.0f;
    // Fires on the crossing: 0.05 then 0.4 snaps by +SnapRotationAmount, 0.4 then 0.9 does
    // nothing, and the stick must drop below 0.1 before it can snap right again.
    if (input >= 0.1f && previousInput_ < 0.1f) {
        rotationAmount_ = SnapRotationAmount;
    } else if (input <= -0.1f && previousInput_ > -0.1f) {
        rotationAmount_ = -SnapRotationAmount;
    }
    // Without a snap neither event is raised and the snap time stays.
    if (rotationAmount_ == 0.0f) return;
    OnBeforeRotate.Invoke();
    Turn(rotationAmount_);
    lastSnapTime_ = engine::Time::CurrentTime();
    OnAfterRotate.Invoke();
}

bool PlayerRotation::RecentlySnapTurned() {
    return engine::Time::CurrentTime() - lastSnapTime_ <= 0.1f;
}

void PlayerRotation::DoSmoothRotation(float input) {
    // At 40 deg/s, half input and a 0.02 s frame the turn is 0.4 degrees.
    rotationAmount_ = std::abs(input) >= SmoothTurnMinInput
                          ? SmoothTurnSpeed * input * engine::Time::DeltaTime()
                          : 0.0f;
    Turn(rotationAmount_);
}

void PlayerRotation::Turn(float degrees) {
    // Pitch and roll are written back as read.
    const engine::Vector3 euler = transform().EulerAngles();
    transform().SetEulerAngles(engine::Vector3(euler.x, euler.y + degrees, euler.z));
}

}  // namespace Vexa
