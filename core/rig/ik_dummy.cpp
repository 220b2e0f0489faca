/*
 * Two ways of posing a body from tracked transforms. IKDummy copies the player's hand poses
 * relative to the player onto a second figure: Start builds helper transforms, LateUpdate moves
 * the poses through them, and OnAnimatorIK hands the stored result to the Animator.
 * IKTargetFollowVRRig works on the player's own body: it moves the root after the head, then uses
 * VRMap to put the IK targets on their tracked sources.
 */
#include "core/rig/ik_dummy.h"

#include "engine/animation/animator.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

using engine::AvatarIKGoal;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

VEXA_COMPONENT(IKDummy, engine::Behaviour) {
    type.Field("ThisEyeBone", &IKDummy::ThisEyeBone)
        .Doc("", "frame in which the player's hand offsets are applied")
        .Field("PlayerTransform", &IKDummy::PlayerTransform)
        .Doc("", "the player rig; empty: the object tagged Player")
        .Field("HeadFollow", &IKDummy::HeadFollow)
        .Doc("", "the player's head; found as CenterEyeAnchor with the rig")
        .Field("RightHandFollow", &IKDummy::RightHandFollow)
        .Doc("", "the player's right controller; found as RightControllerAnchor with the rig")
        .Field("LeftHandFollow", &IKDummy::LeftHandFollow)
        .Doc("", "the player's left controller; found as LeftControllerAnchor with the rig")
        .Field("HandRotationOffset", &IKDummy::HandRotationOffset)
        .Doc("degrees", "kept for scene data; not read")
        .Field("LeftHandsOffset", &IKDummy::LeftHandsOffset)
        .Doc("m", "added to the left hand's position relative to the player")
        .Field("RightHandsOffset", &IKDummy::RightHandsOffset)
        .Doc("m", "added to the right hand's position relative to the player");
}

VEXA_RECORD(VRMap) {
    type.Field("vrTarget", &VRMap::vrTarget)
        .Doc("", "the tracked source")
        .Field("ikTarget", &VRMap::ikTarget)
        .Doc("", "the IK target placed on it")
        .Field("trackingPositionOffset", &VRMap::trackingPositionOffset)
        .Doc("m", "offset in the source's frame")
        .Field("trackingRotationOffset", &VRMap::trackingRotationOffset)
        .Doc("degrees", "rotation added after the source's");
}

VEXA_COMPONENT(IKTargetFollowVRRig, engine::Behaviour) {
    type.Field("turnSmoothness", &IKTargetFollowVRRig::turnSmoothness)
        .Doc("fraction per frame", "how far the body turns toward the head's yaw each frame")
        .Field("head", &IKTargetFollowVRRig::head)
        .Doc("", "the head target's map")
        .Field("leftHand", &IKTargetFollowVRRig::leftHand)
        .Doc("", "the left hand target's map")
        .Field("rightHand", &IKTargetFollowVRRig::rightHand)
        .Doc("", "the right hand target's map")
        .Field("headBodyPositionOffset", &IKTargetFollowVRRig::headBodyPositionOffset)
        .Doc("m", "the body root's offset from the head target")
        .Field("headBodyYawOffset", &IKTargetFollowVRRig::headBodyYawOffset)
        .Doc("degrees", "kept for scene data; not read");
}

namespace {

// Searches the scene by name and gives null if nothing matches; the follow reference then stays
// empty.
Transform* Named(const char* name) {
    engine::GameObject* go = engine::GameObject::Find(name);
    return go ? &go->transform() : nullptr;
}

}  // namespace

// Has to run before the other callbacks do useful work, because it creates the helpers they write
// to. animator_ is empty until then, which also keeps OnAnimatorIK from touching them.
void IKDummy::Start() {
    if (engine::Camera* main = engine::Camera::Main()) camera_ = &main->transform();
    animator_ = GetComponent<engine::Animator>();
    if (animator_) headBone_ = animator_->GetBoneTransform(engine::HumanBodyBones::Head);
    // The follow transforms are looked up only when PlayerTransform was left empty. A scene that
    // sets PlayerTransform must set them too, or LateUpdate returns early for want of HeadFollow.
    if (!PlayerTransform) {
        if (engine::GameObject* player = engine::GameObject::FindWithTag("Player")) {
            PlayerTransform = &player->transform();
        }
        if (!HeadFollow) HeadFollow = Named("CenterEyeAnchor");
        if (!RightHandFollow) RightHandFollow = Named("RightControllerAnchor");
        if (!LeftHandFollow) LeftHandFollow = Named("LeftControllerAnchor");
    }
    leftDummy_ = SetParentAndLocalPosRot("leftDummy", &transform());
    rightDummy_ = SetParentAndLocalPosRot("rightHandDummy", &transform());
    lookAtDummy_ = SetParentAndLocalPosRot("lookatDummy", &transform());
    // The hand helpers come in pairs: one under the player to read a relative pose, one under this
    // figure to apply it.
    leftOnPlayer_ = SetParentAndLocalPosRot("leftHandOnPlayer", PlayerTransform.Get());
    rightOnPlayer_ = SetParentAndLocalPosRot("rightHandOnPlayer", PlayerTransform.Get());
}

// Creates a new object on each call and returns its transform, lying exactly on the parent.
// Passing false keeps the local values instead of preserving the world pose.
Transform* IKDummy::SetParentAndLocalPosRot(const std::string& name, Transform* parent) {
    engine::GameObject* go = engine::GameObject::Create(name);
    go->transform().SetParent(parent, false);
    go->transform().SetLocalPositionAndRotation(Vector3::zero, Quaternion::identity);
    return &go->transform();
}

