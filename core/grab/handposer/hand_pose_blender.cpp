/*
 * Poses a hand from analogue amounts by setting it to the open pose and then moving each finger
 * part of the way to the closed one. It runs from its own Update while UpdatePose is set, or from
 * another component that sets the amounts and calls DoIdleBlendPose directly. The joints belong to
 * the HandPoser; this class keeps only the amounts, the ranges and the last grip seen.
 */
#include "core/grab/handposer/hand_pose_blender.h"

#include "core/grab/handposer/hand_poser.h"
#include "engine/math/math.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

void HandPoseBlender::Start() {
    handPoser = GetComponent<HandPoser>();
}

void HandPoseBlender::Update() {
    if (UpdatePose) UpdatePoseFromInputs();
    // Stored after the blend, so DoIdleBlendPose sees the previous frame's setting. While another
    // component drives the blend with UpdatePose off, this stays false and the animation reset is
    // not reached.
    updatedPoseLastFrame_ = UpdatePose;
}

void HandPoseBlender::ResetBlendRatios() {
    indexBlendMin = 0.0f;
    indexBlendMax = 1.0f;
    thumbBlendMin = 0.0f;
    thumbBlendMax = 1.0f;
}

// Takes effect at the next blend; the hand is not posed again here.
void HandPoseBlender::SetIndexBlend(float minimum, float maximum) {
    indexBlendMin = minimum;
    indexBlendMax = maximum;
}

void HandPoseBlender::SetThumbBlend(float minimum, float maximum) {
    thumbBlendMin = minimum;
    thumbBlendMax = maximum;
}

void HandPoseBlender::UpdatePoseFromInputs() {
    DoIdleBlendPose();
}

void HandPoseBlender::DoIdleBlendPose() {
    using engine::Mathf;
    HandPose* open = Pose1.Get();
    HandPoser* poser = handPoser.Get();
    if (!open || !poser) return;
    // A single animation still easing toward some pose would fight the blend of an empty hand.
    if (updatedPoseLastFrame_ && poser->DoingSingleAnimation() && GripValue == 0.0f &&
        IndexValue == 0.0f) {
        poser->ResetAnimationState();
    }
    // Each blend must start from the open pose. Starting from the last result, a steady amount of
    // 0.5 would halve the remaining gap every frame and creep toward the closed pose.
    poser->UpdateHandPose(open, false);
    HandPose* closed = Pose2.Get();
    // Without a closed pose the hand stays fully open.
    if (!closed) return;
    const HandPoseDefinition& to = closed->Joints;
    // Maps the clamped amount into the blend range: with a range of 0.2 to 0.8, an amount of 0.25
    // gives 0.2 + 0.25 * 0.6 = 0.35.
    poser->UpdateJoints(
        to.ThumbJoints, poser->ThumbJoints,
        thumbBlendMin + Mathf::Clamp01(ThumbValue) * (thumbBlendMax - thumbBlendMin));
    poser->UpdateJoints(
        to.IndexJoints, poser->IndexJoints,
        indexBlendMin + Mathf::Clamp01(IndexValue) * (indexBlendMax - indexBlendMin));
    // The three grip fingers follow the grip only when it changed, so code may set them apart.
    if (GripValue != lastGripValue_) {
        // A MiddleValue set to 0.2 by other code while the grip rests at 0.6 lasts until the grip
        // moves, and is then overwritten.
        MiddleValue = GripValue;
        RingValue = GripValue;
        PinkyValue = GripValue;
        lastGripValue_ = GripValue;
    }
    poser->UpdateJoints(to.MiddleJoints, poser->MiddleJoints, MiddleValue);
    poser->UpdateJoints(to.RingJoints, poser->RingJoints, RingValue);
    poser->UpdateJoints(to.PinkyJoints, poser->PinkyJoints, PinkyValue);
}

VEXA_COMPONENT(HandPoseBlender, engine::Behaviour) {
    type.Field("UpdatePose", &HandPoseBlender::UpdatePose)
        .Doc("", "blend every frame")
        .Field("Pose1", &HandPoseBlender::Pose1)
        .Doc("", "the open end of the blend")
        .Field("Pose2", &HandPoseBlender::Pose2)
        .Doc("", "the closed end of the blend")
        .Field("ThumbValue", &HandPoseBlender::ThumbValue)
        .Doc("", "thumb blend, 0 open to 1 closed")
        .Field("IndexValue", &HandPoseBlender::IndexValue)
        .Doc("", "index blend, 0 open to 1 closed")
        .Field("MiddleValue", &HandPoseBlender::MiddleValue)
        .Doc("", "middle finger blend (set from GripValue when the grip changes)")
        .Field("RingValue", &HandPoseBlender::RingValue)
        .Doc("", "ring finger blend (set from GripValue when the grip changes)")
        .Field("PinkyValue", &HandPoseBlender::PinkyValue)
        .Doc("", "little finger blend (set from GripValue when the grip changes)")
        .Field("GripValue", &HandPoseBlender::GripValue)
        .Doc("", "grip blend of the middle, ring and little fingers")
        .Field("handPoser", &HandPoseBlender::handPoser)
        .Doc("", "taken from the same object at the first frame")
        .Operation("ResetBlendRatios", &HandPoseBlender::ResetBlendRatios);
}

}  // namespace Vexa
