/*
 * Turns the speed of the player's hands into movement of a character controller. Each frame
 * UpdateVelocities asks which hands count and adds up their speeds in VelocitySum, and then
 * UpdateMovement walks along the chosen forward at that sum times SpeedModifier. The order
 * matters: the other way round, the body would move by the previous frame's hands.
 */
#include "core/rig/arm_swing_locomotion.h"

#include "core/input/input_bridge.h"
#include "engine/core/world.h"
#include "engine/physics/character_controller.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

VEXA_COMPONENT(ArmSwingLocomotion, engine::Behaviour) {
    type.Field("characterController", &ArmSwingLocomotion::characterController)
        .Doc("", "the body moved; empty: the first among the children")
        .Field("SpeedModifier", &ArmSwingLocomotion::SpeedModifier)
        .Doc("m per m", "body travel per metre of hand travel")
        .Field("ForwardDirection", &ArmSwingLocomotion::ForwardDirection)
        .Doc("", "whose forward is walked along, up and down included; empty: this object")
        .Field("MinInput", &ArmSwingLocomotion::MinInput)
        .Doc("m/s", "summed hand speed needed to move")
        .Field("MustBeHoldingLeftTrigger", &ArmSwingLocomotion::MustBeHoldingLeftTrigger)
        .Doc("", "the left hand counts only with its trigger at 0.1 or more")
        .Field("MustBeHoldingRightTrigger", &ArmSwingLocomotion::MustBeHoldingRightTrigger)
        .Doc("", "the right hand counts only with its trigger at 0.1 or more")
        .Field("MustBeHoldingLeftGrip", &ArmSwingLocomotion::MustBeHoldingLeftGrip)
        .Doc("", "the left hand counts only with its grip at 0.1 or more")
        .Field("MustBeHoldingRightGrip", &ArmSwingLocomotion::MustBeHoldingRightGrip)
        .Doc("", "the right hand counts only with its grip at 0.1 or more")
        .Field("VelocitySum", &ArmSwingLocomotion::VelocitySum)
        .Doc("m/s", "published: the counted hands' speeds added up");
}

void ArmSwingLocomotion::Start() {
    // A controller set in the scene wins; the search is only the fallback. If none is found,
    // UpdateMovement does nothing, but VelocitySum is still published.
    if (!characterController)
        characterController = GetComponentInChildren<engine::CharacterController>();
    if (!ForwardDirection) ForwardDirection = &transform();
}

void ArmSwingLocomotion::Update() {
    UpdateVelocities();
    UpdateMovement();
}

void ArmSwingLocomotion::UpdateVelocities() {
    const InputBridge* bridge = InputBridge::Instance();
    // Only the length of the velocity counts, so hands swinging in opposite directions add up
    // instead of cancelling out. A hand that is not ready, or a missing bridge, gives 0 rather
    // than the last speed, so the walk stops at once.
    leftSpeed_ = bridge && LeftInputReady()
                     ? bridge->GetControllerVelocity(ControllerHandSide::Left).Magnitude()
                     : 0.0f;
    rightSpeed_ = bridge && RightInputReady()
                      ? bridge->GetControllerVelocity(ControllerHandSide::Right).Magnitude()
                      : 0.0f;
    VelocitySum = leftSpeed_ + rightSpeed_;
}

void ArmSwingLocomotion::UpdateMovement() {
    // The sum must exceed MinInput, which filters out the small movements of resting hands. It is
    // a threshold and is not subtracted: just above 0.1 m/s the body already moves at about 0.5
    // m/s with a modifier of 5.
    if (!characterController || VelocitySum <= MinInput) return;
    // Falls back to this object if the direction is empty here, as when it was cleared after
    // Start.
    const engine::Transform& forward = ForwardDirection ? *ForwardDirection : transform();
    // Straight to the controller: a swing is the player's own walking, not a move held objects
    // need to be told about.
    characterController->Move(forward.Forward() * VelocitySum * SpeedModifier *
                              engine::Time::DeltaTime());
}

bool ArmSwingLocomotion::LeftInputReady() {
    const InputBridge* bridge = InputBridge::Instance();
    if (!bridge) return false;
    // A button blocks the hand only if it is required and below 0.1, so exactly 0.1 counts as
    // held. With both required, both must be held; with neither, the hand always counts.
    return !((MustBeHoldingLeftGrip && bridge->LeftGrip < 0.1f) ||
             (MustBeHoldingLeftTrigger && bridge->LeftTrigger < 0.1f));
}

bool ArmSwingLocomotion::RightInputReady() {
    const InputBridge* bridge = InputBridge::Instance();
    if (!bridge) return false;
    return !((MustBeHoldingRightGrip && bridge->RightGrip < 0.1f) ||
             (MustBeHoldingRightTrigger && bridge->RightTrigger < 0.1f));
}

}  // namespace Vexa
