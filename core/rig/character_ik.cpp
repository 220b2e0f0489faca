/*
 * Runs the avatar's body pose in two passes that share the cached animator and bone references.
 * Start finds the bones, makes sure there is a speed source, and records the starting pose. Update
 * then writes the bone scales and the walk value, and OnAnimatorIK sets goals and weights for
 * head, hands and feet. References that are empty are skipped, so a partly configured avatar still
 * runs. In the IK pass the target step comes before the ground step, because both write the foot
 * weights and the later write wins.
 */
#include "core/rig/character_ik.h"

#include "core/grab/velocity_tracker.h"
#include "engine/animation/animator.h"
#include "engine/core/game_object.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/physics.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

using engine::AvatarIKGoal;
using engine::HumanBodyBones;
using engine::Quaternion;
using engine::Vector3;

namespace {
constexpr float kWalkingSpeed = 0.1f;  // m/s; slower counts as standing
// ForwardVelocity returns either 0 or this value, so the animator hears walking or standing and
// never a measured speed.
constexpr float kWalkingValue = 0.4f;
}  // namespace

// Bones are looked up once and kept. Without an animator the bone references stay empty, ScaleBone
// does nothing for them, and the IK methods return early.
void CharacterIK::Start() {
    animator = GetComponent<engine::Animator>();
    if (engine::Animator* anim = animator.Get()) {
        headBone = anim->GetBoneTransform(HumanBodyBones::Head);
        leftShoulderBone = anim->GetBoneTransform(HumanBodyBones::LeftShoulder);
        rightShoulderBone = anim->GetBoneTransform(HumanBodyBones::RightShoulder);
        leftHandBone = anim->GetBoneTransform(HumanBodyBones::LeftHand);
        rightHandBone = anim->GetBoneTransform(HumanBodyBones::RightHand);
    }
    velocityTracker = GetComponent<VelocityTracker>();
    // A tracker is added only when the walk value is wanted and the object has none; one that is
    // already present keeps its own tracking type.
    if (ApplyVelocityToAnimator && !velocityTracker) {
        VelocityTracker* tracker = gameObject().AddComponent<VelocityTracker>();
        tracker->trackingType = VelocityTracker::TrackingType::PerFrame;
        velocityTracker = tracker;
    }
    // An explicitly assigned PlayerTransform wins; the fallback only fills an empty one, and with
    // neither set the seated test in ForwardVelocity is skipped.
    if (FollowPlayer && !PlayerTransform) PlayerTransform = &FollowPlayer->transform();
    // Seeds the comparison in ForwardVelocity, so the first Update measures movement from the
    // starting position and not from a default vector.
    lastPosition = transform().Position();
    lastRotation = transform().Rotation();
}

// Writes the scale in both cases, so clearing a hide flag at run time brings the bone back. The
// price is that a visible bone is forced to scale one on each call, overwriting any other scale
// set on it. Child bones inherit the scale, which is how shrinking a shoulder takes the whole arm
// with it.
void CharacterIK::ScaleBone(const engine::Ref<engine::Transform>& bone, bool hidden,
                            const Vector3& hiddenScale) {
    if (engine::Transform* t = bone.Get()) t->SetLocalScale(hidden ? hiddenScale : Vector3::one);
}

void CharacterIK::Update() {
    ScaleBone(headBone, HideHead, Vector3::zero);
    ScaleBone(leftShoulderBone, HideLeftArm, hideBoneScale);
    ScaleBone(rightShoulderBone, HideRightArm, hideBoneScale);
    ScaleBone(leftHandBone, HideLeftHand, Vector3::zero);
    ScaleBone(rightHandBone, HideRightHand, Vector3::zero);
    ScaleBone(HipsJoint, HideLegs, Vector3::zero);
    if (ApplyVelocityToAnimator) {
        if (engine::Animator* anim = animator.Get())
            anim->SetFloat("ForwardVelocity", ForwardVelocity());
    }
    // Must follow the ForwardVelocity call. Stored earlier, the position would equal the current
    // one and the avatar would count as standing all the time.
    lastPosition = transform().Position();
    lastRotation = transform().Rotation();
}

