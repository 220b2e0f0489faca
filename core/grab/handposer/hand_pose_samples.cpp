#include "core/grab/handposer/hand_pose_samples.h"

#include "core/grab/handposer/auto_poser.h"
#include "core/grab/handposer/hand_pose_blender.h"
#include "core/grab/handposer/hand_poser.h"
#include "engine/animation/animator.h"
#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/scene/content.h"
#include "engine/scene/type_registry.h"
#include "engine/xr/xr_runtime.h"

namespace Vexa {

using engine::Mathf;

namespace {

// Thousandths with halves to even, as the input bridge publishes analogue values.
float Thousandths(float value) {
    return Mathf::Round(value * 1000.0f) / 1000.0f;
}

}  // namespace

void SampleHandController::Start() {
    animator_ = GetComponentInChildren<engine::Animator>();
    poser_ = GetComponentInChildren<HandPoser>();
    autoPoser_ = GetComponentInChildren<AutoPoser>();
    blender_ = GetComponentInChildren<HandPoseBlender>();
    if (!blender_ && poser_) {
        auto* blender = poser_->gameObject().AddComponent<HandPoseBlender>();
        blender->Pose1 = engine::Resources::Load<HandPose>("Open");
        blender->Pose2 = engine::Resources::Load<HandPose>("Closed");
        blender_ = blender;
    }
    // This driver runs the blend itself.
    if (blender_) blender_->UpdatePose = false;
}

void SampleHandController::ReadInputs() {
    if (!blender_ || !poser_) return;
    const engine::InputDevice device = engine::InputDevices::GetDeviceAtXRNode(
        ControllerSide == ControllerHandedness::Left ? engine::XRNode::LeftHand
                                                     : engine::XRNode::RightHand);
    float thumb = 0.0f, trigger = 0.0f, index = 0.0f, grip = 0.0f;
    device.TryGetFeatureValue(engine::FeatureUsages::thumbTouch, thumb);
    device.TryGetFeatureValue(engine::FeatureUsages::trigger, trigger);
    device.TryGetFeatureValue(engine::FeatureUsages::indexTouch, index);
    device.TryGetFeatureValue(engine::FeatureUsages::grip, grip);
    const float rate = engine::Time::DeltaTime() * poser_->AnimationSpeed;
    HandPoseBlender& blender = *blender_;
    blender.ThumbValue = Mathf::Lerp(blender.ThumbValue, thumb > 0.0f ? 1.0f : 0.0f, rate);
    float indexTarget = Thousandths(Mathf::Clamp01(trigger));
    if (index > 0.0f) indexTarget = Mathf::Max(indexTarget, 0.1f);
    blender.IndexValue = Mathf::Lerp(blender.IndexValue, indexTarget, rate);
    blender.GripValue = Thousandths(Mathf::Clamp01(grip));
}

void SampleHandController::Update() {
    ReadInputs();
    if (PoseableObject* held = HeldObject.Get()) {
        if (equipped_.Get() != held) EquipHeldObject(*held);
    } else {
        equipped_ = nullptr;
        if (blender_) blender_->DoIdleBlendPose();
    }
}

void SampleHandController::EquipHeldObject(PoseableObject& held) {
    equipped_ = &held;
    if (held.poseType == PoseType::AutoPoseOnce || held.poseType == PoseType::AutoPoseContinuous) {
        if (animator_) animator_->SetEnabled(false);
        if (autoPoser_) {
            autoPoser_->SetEnabled(true);
            autoPoser_->UpdateContinuously = true;
        }
        if (poser_) poser_->CurrentPose = nullptr;
        Invoke(&SampleHandController::DisableContinousAutoPose, held.AutoPoseDuration);
    } else if (held.poseType == PoseType::HandPose) {
        if (animator_) animator_->SetEnabled(false);
        if (autoPoser_) autoPoser_->SetEnabled(false);
        if (poser_) poser_->CurrentPose = held.EquipHandPose;
    }
}

void SampleHandController::DisableContinousAutoPose() {
    if (autoPoser_) autoPoser_->UpdateContinuously = false;
}

void XRTrackedPoseDriver::Awake() {
    initialPosition_ = transform().LocalPosition();
    initialRotation_ = transform().LocalRotation();
}

void XRTrackedPoseDriver::OnEnable() {
    if (engine::World* world = engine::World::Current()) {
        engine::XRRuntime::Of(*world).BeforeRender().Subscribe(this, [this] { UpdatePose(); });
    }
}

void XRTrackedPoseDriver::OnDisable() {
    if (engine::World* world = engine::World::Current()) {
        engine::XRRuntime::Of(*world).BeforeRender().UnsubscribeAll(this);
    }
}

void XRTrackedPoseDriver::Update() {
    UpdatePose();
}

void XRTrackedPoseDriver::FixedUpdate() {
    UpdatePose();
}

void XRTrackedPoseDriver::UpdatePose() {
    // Looked up every time, so a device that connects later is found.
    const engine::XRNode node = Device == TrackableXRDevice::HMD ? engine::XRNode::Head
                                : Device == TrackableXRDevice::LeftController
                                    ? engine::XRNode::LeftHand
                                    : engine::XRNode::RightHand;
    const engine::InputDevice device = engine::InputDevices::GetDeviceAtXRNode(node);
    if (!device.IsValid()) return;
    engine::Vector3 position;
    engine::Quaternion rotation;
    if (device.TryGetFeatureValue(engine::FeatureUsages::devicePosition, position)) {
        transform().SetLocalPosition(position);
    }
    if (device.TryGetFeatureValue(engine::FeatureUsages::deviceRotation, rotation)) {
        transform().SetLocalRotation(rotation);
    }
}

void SavePoseBinding::OnEnable() {
    if (engine::InputAction* action = SaveInput.Action(); action && !SaveInput.IsReference()) {
        action->Enable();
    }
}

void SavePoseBinding::Update() {
    engine::InputAction* action = SaveInput.Action();
    if (!action || !action->WasPressedThisFrame() || !handPoser) return;
    handPoser->CreateUniquePose(SaveNamePrefix);
    engine::Debug::Log("Created Hand Pose with prefix " + SaveNamePrefix, this);
}

void SavePoseBinding::OnGUI() {
    if (!ShowKeybindingToolTip) {
        toolTip_.clear();
        return;
    }
    std::string binding;
    if (const engine::InputAction* action = SaveInput.Action();
        action && !action->Bindings().empty()) {
        binding = action->Bindings().front().path;
    }
    toolTip_ = "Press '<b>" + binding + "</b>' to save the current hand pose";
}

void BoneMapping::Update() {
    if (Weight <= 0.0f) return;
    for (const BoneObject& finger : Fingers) {
        for (std::size_t i = 0; i < finger.destinationBones.size() && i < finger.targetBones.size();
             ++i) {
            engine::Transform* destination = finger.destinationBones[i].Get();
            engine::Transform* target = finger.targetBones[i].Get();
            if (!destination || !target) continue;
            destination->SetRotation(
                engine::Quaternion::Slerp(destination->Rotation(), target->Rotation(), Weight));
        }
    }
}

VEXA_COMPONENT(PoseableObject, engine::Behaviour) {
    type.Field("poseType", &PoseableObject::poseType)
        .Field("EquipHandPose", &PoseableObject::EquipHandPose)
        .Field("AutoPoseDuration", &PoseableObject::AutoPoseDuration)
        .Doc("s", "Seconds of continuous auto posing after the object is taken")
        .Field("HandPoseID", &PoseableObject::HandPoseID);
}

VEXA_COMPONENT(SampleHandController, engine::Behaviour) {
    type.Field("ControllerSide", &SampleHandController::ControllerSide)
        .Field("HeldObject", &SampleHandController::HeldObject)
        .Operation("DisableContinousAutoPose", &SampleHandController::DisableContinousAutoPose);
}

VEXA_COMPONENT(XRTrackedPoseDriver, engine::Behaviour) {
    type.Field("Device", &XRTrackedPoseDriver::Device);
}

VEXA_COMPONENT(SavePoseBinding, engine::Behaviour) {
    type.Field("SaveInput", &SavePoseBinding::SaveInput)
        .Field("SaveNamePrefix", &SavePoseBinding::SaveNamePrefix)
        .Field("ShowKeybindingToolTip", &SavePoseBinding::ShowKeybindingToolTip)
        .Field("handPoser", &SavePoseBinding::handPoser);
}

VEXA_RECORD(BoneObject) {
    type.Field("targetBones", &BoneObject::targetBones)
        .Field("destinationBones", &BoneObject::destinationBones);
}

VEXA_COMPONENT(BoneMapping, engine::Behaviour) {
    type.Field("Weight", &BoneMapping::Weight)
        .Field("Fingers", &BoneMapping::Fingers)
        .Field("ShowGizmos", &BoneMapping::ShowGizmos);
}

}  // namespace Vexa
