/*
 * Each frame this settles which of three mechanisms shapes the hand: the animator, the hand poser
 * with its blender, or the auto poser. Update first compares the held item with
 * PreviousHeldObject, then reads the inputs, then runs the override, held or idle path on that
 * state. Grab changes configure the mechanisms once, while the per-frame paths ease values and
 * feed them. UseBlending links the two: OnGrabChange sets it, Update chooses its path by it, and a
 * drop clears it. Start has to run first, because it finds the grabber, the animator and the input
 * source that the rest reads.
 */
#include "core/grab/hands/hand_controller.h"

#include "core/grab/grab_point.h"
#include "core/grab/grabbable.h"
#include "core/grab/grabber.h"
#include "core/grab/handposer/auto_poser.h"
#include "core/grab/handposer/hand_pose_blender.h"
#include "core/grab/handposer/hand_poser.h"
#include "core/input/controller_offset_helper.h"
#include "core/input/input_bridge.h"
#include "engine/animation/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/scene/content.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

using engine::Mathf;

namespace {

// Accepts null, so callers can pass a reference's Get() without testing it first. A component that
// exists but is disabled, or sits on an inactive object, counts as absent and makes the callers
// search again or stop.
bool Usable(const engine::Behaviour* b) {
    return b && b->IsActiveAndEnabled();
}

// The rate at which eased values follow their inputs this frame.
float Rate(float speed) {
    // The clamp keeps a long frame from overshooting the target. At 72 frames per second a speed
    // of 20 gives about 0.278 per frame; any frame longer than 1/20 s gives 1, which lands exactly
    // on the input.
    return Mathf::Clamp(engine::Time::DeltaTime() * speed, 0.0f, 1.0f);
}

}  // namespace

void HandController::Start() {
    offsetHelper_ = GetComponent<ControllerOffsetHelper>();
    engine::GameObject* offsetObject = engine::GameObject::Create("OffsetHelper");
    offsetObject->transform().SetParent(&transform());
    if (HandAnchor) {
        transform().SetParent(HandAnchor.Get());
        // With an anchor, the offset object becomes a sibling of the hand instead of its child, so
        // moving the hand under the anchor does not carry it along.
        offsetObject->transform().SetParent(HandAnchor.Get());
        if (ResetHandAnchorPosition) {
            // Set after the reparenting, so the offsets are measured from the anchor. Without a
            // ControllerOffsetHelper both are zero and the hand sits exactly on it.
            transform().SetLocalPosition(GetControllerOffsetPosition());
            transform().SetLocalEulerAngles(GetControllerOffsetRotation());
        }
    }
    if (!grabber) grabber = GetComponentInChildren<Grabber>();
    if (grabber) {
        // These notices supplement the polling in CheckForGrabChange: a change of the held item is
        // picked up there even if no event was raised.
        grabber->onAfterGrabEvent.AddListener(this, [this](Grabbable* g) { OnGrabberGrabbed(g); });
        grabber->onReleaseEvent.AddListener(this, [this](Grabbable* g) { OnGrabberReleased(g); });
    }
    SetHandAnimator();
    input_ = InputBridge::Instance();
}

void HandController::Update() {
    // Comes before the shaping below, so that UseBlending and the blender already belong to the
    // item now held when the path is chosen.
    CheckForGrabChange();
    if (ReadControllerInputs) UpdateFromInputs();
    // An override goes before both the held and the idle path, so neither the animator nor the
    // blend is fed while it is set.
    if (HandPoseOverride) {
        UpdateHandPoser();
    } else if (HoldingObject()) {
        GrabPoint* point = Held()->ActiveGrabPoint.Get();
        // An item taken straight after another may have no grab point to blend by; blending
        // without one would read a point that isn't there.
        if (UseBlending && point && poseBlender_) {
            poseBlender_->SetIndexBlend(point->IndexBlendMin, point->IndexBlendMax);
            poseBlender_->SetThumbBlend(point->ThumbBlendMin, point->ThumbBlendMax);
            UpdateHandPoserBlendState();
        } else {
            UpdateHeldObjectState();
        }
    } else {
        UpdateIdleState();
    }
}