// Runs cheap rejections in turn: no change of position since the last Update, averaged speed too
// low, or a seated player. What passes them all counts as walking. Without a tracker the speed
// test is skipped, so a change of position is enough unless the player is seated.
float CharacterIK::ForwardVelocity() {
    if (transform().Position() == lastPosition) return 0.0f;
    VelocityTracker* tracker = velocityTracker.Get();
    // The limit itself still counts as standing: an average of 0.1 m/s gives 0, while 0.11 m/s
    // goes on to the seat test and can give 0.4.
    if (tracker && tracker->GetAveragedVelocity().Magnitude() <= kWalkingSpeed) {
        return 0.0f;
    }
    // A seated player rides the seat: the rig sits at its parent's origin.
    if (const engine::Transform* rig = PlayerTransform.Get();
        rig && rig->Parent() && rig->LocalPosition() == Vector3::zero) {
        return 0.0f;
    }
    return kWalkingValue;
}

// UpdateAnimatorIK sets the weights of feet with a follow target to 0, and AlignFootToGround then
// raises them to 1 where the ray hits. In the reverse order those feet would lose their ground
// contact. The ground step does not look at IKActive, so feet stay grounded while hand and head IK
// is off.
void CharacterIK::OnAnimatorIK(int /*layerIndex*/) {
    UpdateAnimatorIK();
    if (RaycastFeetPosition) {
        AlignFootToGround(AvatarIKGoal::LeftFoot);
        AlignFootToGround(AvatarIKGoal::RightFoot);
    }
}

void CharacterIK::UpdateAnimatorIK() {
    engine::Animator* anim = animator.Get();
    if (!anim) return;
    // Switching off writes zero weights before returning, which hands the arms and the gaze back
    // to the animation. Foot weights are not touched here.
    if (!IKActive) {
        for (AvatarIKGoal hand : {AvatarIKGoal::LeftHand, AvatarIKGoal::RightHand}) {
            anim->SetIKPositionWeight(hand, 0.0f);
            anim->SetIKRotationWeight(hand, 0.0f);
        }
        anim->SetLookAtWeight(0.0f);
        return;
    }
    // With no head target the look-at weight is left as it was, not set to 0.
    if (const engine::Transform* head = FollowHead.Get()) {
        anim->SetLookAtWeight(1.0f);
        anim->SetLookAtPosition(head->Position());
    }
    auto follow = [anim](AvatarIKGoal goal, const engine::Ref<engine::Transform>& target) {
        const engine::Transform* t = target.Get();
        // A hand without a target keeps whatever goal and weights it has; only switching IKActive
        // off clears them.
        if (!t) return;
        anim->SetIKPositionWeight(goal, 1.0f);
        anim->SetIKRotationWeight(goal, 1.0f);
        anim->SetIKPosition(goal, t->Position());
        anim->SetIKRotation(goal, t->Rotation());
    };
    follow(AvatarIKGoal::LeftHand, FollowLeftController);
    follow(AvatarIKGoal::RightHand, FollowRightController);
    // Feet with a follow target take weight 0 whichever way IKFeetActive is set: the stored foot
    // pose the active branch would follow is never recorded.
    auto foot = [&](AvatarIKGoal goal, const engine::Ref<engine::Transform>& target, bool grounded,
                    const Vector3& position, const Quaternion& rotation) {
        if (!target) return;
        if (IKFeetActive && grounded) {
            anim->SetIKPosition(goal, position);
            anim->SetIKRotation(goal, rotation);
        }
        anim->SetIKPositionWeight(goal, 0.0f);
        anim->SetIKRotationWeight(goal, 0.0f);
    };
    foot(AvatarIKGoal::LeftFoot, FollowLeftFoot, leftFootGrounded, leftFootPosition,
         leftFootRotation);
    foot(AvatarIKGoal::RightFoot, FollowRightFoot, rightFootGrounded, rightFootPosition,
         rightFootRotation);
}

