/*
 * Keeps one body in step with the headset, taking the character controller if there is one, else
 * the rigid body with its capsule, else the plain transform. The steps in Update pass their
 * results on through the body's height and centre, CameraHeight and isClimbing_, so their order
 * matters: the capsule is sized, the rig is placed from it, climbing may shrink it, and only then
 * is the body moved and turned. The physics step refreshes DistanceFromGround, which IsGrounded
 * reads between steps. While seated, the seat's position is applied last in both loops and so
 * overrides the other moves.
 */
#include "core/rig/vexa_player_controller.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/input/input_bridge.h"
#include "core/rig/player_climbing.h"
#include "core/rig/player_teleport.h"
#include "core/rig/smooth_locomotion.h"
#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

using engine::Quaternion;
using engine::Vector3;

VEXA_COMPONENT(VexaPlayerController, engine::Behaviour) {
    type.Field("MoveCharacterWithCamera", &VexaPlayerController::MoveCharacterWithCamera)
        .Doc("", "move the body under the headset every frame")
        .Field("RotateCharacterWithCamera", &VexaPlayerController::RotateCharacterWithCamera)
        .Doc("", "turn the body to the headset's yaw every frame")
        .Field("ResizeCharacterHeightWithCamera",
               &VexaPlayerController::ResizeCharacterHeightWithCamera)
        .Doc("", "size the capsule to the headset's height every frame")
        .Field("TrackingSpace", &VexaPlayerController::TrackingSpace)
        .Doc("", "tracking-space transform; its world pose is kept while the body turns")
        .Field("CameraRig", &VexaPlayerController::CameraRig)
        .Doc("", "the camera rig; its local height is set every frame")
        .Field("CenterEyeAnchor", &VexaPlayerController::CenterEyeAnchor)
        .Doc("", "the headset camera")
        .Field("GroundedLayers", &VexaPlayerController::GroundedLayers)
        .Doc("", "layers that count as ground for the ground ray and the rigid-body move test")
        .Field("DistanceFromGround", &VexaPlayerController::DistanceFromGround)
        .Doc("m",
             "published: distance from the body's bottom to the ground, written every physics step")
        .Field("DistanceFromGroundOffset", &VexaPlayerController::DistanceFromGroundOffset)
        .Doc("m", "subtracted from the measured distance; set by smooth locomotion's set-up")
        .Field("MinimumCapsuleHeight", &VexaPlayerController::MinimumCapsuleHeight)
        .Doc("m", "lower bound of the capsule height")
        .Field("MaximumCapsuleHeight", &VexaPlayerController::MaximumCapsuleHeight)
        .Doc("m", "upper bound of the capsule height")
        .Field("LastTeleportTime", &VexaPlayerController::LastTeleportTime)
        .Doc("s", "written by the teleport while aiming and after each teleport")
        .Field("CharacterControllerYOffset", &VexaPlayerController::CharacterControllerYOffset)
        .Doc("m",
             "added to the headset height when sizing the capsule and placing the camera rig; "
             "changed by the height calibration of the set-up scenes")
        .Field("CameraHeight", &VexaPlayerController::CameraHeight)
        .Doc("m", "published: the headset camera's local height, copied every frame")
        .Field("ElevateCameraIfNoHMDPresent", &VexaPlayerController::ElevateCameraIfNoHMDPresent)
        .Doc("", "raise the camera rig when no headset is worn (desktop use)")
        .Field("ElevateCameraHeight", &VexaPlayerController::ElevateCameraHeight)
        .Doc("m", "that raise; the desktop emulator changes it")
        .Field("MinElevation", &VexaPlayerController::MinElevation)
        .Doc("m", "lowest allowed body height; see out-of-bounds")
        .Field("MaxElevation", &VexaPlayerController::MaxElevation)
        .Doc("m", "highest allowed body height")
        .Field("LastPlayerMoveTime", &VexaPlayerController::LastPlayerMoveTime)
        .Doc("s", "written by smooth locomotion on every move")
        .Field("SphereColliderRadius", &VexaPlayerController::SphereColliderRadius)
        .Doc("m", "radius of the rigid-body rig's foot sphere; lifts the capsule centre")
        .Operation("AttachPlayerToSeat", &VexaPlayerController::AttachPlayerToSeat)
        .Operation("DetachPlayerFromSeat", &VexaPlayerController::DetachPlayerFromSeat);
}

