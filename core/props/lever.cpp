/*
 * A lever swings about its local x towards the holding hand and reports its position as a
 * percentage of its joint's range. FixedUpdate does the turning through UpdateHeldLever, while
 * Update sets the body's kinematic state, measures the angle and raises the events. The two sides
 * meet in the transform and in grabOffsetRotation, which Update resets whenever the lever is not
 * held. The isSwitchedOn flag makes the up and down events alternate instead of repeating each
 * frame.
 */
#include "core/props/lever.h"

#include <algorithm>
#include <cmath>

#include "core/grab/grabbable.h"
#include "core/grab/grabber.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/assets.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

VEXA_COMPONENT(Lever, engine::Behaviour) {
    type.Field("MinimumXRotation", &Lever::MinimumXRotation)
        .Doc("degrees", "lower clamp of SetLeverAngle")
        .Field("MaximumXRotation", &Lever::MaximumXRotation)
        .Doc("degrees", "upper clamp of SetLeverAngle")
        .Field("InitialXRotation", &Lever::InitialXRotation)
        .Doc("degrees", "local x rotation set at creation")
        .Field("SwitchOnSound", &Lever::SwitchOnSound)
        .Doc("", "played on the up event")
        .Field("SwitchOffSound", &Lever::SwitchOffSound)
        .Doc("", "played on the down event")
        .Field("SwitchTolerance", &Lever::SwitchTolerance)
        .Doc("%", "margin of the up and down thresholds")
        .Field("UseSmoothLook", &Lever::UseSmoothLook)
        .Doc("", "ease toward the hand instead of snapping")
        .Field("SmoothLookSpeed", &Lever::SmoothLookSpeed)
        .Doc("", "easing rate toward the hand")
        .Field("AllowPhysicsForces", &Lever::AllowPhysicsForces)
        .Doc("", "leave the body non-kinematic so that physics can move the lever")
        .Field("ReturnToCenter", &Lever::ReturnToCenter)
        .Doc("", "swing back to the rest rotation when let go (only without physics forces)")
        .Field("ReturnLookSpeed", &Lever::ReturnLookSpeed)
        .Doc("", "easing rate of the return")
        .Field("SnapToGrabber", &Lever::SnapToGrabber)
        .Doc("", "point straight at the hand, ignoring the offset at the moment of grabbing")
        .Field("DropLeverOnActivation", &Lever::DropLeverOnActivation)
        .Doc("", "make the hand let go on each up or down event")
        .Field("ShowEditorGizmos", &Lever::ShowEditorGizmos)
        .Doc("", "editor drawing only")
        .Field("onLeverDown", &Lever::onLeverDown)
        .Doc("", "raised on the down event")
        .Field("onLeverUp", &Lever::onLeverUp)
        .Doc("", "raised on the up event")
        .Field("onLeverChange", &Lever::onLeverChange)
        .Doc("", "raised every frame with LeverPercentage")
        .Operation("SetLeverAngle", &Lever::SetLeverAngle);
}

namespace {

// (value - low) / (high - low) x 100; a range of no width reads 0 instead of dividing by 0.
float Percentage(float value, float low, float high) {
    // Limits of -45 and 45 with a value of 36 give 81 / 90, so 90 percent. Values beyond the
    // limits go below 0 or above 100.
    const float width = high - low;
    if (!(std::fabs(width) > 0.0f)) return 0.0f;
    return (value - low) / width * 100.0f;
}

}  // namespace

void Lever::Awake() {
    transform().SetLocalEulerAngles({InitialXRotation, 0.0f, 0.0f});
}

void Lever::Start() {
    leverGrabbable = GetComponent<Grabbable>();
    leverBody = GetComponent<engine::Rigidbody>();
    leverHinge = GetComponent<engine::HingeJoint>();
    leverConfigurableJoint = GetComponent<engine::ConfigurableJoint>();
    leverAudio = GetComponent<engine::AudioSource>();
    // An audio source is added only if there is a sound to play and the object has none; otherwise
    // leverAudio stays null and PlaySwitchSound does nothing.
    if (!leverAudio && (SwitchOnSound || SwitchOffSound))
        leverAudio = gameObject().AddComponent<engine::AudioSource>();
}

void Lever::Update() {
    const bool held = leverGrabbable && leverGrabbable->BeingHeld;
    if (leverBody) leverBody->SetIsKinematic(!AllowPhysicsForces && !held);
    // Identity stands for "no offset captured yet", so clearing it here makes the next grab
    // capture a fresh one.
    if (!held) grabOffsetRotation = engine::Quaternion::identity;

    // Rounded to a whole degree and then made signed, to compare with joint limits that may be
    // negative: 349.8 becomes 350 and then -10.
    const float angle =
        engine::Mathf::DeltaAngle(0.0f, engine::Mathf::Round(transform().LocalEulerAngles().x));
    LeverPercentage = GetAnglePercentage(angle);
    OnLeverChange(LeverPercentage);

    // With a tolerance of 1.25 the lever switches up above 97.75 percent and down below 2.25.
    // Between these the flag keeps its state, so small movements around one threshold do not raise
    // events again and again.
    if (LeverPercentage + SwitchTolerance > 99.0f && !isSwitchedOn) {
        OnLeverUp();
    } else if (LeverPercentage - SwitchTolerance < 1.0f && isSwitchedOn) {
        OnLeverDown();
    }
}

