#pragma once

#include <cstdint>
#include <vector>

#include "core/input/input_types.h"
#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/world_local.h"
#include "engine/input/input_action.h"
#include "engine/math/math.h"

namespace engine {
class CharacterController;
class Collision;
class PhysicMaterial;
class Rigidbody;
class SphereCollider;
class Transform;
}  // namespace engine

namespace Vexa {

class VexaPlayerController;

enum class PlayerControllerType : std::int32_t { CharacterController = 0, Rigidbody = 1 };

// Walks the player with a thumbstick (or an input action): forward and sideways become a
// horizontal velocity in the direction the player faces, with sprint, jump and air control. It
// drives a character controller (moved every frame) or a rigid body (pushed every physics step).
//
// It is also the one door through which every rig component moves a character-controller rig
// (MoveCharacter(motion)): the body catching up under the headset, gravity, climbing and the
// like. Each such move is wrapped in OnBeforeMove and OnAfterMove, raised synchronously around
// the move, so held objects can travel with the player instead of being left behind.
class SmoothLocomotion : public engine::Behaviour {
public:
    PlayerControllerType ControllerType = PlayerControllerType::CharacterController;
    float MovementSpeed = 1.25f;
    float MovementForce = 500.0f;
    float MaxHorizontalVelocity = 5.0f;
    float MaxVerticalVelocity = 10.0f;
    float StepHeight = 0.1f;
    float MaxSlopeAngle = 45.0f;
    engine::Ref<engine::PhysicMaterial> MovementMaterial;
    engine::Ref<engine::PhysicMaterial> FrictionMaterial;
    float MovementDrag = 1.0f;
    float StaticDrag = 5.0f;
    float AirDrag = 1.0f;
    engine::Ref<engine::Transform> ForwardDirection;  // absent: the component's own transform
    bool AllowInput = true;
    bool UpdateMovement = true;
    std::vector<InputAxis> inputAxis{InputAxis::LeftThumbStickAxis};
    engine::InputActionProperty MoveAction;
    bool RequireAppFocus = true;
    float SprintSpeed = 1.5f;
    std::vector<ControllerBinding> SprintInput{ControllerBinding::None};
    engine::InputActionProperty SprintAction;
    float StrafeSpeed = 1.0f;
    float StrafeSprintSpeed = 1.25f;
    float JumpForce = 3.0f;
    std::vector<ControllerBinding> JumpInput{ControllerBinding::None};
    engine::InputActionProperty JumpAction;
    bool AirControl = true;
    float AirControlSpeed = 1.0f;

    // Published.
    float Magnitude = 0.0f;  // length of the last requested move, to thousandths
    int GroundContacts = 0;
    float SurfaceAngle = 0.0f;
    float SurfaceHeight = 0.0f;

    static engine::WorldEvent<> OnBeforeMove;
    static engine::WorldEvent<> OnAfterMove;

    virtual void CheckControllerReferences();
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;
    virtual void MoveRigidCharacter();
    virtual void MoveCharacter();
    virtual void EnableMovement() { UpdateMovement = true; }
    virtual void DisableMovement() { UpdateMovement = false; }
    virtual bool CheckJump();
    virtual engine::Vector2 GetMovementAxis();
    virtual bool IsGrounded();
    virtual void UpdateInputs();
    // A world-space displacement for this call (not a velocity); the zero vector is ignored.
    virtual void MoveCharacter(engine::Vector3 motion);
    virtual void SetupCharacterController();
    virtual void SetupRigidbodyPlayer();
    virtual bool CheckSprint();
    void Update() override;
    virtual void DoRigidBodyJump();

    void OnCollisionStay(const engine::Collision& collision) override;

    // This frame's inputs: sideways, jump, forward.
    engine::Vector3 Inputs() const { return {movementX_, movementY_, movementZ_}; }

private:
    engine::Transform& Forward() const;

    engine::Ref<VexaPlayerController> playerController_;
    engine::Ref<engine::CharacterController> characterController_;
    engine::Ref<engine::Rigidbody> rigid_;
    engine::Ref<engine::SphereCollider> footSphere_;
    float movementX_ = 0.0f;
    float movementY_ = 0.0f;
    float movementZ_ = 0.0f;
    float verticalSpeed_ = 0.0f;
    float lastJumpTime_ = -1.0e30f;  // never jumped
    bool setupComplete_ = false;
};

}  // namespace Vexa