// A tagged player with no controller below it does not end the search; the scene-wide lookup still
// runs.
VexaPlayerController* VexaPlayerController::Find() {
    if (engine::GameObject* player = engine::GameObject::FindWithTag("Player")) {
        if (auto* found = player->GetComponentInChildren<VexaPlayerController>()) return found;
    }
    return engine::FindObjectOfType<VexaPlayerController>();
}

bool VexaPlayerController::HeadsetWorn() const {
    return InputBridge::Instance()->HMDActive;
}

// The rigid body and the capsule must sit on this very object, while the other components may also
// sit on a child. This runs only from Start, so a component added later is not picked up.
void VexaPlayerController::FindReferences() {
    characterController_ = GetComponentInChildren<engine::CharacterController>();
    rigid_ = GetComponent<engine::Rigidbody>();
    capsule_ = GetComponent<engine::CapsuleCollider>();
    smoothLocomotion_ = GetComponentInChildren<SmoothLocomotion>();
    teleport_ = GetComponentInChildren<PlayerTeleport>();
    climbing_ = GetComponentInChildren<PlayerClimbing>();
}

void VexaPlayerController::Start() {
    FindReferences();
    if (engine::GameObject* camera = engine::GameObject::FindWithTag("MainCamera")) {
        mainCamera_ = &camera->transform();
    }
    // Recorded once, from the same body the other methods prefer. CheckPlayerElevationRespawn
    // sends the player back here, and later teleports or moves do not change it.
    if (characterController_) {
        initialPosition_ = characterController_->transform().Position();
    } else if (rigid_) {
        initialPosition_ = rigid_->Position();
    } else {
        initialPosition_ = transform().Position();
    }
}

void VexaPlayerController::Update() {
    // Start may have run before a camera existed, so the lookup is repeated until one is found.
    // Until then the catch-up move and the turn do nothing.
    if (!mainCamera_) {
        if (engine::Camera* main = engine::Camera::Main()) mainCamera_ = &main->transform();
    }
    // Set before the sizing step, which reads it. When it is true climbing_ is known to be set,
    // which is why the code below uses climbing_ without testing it again.
    isClimbing_ = climbing_ && climbing_->GrippingAtLeastOneClimbable();
    if (ResizeCharacterHeightWithCamera) UpdateCharacterHeight();
    // With resizing on, the rig is placed from the capsule at its headset size. If the climbing
    // height below were set first, the capsule's bottom, and the view with it, would shift by half
    // the height difference.
    UpdateCameraRigPosition();
    if (isClimbing_) {
        if (characterController_) {
            characterController_->SetHeight(climbing_->ClimbingCapsuleHeight);
        } else if (rigid_ && capsule_) {
            capsule_->SetHeight(climbing_->ClimbingCapsuleHeight);
        }
    }
    if (seated_ && climbing_ && capsule_) capsule_->SetHeight(climbing_->ClimbingCapsuleHeight);
    // Comes after the sizing, so UpdateCharacterHeight works with the height copied in the
    // previous frame. In the first frame CameraHeight is normally still 0 and the capsule starts
    // at its lower bound.
    UpdateCameraHeight();
    CheckCharacterCollisionMove();
    if (RotateCharacterWithCamera) RotateTrackingSpaceToCamera();
    // Last, so that the seat wins over the catch-up move made just above.
    MovePlayerWithSeat();
}

void VexaPlayerController::FixedUpdate() {
    UpdateDistanceFromGround();
    CheckPlayerElevationRespawn();
    MovePlayerWithSeat();
}

