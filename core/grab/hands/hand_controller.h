#pragma once

#include "core/grab/handposer/hand_pose.h"
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/math/math.h"
#include "engine/scene/enum_class.h"

namespace engine {
class Animator;
class GameObject;
class Transform;
}  // namespace engine

namespace Vexa {

class AutoPoser;
class ControllerOffsetHelper;
class Grabbable;
class Grabber;
class HandPoseBlender;
class HandPoser;
class InputBridge;

// How an empty hand is shaped.
VEXA_ENUM_CLASS(HandPoserType, int, (HandPoser, 0), (Animator, 1), (AutoPoser, 2), (None, 3));

// Decides every frame how the visible hand is shaped: it reads the hand's finger inputs, watches
// its grabber for grabs and drops, and drives the hand animator, the hand poser with its blend, or
// the auto poser, by what is held (its hand-pose type) and otherwise by IdlePoseType. Its finger
// amounts are read by the hand colliders and by whoever asks how the hand is closed.
class HandController : public engine::Behaviour {
public:
    // --- designer settings ---
    // The tracked anchor the hand is parented to at its first frame.
    engine::Ref<engine::Transform> HandAnchor;
    // At the first frame, put the hand at the controller model's offsets under its anchor.
    bool ResetHandAnchorPosition = true;
    engine::Ref<engine::Animator> HandAnimator;
    engine::Ref<HandPoser> handPoser;
    engine::Ref<AutoPoser> autoPoser;
    HandPoserType IdlePoseType = HandPoserType::HandPoser;
    // Loaded by the names "Open" and "Closed" when unset.
    engine::Ref<HandPose> DefaultOpenPose;
    engine::Ref<HandPose> DefaultClosePose;
    // Controllers that track the fingers blend the empty hand through UpdateIndexFingerBlending.
    bool UseIndexFingerTracking = true;
    // Easing rate of the animator values: per second, times the frame time.
    float HandAnimationSpeed = 20.0f;
    engine::Ref<Grabber> grabber;
    // While set the hand shows this pose whatever it holds.
    engine::Ref<HandPose> HandPoseOverride;
    bool ReadControllerInputs = true;
    // The held item's pose is being blended toward the closed pose by the inputs.
    bool UseBlending = false;
    bool DoUpdateAnimationStates = true;
    bool DoUpdateHandPoser = true;

    // --- published every frame ---
    float GripAmount = 0.0f;
    float PointAmount = 0.0f;
    float ThumbAmount = 0.0f;
    int PoseId = 0;
    engine::Ref<engine::GameObject> PreviousHeldObject;

    void Start() override;
    void Update() override;

    // --- overridable steps, in slot order ---
    virtual void DisablePoseBlender();
    virtual void OnGrabberGrabbed(Grabbable* grabbable);
    virtual bool HoldingObject();
    virtual void UpdateAnimimationStates();
    virtual void UpdateHandPoserBlendState();
    virtual HandPose* GetDefaultClosedPose();
    virtual void EnableHandAnimator();
    virtual void UpdateFromInputs();
    virtual void OnGrabChange(engine::GameObject* newlyHeld);
    virtual void OnGrabDrop();
    // Finger-tracking controllers: nothing here, so the blend keeps its last values.
    virtual void UpdateIndexFingerBlending();
    virtual void UpdateHandPoser();
    virtual void UpdateCurrentHandPose();
    virtual bool IsAutoPoserGrabbable();
    virtual void UpdateIdleState();
    virtual bool IsAnimatorGrabbable();
    virtual void SetHandAnimator();
    virtual void EnableAutoPoser(bool continuous);
    virtual void DisableAutoPoser();
    virtual void UpdateHeldObjectState();
    virtual void UpdateHandPoserIdleState();
    virtual void CheckForGrabChange();
    virtual void DisableHandAnimator();
    virtual void EnableHandPoser();
    virtual bool IsHandPoserGrabbable();
    virtual HandPose* GetDefaultOpenPose();
    virtual void OnGrabberReleased(Grabbable* grabbable);
    virtual bool SetupPoseBlender();

    engine::Vector3 GetControllerOffsetPosition() const;
    engine::Vector3 GetControllerOffsetRotation() const;
    // Sets a layer's weight to the amount's place between the two blend ends.
    void SetAnimatorLayerWeight(float blendMin, float blendMax, float amount, int layerIndex);

    HandPoseBlender* PoseBlender() const { return poseBlender_.Get(); }

private:
    Grabbable* Held() const;
    HandPose* HeldPose() const;

    engine::Ref<HandPoseBlender> poseBlender_;
    float smoothedGrip_ = 0.0f;
    float smoothedPoint_ = 0.0f;
    float smoothedThumb_ = 0.0f;
    bool thumbIsNear_ = false;
    bool indexIsNear_ = false;
    float triggerValue_ = 0.0f;
    float gripValue_ = 0.0f;
    engine::Ref<ControllerOffsetHelper> offsetHelper_;
    engine::Ref<InputBridge> input_;
};

}  // namespace Vexa