void Lever::FixedUpdate() {
    UpdateHeldLever(engine::Time::FixedDeltaTime());
}

float Lever::GetAnglePercentage(float angle) {
    // A hinge joint takes precedence if both kinds are present.
    if (leverHinge) {
        const engine::JointLimits& limits = leverHinge->Limits();
        return Percentage(angle, limits.min, limits.max);
    }
    // The lever swings about its local x, so a configurable joint's range is its x angular
    // limits: degrees against degrees, not against the linear limit's metres.
    if (leverConfigurableJoint) {
        return Percentage(angle, leverConfigurableJoint->LowAngularXLimit().limit,
                          leverConfigurableJoint->HighAngularXLimit().limit);
    }
    // With no joint there is no range to measure against, so the lever reads 0 at any angle.
    return 0.0f;
}

void Lever::SetLeverAngle(float angle) {
    // The limits may be entered in either order; std::clamp needs the lower one first. With 45 and
    // -45, a request for 60 sets 45.
    const float low = std::min(MinimumXRotation, MaximumXRotation);
    const float high = std::max(MinimumXRotation, MaximumXRotation);
    transform().SetLocalEulerAngles({std::clamp(angle, low, high), 0.0f, 0.0f});
}

void Lever::OnLeverChange(float percentage) {
    onLeverChange.Invoke(percentage);
}

void Lever::PlaySwitchSound(const engine::Ref<engine::AudioClip>& clip) {
    if (!clip || !leverAudio) return;
    leverAudio->SetClip(clip);
    leverAudio->Play();
}

void Lever::OnLeverUp() {
    PlaySwitchSound(SwitchOnSound);
    // Listeners run before the flag changes and before the hand is made to let go, so they still
    // find the lever held.
    onLeverUp.Invoke();
    isSwitchedOn = true;
    if (DropLeverOnActivation && leverGrabbable) leverGrabbable->DropItem(false, false);
}

void Lever::OnLeverDown() {
    PlaySwitchSound(SwitchOffSound);
    onLeverDown.Invoke();
    isSwitchedOn = false;
    if (DropLeverOnActivation && leverGrabbable) leverGrabbable->DropItem(false, false);
}

void Lever::UpdateHeldLever(float step) {
    if (!leverGrabbable) return;
    if (leverGrabbable->BeingHeld) {
        Grabber* hand = leverGrabbable->GetPrimaryGrabber();
        if (!hand) return;
        const engine::Quaternion r0 = transform().Rotation();
        engine::Vector3 local = transform().InverseTransformPoint(hand->transform().Position());
        // Dropping the sideways part in the lever's own space leaves a target in its swing plane,
        // so LookAt pitches the lever without turning it sideways: a hand at local (0.1, 0.3, 0.4)
        // counts as (0, 0.3, 0.4).
        local.x = 0.0f;
        const engine::Vector3 target = transform().TransformPoint(local);
        transform().LookAt(target, transform().Up());
        // A dot product close to 1 means the offset is still identity, which is the case on the
        // first step of a grab. It is captured even with SnapToGrabber on, but then not applied.
        if (engine::Quaternion::Dot(grabOffsetRotation, engine::Quaternion::identity) > 0.999999f)
            grabOffsetRotation = r0 * engine::Quaternion::Inverse(transform().Rotation());
        if (!SnapToGrabber) transform().SetRotation(transform().Rotation() * grabOffsetRotation);
        if (UseSmoothLook) {
            // Eases from r0, the rotation before this step's LookAt. A step of 0.02 s at speed 15
            // covers 0.3 of the way, and the clamp prevents overshooting.
            const engine::Quaternion goal = transform().Rotation();
            transform().SetRotation(engine::Quaternion::Slerp(
                r0, goal, std::clamp(step * SmoothLookSpeed, 0.0f, 1.0f)));
        }
        return;
    }
    // With physics forces allowed the body is not kinematic, so the resting position is left to
    // the physics. Otherwise the lever eases to a local rotation of zero, whatever
    // InitialXRotation was.
    if (ReturnToCenter && !AllowPhysicsForces) {
        transform().SetLocalRotation(
            engine::Quaternion::Slerp(transform().LocalRotation(), engine::Quaternion::identity,
                                      std::clamp(step * ReturnLookSpeed, 0.0f, 1.0f)));
    }
}

}  // namespace Vexa
