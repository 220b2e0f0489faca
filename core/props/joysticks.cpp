/*
 * Two joystick behaviours turn transforms towards the holding hand and publish the resulting tilt
 * every frame as percentages and as a stick vector. Both feed signed pitch and yaw degrees through
 * ReadJoystick, so they share one mapping from angle to output. JoystickControl turns its own
 * transform and also manages a rigid body, while JoystickVehicleControl turns two separate hinge
 * transforms. In each Update the rotation comes first, then the limits, then the outputs and
 * events.
 */
#include "core/props/joysticks.h"

#include <algorithm>
#include <cmath>

#include "core/grab/grabbable.h"
#include "core/grab/grabber.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

// Only settings and events are registered; the measured outputs, such as LeverVector and the
// angles, are left out.
VEXA_COMPONENT(JoystickControl, engine::Behaviour) {
    type.Field("DeadZone", &JoystickControl::DeadZone)
        .Doc("", "stick values whose magnitude is below it read 0")
        .Field("MinDegrees", &JoystickControl::MinDegrees)
        .Doc("degrees", "lower limit of pitch and yaw")
        .Field("MaxDegrees", &JoystickControl::MaxDegrees)
        .Doc("degrees", "upper limit of pitch and yaw")
        .Field("UseSmoothLook", &JoystickControl::UseSmoothLook)
        .Doc("", "ease toward the hand instead of snapping")
        .Field("SmoothLookSpeed", &JoystickControl::SmoothLookSpeed)
        .Doc("", "easing rate toward the hand")
        .Field("KinematicWhileInactive", &JoystickControl::KinematicWhileInactive)
        .Doc("", "make the body kinematic while not held")
        .Field("onJoystickChange", &JoystickControl::onJoystickChange)
        .Doc("", "(x percent, y percent) every frame")
        .Field("onJoystickVectorChange", &JoystickControl::onJoystickVectorChange)
        .Doc("", "stick vector every frame");
}

VEXA_COMPONENT(JoystickVehicleControl, engine::Behaviour) {
    type.Field("JoystickGrabbable", &JoystickVehicleControl::JoystickGrabbable)
        .Doc("", "the handle the hand holds; without it nothing happens")
        .Field("UseSmoothLook", &JoystickVehicleControl::UseSmoothLook)
        .Doc("", "ease toward the hand instead of snapping")
        .Field("SmoothLookSpeed", &JoystickVehicleControl::SmoothLookSpeed)
        .Doc("", "easing rate toward the hand")
        .Field("HingeXTransform", &JoystickVehicleControl::HingeXTransform)
        .Doc("", "turns about its local x (pitch)")
        .Field("MinXAngle", &JoystickVehicleControl::MinXAngle)
        .Doc("degrees", "pitch limits")
        .Field("MaxXAngle", &JoystickVehicleControl::MaxXAngle)
        .Doc("degrees", "upper pitch limit")
        .Field("HingeYTransform", &JoystickVehicleControl::HingeYTransform)
        .Doc("", "turns about its local y (yaw)")
        .Field("MinYAngle", &JoystickVehicleControl::MinYAngle)
        .Doc("degrees", "yaw limits")
        .Field("MaxYAngle", &JoystickVehicleControl::MaxYAngle)
        .Doc("degrees", "upper yaw limit")
        .Field("ReturnToCenterSpeed", &JoystickVehicleControl::ReturnToCenterSpeed)
        .Doc("", "rate of the return to centre when not held; 0 disables it")
        .Field("DeadZone", &JoystickVehicleControl::DeadZone)
        .Doc("", "stick values whose magnitude is below it read 0")
        .Field("onJoystickChange", &JoystickVehicleControl::onJoystickChange)
        .Doc("", "(x percent, y percent) every frame")
        .Field("onJoystickVectorChange", &JoystickVehicleControl::onJoystickVectorChange)
        .Doc("", "stick vector every frame");
}

namespace {

// A whole signed degree, towards zero: a tilt of -0.02 and one of +0.02 both read 0, where
// flooring before making the angle signed gave 359, and so -1.
float WholeSigned(float localEuler) {
    // DeltaAngle has to come before the truncation, since Euler angles may be given as 0 to 360:
    // 314.5 becomes -45.5 and then -45.
    return std::trunc(engine::Mathf::DeltaAngle(0.0f, localEuler));
}

// The result is not clamped: with limits -45 and 45, an angle of 54 gives 110. Reversed limits
// also work, because the width turns negative along with the numerator. A range of no width gives
// 0 instead of dividing by zero.
float PercentOf(float angle, float low, float high) {
    const float width = high - low;
    return std::fabs(width) > 0.0f ? (angle - low) / width * 100.0f : 0.0f;
}

// Maps 0 to 100 percent onto -1 to 1, so 75 gives 0.5 and 50 gives 0; anything outside that span
// ends at -1 or 1. A dead zone of 0 or less is off. Values outside the dead zone are not rescaled,
// so the output jumps from 0 to the dead zone's size at its edge.
float StickValue(float percent, float deadZone) {
    const float v = percent < 0.0f ? -1.0f : std::clamp(percent / 100.0f, 0.0f, 1.0f) * 2.0f - 1.0f;
    return deadZone > 0.0f && std::fabs(v) < deadZone ? 0.0f : v;
}

}  // namespace

