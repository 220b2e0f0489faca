/*
 * Finds a hand pose that fits what the fingers touch by bending the real joints in small steps,
 * testing each fingertip for contact, and then putting the hand back. While UpdateContinuously is
 * set, Update repeats the search and hands either the idle pose or the found pose to the
 * HandPoser. The hit flags outlive a search, so what one frame shows depends on contacts found
 * earlier.
 */
#include "core/grab/handposer/auto_poser.h"

#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

void AutoPoser::Start() {
    if (!InspectedPose) InspectedPose = GetComponent<HandPoser>();
}

void AutoPoser::Update() {
    if (!UpdateContinuously) return;
    // The flags tested here come from the last search. With an idle pose and no contact, the
    // search still runs so that a new contact is noticed, but this frame eases to the idle pose;
    // the fitted pose follows from the next frame. Without an idle pose, the computed pose is
    // shown, touched or not.
    if (!CollisionDetected() && IdleHandPose && InspectedPose) {
        if (auto pose = GetAutoPose()) collisionPose_ = std::move(*pose);
        InspectedPose->UpdateHandPose(IdleHandPose.Get(), true);
    } else {
        UpdateAutoPose(true);
    }
}

std::optional<HandPoseDefinition> AutoPoser::GetAutoPose() {
    HandPoser* poser = InspectedPose.Get();
    // Leaves before the flags and the count are reset, so a missing poser or end pose keeps the
    // results of the previous search readable.
    if (!poser || !OpenHandPose || !ClosedHandPose) return std::nullopt;
    // The search moves the joints of the visible hand, so its pose is kept here and put back at
    // the end. Starting over from the open pose keeps the result independent of it.
    currentPose_ = poser->HandPoseJoints();
    poser->UpdateHandPose(OpenHandPose.Get(), false);

    const HandPoseDefinition& closed = ClosedHandPose->Joints;
    count_ = 0;
    thumbHit_ = indexHit_ = middleHit_ = ringHit_ = pinkyHit_ = false;
    while (count_ < kMaxPasses) {
        if (!thumbHit_)
            thumbHit_ = FingerHit(poser->ThumbJoints, closed.ThumbJoints, ThumbCollider.Get());
        if (!indexHit_)
            indexHit_ =
                FingerHit(poser->IndexJoints, closed.IndexJoints, IndexFingerCollider.Get());
        if (!middleHit_)
            middleHit_ =
                FingerHit(poser->MiddleJoints, closed.MiddleJoints, MiddleFingerCollider.Get());
        if (!ringHit_)
            ringHit_ = FingerHit(poser->RingJoints, closed.RingJoints, RingFingerCollider.Get());
        if (!pinkyHit_)
            pinkyHit_ =
                FingerHit(poser->PinkyJoints, closed.PinkyJoints, PinkyFingerCollider.Get());
        // Counted before the exit test, so contact by all five fingers in the first pass gives 1.
        // A single finger that never touches takes the loop to all 300 passes.
        ++count_;
        if (thumbHit_ && indexHit_ && middleHit_ && ringHit_ && pinkyHit_) break;
    }
    tempPose_ = poser->HandPoseJoints();
    poser->UpdateHandPose(currentPose_, false);
    return tempPose_;
}

bool AutoPoser::FingerHit(const HandPoser::JointList& joints,
                          const std::vector<FingerJoint>& closed, const FingerTipCollider* tip) {
    // The tip is measured before the joints move, so a finger that already touches in the open
    // pose still bends one step before it stops.
    if (tip) return LoopThroughJoints(joints, closed, tip->transform().Position(), tip->Radius);
    return LoopThroughJoints(joints, closed,
                             HandPoser::GetFingerTipPositionWithOffset(joints, FingerTipRadius),
                             FingerTipRadius);
}

