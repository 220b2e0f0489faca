/*
 * Moves the player opposite to the hand that grips a climbable. AddClimber lists a grabber and
 * hangs its DummyTransform on the climbable as a marker of the held point; LateUpdate then turns
 * the controller's travel, plus the marker's own travel, into a move of the rig. Movement and
 * gravity are switched off when the first grip is seen and back on when the last has gone. The
 * controller and marker positions kept from the frame before are the shared state, so they are
 * recorded only after the move has used them.
 */
#include "core/rig/player_climbing.h"

#include <algorithm>

#include "core/grab/climbable.h"
#include "core/grab/grabber.h"
#include "core/input/input_bridge.h"
#include "core/rig/player_gravity.h"
#include "core/rig/smooth_locomotion.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

using engine::Transform;
using engine::Vector3;

VEXA_COMPONENT(PlayerClimbing, engine::Behaviour) {
    type.Field("LeftControllerTransform", &PlayerClimbing::LeftControllerTransform)
        .Doc("", "left controller (the hand that moves)")
        .Field("RightControllerTransform", &PlayerClimbing::RightControllerTransform)
        .Doc("", "right controller")
        .Field("ClimbingCapsuleHeight", &PlayerClimbing::ClimbingCapsuleHeight)
        .Doc("m", "capsule height while climbing (and while seated)")
        .Field("ClimbingCapsuleCenter", &PlayerClimbing::ClimbingCapsuleCenter)
        .Doc("m", "capsule centre height used by the rig controller")
        .Field("ApplyHapticsOnGrab", &PlayerClimbing::ApplyHapticsOnGrab)
        .Doc("", "pulse the hand when it starts climbing")
        .Field("VibrateFrequency", &PlayerClimbing::VibrateFrequency)
        .Doc("", "pulse frequency")
        .Field("VibrateAmplitude", &PlayerClimbing::VibrateAmplitude)
        .Doc("", "pulse amplitude")
        .Field("VibrateDuration", &PlayerClimbing::VibrateDuration)
        .Doc("s", "pulse duration")
        .Field("GrippingClimbable", &PlayerClimbing::GrippingClimbable)
        .Doc("", "published: holds a climbable this frame")
        .Field("ClimbingVelocity", &PlayerClimbing::ClimbingVelocity)
        .Doc("", "rigid-body rig: velocity gain");
}

void PlayerClimbing::FindReferences() {
    characterController_ = GetComponentInChildren<engine::CharacterController>();
    smoothLocomotion_ = GetComponentInChildren<SmoothLocomotion>(true);
    playerGravity_ = GetComponentInChildren<PlayerGravity>(true);
    rigid_ = GetComponent<engine::Rigidbody>();
    referencesFound_ = true;
}

void PlayerClimbing::Start() {
    climbers_.clear();
    FindReferences();
}

// The answer is worked out on the first call and kept, so a later change of ControllerType is not
// noticed. A call that comes before Start looks the references up itself.
bool PlayerClimbing::IsRigidbodyPlayer() {
    if (!rigidbodyPlayerKnown_) {
        if (!referencesFound_) FindReferences();
        rigidbodyPlayer_ = smoothLocomotion_ &&
                           smoothLocomotion_->ControllerType == PlayerControllerType::Rigidbody;
        rigidbodyPlayerKnown_ = true;
    }
    return rigidbodyPlayer_;
}

void PlayerClimbing::AddClimber(Climbable* climbable, Grabber* grabber) {
    if (!grabber) return;
    // A grabber may be listed only once: UpdateClimbing compares the length of the list with the
    // number of holding hands, and RemoveClimber erases a single entry.
    if (std::find(climbers_.begin(), climbers_.end(), engine::Ref<Grabber>(grabber)) !=
        climbers_.end())
        return;
    if (!grabber->DummyTransform) {
        auto* dummy = engine::GameObject::Create("DummyTransform");
        dummy->transform().SetParent(&grabber->transform(), false);
        dummy->transform().SetLocalPosition(Vector3::zero);
        dummy->transform().SetLocalEulerAngles(Vector3::zero);
        grabber->DummyTransform = &dummy->transform();
    }
    Transform& dummy = *grabber->DummyTransform;
    // Keeps its world position, so the marker stays where the hand took hold and from then on
    // rides with the climbable.
    if (climbable) dummy.SetParent(&climbable->transform(), true);
    // Seeds the comparison for the first frame; a value left from an earlier grab would show up as
    // a sudden jump.
    grabber->PreviousPosition = dummy.Position();
    if (ApplyHapticsOnGrab) {
        if (InputBridge* input = InputBridge::Instance())
            input->VibrateController(VibrateFrequency, VibrateAmplitude, VibrateDuration,
                                     grabber->HandSide);
    }
    // Added at the end of the list, which makes this hand the one that drives the move.
    climbers_.emplace_back(grabber);
}

void PlayerClimbing::RemoveClimber(Grabber* grabber) {
    auto it = std::find(climbers_.begin(), climbers_.end(), engine::Ref<Grabber>(grabber));
    if (it == climbers_.end()) return;
    if (Transform* dummy = grabber->DummyTransform.Get()) {
        // The marker goes back to the hand and is centred on it, ready to mark the next held
        // point.
        dummy->SetParent(&grabber->transform(), true);
        dummy->SetLocalPosition(Vector3::zero);
    }
    climbers_.erase(it);
}