// Casts from above the foot's current IK position, so ground that is higher than the animated foot
// is found too. With RaycastDistance 0.5 the ray covers 0.5 m above the foot to 0.5 m below it.
// Both feet share lastHit, which works because each call finishes with its own hit before the next
// ray is cast.
void CharacterIK::AlignFootToGround(AvatarIKGoal goal) {
    engine::Animator* anim = animator.Get();
    if (!anim) return;
    const Vector3 origin = anim->GetIKPosition(goal) + Vector3::up * RaycastDistance;
    if (!engine::Physics::Raycast(origin, Vector3::down, lastHit, 2.0f * RaycastDistance,
                                  GroundedLayers, engine::QueryTriggerInteraction::Ignore)) {
        // No ground in reach: zero weights let the foot follow the animation, for example during a
        // jump.
        anim->SetIKPositionWeight(goal, 0.0f);
        anim->SetIKRotationWeight(goal, 0.0f);
        return;
    }
    anim->SetIKPositionWeight(goal, 1.0f);
    anim->SetIKRotationWeight(goal, 1.0f);
    // The offset runs along the surface normal, so on a slope the foot is also moved sideways. On
    // flat ground at y = -0.05 with footOffset 0.1 the goal is y = 0.05.
    anim->SetIKPosition(goal, lastHit.point + lastHit.normal * footOffset);
    // The tilt from up to the normal is multiplied on the left, so it applies in world space on
    // top of the animated rotation and the foot keeps its heading. On level ground the tilt is the
    // identity.
    anim->SetIKRotation(
        goal, Quaternion::FromToRotation(Vector3::up, lastHit.normal) * anim->GetIKRotation(goal));
}

// The strings are the names by which scene data sets these fields, so renaming one here breaks
// scenes that use it.
VEXA_COMPONENT(CharacterIK, engine::Behaviour) {
    type.Field("FollowLeftController", &CharacterIK::FollowLeftController)
        .Doc("", "left-hand IK target")
        .Field("FollowRightController", &CharacterIK::FollowRightController)
        .Doc("", "right-hand IK target")
        .Field("FollowLeftFoot", &CharacterIK::FollowLeftFoot)
        .Doc("", "left foot target (see the feet rule below)")
        .Field("FollowRightFoot", &CharacterIK::FollowRightFoot)
        .Doc("", "right foot target")
        .Field("FollowHead", &CharacterIK::FollowHead)
        .Doc("", "look-at target")
        .Field("PlayerTransform", &CharacterIK::PlayerTransform)
        .Doc("", "the rig object, used to detect a seated player")
        .Field("RaycastFeetPosition", &CharacterIK::RaycastFeetPosition)
        .Doc("", "put the feet on the ground by ray")
        .Field("GroundedLayers", &CharacterIK::GroundedLayers)
        .Doc("", "what the foot rays hit")
        .Field("RaycastDistance", &CharacterIK::RaycastDistance)
        .Doc("m", "ray start height above the foot and half the ray length")
        .Field("footOffset", &CharacterIK::footOffset)
        .Doc("m", "foot height above the hit, along the hit normal")
        .Field("IKActive", &CharacterIK::IKActive)
        .Doc("", "hand and head IK on")
        .Field("IKFeetActive", &CharacterIK::IKFeetActive)
        .Doc("", "set by other components; see the feet rule")
        .Field("HideHead", &CharacterIK::HideHead)
        .Doc("", "shrink the head bone to nothing")
        .Field("HideLeftArm", &CharacterIK::HideLeftArm)
        .Doc("", "shrink the left shoulder bone to hideBoneScale")
        .Field("HideRightArm", &CharacterIK::HideRightArm)
        .Doc("", "shrink the right shoulder bone to hideBoneScale")
        .Field("HideLeftHand", &CharacterIK::HideLeftHand)
        .Doc("", "shrink the left hand bone to nothing")
        .Field("HideRightHand", &CharacterIK::HideRightHand)
        .Doc("", "shrink the right hand bone to nothing")
        .Field("HideLegs", &CharacterIK::HideLegs)
        .Doc("", "shrink HipsJoint to nothing")
        .Field("HipsJoint", &CharacterIK::HipsJoint)
        .Doc("", "bone shrunk by HideLegs")
        .Field("FollowPlayer", &CharacterIK::FollowPlayer)
        .Doc("", "the player's body")
        .Field("ApplyVelocityToAnimator", &CharacterIK::ApplyVelocityToAnimator)
        .Doc("", "drive the animator float \"ForwardVelocity\"")
        .Field("hideBoneScale", &CharacterIK::hideBoneScale)
        .Doc("", "local scale of a hidden shoulder bone");
}

}  // namespace Vexa
