#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/layers.h"
#include "engine/core/object.h"
#include "engine/math/math.h"
#include "engine/physics/physics_types.h"

namespace engine {
class CapsuleCollider;
class CharacterController;
class Rigidbody;
class Transform;
}  // namespace engine

namespace Vexa {

class PlayerClimbing;
class PlayerTeleport;
class SmoothLocomotion;

// The heart of the player rig. Every frame it keeps the body (a character controller, or a rigid
// body with a capsule collider) standing under the headset and as tall as the headset is high,
// places the camera rig on top of it and turns the body with the head; every physics step it
// measures the distance to the ground and returns the player to the start when the body leaves
// the allowed height band. It can also attach the player to a seat.
//
// The camera rig and the tracking space hang below the body's object. After each catch-up move
// or turn of the body they are put back at their former world pose, so the view never jumps.
class VexaPlayerController : public engine::Behaviour {
public:
    bool MoveCharacterWithCamera = true;
    bool RotateCharacterWithCamera = true;
    bool ResizeCharacterHeightWithCamera = true;
    engine::Ref<engine::Transform> TrackingSpace;
    engine::Ref<engine::Transform> CameraRig;
    engine::Ref<engine::Transform> CenterEyeAnchor;
    engine::LayerMask GroundedLayers;
    float DistanceFromGround = 0.0f;        // published, every physics step
    float DistanceFromGroundOffset = 0.0f;  // set by smooth locomotion's set-up
    float MinimumCapsuleHeight = 0.4f;
    float MaximumCapsuleHeight = 3.0f;
    float LastTeleportTime = 0.0f;
    float CharacterControllerYOffset = -0.025f;
    float CameraHeight = 0.0f;  // published: the headset camera's local height
    bool ElevateCameraIfNoHMDPresent = true;
    float ElevateCameraHeight = 1.65f;
    float MinElevation = -6000.0f;
    float MaxElevation = 6000.0f;
    float LastPlayerMoveTime = 0.0f;
    float SphereColliderRadius = 0.08f;

    // The controller of the rig tagged "Player" (the first among its children, itself
    // included), else the first one in the scene; nullptr when there is none.
    static VexaPlayerController* Find();

    void Start() override;
    void Update() override;
    void FixedUpdate() override;

    virtual void UpdateCharacterHeight();
    virtual void CheckPlayerElevationRespawn();
    virtual void CheckRigidbodyCapsuleMove(engine::Vector3 target);
    virtual void CheckCharacterCollisionMove();
    virtual void RotateTrackingSpaceToCamera();
    virtual void UpdateDistanceFromGround();
    virtual void UpdateCameraRigPosition();
    virtual void UpdateCameraHeight();
    virtual void OnClimbingChange() {}
    // Ground contact of the character controller, or at most 7 mm above the ground.
    virtual bool IsGrounded();

    void AttachPlayerToSeat(engine::Transform* seat);
    void DetachPlayerFromSeat(engine::Transform* exitPoint);
    void MovePlayerWithSeat();

    // How much of the camera rig's local height is the raise for a missing headset (0 while a
    // headset is worn): what the teleport takes off before it sets the landing height.
    float CameraElevationApplied() const { return cameraElevationApplied_; }
    const engine::Vector3& InitialPosition() const { return initialPosition_; }
    bool IsSeated() const { return seated_; }

private:
    void FindReferences();
    bool HeadsetWorn() const;

    engine::Ref<engine::CharacterController> characterController_;
    engine::Ref<engine::Rigidbody> rigid_;
    engine::Ref<engine::CapsuleCollider> capsule_;
    engine::Ref<SmoothLocomotion> smoothLocomotion_;
    engine::Ref<PlayerTeleport> teleport_;
    engine::Ref<PlayerClimbing> climbing_;
    bool isClimbing_ = false;
    engine::RaycastHit groundHit_;
    engine::Ref<engine::Transform> mainCamera_;
    engine::Vector3 initialPosition_;
    engine::Vector3 lastRigidTarget_;
    float cameraElevationApplied_ = 0.0f;

    bool seated_ = false;
    engine::Ref<engine::Transform> seat_;
    engine::Ref<engine::Transform> parentBeforeSeat_;
    bool locomotionWasEnabled_ = false;
    bool teleportWasEnabled_ = false;
};

}  // namespace Vexa