bool AutoPoser::LoopThroughJoints(const HandPoser::JointList& fingerJoints,
                                  const std::vector<FingerJoint>& closedJoints,
                                  const Vector3& tipPosition, float tipRadius) {
    if (fingerJoints.empty() || closedJoints.empty()) return false;
    for (std::size_t i = 0; i < fingerJoints.size() && i < closedJoints.size(); ++i) {
        Transform* joint = fingerJoints[i].Get();
        if (!joint) continue;
        const FingerJoint& target = closedJoints[i];
        joint->SetLocalPosition(
            Vector3::MoveTowards(joint->LocalPosition(), target.LocalPosition, 1.0f));
        const float angle = Quaternion::Angle(joint->LocalRotation(), target.LocalRotation);
        // The share of the remaining angle that makes one degree: 4 degrees left gives 0.25, while
        // half a degree gives 1 and lands on the target. An angle of zero takes the other branch,
        // which avoids dividing by it.
        const float step = angle > 0.0f ? engine::Mathf::Min(1.0f, 1.0f / angle) : 1.0f;
        joint->SetLocalRotation(
            Quaternion::Slerp(joint->LocalRotation(), target.LocalRotation, step));
        // Contact is tested once per pass, after the last joint has moved. If the closed list is
        // shorter than the finger, or the last joint is null, no test takes place and the finger
        // reports no hit.
        if (i + 1 == fingerJoints.size()) {
            const auto touching =
                engine::Physics::OverlapSphere(tipPosition, tipRadius, CollisionLayerMask,
                                               engine::QueryTriggerInteraction::Ignore);
            for (const engine::Collider* collider : touching) {
                if (IsValidCollision(collider)) return true;
            }
        }
    }
    return false;
}

// Looks for the nearest AutoPoser from the collider upward. A collider with none above it counts
// as something to hold, and so does one on another hand with its own poser.
bool AutoPoser::IsValidCollision(const engine::Collider* collider) {
    if (!collider || collider->IsTrigger()) return false;
    // The hand's own colliders never stop its fingers.
    return collider->GetComponentInParent<AutoPoser>() != this;
}

void AutoPoser::UpdateAutoPose(bool lerp) {
    auto pose = GetAutoPose();
    if (!pose) return;
    collisionPose_ = std::move(*pose);
    if (InspectedPose) InspectedPose->UpdateHandPose(collisionPose_, lerp);
}

void AutoPoser::UpdateAutoPoseOnce() {
    StartRoutine(AutoPoseForAWhile());
}

// Poses nothing itself: it only holds the flag up so that Update repeats the search in the
// meantime.
engine::Routine AutoPoser::AutoPoseForAWhile() {
    UpdateContinuously = true;
    co_await engine::WaitForSeconds(0.2f);
    UpdateContinuously = false;
}

VEXA_COMPONENT(FingerTipCollider, engine::Behaviour) {
    type.Field("Radius", &FingerTipCollider::Radius)
        .Doc("m", "radius of the fingertip's touch sphere");
}

VEXA_COMPONENT(AutoPoser, engine::Behaviour) {
    type.Field("OpenHandPose", &AutoPoser::OpenHandPose)
        .Doc("", "the pose each finger starts from")
        .Field("ClosedHandPose", &AutoPoser::ClosedHandPose)
        .Doc("", "the pose each finger closes toward")
        .Field("FingerTipRadius", &AutoPoser::FingerTipRadius)
        .Doc("m", "tip sphere radius of a finger without a FingerTipCollider")
        .Field("ThumbCollider", &AutoPoser::ThumbCollider)
        .Doc("", "the thumb's tip sphere")
        .Field("IndexFingerCollider", &AutoPoser::IndexFingerCollider)
        .Doc("", "the index finger's tip sphere")
        .Field("MiddleFingerCollider", &AutoPoser::MiddleFingerCollider)
        .Doc("", "the middle finger's tip sphere")
        .Field("RingFingerCollider", &AutoPoser::RingFingerCollider)
        .Doc("", "the ring finger's tip sphere")
        .Field("PinkyFingerCollider", &AutoPoser::PinkyFingerCollider)
        .Doc("", "the little finger's tip sphere")
        .Field("UpdateContinuously", &AutoPoser::UpdateContinuously)
        .Doc("", "re-pose every frame, easing to the idle pose while nothing is touched")
        .Field("IdleHandPose", &AutoPoser::IdleHandPose)
        .Doc("", "shown while nothing is touched")
        .Field("CollisionLayerMask", &AutoPoser::CollisionLayerMask)
        .Doc("", "layers the fingertips close onto")
        .Field("ShowGizmos", &AutoPoser::ShowGizmos)
        .Doc("", "draw the tip spheres in an editor view")
        .Field("GizmoType", &AutoPoser::GizmoType)
        .Doc("", "how the tip spheres are drawn")
        .Field("GizmoColor", &AutoPoser::GizmoColor)
        .Doc("", "colour of the drawn tip spheres")
        .Field("InspectedPose", &AutoPoser::InspectedPose)
        .Doc("", "taken from the same object at the first frame when unset")
        .Operation("UpdateAutoPoseOnce", &AutoPoser::UpdateAutoPoseOnce);
}

}  // namespace Vexa
