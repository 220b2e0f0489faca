/*
 * Moves a hand's joints to a stored pose, by easing or at once, and reads the joints back into a
 * pose definition. Each frame Update looks for a pose with a new name and lets DoPoseUpdate pass
 * it on, list by list, to the UpdateJoint overload that writes the transforms. That overload
 * stamps lastAnimTime_ while a joint is still short of its target, and Update ends the one-off
 * easing from that stamp. Between these steps an amount of exactly 1 means a snap; other amounts
 * are a share of the remaining way.
 */
#include "core/grab/handposer/hand_poser.h"

#include <filesystem>

#include "engine/core/debug.h"
#include "engine/core/format.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

void HandPoser::Start() {
    StartSingleAnimation();
}

// Clearing the elapsed time gives each new pose the full 2 s, even when it interrupts an easing
// under way.
void HandPoser::StartSingleAnimation() {
    doSingleAnimation_ = true;
    editorAnimationTime_ = 0.0f;
}

void HandPoser::OnPoseChanged() {
    StartSingleAnimation();
}

// Joints stay wherever the easing had brought them. previousPose_ is kept, so Update does not
// start the same pose again by itself.
void HandPoser::ResetAnimationState() {
    doSingleAnimation_ = false;
    editorAnimationTime_ = 0.0f;
}

void HandPoser::Update() {
    HandPose* current = CurrentPose.Get();
    HandPose* previous = previousPose_.Get();
    // Poses are told apart by name, so two copies of one pose never restart the easing.
    if (current && (!previous || previous->Name() != current->Name())) {
        // A null CurrentPose never gets here, so previousPose_ outlives it: clearing the pose and
        // giving the same one back starts no new easing.
        StartSingleAnimation();
        previousPose_ = CurrentPose;
    }
    if (ContinuousUpdate) {
        // Easing goes on here whether or not the single animation has ended.
        DoPoseUpdate();
        return;
    }
    if (doSingleAnimation_) {
        DoPoseUpdate();
        // Must come after DoPoseUpdate, which renews the stamp. If the last movement was at 5.0 s
        // and a new pose comes at 8.0 s, testing first would see 3 s of rest and end the easing
        // before it began.
        if (engine::Time::CurrentTime() - lastAnimTime_ >= 0.1f) doSingleAnimation_ = false;
    }
}

void HandPoser::DoPoseUpdate() {
    if (CurrentPose) UpdateHandPose(CurrentPose.Get(), true);
    if (doSingleAnimation_) {
        editorAnimationTime_ += engine::Time::DeltaTime();
        // A time limit for easings that don't settle: with an AnimationSpeed of 0 the joints never
        // arrive and keep renewing the stamp, so only this ends them.
        if (editorAnimationTime_ >= maxEditorAnimationTime_) ResetAnimationState();
    }
}

// Unset entries are dropped, so the result can be shorter than the list and its indices can differ
// from the model's.
std::vector<FingerJoint> HandPoser::GetJointsFromTransforms(const JointList& joints) {
    std::vector<FingerJoint> result;
    result.reserve(joints.size());
    for (const auto& joint : joints) {
        if (joint) result.push_back(GetJointFromTransform(*joint));
    }
    return result;
}

FingerJoint HandPoser::GetJointFromTransform(const Transform& joint) {
    // Local values keep the pose independent of where the hand is; the object's name is what
    // UpdateJoints compares when the list lengths differ.
    return FingerJoint{joint.gameObject().Name(), joint.LocalPosition(), joint.LocalRotation()};
}

void HandPoser::UpdateHandPose(const HandPose* pose, bool lerp) {
    if (pose) UpdateHandPose(pose->Joints, lerp);
}

void HandPoser::UpdateHandPose(const HandPoseDefinition& pose, bool lerp) {
    // The wrist has its own position switch for easing, so it can move while finger positions stay
    // fixed. A pose without a wrist passes null, which UpdateJoint ignores.
    UpdateJoint(pose.WristJoint ? &*pose.WristJoint : nullptr, WristJoint.Get(), lerp,
                UpdateWristPosition, UpdateJointRotations);
    UpdateJoints(pose.ThumbJoints, ThumbJoints, lerp);
    UpdateJoints(pose.IndexJoints, IndexJoints, lerp);
    UpdateJoints(pose.MiddleJoints, MiddleJoints, lerp);
    UpdateJoints(pose.RingJoints, RingJoints, lerp);
    UpdateJoints(pose.PinkyJoints, PinkyJoints, lerp);
    UpdateJoints(pose.OtherJoints, OtherJoints, lerp);
}

