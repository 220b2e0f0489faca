/*
 * Measures the gap under the body with a downward ray each physics step, and each frame uses the
 * latest result to carry the body along with a moving platform. CheckMovingPlatform takes a small
 * gap as standing, has UpdateCurrentPlatform look up what is underfoot, then either moves the body
 * by the platform's PositionDelta or parents it to the platform. When the platform is no longer
 * underfoot, a parented body goes back to the parent noted in Start.
 */
#include "core/rig/player_moving_platform_support.h"

#include "core/input/input_bridge.h"
#include "core/props/waypoints.h"
#include "core/rig/smooth_locomotion.h"
#include "engine/core/game_object.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

using engine::Vector3;

VEXA_COMPONENT(PlayerMovingPlatformSupport, engine::Behaviour) {
    type.Field("GroundedLayers", &PlayerMovingPlatformSupport::GroundedLayers)
        .Doc("", "what the ground ray hits")
        .Field("DistanceFromGround", &PlayerMovingPlatformSupport::DistanceFromGround)
        .Doc("m", "published: the body's gap to what is under it, 9999 with nothing in 20 m")
        .Field("CurrentPlatform", &PlayerMovingPlatformSupport::CurrentPlatform)
        .Doc("", "published: the moving platform stood on, if any");
}

void PlayerMovingPlatformSupport::Start() {
    smoothLocomotion_ = GetComponentInChildren<SmoothLocomotion>();
    characterController_ = GetComponentInChildren<engine::CharacterController>();
    // The parent of the very transform that gets parented to platforms, so that stepping off puts
    // it back where it was (the controller may sit on a child of this object).
    homeParent_ = Carried().Parent();
}

// Start and the release in CheckMovingPlatform both go through here, so the parent that is noted
// and the one that is restored belong to the same transform.
engine::Transform& PlayerMovingPlatformSupport::Carried() {
    return characterController_ ? characterController_->transform() : transform();
}

void PlayerMovingPlatformSupport::FixedUpdate() {
    UpdateDistanceFromGround();
}

void PlayerMovingPlatformSupport::Update() {
    CheckMovingPlatform();
}

void PlayerMovingPlatformSupport::UpdateDistanceFromGround() {
    const engine::CharacterController* cc = characterController_.Get();
    const engine::Transform& from = cc ? cc->transform() : transform();
    engine::RaycastHit hit;
    // A miss leaves groundHit_ with its old collider; the 9999 is what stops that old hit from
    // counting as ground.
    if (!engine::Physics::Raycast(from.Position(), -from.Up(), hit, 20.0f, GroundedLayers,
                                  engine::QueryTriggerInteraction::Ignore)) {
        DistanceFromGround = 9999.0f;
        return;
    }
    groundHit_ = hit;
    // The ray starts at the transform's origin, so the part of the capsule below it is taken off.
    // With centre 0, height 1.8 and skin 0.05, a hit at 0.95 m is a gap of 0.
    const float distance =
        cc ? hit.distance + cc->Center().y - (cc->Height() / 2.0f + cc->SkinWidth()) : hit.distance;
    DistanceFromGround = InputBridge::RoundToThousandths(distance);
}

void PlayerMovingPlatformSupport::UpdateCurrentPlatform() {
    engine::GameObject* standingOn = &groundHit_.collider->gameObject();
    // The component lookup runs only when the object underfoot changes. Plain ground leaves
    // CurrentPlatform null.
    if (standingOn == lastStoodOn_.Get()) return;
    lastStoodOn_ = standingOn;
    CurrentPlatform = standingOn->GetComponent<MovingPlatform>();
}

void PlayerMovingPlatformSupport::CheckMovingPlatform() {
    if (groundHit_.collider && DistanceFromGround < 0.01f) {
        UpdateCurrentPlatform();
        if (MovingPlatform* platform = CurrentPlatform.Get()) {
            const bool rigidRig = smoothLocomotion_ && smoothLocomotion_->ControllerType ==
                                                           PlayerControllerType::Rigidbody;
            if (platform->MovementMethod == PlatformMovementType::PositionDifference) {
                const Vector3 delta = platform->PositionDelta;
                if (delta != Vector3::zero) {
                    if (smoothLocomotion_) {
                        // A rigid-body rig is not moved by the delta here.
                        if (!rigidRig) smoothLocomotion_->MoveCharacter(delta);
                    } else if (characterController_) {
                        characterController_->Move(delta);
                    }
                }
            } else if (platform->MovementMethod == PlatformMovementType::ParentToPlatform) {
                if (characterController_) {
                    characterController_->transform().SetParent(&groundHit_.collider->transform());
                    parented_ = true;
                } else if (rigidRig) {
                    transform().SetParent(&groundHit_.collider->transform());
                    parented_ = true;
                }
            }
            onPlatform_ = true;
            // Leaves before the release below, which is for frames without a platform underfoot.
            return;
        }
    } else if (CurrentPlatform) {
        // Forget what was stood on too: landing on the same platform again (after a jump, or
        // the first bounce of a fall) has to pick it up once more.
        CurrentPlatform = nullptr;
        lastStoodOn_ = nullptr;
    }

    // onPlatform_ limits the reparenting to the first frame off the platform.
    if (onPlatform_ && parented_) Carried().SetParent(homeParent_.Get());
    onPlatform_ = false;
}

}  // namespace Vexa