// The arguments take pitch before yaw, but yaw feeds x. With both ranges -45 to 45, pitch 0 and
// yaw 22.5 give 75 and 50 percent and the vector (0.5, 0).
JoystickReading ReadJoystick(float pitch, float yaw, float minPitch, float maxPitch, float minYaw,
                             float maxYaw, float deadZone) {
    JoystickReading r;
    r.percentX = PercentOf(yaw, minYaw, maxYaw);
    r.percentY = PercentOf(pitch, minPitch, maxPitch);
    r.vector = {StickValue(r.percentX, deadZone), StickValue(r.percentY, deadZone)};
    return r;
}

void JoystickControl::Start() {
    joystickGrabbable = GetComponent<Grabbable>();
    joystickBody = GetComponent<engine::Rigidbody>();
}

void JoystickControl::FixedUpdate() {
    if (!joystickBody) return;
    // Update places the stick through its transform, so any motion the physics has built up is
    // cancelled at each step; otherwise the body would drift between frames.
    joystickBody->SetVelocity(engine::Vector3::zero);
    joystickBody->SetAngularVelocity(engine::Vector3::zero);
}

void JoystickControl::Update() {
    const bool held = joystickGrabbable && joystickGrabbable->BeingHeld;
    // This must come before UpdateJoystickLook, which returns the stick to centre only while the
    // body is kinematic.
    if (joystickBody) joystickBody->SetIsKinematic(KinematicWhileInactive && !held);
    UpdateJoystickLook();

    // The stick may only tilt, so its position is held at the parent's origin and the roll that
    // LookAt can introduce is removed before the angles are read.
    transform().SetLocalPosition(engine::Vector3::zero);
    const engine::Vector3 euler = transform().LocalEulerAngles();
    transform().SetLocalEulerAngles({euler.x, euler.y, 0.0f});

    lastLocalEuler = transform().LocalEulerAngles();
    // The angles are taken before the limits are applied, and these same values go to ReadJoystick
    // below.
    angleX = WholeSigned(lastLocalEuler.x);
    angleY = WholeSigned(lastLocalEuler.y);
    if (angleX > MaxDegrees) {
        transform().SetLocalEulerAngles({MaxDegrees, lastLocalEuler.y, lastLocalEuler.z});
    } else if (angleX < MinDegrees) {
        transform().SetLocalEulerAngles({MinDegrees, lastLocalEuler.y, lastLocalEuler.z});
    }
    // Pitch is read again because it may just have been clamped; writing the yaw with the earlier
    // pitch would undo that.
    const float currentX = transform().LocalEulerAngles().x;
    if (angleY > MaxDegrees) {
        transform().SetLocalEulerAngles({currentX, MaxDegrees, lastLocalEuler.z});
    } else if (angleY < MinDegrees) {
        transform().SetLocalEulerAngles({currentX, MinDegrees, lastLocalEuler.z});
    }

    const JoystickReading r =
        ReadJoystick(angleX, angleY, MinDegrees, MaxDegrees, MinDegrees, MaxDegrees, DeadZone);
    // The percentages are stored before their event and the vector only after it, so a listener of
    // the percentage event that reads LeverVector still sees the previous frame's value.
    LeverPercentageX = r.percentX;
    LeverPercentageY = r.percentY;
    OnJoystickChange(r.percentX, r.percentY);
    LeverVector = r.vector;
    OnJoystickChange(r.vector);
}

void JoystickControl::UpdateJoystickLook() {
    const bool held = joystickGrabbable && joystickGrabbable->BeingHeld;
    // Held without a primary grabber is a case of its own: neither branch below runs and the stick
    // keeps its rotation.
    Grabber* hand = held ? joystickGrabbable->GetPrimaryGrabber() : nullptr;
    if (hand) {
        if (joystickBody) {
            joystickBody->SetVelocity(engine::Vector3::zero);
            joystickBody->SetAngularVelocity(engine::Vector3::zero);
        }
        // LookAt overwrites the rotation at once, so the old one is saved as the starting point
        // for the easing.
        const engine::Quaternion r0 = transform().Rotation();
        transform().LookAt(hand->transform().Position(), transform().Up());
        if (UseSmoothLook) {
            const engine::Quaternion goal = transform().Rotation();
            const float t =
                std::clamp(engine::Time::FixedDeltaTime() * SmoothLookSpeed, 0.0f, 1.0f);
            transform().SetRotation(engine::Quaternion::Slerp(r0, goal, t));
        }
    } else if (!held && joystickBody && joystickBody->IsKinematic()) {
        // The stick covers a fraction of the remaining angle each frame: 0.02 s at speed 15 gives
        // 0.3. A long frame of 0.1 s would give 1.5, which the clamp turns into 1, so the stick
        // lands at centre without overshooting. With KinematicWhileInactive off, this branch is
        // not reached and the physics keeps the stick.
        const float t = std::clamp(engine::Time::DeltaTime() * SmoothLookSpeed, 0.0f, 1.0f);
        transform().SetLocalRotation(engine::Quaternion::Slerp(transform().LocalRotation(),
                                                               engine::Quaternion::identity, t));
        joystickBody->SetVelocity(engine::Vector3::zero);
        joystickBody->SetAngularVelocity(engine::Vector3::zero);
    }
}