void HandPoser::UpdateJoint(const FingerJoint* joint, Transform* transform, bool lerp,
                            bool updatePosition, bool updateRotation) {
    // At speed 15 and 72 frames a second this is 15 / 72, about 0.21 of the remaining way per
    // frame. Both branches are floats, which selects the other overload instead of calling this
    // one again.
    UpdateJoint(joint, transform, lerp ? engine::Time::DeltaTime() * AnimationSpeed : 1.0f,
                updatePosition, updateRotation);
}

void HandPoser::UpdateJoint(const FingerJoint* joint, Transform* transform, float amount,
                            bool updatePosition, bool /*updateRotation*/) {
    if (!joint || !transform) return;
    // A snap follows the poser's own settings, whatever the caller asked for.
    if (amount == 1.0f) {
        if (UpdateJointPositions) transform->SetLocalPosition(joint->LocalPosition);
        if (UpdateJointRotations) transform->SetLocalRotation(joint->LocalRotation);
        return;
    }
    bool positionMoving = false;
    if (updatePosition) {
        // A slow frame can push the amount past 1: 0.1 s at speed 15 gives 1.5. Clamping puts the
        // joint on its target instead of beyond it.
        transform->SetLocalPosition(Vector3::Lerp(transform->LocalPosition(), joint->LocalPosition,
                                                  engine::Mathf::Clamp01(amount)));
        if (Vector3::Distance(transform->LocalPosition(), joint->LocalPosition) > 0.0001f) {
            lastAnimTime_ = engine::Time::CurrentTime();
            positionMoving = true;
        }
    }
    if (UpdateJointRotations) {
        transform->SetLocalRotation(
            Quaternion::Lerp(transform->LocalRotation(), joint->LocalRotation, amount));
        // Easing by shares only comes ever closer, so arrival needs a tolerance. A 90 degree turn
        // at 0.21 per frame takes around 40 frames to get within 0.01 degrees.
        if (Quaternion::Angle(transform->LocalRotation(), joint->LocalRotation) > 0.01f) {
            lastAnimTime_ = engine::Time::CurrentTime();
            return;
        }
    }
    // Close enough: land exactly, so a finished easing leaves the stored values.
    if (!positionMoving) {
        // Landing renews no stamp, so the 0.1 s of rest counts from the last frame in which some
        // joint was still short of its target.
        if (updatePosition) transform->SetLocalPosition(joint->LocalPosition);
        if (UpdateJointRotations) transform->SetLocalRotation(joint->LocalRotation);
    }
}

void HandPoser::UpdateJoints(const std::vector<FingerJoint>& joints, const JointList& transforms,
                             bool lerp) {
    UpdateJoints(joints, transforms, lerp ? engine::Time::DeltaTime() * AnimationSpeed : 1.0f);
}

void HandPoser::UpdateJoints(const std::vector<FingerJoint>& joints, const JointList& transforms,
                             float amount) {
    // A pose with no entries for a finger leaves that finger as it is.
    if (joints.empty() || transforms.empty()) return;
    // A model whose list differs in length from the pose's is matched by joint name.
    const bool byIndex = joints.size() == transforms.size();
    for (std::size_t i = 0; i < joints.size(); ++i) {
        if (i >= transforms.size()) continue;
        Transform* transform = transforms[i].Get();
        // An unset slot is passed over without shifting the joints after it.
        if (!transform) continue;
        if (!byIndex && joints[i].TransformName != transform->gameObject().Name()) continue;
        UpdateJoint(&joints[i], transform, amount, UpdateJointPositions, UpdateJointRotations);
    }
}

HandPoseDefinition HandPoser::GetHandPoseDefinition() {
    HandPoseDefinition pose;
    pose.WristJoint = GetWristJoint();
    pose.ThumbJoints = GetThumbJoints();
    pose.IndexJoints = GetIndexJoints();
    pose.MiddleJoints = GetMiddleJoints();
    pose.RingJoints = GetRingJoints();
    pose.PinkyJoints = GetPinkyJoints();
    pose.OtherJoints = GetOtherJoints();
    return pose;
}

std::optional<FingerJoint> HandPoser::GetWristJoint() {
    // No value, rather than a default joint, so that applying the pose later leaves the wrist
    // alone.
    if (!WristJoint) return std::nullopt;
    return GetJointFromTransform(*WristJoint);
}

// Writes nothing and ignores the name; being virtual, it can be overridden to do real saving.
void HandPoser::SavePoseAsScriptablObject(const std::string& /*poseName*/) {
    engine::Debug::Log(
        "Pose assets can only be saved in the scene editor. Save the pose in another format, "
        "such as JSON, to keep it from the running game.",
        this);
}