// Without a headset the lower bound is at least 1 m, because the camera's local height then says
// little about the player. With one, MinimumCapsuleHeight alone applies and the player can crouch
// down to it.
void VexaPlayerController::UpdateCharacterHeight() {
    float lowerBound = MinimumCapsuleHeight;
    if (!HeadsetWorn() && lowerBound < 1.0f) lowerBound = 1.0f;
    // The lower bound is tested first and wins if it exceeds MaximumCapsuleHeight, for example a
    // maximum of 0.8 with no headset gives 1.0. std::clamp requires ordered bounds and would be
    // undefined there.
    const auto bounded = [&](float height) {
        if (height < lowerBound) return lowerBound;
        return height > MaximumCapsuleHeight ? MaximumCapsuleHeight : height;
    };
    if (characterController_) {
        engine::CharacterController& cc = *characterController_;
        // The skin is taken off because the controller reaches one skin width beyond its height,
        // which UpdateDistanceFromGround counts too. A camera at 1.7 with the offset of -0.025 and
        // a skin of 0.01 gives 1.665.
        cc.SetHeight(bounded(CameraHeight + CharacterControllerYOffset - cc.SkinWidth()));
        // While climbing, the controller's centre is left alone and its height is replaced later
        // in Update; only a capsule collider beside it is shaped here.
        if (isClimbing_) {
            if (capsule_) {
                capsule_->SetHeight(climbing_->ClimbingCapsuleHeight);
                capsule_->SetCenter(Vector3(0.0f, 2.0f * climbing_->ClimbingCapsuleCenter, 0.0f));
            }
        } else if (climbing_) {
            cc.SetCenter(Vector3(0.0f, climbing_->ClimbingCapsuleCenter, 0.0f));
        }
    } else if (rigid_ && capsule_) {
        const float height = bounded(CameraHeight + CharacterControllerYOffset);
        capsule_->SetHeight(height);
        // The centre is set so that the capsule's bottom stays two sphere radii above the origin
        // at any height. A height of 1.675 with a radius of 0.08 gives a centre of 0.9975 and a
        // bottom at 0.9975 - 0.8375 = 0.16.
        capsule_->SetCenter(Vector3(0.0f, height / 2.0f + 2.0f * SphereColliderRadius, 0.0f));
    }
}

// Starts from the capsule's bottom, centre minus half the height, so the rig's floor follows the
// body's lower end. For a rigid body with the default sizes that is 0.16 - 0.025 = 0.135, and
// 1.785 once the raise of 1.65 for a missing headset is added. Only the local y is written; x and
// z keep their values.
void VexaPlayerController::UpdateCameraRigPosition() {
    float height = CharacterControllerYOffset;
    if (characterController_) {
        height += characterController_->Center().y - characterController_->Height() / 2.0f;
    } else if (rigid_ && capsule_) {
        height += capsule_->Center().y - capsule_->Height() / 2.0f;
    }
    // Cleared on each call so that the raise is reported as 0 again as soon as a headset is worn.
    // It is updated even when there is no CameraRig to place.
    cameraElevationApplied_ = 0.0f;
    if (!HeadsetWorn() && ElevateCameraIfNoHMDPresent) {
        cameraElevationApplied_ = ElevateCameraHeight;
        height += ElevateCameraHeight;
    }
    if (!CameraRig) return;
    const Vector3 local = CameraRig->LocalPosition();
    CameraRig->SetLocalPosition(Vector3(local.x, height, local.z));
}

void VexaPlayerController::UpdateCameraHeight() {
    if (CenterEyeAnchor) CameraHeight = CenterEyeAnchor->LocalPosition().y;
}

