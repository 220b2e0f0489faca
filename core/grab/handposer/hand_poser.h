#pragma once

#include <string>
#include <vector>

#include "core/grab/handposer/hand_pose.h"
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/math/math.h"

namespace engine {
class Transform;
}

namespace Vexa {

// Shapes a rigged hand joint by joint from stored poses: at once, by a one-off easing toward a
// new pose (the "single animation", which ends when no joint has moved for 0.1 s or after 2 s),
// or continuously.
class HandPoser : public engine::Behaviour {
public:
    using JointList = std::vector<engine::Ref<engine::Transform>>;

    // --- designer settings ---
    bool ShowGizmos = true;
    // Where saved poses would go; the running game cannot write pose assets.
    std::string ResourcePath = "Assets/Vexa Framework/HandPoser/Poses/Resources/";
    std::string PoseName = "Default";
    engine::Ref<HandPose> CurrentPose;
    // Easing rate: per second, times the frame time.
    float AnimationSpeed = 15.0f;
    bool UpdateJointRotations = true;
    // Finger joint positions, and the wrist's when snapping.
    bool UpdateJointPositions = false;
    // The wrist's position while easing.
    bool UpdateWristPosition = true;
    engine::Ref<engine::Transform> WristJoint;
    JointList ThumbJoints;
    JointList IndexJoints;
    JointList MiddleJoints;
    JointList RingJoints;
    JointList PinkyJoints;
    JointList OtherJoints;
    bool ContinuousUpdate = false;

    // The model's joints as they are now.
    HandPoseDefinition HandPoseJoints() { return GetHandPoseDefinition(); }
    bool DoingSingleAnimation() const { return doSingleAnimation_; }
    float LastAnimationTime() const { return lastAnimTime_; }

    void Start() override;
    void Update() override;

    // Starts a one-off easing toward the current pose; ResetAnimationState stops it.
    void OnPoseChanged();
    void ResetAnimationState();

    // --- overridable steps, in slot order ---
    virtual void DoPoseUpdate();
    virtual std::vector<FingerJoint> GetJointsFromTransforms(const JointList& joints);
    virtual FingerJoint GetJointFromTransform(const engine::Transform& joint);
    virtual void UpdateHandPose(const HandPose* pose, bool lerp);
    virtual void UpdateHandPose(const HandPoseDefinition& pose, bool lerp);
    virtual void UpdateJoint(const FingerJoint* joint, engine::Transform* transform, bool lerp,
                             bool updatePosition, bool updateRotation);
    virtual void UpdateJoint(const FingerJoint* joint, engine::Transform* transform, float amount,
                             bool updatePosition, bool updateRotation);
    virtual void UpdateJoints(const std::vector<FingerJoint>& joints, const JointList& transforms,
                              bool lerp);
    virtual void UpdateJoints(const std::vector<FingerJoint>& joints, const JointList& transforms,
                              float amount);
    virtual HandPoseDefinition GetHandPoseDefinition();
    virtual void SavePoseAsScriptablObject(const std::string& poseName);
    virtual void CreateUniquePose(const std::string& poseName);
    virtual HandPose* GetHandPoseScriptableObject();
    virtual void ResetEditorHandles();

    std::optional<FingerJoint> GetWristJoint();
    std::vector<FingerJoint> GetThumbJoints() { return GetJointsFromTransforms(ThumbJoints); }
    std::vector<FingerJoint> GetIndexJoints() { return GetJointsFromTransforms(IndexJoints); }
    std::vector<FingerJoint> GetMiddleJoints() { return GetJointsFromTransforms(MiddleJoints); }
    std::vector<FingerJoint> GetRingJoints() { return GetJointsFromTransforms(RingJoints); }
    std::vector<FingerJoint> GetPinkyJoints() { return GetJointsFromTransforms(PinkyJoints); }
    std::vector<FingerJoint> GetOtherJoints() { return GetJointsFromTransforms(OtherJoints); }

    engine::Transform* GetThumbTip() const { return Tip(ThumbJoints); }
    engine::Transform* GetIndexTip() const { return Tip(IndexJoints); }
    engine::Transform* GetMiddleTip() const { return Tip(MiddleJoints); }
    engine::Transform* GetRingTip() const { return Tip(RingJoints); }
    engine::Transform* GetPinkyTip() const { return Tip(PinkyJoints); }
    int GetTotalJointsCount() const;

    // The tip joint's world position moved by `radius` toward the joint before it: the centre of
    // a fingertip sphere that touches where the tip joint sits. Zero for an empty list.
    static engine::Vector3 GetFingerTipPositionWithOffset(const JointList& joints, float radius);

private:
    static engine::Transform* Tip(const JointList& joints);
    void StartSingleAnimation();

    engine::Ref<HandPose> previousPose_;
    bool doSingleAnimation_ = false;
    float lastAnimTime_ = 0.0f;
    float editorAnimationTime_ = 0.0f;
    float maxEditorAnimationTime_ = 2.0f;
};

}  // namespace Vexa
