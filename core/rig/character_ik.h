#pragma once

#include "engine/animation/avatar.h"
#include "engine/core/behaviour.h"
#include "engine/core/layers.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"
#include "engine/physics/physics_types.h"

namespace engine {
class Animator;
class CharacterController;
}  // namespace engine

namespace Vexa {

class VelocityTracker;

// Drives the avatar's animator from the tracked devices: the head looks at the head target, the
// hands reach for the controllers, the feet stand on the ground by a ray, hidden bones shrink
// away (the head by default, so the player never sees the inside of the avatar's head) and the
// animator hears whether the body walks.
class CharacterIK : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> FollowLeftController;
    engine::Ref<engine::Transform> FollowRightController;
    engine::Ref<engine::Transform> FollowLeftFoot;
    engine::Ref<engine::Transform> FollowRightFoot;
    engine::Ref<engine::Transform> FollowHead;
    // The rig, to tell a seated player; FollowPlayer's transform when empty.
    engine::Ref<engine::Transform> PlayerTransform;
    bool RaycastFeetPosition = true;
    engine::LayerMask GroundedLayers;
    float RaycastDistance = 0.5f;  // ray start above the foot, and half its length
    float footOffset = 0.1f;
    bool IKActive = true;
    // Written by the kick legs; the feet follow their targets with weight 0 either way.
    bool IKFeetActive = true;
    bool HideHead = true;
    bool HideLeftArm = false;
    bool HideRightArm = false;
    bool HideLeftHand = false;
    bool HideRightHand = false;
    bool HideLegs = false;
    engine::Ref<engine::Transform> HipsJoint;
    engine::Ref<engine::CharacterController> FollowPlayer;
    bool ApplyVelocityToAnimator = true;
    engine::Vector3 hideBoneScale{0.0001f, 0.0001f, 0.0001f};

    void Start() override;
    void Update() override;
    void OnAnimatorIK(int layerIndex) override;

    // --- overridable steps, in slot order ---
    virtual void UpdateAnimatorIK();
    virtual void AlignFootToGround(engine::AvatarIKGoal foot);

private:
    void ScaleBone(const engine::Ref<engine::Transform>& bone, bool hidden,
                   const engine::Vector3& hiddenScale);
    float ForwardVelocity();

    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::Transform> headBone;
    engine::Ref<engine::Transform> leftShoulderBone;
    engine::Ref<engine::Transform> rightShoulderBone;
    engine::Ref<engine::Transform> leftHandBone;
    engine::Ref<engine::Transform> rightHandBone;
    engine::Ref<VelocityTracker> velocityTracker;
    engine::RaycastHit lastHit;
    engine::Vector3 lastPosition;
    engine::Quaternion lastRotation;
    // A foot pose nothing records yet: the feet rule keeps both weights 0 while it is unset.
    bool leftFootGrounded = false;
    bool rightFootGrounded = false;
    engine::Vector3 leftFootPosition;
    engine::Vector3 rightFootPosition;
    engine::Quaternion leftFootRotation;
    engine::Quaternion rightFootRotation;
};

}  // namespace Vexa
