#pragma once

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/math/math.h"

namespace engine {
class CharacterController;
class Rigidbody;
class Transform;
}  // namespace engine

namespace Vexa {

class Climbable;
class Grabber;
class PlayerGravity;
class SmoothLocomotion;

// Climbing by holding climbable objects. Climbables register each hand that grabs them and
// remove it when it lets go; while at least one registered hand holds on, smooth movement and
// gravity are off and, late in every frame, the rig moves by the opposite of the holding hand's
// motion plus the motion of the held point (a handhold that itself moves carries the player).
// The rig controller reads whether the player hangs on something and the capsule sizes it keeps
// while climbing.
class PlayerClimbing : public engine::Behaviour {
public:
    // The controllers whose motion drives the climb.
    engine::Ref<engine::Transform> LeftControllerTransform;
    engine::Ref<engine::Transform> RightControllerTransform;
    float ClimbingCapsuleHeight = 0.5f;    // metres, while climbing (and while seated)
    float ClimbingCapsuleCenter = -0.25f;  // metres, centre height used by the rig controller
    bool ApplyHapticsOnGrab = true;
    float VibrateFrequency = 0.3f;
    float VibrateAmplitude = 0.1f;
    float VibrateDuration = 0.1f;  // seconds
    // Published: a climbable is held this frame.
    bool GrippingClimbable = false;
    // Rigid-body rig: gain from the hand's offset to the body's velocity.
    float ClimbingVelocity = 2000.0f;

    void Start() override;
    void LateUpdate() override;

    // --- overridable operations, in slot order ---
    virtual void AddClimber(Climbable* climbable, Grabber* grabber);
    virtual void UpdateClimbing();
    virtual void RemoveClimber(Grabber* grabber);
    virtual bool GrippingAtLeastOneClimbable();

    void OnGrabbedClimbable();
    void OnReleasedClimbable();
    // The rig is a rigid body moved by smooth locomotion.
    bool IsRigidbodyPlayer();
    const std::vector<engine::Ref<Grabber>>& Climbers() const { return climbers_; }

private:
    void FindReferences();
    void MoveRigidbodyPlayer();
    engine::Transform* ControllerOf(const Grabber& grabber) const;

    std::vector<engine::Ref<Grabber>> climbers_;
    bool wasGrippingClimbable_ = false;
    engine::Ref<engine::CharacterController> characterController_;
    engine::Ref<SmoothLocomotion> smoothLocomotion_;
    engine::Ref<PlayerGravity> playerGravity_;
    engine::Ref<engine::Rigidbody> rigid_;
    bool rigidbodyPlayerKnown_ = false;
    bool rigidbodyPlayer_ = false;
    engine::Vector3 moveDirection_;
    engine::Vector3 previousLeftControllerPosition_;
    engine::Vector3 previousRightControllerPosition_;
    engine::Vector3 controllerMoveAmount_;
    bool referencesFound_ = false;
};

}  // namespace Vexa