bool PlayerClimbing::GrippingAtLeastOneClimbable() {
    for (const auto& ref : climbers_) {
        if (ref && ref->HoldingItem()) return true;
    }
    // Hands that hold nothing any more no longer count; forget them all at once.
    if (!climbers_.empty()) climbers_.clear();
    return false;
}

// Runs only on the frame a grip begins, not on each frame of climbing; OnReleasedClimbable is its
// counterpart for the frame the grip ends.
void PlayerClimbing::OnGrabbedClimbable() {
    if (smoothLocomotion_) smoothLocomotion_->DisableMovement();
    if (playerGravity_) playerGravity_->ToggleGravity(false, this);
}

void PlayerClimbing::OnReleasedClimbable() {
    if (smoothLocomotion_) smoothLocomotion_->EnableMovement();
    if (playerGravity_) playerGravity_->ToggleGravity(true, this);
}

Transform* PlayerClimbing::ControllerOf(const Grabber& grabber) const {
    // A hand side other than Left uses the right controller. UpdateClimbing picks the previous
    // position by the same test, so both ends of the difference belong to one controller.
    return grabber.HandSide == ControllerHandSide::Left ? LeftControllerTransform.Get()
                                                        : RightControllerTransform.Get();
}

void PlayerClimbing::LateUpdate() {
    // Must run before the positions are recorded. The climb carries the controllers along with the
    // rig, and recording them first would make that travel look like a hand movement on the next
    // frame and pull the player back.
    UpdateClimbing();
    if (LeftControllerTransform)
        previousLeftControllerPosition_ = LeftControllerTransform->Position();
    if (RightControllerTransform)
        previousRightControllerPosition_ = RightControllerTransform->Position();
}

void PlayerClimbing::UpdateClimbing() {
    GrippingClimbable = GrippingAtLeastOneClimbable();
    if (GrippingClimbable && !wasGrippingClimbable_) {
        OnGrabbedClimbable();
    } else if (wasGrippingClimbable_ && !GrippingClimbable) {
        OnReleasedClimbable();
    }

    if (GrippingClimbable) {
        moveDirection_ = Vector3::zero;
        const std::size_t count = climbers_.size();
        std::size_t i = 0;
        // Only the last climber of the list drives the move, and only while every climber holds
        // on: a hand added last takes over from the one before it.
        for (const auto& ref : climbers_) {
            Grabber* climber = ref.Get();
            if (!climber || !climber->HoldingItem()) continue;
            Transform* controller = ControllerOf(*climber);
            const Vector3 previous = climber->HandSide == ControllerHandSide::Left
                                         ? previousLeftControllerPosition_
                                         : previousRightControllerPosition_;
            // Previous minus current, so the rig moves against the hand: a controller lowered from
            // 1.5 to 1.4 lifts the player by 0.1.
            controllerMoveAmount_ = controller ? previous - controller->Position() : Vector3::zero;
            if (i == count - 1) {
                const Vector3 held = climber->DummyTransform ? climber->DummyTransform->Position()
                                                             : climber->transform().Position();
                // The bracket takes the climbable's own motion into account. If the hand's pull
                // gives 0.1 upward and the held point has risen by 0.02, the move is 0.1 - (-0.02)
                // = 0.12, so the player rides along.
                moveDirection_ = controllerMoveAmount_ - (climber->PreviousPosition - held);
            }
            ++i;
        }

        // The rigid-body player is driven by velocity and does not use moveDirection_. The bare
        // character controller serves only a rig without SmoothLocomotion.
        if (smoothLocomotion_ && IsRigidbodyPlayer()) {
            MoveRigidbodyPlayer();
        } else if (smoothLocomotion_) {
            smoothLocomotion_->MoveCharacter(moveDirection_);
        } else if (characterController_) {
            characterController_->Move(moveDirection_);
        }
    }

    // Comes after the move because both ways of moving measure from PreviousPosition; updating it
    // earlier would wipe out the climbable's travel for this frame.
    for (const auto& ref : climbers_) {
        Grabber* climber = ref.Get();
        if (!climber || !climber->HoldingItem()) continue;
        climber->PreviousPosition = climber->DummyTransform ? climber->DummyTransform->Position()
                                                            : climber->transform().Position();
    }
    wasGrippingClimbable_ = GrippingClimbable;
}

void PlayerClimbing::MoveRigidbodyPlayer() {
    engine::Rigidbody* body = rigid_.Get();
    if (!body) return;
    const std::size_t count = climbers_.size();
    std::size_t i = 0;
    Vector3 offset;
    for (const auto& ref : climbers_) {
        Grabber* climber = ref.Get();
        if (!climber || !climber->HoldingItem()) continue;
        // Measures from the held point recorded last frame to the hand itself, so a hand 0.1 m
        // below its hold gives an offset of -0.1 in y and an upward target velocity.
        if (i == count - 1) offset = climber->transform().Position() - climber->PreviousPosition;
        ++i;
    }
    // With no offset the velocity is left as it is instead of being drawn towards zero.
    if (offset.Magnitude() == 0.0f) return;
    const Vector3 target = -offset * ClimbingVelocity * engine::Time::FixedDeltaTime();
    // The velocity changes by at most 1 per call: going from 3 towards a target of 0.5 in the same
    // direction, it reaches 2 first.
    body->SetVelocity(Vector3::MoveTowards(body->Velocity(), target, 1.0f));
}

}  // namespace Vexa