// Moves the body horizontally to the point below the headset. The rig hangs below the body and
// would travel with it, so the gap would never close; putting the rig back in the world is what
// closes it. With the eye 0.3 m ahead, the body moves 0.3, the rig stays, and the next offset is 0
// unless something blocked the move.
void VexaPlayerController::CheckCharacterCollisionMove() {
    if (!MoveCharacterWithCamera || !mainCamera_) return;
    const Vector3 rigWorld = CameraRig ? CameraRig->Position() : Vector3::zero;
    const Vector3 own = transform().Position();
    const Vector3 eye = mainCamera_->Position();
    const Vector3 offset(eye.x - own.x, 0.0f, eye.z - own.z);
    // The negated test also stops a NaN offset, which a test for "<= 0" would let through.
    if (!(offset.Magnitude() > 0.0f)) return;
    // The locomotion's type decides how the body moves, even if a character controller is present.
    // The controller is moved directly only when neither locomotion branch applies.
    if (smoothLocomotion_ &&
        smoothLocomotion_->ControllerType == PlayerControllerType::CharacterController) {
        smoothLocomotion_->MoveCharacter(offset);
    } else if (smoothLocomotion_ &&
               smoothLocomotion_->ControllerType == PlayerControllerType::Rigidbody) {
        CheckRigidbodyCapsuleMove(Vector3(eye.x, own.y, eye.z));
    } else if (characterController_) {
        characterController_->Move(offset);
    }
    if (CameraRig) CameraRig->SetPosition(rigWorld);
}

// Sweeps a 0.2 m sphere from the target upwards by half the capsule's height. A hit on
// GroundedLayers refuses the whole move, with no sliding along the obstacle; the offset remains
// and is tried again next frame.
void VexaPlayerController::CheckRigidbodyCapsuleMove(Vector3 target) {
    lastRigidTarget_ = target;
    const float halfHeight = capsule_ ? capsule_->Height() / 2.0f : 0.0f;
    engine::RaycastHit hit;
    if (!engine::Physics::SphereCast(target, 0.2f, transform().Up(), hit, halfHeight,
                                     GroundedLayers, engine::QueryTriggerInteraction::Ignore)) {
        transform().SetPosition(target);
    }
}

// The tracking space is a child of the body, so its world pose is saved before the turn and
// restored after it. Otherwise the head's yaw would feed back: a head at 30 degrees turns the body
// to 30, the camera then reads 60, and the body keeps spinning. Only yaw is taken, which keeps the
// body upright when the player looks down or tilts the head.
void VexaPlayerController::RotateTrackingSpaceToCamera() {
    if (!mainCamera_) return;
    engine::Transform* body = characterController_ ? &characterController_->transform()
                              : rigid_             ? &rigid_->transform()
                                                   : nullptr;
    if (!body) return;
    const Vector3 spacePosition = TrackingSpace ? TrackingSpace->Position() : Vector3::zero;
    const Quaternion spaceRotation =
        TrackingSpace ? TrackingSpace->Rotation() : Quaternion::identity;
    body->SetRotation(Quaternion::Euler(0.0f, mainCamera_->EulerAngles().y, 0.0f));
    if (TrackingSpace) TrackingSpace->SetPositionAndRotation(spacePosition, spaceRotation);
}

// Casts a ray up to 20 m along the body's own down direction and converts the hit distance from
// the origin to the body's lower end.
void VexaPlayerController::UpdateDistanceFromGround() {
    const engine::CharacterController* cc = characterController_.Get();
    const bool capsuleBody = !cc && rigid_ && capsule_;
    const engine::Transform& from = cc            ? cc->transform()
                                    : capsuleBody ? capsule_->transform()
                                                  : transform();
    if (!engine::Physics::Raycast(from.Position(), -from.Up(), groundHit_, 20.0f, GroundedLayers,
                                  engine::QueryTriggerInteraction::Ignore)) {
        // With no ground in reach the largest float is published, so IsGrounded's comparison
        // fails. The offset is not applied to it.
        DistanceFromGround = std::numeric_limits<float>::max();
        return;
    }
    float distance = 0.0f;
    if (cc) {
        // The skin counts as part of the controller here: a hit at 0.86 with centre 0, height 1.7
        // and skin 0.01 gives 0.86 - 0.86 = 0.
        distance = groundHit_.distance + cc->Center().y - (cc->Height() / 2.0f + cc->SkinWidth());
    } else if (capsuleBody) {
        distance = groundHit_.distance + capsule_->Center().y - capsule_->Height() / 2.0f;
    } else {
        distance = groundHit_.distance - 0.0875f;
    }
    distance = InputBridge::RoundToThousandths(distance) - DistanceFromGroundOffset;
    // Subtracting the offset can leave a tiny remainder, so values strictly within 1 mm of zero
    // become exactly 0.
    if (distance > -0.001f && distance < 0.001f) distance = 0.0f;
    DistanceFromGround = distance;
}