// Converts each hand from world space to the player's space and reuses the same local numbers
// under this figure. A hand 0.3 m to the player's right and 1.2 m up ends up 0.3 m to the figure's
// right and 1.2 m up, whichever way either of them faces. HeadFollow is required here, but its
// pose is not read.
void IKDummy::LateUpdate() {
    if (!HeadFollow || !PlayerTransform) return;
    if (camera_) {
        transform().LookAt(camera_->Position());
        // LookAt also tilts the figure when the camera is higher or lower. Keeping only the local
        // yaw leaves it upright in its parent's frame.
        transform().SetLocalEulerAngles(Vector3(0.0f, transform().LocalEulerAngles().y, 0.0f));
        lookAtDummy_->SetPositionAndRotation(camera_->Position(), transform().Rotation());
    }
    if (LeftHandFollow) {
        leftOnPlayer_->SetPositionAndRotation(LeftHandFollow->Position(),
                                              LeftHandFollow->Rotation());
    }
    if (RightHandFollow) {
        rightOnPlayer_->SetPositionAndRotation(RightHandFollow->Position(),
                                               RightHandFollow->Rotation());
    }
    // Read back after the world pose was set: the parent link to the player does the conversion. A
    // hand without a follow transform keeps the helper's last local pose, which starts at zero.
    leftLocalPosition_ = leftOnPlayer_->LocalPosition();
    leftLocalRotation_ = leftOnPlayer_->LocalRotation();
    rightLocalPosition_ = rightOnPlayer_->LocalPosition();
    rightLocalRotation_ = rightOnPlayer_->LocalRotation();
    leftDummy_->SetLocalPositionAndRotation(leftLocalPosition_, leftLocalRotation_);
    rightDummy_->SetLocalPositionAndRotation(rightLocalPosition_, rightLocalRotation_);
}

// Uses the hand values last stored by LateUpdate and computes no new tracking data itself.
void IKDummy::OnAnimatorIK(int /*layerIndex*/) {
    engine::Animator* anim = animator_.Get();
    if (!anim) return;
    if (camera_) {
        anim->SetLookAtWeight(1.0f);
        anim->SetLookAtPosition(camera_->Position());
    }
    const Transform& eye = ThisEyeBone ? *ThisEyeBone : transform();
    for (AvatarIKGoal goal : {AvatarIKGoal::LeftHand, AvatarIKGoal::RightHand}) {
        // Full weight makes the hands go to the goals instead of blending with the playing
        // animation.
        anim->SetIKPositionWeight(goal, 1.0f);
        anim->SetIKRotationWeight(goal, 1.0f);
    }
    // The player-relative position is applied in the eye bone's frame, or the figure's own if none
    // is set, so the offset has to make up for the different origin. A stored (0.2, 1.1, 0.4) with
    // an offset of (0, -1.6, 0) becomes (0.2, -0.5, 0.4) from the eye bone.
    anim->SetIKPosition(AvatarIKGoal::LeftHand,
                        eye.TransformPoint(leftLocalPosition_ + LeftHandsOffset));
    // The rotation is based on the figure's root, not the eye bone, so a nodding head does not
    // twist the hands.
    anim->SetIKRotation(AvatarIKGoal::LeftHand,
                        transform().Rotation() * leftDummy_->LocalRotation());
    anim->SetIKPosition(AvatarIKGoal::RightHand,
                        eye.TransformPoint(rightLocalPosition_ + RightHandsOffset));
    anim->SetIKRotation(AvatarIKGoal::RightHand,
                        transform().Rotation() * rightDummy_->LocalRotation());
}

// Does nothing unless both ends are set, so a map left empty is allowed.
void VRMap::MapToTarget() {
    if (!vrTarget || !ikTarget) return;
    // The offset turns with the source: with the source at a yaw of 90 degrees, an offset of 0.1
    // along z moves the target 0.1 along world x.
    ikTarget->SetPosition(vrTarget->TransformPoint(trackingPositionOffset));
    // Multiplied on the right, so the extra rotation is about the source's own axes, not the
    // world's.
    ikTarget->SetRotation(vrTarget->Rotation() * Quaternion::Euler(trackingRotationOffset));
}

// The root moves first and the targets are mapped last. Targets parented under the root are
// carried along when it moves, and the mapping puts them back on their sources.
void IKTargetFollowVRRig::LateUpdate() {
    if (head.ikTarget) transform().SetPosition(head.ikTarget->Position() + headBodyPositionOffset);
    if (head.vrTarget) {
        const Vector3 own = transform().EulerAngles();
        // Only the yaw comes from the head; the body keeps its own pitch and roll, so looking down
        // does not tip it over.
        const Quaternion target = Quaternion::Euler(own.x, head.vrTarget->EulerAngles().y, own.z);
        // Closes a fixed fraction of the remaining angle per call: at 0.1, a 40 degree gap shrinks
        // by roughly 4 degrees in the first frame and by less in the next. Delta time is not
        // involved, so a higher frame rate turns the body faster.
        transform().SetRotation(Quaternion::Lerp(transform().Rotation(), target, turnSmoothness));
    }
    head.MapToTarget();
    leftHand.MapToTarget();
    rightHand.MapToTarget();
}

}  // namespace Vexa
