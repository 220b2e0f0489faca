/*
 * Sample components that connect tracked devices and input to a posed hand. SampleHandController
 * feeds controller values to a HandPoseBlender while the hand is empty and, when an object is
 * held, sets up the auto poser or a stored pose once for that object. The others work
 * independently: one keeps an object at a device's pose, one saves the current hand pose on a
 * press, and one turns bones toward those of another skeleton.
 */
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
    // 0.3336 becomes 0.334, and the exact half 0.0625 becomes 0.062 because 62.5 rounds to the
    // even 62.
    return Mathf::Round(value * 1000.0f) / 1000.0f;
}

}  // namespace

void SampleHandController::Start() {
    animator_ = GetComponentInChildren<engine::Animator>();
    poser_ = GetComponentInChildren<HandPoser>();
    autoPoser_ = GetComponentInChildren<AutoPoser>();
    blender_ = GetComponentInChildren<HandPoseBlender>();
    if (!blender_ && poser_) {
        // The blender goes on the poser's own object because its Start looks for the HandPoser
        // there.
        auto* blender = poser_->gameObject().AddComponent<HandPoseBlender>();
        blender->Pose1 = engine::Resources::Load<HandPose>("Open");
        blender->Pose2 = engine::Resources::Load<HandPose>("Closed");
        blender_ = blender;
    }
    // This driver runs the blend itself.
    if (blender_) blender_->UpdatePose = false;
}

void SampleHandController::ReadInputs() {
    // The blender receives the values and the poser supplies the easing speed, so both are needed.
    if (!blender_ || !poser_) return;
    const engine::InputDevice device = engine::InputDevices::GetDeviceAtXRNode(
        ControllerSide == ControllerHandedness::Left ? engine::XRNode::LeftHand
                                                     : engine::XRNode::RightHand);
    // Zero stands for released, which is also how a feature that the device does not report is
    // treated.
    float thumb = 0.0f, trigger = 0.0f, index = 0.0f, grip = 0.0f;
    device.TryGetFeatureValue(engine::FeatureUsages::thumbTouch, thumb);
    device.TryGetFeatureValue(engine::FeatureUsages::trigger, trigger);
    device.TryGetFeatureValue(engine::FeatureUsages::indexTouch, index);
    device.TryGetFeatureValue(engine::FeatureUsages::grip, grip);
    // Share of the remaining gap covered this frame. With a frame of 0.02 s and a speed of 10 it
    // is 0.2, so a thumb going from 0 to 1 reaches 0.2, then 0.36, slowing as it nears the end.
    const float rate = engine::Time::DeltaTime() * poser_->AnimationSpeed;
    HandPoseBlender& blender = *blender_;
    blender.ThumbValue = Mathf::Lerp(blender.ThumbValue, thumb > 0.0f ? 1.0f : 0.0f, rate);
    float indexTarget = Thousandths(Mathf::Clamp01(trigger));
    // A finger resting on the trigger bends slightly even without a pull: a pull of 0.05 is raised
    // to 0.1, while 0.4 stays as it is.
    if (index > 0.0f) indexTarget = Mathf::Max(indexTarget, 0.1f);
    blender.IndexValue = Mathf::Lerp(blender.IndexValue, indexTarget, rate);
    // Unlike the thumb and index, the grip is not eased. Rounding also hides tiny sensor changes
    // from the blender, which compares grips exactly: 0.5002 and 0.5004 both give 0.5.
    blender.GripValue = Thousandths(Mathf::Clamp01(grip));
}

void SampleHandController::Update() {
    // Read even while an object is held, so the blend amounts are up to date when the hand becomes
    // empty.
    ReadInputs();
    if (PoseableObject* held = HeldObject.Get()) {
        if (equipped_.Get() != held) EquipHeldObject(*held);
    } else {
        // Forgetting the object here lets the same one be equipped again when it is next taken.
        equipped_ = nullptr;
        if (blender_) blender_->DoIdleBlendPose();
    }
}