// Null means either an empty hand or no grabber at all; callers treat the two alike.
Grabbable* HandController::Held() const {
    return grabber ? grabber->HeldGrabbable.Get() : nullptr;
}

// SelectedHandPose holds a general asset, so the cast gives null when it is empty or is some other
// kind of asset.
HandPose* HandController::HeldPose() const {
    Grabbable* held = Held();
    return held ? dynamic_cast<HandPose*>(held->SelectedHandPose.Get()) : nullptr;
}

void HandController::CheckForGrabChange() {
    if (!grabber) return;
    Grabbable* held = Held();
    // A drop already handled through the release event has cleared PreviousHeldObject, so an empty
    // hand does not run OnGrabDrop a second time here.
    if (!held && PreviousHeldObject) {
        OnGrabDrop();
    } else if (held && &held->gameObject() != PreviousHeldObject.Get()) {
        OnGrabChange(&held->gameObject());
    }
}

void HandController::UpdateFromInputs() {
    // The published amounts read 0 for this frame while a grabber is searched for. The raw
    // trigger, grip and touch fields keep their last values.
    if (!Usable(grabber.Get())) {
        grabber = GetComponentInChildren<Grabber>();
        GripAmount = 0.0f;
        PointAmount = 0.0f;
        ThumbAmount = 0.0f;
        return;
    }
    InputBridge* input = input_.Get();
    if (!input) return;
    switch (grabber->HandSide) {
        case ControllerHandSide::Left:
            indexIsNear_ = input->LeftTriggerNear;
            thumbIsNear_ = input->LeftThumbNear;
            triggerValue_ = input->LeftTrigger;
            gripValue_ = input->LeftGrip;
            break;
        case ControllerHandSide::Right:
            indexIsNear_ = input->RightTriggerNear;
            thumbIsNear_ = input->RightThumbNear;
            triggerValue_ = input->RightTrigger;
            gripValue_ = input->RightGrip;
            break;
        // No side is read, so the amounts below are worked out again from the last raw values.
        case ControllerHandSide::None:
            break;
    }
    GripAmount = gripValue_;
    ThumbAmount = thumbIsNear_ ? 0.0f : 1.0f;
    // Pointing is what the trigger leaves open, scaled down. A trigger at 0.4 leaves 0.6, which
    // gives 0.3, or 0.15 on the SteamVR source.
    PointAmount =
        (1.0f - triggerValue_) * (input->InputSource == XRInputSource::SteamVR ? 0.25f : 0.5f);
    // A finger lifted off the trigger points all the way.
    if (input->SupportsIndexTouch) {
        // The test against 0 keeps a fully pulled trigger at no pointing, even when the touch
        // sensor reports the finger as away.
        if (!indexIsNear_ && PointAmount != 0.0f) PointAmount = 1.0f;
    } else if (triggerValue_ == 0.0f) {
        PointAmount = 1.0f;
    }
}

void HandController::UpdateIdleState() {
    switch (IdlePoseType) {
        case HandPoserType::HandPoser:
            UpdateHandPoserIdleState();
            break;
        case HandPoserType::Animator:
            UpdateAnimimationStates();
            break;
        case HandPoserType::AutoPoser:
            EnableAutoPoser(true);
            break;
        case HandPoserType::None:
            break;
    }
}

// Auto-posed items match neither branch: OnGrabChange has already started the auto poser for them,
// and nothing needs feeding per frame.
void HandController::UpdateHeldObjectState() {
    if (IsAnimatorGrabbable()) {
        UpdateAnimimationStates();
    } else if (IsHandPoserGrabbable()) {
        UpdateHandPoser();
    }
}

void HandController::UpdateHandPoserBlendState() {
    UpdateHandPoserIdleState();
    // A held item's blend follows the index and thumb only.
    if (poseBlender_) poseBlender_->GripValue = 0.0f;
}

