/*
 * Places the avatar body below the head and turns it after the rig, once per Update. Start
 * detaches the body, takes the rig's rotation as the baseline for turning, and fixes the scale;
 * AdjustBodyPosition later reads that scale back to know how far below the head to hang the body.
 * Position is followed on each call, while rotation goes through a two-state latch: settled until
 * the rig has turned far enough, then turning until the body has caught up.
 */
#include "core/rig/character_ik_follow.h"

#include "engine/core/debug.h"
#include "engine/core/format.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

using engine::Mathf;
using engine::Quaternion;
using engine::Vector3;

namespace {
// Has to stay well below ChangeDegrees: the wide gap between starting and stopping keeps the latch
// from flickering.
constexpr float kTurnSettledDegrees = 0.1f;
}

// Missing references only produce warnings; AdjustBodyPosition then returns without moving
// anything, but the model is still scaled.
void CharacterIKFollow::Start() {
    if (!FollowTransform) {
        engine::Debug::LogWarning(
            "FollowTransform is not assigned. Please assign a camera or reference point.", this);
    }
    if (!PlayerTransform) {
        engine::Debug::LogWarning(
            "PlayerTransform is not assigned. Please assign the player's reference point.", this);
    }
    // Detaching comes before AdjustPlayerScale, so the local scale written there is not multiplied
    // by a parent's scale.
    if (UnparentOnStart) transform().SetParent(nullptr, true);
    if (const engine::Transform* rig = PlayerTransform.Get()) {
        settledRotation = rig->Rotation();
        targetRotation = settledRotation;
    }
    AdjustPlayerScale();
}

void CharacterIKFollow::Update() {
    AdjustBodyPosition();
}

// A height of 1.80 over a 1.65 model gives a factor of about 1.0909 on all three axes.
// BaseModelHeight must not be zero.
void CharacterIKFollow::AdjustPlayerScale() {
    const float factor = PlayerHeight / BaseModelHeight;
    transform().SetLocalScale(Vector3(factor, factor, factor));
    engine::Debug::Log(
        engine::Format("Player scale adjusted. New scale factor: {0}. Applied scale: {1}", factor,
                       transform().LocalScale()),
        this);
}

// Only stores the number. A later change shows once AdjustPlayerScale is called again, and the
// hanging height then follows through the local scale.
void CharacterIKFollow::UpdateBasePlayerHeight(float height) {
    PlayerHeight = height;
}

void CharacterIKFollow::AdjustBodyPosition() {
    const engine::Transform* head = FollowTransform.Get();
    const engine::Transform* rig = PlayerTransform.Get();
    if (!head || !rig) return;
    engine::Transform& body = transform();
    const float dt = engine::Time::DeltaTime();
    rigRotation = rig->Rotation();

    // This is the full angle between the two rotations, so turning the head sideways moves the
    // body back just as looking down does.
    lastHeadAngle = Quaternion::Angle(head->Rotation(), rigRotation);
    Vector3 offset = PositionOffset;
    if (lastHeadAngle > DownLookAngle) {
        // With limits 45 and 90, an angle of 67.5 gives 22.5 / 45 = 0.5, halfway between the
        // offsets. The clamp holds the far offset beyond 90. MaxLookAngle must be greater than
        // DownLookAngle.
        const float t =
            Mathf::Clamp01((lastHeadAngle - DownLookAngle) / (MaxLookAngle - DownLookAngle));
        offset = Vector3::Lerp(PositionOffset, LookDownOffset, t);
    }
    // The offset is turned by the rig and not by the head, so glancing around does not swing the
    // body about. The drop uses the scaled model height: 1.65 * 1.0909 is 1.80 m along the rig's
    // down direction.
    const Vector3 target = head->Position() + rig->TransformDirection(offset) -
                           rig->Up() * ((BaseModelHeight + YPositionOffset) * body.LocalScale().y);
    // The cap makes a long frame land on the target instead of passing it; at LerpSpeed 20 it
    // takes effect from 0.05 s.
    body.SetPosition(UseLerp
                         ? Vector3::Lerp(body.Position(), target, Mathf::Min(1.0f, dt * LerpSpeed))
                         : target);

    // Refreshed on each call, so a turn in progress chases a rig that is still moving.
    targetRotation = rigRotation;
    // The threshold is measured from the last settled rotation, not from the previous frame, so a
    // slow turn adds up until it reaches ChangeDegrees. The early return skips only rotation, as
    // the position is already set.
    if (!turning) {
        // Head yaw jitter never turns the body; only a real turn of the rig does.
        if (Quaternion::Angle(rigRotation, settledRotation) < ChangeDegrees) return;
        turning = true;
    }
    body.SetRotation(
        UseLerp ? Quaternion::Slerp(body.Rotation(), targetRotation, dt * RotationLerpSpeed)
                : targetRotation);
    // Ends the turn and makes the rig's present rotation the new baseline. Without UseLerp a turn
    // starts and ends within the same call.
    if (Quaternion::Angle(body.Rotation(), targetRotation) < kTurnSettledDegrees) {
        turning = false;
        settledRotation = targetRotation;
    }
}

VEXA_COMPONENT(CharacterIKFollow, engine::Behaviour) {
    type.Field("FollowTransform", &CharacterIKFollow::FollowTransform)
        .Doc("", "the headset camera the body hangs under")
        .Field("PlayerTransform", &CharacterIKFollow::PlayerTransform)
        .Doc("", "the rig object whose orientation the body takes")
        .Field("BaseModelHeight", &CharacterIKFollow::BaseModelHeight)
        .Doc("m", "height of the unscaled model")
        .Field("PlayerHeight", &CharacterIKFollow::PlayerHeight)
        .Doc("m", "player's height; model scale = PlayerHeight / BaseModelHeight")
        .Field("PositionOffset", &CharacterIKFollow::PositionOffset)
        .Doc("", "head-to-body offset in the rig's frame, looking ahead")
        .Field("LookDownOffset", &CharacterIKFollow::LookDownOffset)
        .Doc("", "the same offset when looking fully down")
        .Field("DownLookAngle", &CharacterIKFollow::DownLookAngle)
        .Doc("deg", "head-to-rig angle where the blend starts")
        .Field("MaxLookAngle", &CharacterIKFollow::MaxLookAngle)
        .Doc("deg", "angle where the blend ends")
        .Field("YPositionOffset", &CharacterIKFollow::YPositionOffset)
        .Doc("m", "added to the model height when hanging the body under the head")
        .Field("UseLerp", &CharacterIKFollow::UseLerp)
        .Doc("", "smooth position and rotation")
        .Field("LerpSpeed", &CharacterIKFollow::LerpSpeed)
        .Doc("", "position smoothing rate")
        .Field("RotationLerpSpeed", &CharacterIKFollow::RotationLerpSpeed)
        .Doc("", "rotation smoothing rate")
        .Field("ChangeDegrees", &CharacterIKFollow::ChangeDegrees)
        .Doc("deg", "rig turn needed before the body starts turning")
        .Field("UnparentOnStart", &CharacterIKFollow::UnparentOnStart)
        .Doc("", "detach from the parent at the first frame")
        .Operation("UpdateBasePlayerHeight", &CharacterIKFollow::UpdateBasePlayerHeight);
}

}  // namespace Vexa