// Both limits at 0 switch the check off; a single 0 is an ordinary limit. A starting position
// outside the band would send the player back on every physics step.
void VexaPlayerController::CheckPlayerElevationRespawn() {
    if (MinElevation == 0.0f && MaxElevation == 0.0f) return;
    const auto check = [&](engine::Transform& body) {
        const float y = body.Position().y;
        if (y < MinElevation || y > MaxElevation) {
            engine::Debug::Log("Player out of bounds; Returning to initial position.", this);
            body.SetPosition(initialPosition_);
        }
    };
    if (characterController_) check(characterController_->transform());
    if (rigid_) check(rigid_->transform());
}

// The published distance dates from the last physics step. A negative one, with the body slightly
// sunk into the ground, also counts as grounded.
bool VexaPlayerController::IsGrounded() {
    if (characterController_ && characterController_->IsGrounded()) return true;
    return DistanceFromGround <= 0.007f;
}

// A second seat is refused until DetachPlayerFromSeat has run, which protects the saved parent and
// enabled states from being overwritten. A null seat still marks the player as seated and stops
// locomotion, but the body is neither attached nor moved.
void VexaPlayerController::AttachPlayerToSeat(engine::Transform* seat) {
    if (seated_) {
        engine::Debug::Log("Already attached to another seat.", this);
        return;
    }
    seated_ = true;
    seat_ = seat;
    if (smoothLocomotion_) {
        // Remembered so that detaching does not switch on a locomotion that was already off; the
        // teleport below is treated the same way.
        locomotionWasEnabled_ = smoothLocomotion_->Enabled();
        smoothLocomotion_->SetEnabled(false);
    }
    if (characterController_) characterController_->SetEnabled(false);
    // Must be read before the body is put under the seat, or detaching would give it back to the
    // seat.
    parentBeforeSeat_ = transform().Parent();
    if (seat) {
        transform().SetParent(seat);
        transform().SetLocalPosition(Vector3::zero);
        transform().SetLocalEulerAngles(Vector3::zero);
    }
    if (teleport_) {
        teleportWasEnabled_ = teleport_->Enabled();
        teleport_->BeforeTeleportFade();
        teleport_->AfterTeleportFade();
        teleport_->SetEnabled(false);
    }
}

// Does nothing unless seated, so the saved states are used only after an attach. A null exit point
// leaves the player where the seat held them.
void VexaPlayerController::DetachPlayerFromSeat(engine::Transform* exitPoint) {
    if (!seated_) return;
    seated_ = false;
    if (exitPoint) transform().SetPositionAndRotation(exitPoint->Position(), exitPoint->Rotation());
    transform().SetParent(parentBeforeSeat_.Get());
    if (smoothLocomotion_ && locomotionWasEnabled_) smoothLocomotion_->SetEnabled(true);
    if (teleport_ && teleportWasEnabled_) teleport_->SetEnabled(true);
    // Switched back on last, after the body has been placed at the exit and given its old parent.
    if (characterController_) characterController_->SetEnabled(true);
}

// Called from both loops so the player keeps to a seat that moves in either. A rigid body without
// a controller has its position copied from the seat; otherwise the body is put back under the
// seat if its parent has changed, and any local drift is removed.
void VexaPlayerController::MovePlayerWithSeat() {
    if (!seated_ || !seat_) return;
    if (rigid_ && !characterController_) {
        rigid_->transform().SetPosition(seat_->Position());
    } else {
        if (transform().Parent() != seat_.Get()) transform().SetParent(seat_.Get());
        transform().SetLocalPosition(Vector3::zero);
    }
}

}  // namespace Vexa