void HandController::UpdateHandPoserIdleState() {
    DisableHandAnimator();
    // Past this point both handPoser and poseBlender_ are set, which the unchecked uses below rely
    // on.
    if (!SetupPoseBlender()) return;
    HandPoseBlender& blender = *poseBlender_;
    blender.UpdatePose = true;
    if (UseIndexFingerTracking && input_ && input_->IsValveIndexController()) {
        UpdateIndexFingerBlending();
        return;
    }
    const float speed = handPoser->AnimationSpeed;
    // The blend value counts closing, the reverse of ThumbAmount: a thumb resting on the
    // controller eases toward 1 here while ThumbAmount is 0.
    blender.ThumbValue = Mathf::Lerp(blender.ThumbValue, thumbIsNear_ ? 1.0f : 0.0f, Rate(speed));
    float indexTarget = triggerValue_;
    // A finger resting on an unpressed trigger still bends slightly. A reading of 0.05 becomes 0.1
    // when touched and stays 0.05 when not.
    if (indexTarget < 0.1f && indexIsNear_) indexTarget = 0.1f;
    blender.IndexValue = Mathf::Lerp(blender.IndexValue, indexTarget, Rate(speed));
    blender.GripValue = Mathf::Lerp(blender.GripValue, gripValue_, Rate(speed));
}

void HandController::UpdateIndexFingerBlending() {}

// Returns false only when no hand poser can be found. A blender that is found keeps its own poses;
// only one created here is given the open and closed defaults.
bool HandController::SetupPoseBlender() {
    if (!Usable(handPoser.Get())) handPoser = GetComponentInChildren<HandPoser>();
    if (!handPoser) return false;
    if (!Usable(poseBlender_.Get())) {
        poseBlender_ = handPoser->GetComponentInChildren<HandPoseBlender>();
        if (poseBlender_) return true;
    } else {
        return true;
    }
    HandPoseBlender* blender = handPoser->gameObject().AddComponent<HandPoseBlender>();
    // A new blender starts switched off; the caller turns it on once it wants the blend to drive
    // the hand.
    blender->UpdatePose = false;
    blender->Pose1 = GetDefaultOpenPose();
    blender->Pose2 = GetDefaultClosedPose();
    poseBlender_ = blender;
    return true;
}

void HandController::UpdateAnimimationStates() {
    if (!DoUpdateAnimationStates) return;
    // A held animator item can bring the animator back by itself. An empty hand cannot do so here
    // and relies on OnGrabDrop having enabled it.
    if (IsAnimatorGrabbable() && !Usable(HandAnimator.Get())) EnableHandAnimator();
    engine::Animator* animator = HandAnimator.Get();
    if (!Usable(animator) || !animator->hasController()) return;

    // The easing goes on while an animator item is held, even though the layers are overwritten
    // below, so the values are current when the hand empties.
    smoothedGrip_ = Mathf::Lerp(smoothedGrip_, GripAmount, Rate(HandAnimationSpeed));
    smoothedThumb_ = Mathf::Lerp(smoothedThumb_, ThumbAmount, Rate(HandAnimationSpeed));
    smoothedPoint_ = Mathf::Lerp(smoothedPoint_, PointAmount, Rate(HandAnimationSpeed));
    animator->SetFloat("Flex", smoothedGrip_);
    animator->SetLayerWeight(1, smoothedThumb_);
    animator->SetLayerWeight(2, smoothedPoint_);

    Grabbable* held = Held();
    if (held) {
        // Clearing the layers first means an item without a grab point ends with all three off.
        animator->SetLayerWeight(0, 0.0f);
        animator->SetLayerWeight(1, 0.0f);
        animator->SetLayerWeight(2, 0.0f);
        PoseId = static_cast<int>(held->CustomHandPose);
        if (GrabPoint* point = held->ActiveGrabPoint.Get()) {
            // The raw amounts: a held item's pose is not eased, and its blend minimums do not
            // apply here.
            animator->SetLayerWeight(0, 1.0f);
            animator->SetFloat("Flex", 1.0f);
            // Only the upper blend limit scales the layer: pointing at 0.3 with a maximum of 0.5
            // gives a weight of 0.15.
            animator->SetLayerWeight(2, PointAmount * point->IndexBlendMax);
            animator->SetLayerWeight(1, ThumbAmount * point->ThumbBlendMax);
        } else if (grabber->HoldingItem()) {
            // Replaces the published amounts with a closed fist for whoever reads them after this
            // update. While ReadControllerInputs is on, the next frame overwrites them from the
            // controller.
            PointAmount = 0.0f;
            GripAmount = 1.0f;
            ThumbAmount = 0.0f;
        }
    }
    // An empty hand sends 0, while PoseId itself keeps the last item's number.
    animator->SetInteger("Pose", held ? PoseId : 0);
}