void HandPoser::CreateUniquePose(const std::string& poseName) {
    const std::string base = poseName.empty() ? std::string("Pose") : poseName;
    std::string name = base;
    // The path and name are joined as they stand, so ResourcePath must end in a separator. With
    // "Pose.asset" and "Pose 0.asset" present the result is "Pose 1". The name is not reserved:
    // until a file is written, the next call finds the same one.
    for (int n = 0; std::filesystem::exists(ResourcePath + name + ".asset"); ++n) {
        name = base + " " + std::to_string(n);
    }
    SavePoseAsScriptablObject(name);
}

HandPose* HandPoser::GetHandPoseScriptableObject() {
    // Callers must be ready for null unless an override supplies a pose.
    return nullptr;
}

void HandPoser::ResetEditorHandles() {}

Transform* HandPoser::Tip(const JointList& joints) {
    // Lists run from knuckle to tip, so the last entry is the tip; it is null when that slot is
    // unset.
    return joints.empty() ? nullptr : joints.back().Get();
}

int HandPoser::GetTotalJointsCount() const {
    // Without both a thumb and an index list the total is 0, even if other fingers have joints.
    if (ThumbJoints.empty() || IndexJoints.empty()) return 0;
    // Counts slots, so an unset entry in a list is included; the wrist counts only when set.
    const std::size_t count = ThumbJoints.size() + IndexJoints.size() + MiddleJoints.size() +
                              RingJoints.size() + PinkyJoints.size() + OtherJoints.size() +
                              (WristJoint ? 1 : 0);
    return static_cast<int>(count);
}

Vector3 HandPoser::GetFingerTipPositionWithOffset(const JointList& joints, float radius) {
    if (joints.empty()) return Vector3::zero;
    Transform* tip = joints.back().Get();
    if (!tip) return Vector3::zero;
    const Vector3 tipPosition = tip->Position();
    // With no joint before the tip there is no direction to move in, so the tip's own position is
    // returned.
    if (joints.size() < 2 || !joints[joints.size() - 2]) return tipPosition;
    const Vector3 toPrevious = joints[joints.size() - 2]->Position() - tipPosition;
    // Joints at practically the same place give no usable direction to normalize.
    if (toPrevious.Magnitude() < 0.00001f) return tipPosition;
    // With the previous joint at (1, 2, 3), the tip at (1, 2, 3.05) and a radius of 0.01, this
    // gives (1, 2, 3.04).
    return tipPosition + toPrevious.Normalized() * radius;
}

// Registers the designer settings under their member names; the easing's timers and previousPose_
// stay out as running state.
VEXA_COMPONENT(HandPoser, engine::Behaviour) {
    type.Field("ShowGizmos", &HandPoser::ShowGizmos)
        .Doc("", "editor drawing of the joints")
        .Field("ResourcePath", &HandPoser::ResourcePath)
        .Doc("", "folder where saved pose assets go")
        .Field("PoseName", &HandPoser::PoseName)
        .Doc("", "name given to a saved pose")
        .Field("CurrentPose", &HandPoser::CurrentPose)
        .Doc("", "the pose to show")
        .Field("AnimationSpeed", &HandPoser::AnimationSpeed)
        .Doc("1/s", "easing rate (per second, multiplied by frame time)")
        .Field("UpdateJointRotations", &HandPoser::UpdateJointRotations)
        .Doc("", "apply joint rotations")
        .Field("UpdateJointPositions", &HandPoser::UpdateJointPositions)
        .Doc("", "apply joint positions of finger joints, and of the wrist when snapping")
        .Field("UpdateWristPosition", &HandPoser::UpdateWristPosition)
        .Doc("", "move the wrist position while easing")
        .Field("WristJoint", &HandPoser::WristJoint)
        .Doc("", "wrist joint of the model")
        .Field("ThumbJoints", &HandPoser::ThumbJoints)
        .Doc("", "the model's joints per finger, knuckle to tip")
        .Field("IndexJoints", &HandPoser::IndexJoints)
        .Doc("", "the model's index finger joints, knuckle to tip")
        .Field("MiddleJoints", &HandPoser::MiddleJoints)
        .Doc("", "the model's middle finger joints, knuckle to tip")
        .Field("RingJoints", &HandPoser::RingJoints)
        .Doc("", "the model's ring finger joints, knuckle to tip")
        .Field("PinkyJoints", &HandPoser::PinkyJoints)
        .Doc("", "the model's joints per finger, knuckle to tip")
        .Field("OtherJoints", &HandPoser::OtherJoints)
        .Doc("", "the model's joints per finger, knuckle to tip")
        .Field("ContinuousUpdate", &HandPoser::ContinuousUpdate)
        .Doc("", "ease toward CurrentPose every frame")
        .Operation("OnPoseChanged", &HandPoser::OnPoseChanged)
        .Operation("ResetAnimationState", &HandPoser::ResetAnimationState);
}

}  // namespace Vexa