// Both overloads are virtual and are the only place where their events are raised, so an override
// that skips the base call silences the listeners.
void JoystickControl::OnJoystickChange(float x, float y) {
    onJoystickChange.Invoke(x, y);
}
void JoystickControl::OnJoystickChange(engine::Vector2 vector) {
    onJoystickVectorChange.Invoke(vector);
}

void JoystickVehicleControl::Update() {
    // Without a handle no events are raised either. If it is held but has no primary grabber, the
    // hinges stay put while the events still go out.
    if (!JoystickGrabbable) return;
    Grabber* hand = JoystickGrabbable->BeingHeld ? JoystickGrabbable->GetPrimaryGrabber() : nullptr;
    if (hand) {
        const engine::Vector3 target = hand->transform().Position();
        if (HingeXTransform) TurnHinge(*HingeXTransform, target, true);
        if (HingeYTransform) TurnHinge(*HingeYTransform, target, false);
    } else if (!JoystickGrabbable->BeingHeld && ReturnToCenterSpeed > 0.0f) {
        const float t = engine::Time::DeltaTime() * ReturnToCenterSpeed;
        // Either hinge may be unset, so each one is checked and returned on its own.
        for (engine::Transform* hinge : {HingeXTransform.Get(), HingeYTransform.Get()}) {
            if (hinge)
                hinge->SetLocalRotation(engine::Quaternion::Slerp(hinge->LocalRotation(),
                                                                  engine::Quaternion::identity, t));
        }
    }
    CallJoystickEvents();
}

// Lets LookAt aim the hinge freely, then keeps only the one local angle this hinge is responsible
// for, limits it and zeroes the other two. The easing comes last, so its goal already lies within
// the limits.
void JoystickVehicleControl::TurnHinge(engine::Transform& hinge, const engine::Vector3& target,
                                       bool pitch) {
    hingeRotationBeforeLook = hinge.Rotation();
    hinge.LookAt(target, engine::Vector3::left);
    const engine::Vector3 euler = hinge.LocalEulerAngles();
    if (pitch) {
        // The angle has to be signed before clamping: with limits -45 and 45, an Euler angle of
        // 330 must become -30, while clamped directly it would end at 45.
        angleX = engine::Mathf::DeltaAngle(0.0f, euler.x);
        hinge.SetLocalEulerAngles(
            {std::clamp(angleX, std::min(MinXAngle, MaxXAngle), std::max(MinXAngle, MaxXAngle)),
             0.0f, 0.0f});
    } else {
        angleY = engine::Mathf::DeltaAngle(0.0f, euler.y);
        hinge.SetLocalEulerAngles(
            {0.0f,
             std::clamp(angleY, std::min(MinYAngle, MaxYAngle), std::max(MinYAngle, MaxYAngle)),
             0.0f});
    }
    if (UseSmoothLook) {
        const engine::Quaternion goal = hinge.Rotation();
        hinge.SetRotation(engine::Quaternion::Slerp(
            hingeRotationBeforeLook, goal,
            std::clamp(engine::Time::DeltaTime() * SmoothLookSpeed, 0.0f, 1.0f)));
    }
}

void JoystickVehicleControl::CallJoystickEvents() {
    // Both hinges are needed for a reading, so with only one set it still turns but no event is
    // raised.
    if (!HingeXTransform || !HingeYTransform) return;
    // The angles are read back from the hinges, replacing those TurnHinge stored, so that the
    // events report the eased position and not the goal, and also follow the return to centre.
    angleX = engine::Mathf::DeltaAngle(0.0f, HingeXTransform->LocalEulerAngles().x);
    angleY = engine::Mathf::DeltaAngle(0.0f, HingeYTransform->LocalEulerAngles().y);
    const JoystickReading r =
        ReadJoystick(angleX, angleY, MinXAngle, MaxXAngle, MinYAngle, MaxYAngle, DeadZone);
    LeverPercentageX = r.percentX;
    LeverPercentageY = r.percentY;
    OnJoystickChange(r.percentX, r.percentY);
    LeverVector = r.vector;
    OnJoystickChange(r.vector);
}

void JoystickVehicleControl::OnJoystickChange(float x, float y) {
    onJoystickChange.Invoke(x, y);
}
void JoystickVehicleControl::OnJoystickChange(engine::Vector2 vector) {
    onJoystickVectorChange.Invoke(vector);
}

}  // namespace Vexa