void HandController::UpdateHandPoser() {
    if (!DoUpdateHandPoser) return;
    if (!Usable(handPoser.Get())) handPoser = GetComponentInChildren<HandPoser>();
    if (!HandPoseOverride) {
        Grabbable* held = Held();
        if (!handPoser || !held || held->handPoseType != HandPoseType::HandPose) return;
    }
    // The blender is stopped so that its blend does not work against the single pose shown here.
    if (poseBlender_ && poseBlender_->UpdatePose) poseBlender_->UpdatePose = false;
    if (HandPoseOverride) {
        // Each call restarts the single easing, so the hand keeps moving toward the override.
        UpdateCurrentHandPose();
    } else if (!handPoser->CurrentPose || handPoser->CurrentPose.Get() != HeldPose()) {
        UpdateCurrentHandPose();
    }
}

// The override wins over the held item's pose. With neither, the current pose stays and is only
// announced again.
void HandController::UpdateCurrentHandPose() {
    if (!handPoser) return;
    if (HandPoseOverride) {
        handPoser->CurrentPose = HandPoseOverride;
    } else if (HoldingObject()) {
        handPoser->CurrentPose = HeldPose();
    }
    handPoser->OnPoseChanged();
}

void HandController::OnGrabChange(engine::GameObject* newlyHeld) {
    if (HoldingObject() && !HandPoseOverride) {
        Grabbable* held = Held();
        // What the last item set up for its blend belongs to it, not to this one.
        if (UseBlending) {
            UseBlending = false;
            // Must happen before the new item sets its own limits further down.
            if (poseBlender_) poseBlender_->ResetBlendRatios();
        }
        switch (held->handPoseType) {
            case HandPoseType::AnimatorID:
                EnableHandAnimator();
                break;
            case HandPoseType::HandPose:
                if (HandPose* pose = HeldPose()) {
                    EnableHandPoser();
                    DisablePoseBlender();
                    if (handPoser) handPoser->CurrentPose = pose;
                    GrabPoint* point = held->ActiveGrabPoint.Get();
                    // The index range alone decides: 0.1 to 0.8 blends, while 0 to 0 does not,
                    // whatever the thumb limits are. A blender must already exist, since this path
                    // creates none.
                    if (point && !(point->IndexBlendMin == 0.0f && point->IndexBlendMax == 0.0f) &&
                        poseBlender_) {
                        UseBlending = true;
                        poseBlender_->UpdatePose = true;
                        poseBlender_->Pose1 =
                            handPoser ? handPoser->CurrentPose : engine::Ref<HandPose>();
                        poseBlender_->Pose2 = GetDefaultClosedPose();
                        poseBlender_->SetIndexBlend(point->IndexBlendMin, point->IndexBlendMax);
                        poseBlender_->SetThumbBlend(point->ThumbBlendMin, point->ThumbBlendMax);
                    }
                }
                break;
            case HandPoseType::AutoPoseOnce:
                EnableAutoPoser(false);
                break;
            case HandPoseType::AutoPoseContinuous:
                EnableAutoPoser(true);
                break;
            case HandPoseType::None:
                break;
        }
    }
    // Recorded even under an override, so the same item is not reported as new on the next frame.
    PreviousHeldObject = newlyHeld;
}