// Runs once per taken object, because equipped_ is set first and Update compares against it. A
// pose type that matches neither branch changes nothing else.
void SampleHandController::EquipHeldObject(PoseableObject& held) {
    equipped_ = &held;
    if (held.poseType == PoseType::AutoPoseOnce || held.poseType == PoseType::AutoPoseContinuous) {
        if (animator_) animator_->SetEnabled(false);
        if (autoPoser_) {
            autoPoser_->SetEnabled(true);
            autoPoser_->UpdateContinuously = true;
        }
        if (poser_) poser_->CurrentPose = nullptr;
        // When the time is up only the flag drops: the auto poser stays enabled, but its Update
        // returns at once and the search stops.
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
        // Subscribed under this component's pointer, the key OnDisable uses to remove it. Without
        // that removal the callback could run on a disabled or destroyed component.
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

// Fixed steps and frames run at different rates, so the pose is read in both as well as just
// before rendering; each caller then works with a fresh transform.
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
    // A device that is not connected leaves the object at its last pose.
    if (!device.IsValid()) return;
    engine::Vector3 position;
    engine::Quaternion rotation;
    // Position and rotation are applied separately, so a device that reports only its rotation
    // still turns the object in place. Both are local, which makes the parent the origin of the
    // tracking space.
    if (device.TryGetFeatureValue(engine::FeatureUsages::devicePosition, position)) {
        transform().SetLocalPosition(position);
    }
    if (device.TryGetFeatureValue(engine::FeatureUsages::deviceRotation, rotation)) {
        transform().SetLocalRotation(rotation);
    }
}

void SavePoseBinding::OnEnable() {
    // Only an action held by this binding itself is enabled here; a referenced one is left as it
    // is, so it must be enabled elsewhere for the press to register.
    if (engine::InputAction* action = SaveInput.Action(); action && !SaveInput.IsReference()) {
        action->Enable();
    }
}

void SavePoseBinding::Update() {
    engine::InputAction* action = SaveInput.Action();
    // Tests for the press itself rather than a held button, so holding it down does not save a
    // pose every frame.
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
        // Only the first binding is named. An action without bindings leaves the name blank, but
        // the hint is still built.
        binding = action->Bindings().front().path;
    }
    toolTip_ = "Press '<b>" + binding + "</b>' to save the current hand pose";
}

// Pairs bones by index and stops at the shorter list. Since rotations are set in world space,
// parents should come before their children: turning a parent later would carry a child away from
// the rotation it was just given.
void BoneMapping::Update() {
    if (Weight <= 0.0f) return;
    for (const BoneObject& finger : Fingers) {
        for (std::size_t i = 0; i < finger.destinationBones.size() && i < finger.targetBones.size();
             ++i) {
            engine::Transform* destination = finger.destinationBones[i].Get();
            engine::Transform* target = finger.targetBones[i].Get();
            if (!destination || !target) continue;
            // Starts from the bone's present rotation, so the effect adds up over frames if
            // nothing else moves the bone: at a weight of 0.5 and a still target, a gap of 80
            // degrees becomes 40, then 20.
            destination->SetRotation(
                engine::Quaternion::Slerp(destination->Rotation(), target->Rotation(), Weight));
        }
    }
}

VEXA_COMPONENT(PoseableObject, engine::Behaviour) {
    type.Field("poseType", &PoseableObject::poseType)
        .Doc("", "how a sample hand shapes itself around the object")
        .Field("EquipHandPose", &PoseableObject::EquipHandPose)
        .Doc("", "the pose used with HandPose")
        .Field("AutoPoseDuration", &PoseableObject::AutoPoseDuration)
        .Doc("s", "seconds of continuous auto posing after the object is taken")
        .Field("HandPoseID", &PoseableObject::HandPoseID)
        .Doc("", "the animator pose number used with Animator");
}

VEXA_COMPONENT(SampleHandController, engine::Behaviour) {
    type.Field("ControllerSide", &SampleHandController::ControllerSide)
        .Doc("", "the controller that drives the hand")
        .Field("HeldObject", &SampleHandController::HeldObject)
        .Doc("", "the object the hand shapes itself around")
        .Operation("DisableContinousAutoPose", &SampleHandController::DisableContinousAutoPose);
}

VEXA_COMPONENT(XRTrackedPoseDriver, engine::Behaviour) {
    type.Field("Device", &XRTrackedPoseDriver::Device)
        .Doc("", "the device whose pose the object keeps");
}

VEXA_COMPONENT(SavePoseBinding, engine::Behaviour) {
    type.Field("SaveInput", &SavePoseBinding::SaveInput)
        .Doc("", "the press that saves the current pose")
        .Field("SaveNamePrefix", &SavePoseBinding::SaveNamePrefix)
        .Doc("", "start of the saved pose's name")
        .Field("ShowKeybindingToolTip", &SavePoseBinding::ShowKeybindingToolTip)
        .Doc("", "keep the hint text shown")
        .Field("handPoser", &SavePoseBinding::handPoser)
        .Doc("", "the hand whose pose is saved");
}

// The two lists are matched by position, so an entry added to one needs its partner at the same
// index in the other.
VEXA_RECORD(BoneObject) {
    type.Field("targetBones", &BoneObject::targetBones)
        .Doc("", "the bones followed")
        .Field("destinationBones", &BoneObject::destinationBones)
        .Doc("", "the bones turned toward their targets");
}

VEXA_COMPONENT(BoneMapping, engine::Behaviour) {
    type.Field("Weight", &BoneMapping::Weight)
        .Doc("", "share of the target bones' rotation taken, 0 to 1")
        .Field("Fingers", &BoneMapping::Fingers)
        .Doc("", "the bone pairs, per finger")
        .Field("ShowGizmos", &BoneMapping::ShowGizmos)
        .Doc("", "draw the bones in an editor view");
}

}  // namespace Vexa
