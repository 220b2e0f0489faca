#pragma once

// Sample and tooling components of the hand-pose module: a stand-alone hand driver that reads
// its controller directly, per-object pose settings for it, a tracked-pose driver, a key that
// saves the current pose, and a bone-to-bone rotation copier.

#include <string>
#include <vector>

#include "core/grab/handposer/hand_pose.h"
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/input/input_action.h"
#include "engine/math/math.h"
#include "engine/scene/enum_class.h"

namespace engine {
class Animator;
class Transform;
}  // namespace engine

namespace Vexa {

class AutoPoser;
class HandPoseBlender;
class HandPoser;

VEXA_ENUM_CLASS(PoseType, int, (HandPose, 0), (AutoPoseOnce, 1), (AutoPoseContinuous, 2),
                (Animator, 3), (Other, 4), (None, 5));
VEXA_ENUM_CLASS(ControllerHandedness, int, (Left, 0), (Right, 1), (None, 2));
VEXA_ENUM_CLASS(TrackableXRDevice, int, (HMD, 0), (LeftController, 1), (RightController, 2));

// How the sample hand driver shapes the hand around an object it is given.
class PoseableObject : public engine::Behaviour {
public:
    PoseType poseType = PoseType::HandPose;
    engine::Ref<HandPose> EquipHandPose;
    // Seconds of continuous auto posing after the object is taken.
    float AutoPoseDuration = 0.15f;
    int HandPoseID = 0;
};

// Drives a hand model from its controller's thumb touch, trigger and grip, with no grabber: the
// blend for the empty hand, or the pose of the object it is given.
class SampleHandController : public engine::Behaviour {
public:
    ControllerHandedness ControllerSide = ControllerHandedness::Right;
    engine::Ref<PoseableObject> HeldObject;

    void Start() override;
    void Update() override;
    void DisableContinousAutoPose();

private:
    void ReadInputs();
    void EquipHeldObject(PoseableObject& held);

    engine::Ref<engine::Animator> animator_;
    engine::Ref<HandPoser> poser_;
    engine::Ref<AutoPoser> autoPoser_;
    engine::Ref<HandPoseBlender> blender_;
    engine::Ref<PoseableObject> equipped_;
};

// Keeps its transform's local pose on a tracked device's pose every frame, every physics step and
// just before rendering.
class XRTrackedPoseDriver : public engine::Behaviour {
public:
    TrackableXRDevice Device = TrackableXRDevice::HMD;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void FixedUpdate() override;

    const engine::Vector3& InitialLocalPosition() const { return initialPosition_; }
    const engine::Quaternion& InitialLocalRotation() const { return initialRotation_; }

private:
    void UpdatePose();

    engine::Vector3 initialPosition_;
    engine::Quaternion initialRotation_;
};

// Saves the poser's current pose under a fresh name when its input is pressed.
class SavePoseBinding : public engine::Behaviour {
public:
    engine::InputActionProperty SaveInput;
    std::string SaveNamePrefix = "HandPose";
    bool ShowKeybindingToolTip = true;
    engine::Ref<HandPoser> handPoser;

    void OnEnable() override;
    void Update() override;
    void OnGUI() override;

    // The on-screen hint, as last drawn; empty while it is off.
    const std::string& ToolTip() const { return toolTip_; }

private:
    std::string toolTip_;
};

// A finger's bones in two skeletons: each destination bone follows the target bone at its index.
struct BoneObject {
    std::vector<engine::Ref<engine::Transform>> targetBones;
    std::vector<engine::Ref<engine::Transform>> destinationBones;
};

// Turns one skeleton's bones toward another's rotations every frame, by Weight.
class BoneMapping : public engine::Behaviour {
public:
    float Weight = 1.0f;
    std::vector<BoneObject> Fingers;
    bool ShowGizmos = true;

    void Update() override;
};

}  // namespace Vexa