void HandController::OnGrabDrop() {
    switch (IdlePoseType) {
        case HandPoserType::HandPoser:
            DisableAutoPoser();
            if (handPoser) handPoser->ResetAnimationState();
            // Reads UseBlending, so it must run before the flag is cleared below. It replaces the
            // dropped item's pose with the open one, so the empty hand blends from open to closed
            // again.
            if (UseBlending && poseBlender_ && poseBlender_->UpdatePose) {
                poseBlender_->Pose1 = GetDefaultOpenPose();
                poseBlender_->Pose2 = GetDefaultClosedPose();
            }
            break;
        case HandPoserType::Animator:
            DisablePoseBlender();
            EnableHandAnimator();
            DisableAutoPoser();
            break;
        case HandPoserType::AutoPoser:
            EnableAutoPoser(true);
            break;
        case HandPoserType::None:
            break;
    }
    UseBlending = false;
    if (poseBlender_) poseBlender_->ResetBlendRatios();
    PreviousHeldObject = nullptr;
}

void HandController::OnGrabberGrabbed(Grabbable* grabbable) {
    if (!grabbable) return;
    if (!grabbable->SelectedHandPose) {
        if (grabbable->handPoseType != HandPoseType::HandPose) return;
        // The closed pose is stored on the item itself, so a later grab finds it there.
        grabbable->SelectedHandPose = engine::Ref<engine::Asset>(GetDefaultClosedPose());
    }
    UpdateCurrentHandPose();
}

void HandController::OnGrabberReleased(Grabbable* /*grabbable*/) {
    OnGrabDrop();
}

void HandController::EnableAutoPoser(bool continuous) {
    // With a hand poser known, only that poser's own object is searched; otherwise the children
    // are.
    if (!autoPoser || !autoPoser->gameObject().ActiveInHierarchy()) {
        autoPoser =
            handPoser ? handPoser->GetComponent<AutoPoser>() : GetComponentInChildren<AutoPoser>();
    }
    // With no auto poser, the animator and the blender are left as they were, so the hand keeps
    // its present driver.
    if (!autoPoser) return;
    autoPoser->UpdateContinuously = continuous;
    if (!continuous) autoPoser->UpdateAutoPoseOnce();
    DisableHandAnimator();
    DisablePoseBlender();
}

void HandController::DisableAutoPoser() {
    if (autoPoser) autoPoser->UpdateContinuously = false;
}

// Tests only whether the animator's object is active, so an animator switched off by
// DisableHandAnimator is kept and not searched for again.
void HandController::SetHandAnimator() {
    if (!HandAnimator || !HandAnimator->gameObject().ActiveInHierarchy()) {
        HandAnimator = GetComponentInChildren<engine::Animator>();
    }
}

void HandController::EnableHandAnimator() {
    if (HandAnimator && !HandAnimator->Enabled()) HandAnimator->SetEnabled(true);
    // Clearing the pose also makes UpdateHandPoser treat the next held pose as new, even if it is
    // the same one as before.
    if (handPoser) handPoser->CurrentPose = nullptr;
}

void HandController::DisableHandAnimator() {
    if (HandAnimator && HandAnimator->Enabled()) HandAnimator->SetEnabled(false);
}

// Switches the animator off only when a poser exists to take over; without one the animator keeps
// the hand.
void HandController::EnableHandPoser() {
    if (handPoser) DisableHandAnimator();
}

void HandController::DisablePoseBlender() {
    if (poseBlender_) poseBlender_->UpdatePose = false;
}

bool HandController::HoldingObject() {
    return Held() != nullptr;
}

bool HandController::IsAnimatorGrabbable() {
    Grabbable* held = Held();
    return HandAnimator && held && held->handPoseType == HandPoseType::AnimatorID;
}

bool HandController::IsHandPoserGrabbable() {
    Grabbable* held = Held();
    return handPoser && held && held->handPoseType == HandPoseType::HandPose;
}

bool HandController::IsAutoPoserGrabbable() {
    Grabbable* held = Held();
    return autoPoser && held &&
           (held->handPoseType == HandPoseType::AutoPoseOnce ||
            held->handPoseType == HandPoseType::AutoPoseContinuous);
}

// The loaded pose is kept in the field, so later calls skip the load. If the load yields nothing,
// the field stays empty and the next call tries again.
HandPose* HandController::GetDefaultOpenPose() {
    if (!DefaultOpenPose) DefaultOpenPose = engine::Resources::Load<HandPose>("Open");
    return DefaultOpenPose.Get();
}

