#pragma once

#include <optional>
#include <vector>

#include "core/grab/handposer/hand_pose.h"
#include "core/grab/handposer/hand_poser.h"
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/math/math.h"
#include "engine/scene/enum_class.h"

namespace engine {
class Collider;
}

namespace Vexa {

VEXA_ENUM_CLASS(GizmoDisplayType, int, (Wire, 0), (Solid, 1), (None, 2));

// Marks a fingertip for the auto poser: the sphere it tests is here, with this radius.
class FingerTipCollider : public engine::Behaviour {
public:
    float Radius = 0.00875f;
};

// Wraps the hand around what it holds: each finger closes from the open toward the closed pose,
// a degree per joint per pass, until its tip sphere touches a collider that is not the hand's.
class AutoPoser : public engine::Behaviour {
public:
    engine::Ref<HandPose> OpenHandPose;
    engine::Ref<HandPose> ClosedHandPose;
    // Tip sphere radius of a finger without a FingerTipCollider.
    float FingerTipRadius = 0.00875f;
    engine::Ref<FingerTipCollider> ThumbCollider;
    engine::Ref<FingerTipCollider> IndexFingerCollider;
    engine::Ref<FingerTipCollider> MiddleFingerCollider;
    engine::Ref<FingerTipCollider> RingFingerCollider;
    engine::Ref<FingerTipCollider> PinkyFingerCollider;
    bool UpdateContinuously = false;
    // Shown while nothing is touched.
    engine::Ref<HandPose> IdleHandPose;
    int CollisionLayerMask = -1;
    bool ShowGizmos = true;
    GizmoDisplayType GizmoType = GizmoDisplayType::Wire;
    engine::Color GizmoColor = engine::Color::white;
    // Taken from the same object at the first frame when unset.
    engine::Ref<HandPoser> InspectedPose;

    // The pose the last computation found.
    const HandPoseDefinition& CollisionPose() const { return collisionPose_; }
    bool CollisionDetected() const {
        return thumbHit_ || indexHit_ || middleHit_ || ringHit_ || pinkyHit_;
    }
    // Passes the last computation took (at most kMaxPasses).
    int PassCount() const { return count_; }
    static constexpr int kMaxPasses = 300;

    void Start() override;
    void Update() override;

    // Computes the pose around what the fingers touch and gives it back; the hand itself is left
    // as it was. Nothing without a poser or either end pose.
    std::optional<HandPoseDefinition> GetAutoPose();

    // --- overridable steps, in slot order ---
    virtual void UpdateAutoPose(bool lerp);
    // Auto-poses continuously for 0.2 s.
    virtual void UpdateAutoPoseOnce();
    // One pass over a finger: every joint a step toward the closed pose, then whether the tip
    // sphere, measured before the step, touches anything valid.
    virtual bool LoopThroughJoints(const HandPoser::JointList& fingerJoints,
                                   const std::vector<FingerJoint>& closedJoints,
                                   const engine::Vector3& tipPosition, float tipRadius);
    virtual bool IsValidCollision(const engine::Collider* collider);

private:
    bool FingerHit(const HandPoser::JointList& joints, const std::vector<FingerJoint>& closed,
                   const FingerTipCollider* tip);
    engine::Routine AutoPoseForAWhile();

    HandPoseDefinition currentPose_;
    HandPoseDefinition tempPose_;
    HandPoseDefinition collisionPose_;
    int count_ = 0;
    bool thumbHit_ = false;
    bool indexHit_ = false;
    bool middleHit_ = false;
    bool ringHit_ = false;
    bool pinkyHit_ = false;
};

}  // namespace Vexa