HandPose* HandController::GetDefaultClosedPose() {
    if (!DefaultClosePose) DefaultClosePose = engine::Resources::Load<HandPose>("Closed");
    return DefaultClosePose.Get();
}

engine::Vector3 HandController::GetControllerOffsetPosition() const {
    return offsetHelper_ ? offsetHelper_->OffsetPosition : engine::Vector3::zero;
}

engine::Vector3 HandController::GetControllerOffsetRotation() const {
    return offsetHelper_ ? offsetHelper_->OffsetRotation : engine::Vector3::zero;
}

void HandController::SetAnimatorLayerWeight(float blendMin, float blendMax, float amount,
                                            int layerIndex) {
    if (!HandAnimator) return;
    // Limits of 0.2 and 0.8 with an amount of 0.5 give 0.5; an amount of 2 is clamped to 1 and
    // gives 0.8.
    HandAnimator->SetLayerWeight(layerIndex,
                                 blendMin + Mathf::Clamp01(amount) * (blendMax - blendMin));
}

// Registers the settings and the UseBlending state, but not the published finger amounts, PoseId
// or PreviousHeldObject. The first Doc string carries a unit where one applies, as for
// HandAnimationSpeed.
VEXA_COMPONENT(HandController, engine::Behaviour) {
    type.Field("HandAnchor", &HandController::HandAnchor)
        .Doc("", "tracked anchor the hand model is parented to at start")
        .Field("ResetHandAnchorPosition", &HandController::ResetHandAnchorPosition)
        .Doc("", "at start, set the hand's local pose to the controller-model offsets")
        .Field("HandAnimator", &HandController::HandAnimator)
        .Doc("", "hand animator; searched in children when missing or its object is inactive")
        .Field("handPoser", &HandController::handPoser)
        .Doc("", "hand poser; searched in children when missing or not active and enabled")
        .Field("autoPoser", &HandController::autoPoser)
        .Doc("", "auto poser; searched when missing or its object is inactive")
        .Field("IdlePoseType", &HandController::IdlePoseType)
        .Doc("", "how the empty hand is shaped")
        .Field("DefaultOpenPose", &HandController::DefaultOpenPose)
        .Doc("", "open pose; loaded from the pose resources by the name \"Open\" when unset")
        .Field("DefaultClosePose", &HandController::DefaultClosePose)
        .Doc("", "closed pose; loaded by the name \"Closed\" when unset")
        .Field("UseIndexFingerTracking", &HandController::UseIndexFingerTracking)
        .Doc("",
             "defer the idle index/thumb blend to the finger-tracking hook on controllers that "
             "track fingers")
        .Field("HandAnimationSpeed", &HandController::HandAnimationSpeed)
        .Doc("1/s", "easing rate of the animator values (per second, multiplied by frame time)")
        .Field("grabber", &HandController::grabber)
        .Doc("", "the hand's grabber; searched in children when missing")
        .Field("HandPoseOverride", &HandController::HandPoseOverride)
        .Doc("", "when set, the hand always shows this pose")
        .Field("ReadControllerInputs", &HandController::ReadControllerInputs)
        .Doc("", "read finger inputs every frame")
        .Field("UseBlending", &HandController::UseBlending)
        .Doc("",
             "state: the held item's pose is being blended toward the closed pose by the inputs")
        .Field("DoUpdateAnimationStates", &HandController::DoUpdateAnimationStates)
        .Doc("", "allow the animator path to run")
        .Field("DoUpdateHandPoser", &HandController::DoUpdateHandPoser)
        .Doc("", "allow the hand-poser path for held items to run")
        .Operation("EnableHandAnimator", &HandController::EnableHandAnimator)
        .Operation("DisableHandAnimator", &HandController::DisableHandAnimator)
        .Operation("EnableHandPoser", &HandController::EnableHandPoser)
        .Operation("DisableAutoPoser", &HandController::DisableAutoPoser)
        .Operation("DisablePoseBlender", &HandController::DisablePoseBlender);
}

}  // namespace Vexa
