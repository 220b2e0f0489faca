/*
 * Three small behaviours work on their own object's local transform: one pins axes to their
 * starting values, one raises an event and can remove a joint when the object strays too far, and
 * one clamps the local position. The first two measure against values recorded in Start, so Start
 * has to run before their other callbacks. They share no state with each other. The registration
 * blocks publish the tunable fields by name.
 */
#include "core/props/joint_helpers.h"

#include <algorithm>

#include "core/grab/grabbable.h"
#include "core/grab/grabber.h"
#include "engine/core/transform.h"
#include "engine/physics/joint.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

VEXA_COMPONENT(JointHelper, engine::Behaviour) {
    using J = JointHelper;
    type.Field("LockXPosition", &J::LockXPosition)
        .Doc("", "pin that local position axis")
        .Field("LockYPosition", &J::LockYPosition)
        .Doc("", "pin the local y position")
        .Field("LockZPosition", &J::LockZPosition)
        .Doc("", "pin the local z position")
        .Field("LockXScale", &J::LockXScale)
        .Doc("", "pin that local scale axis")
        .Field("LockYScale", &J::LockYScale)
        .Doc("", "pin the local y scale")
        .Field("LockZScale", &J::LockZScale)
        .Doc("", "pin the local z scale")
        .Field("LockXRotation", &J::LockXRotation)
        .Doc("", "pin that local Euler angle")
        .Field("LockYRotation", &J::LockYRotation)
        .Doc("", "pin the local y angle")
        .Field("LockZRotation", &J::LockZRotation)
        .Doc("", "pin the local z angle");
}

// JointDistance is a live measurement, not a setting, so it is not registered here.
VEXA_COMPONENT(JointBreaker, engine::Behaviour) {
    type.Field("BreakDistance", &JointBreaker::BreakDistance)
        .Doc("local units", "distance from the start that breaks the joint")
        .Field("DestroyJointOnBreak", &JointBreaker::DestroyJointOnBreak)
        .Doc("", "remove the joint component on break")
        .Field("OnBreakEvent", &JointBreaker::OnBreakEvent)
        .Doc("", "raised with the holding hand's grabber");
}

VEXA_COMPONENT(ConstrainLocalPosition, engine::Behaviour) {
    using C = ConstrainLocalPosition;
    type.Field("ConstrainLocalX", &C::ConstrainLocalX)
        .Doc("", "clamp the local x")
        .Field("ConstrainLocalY", &C::ConstrainLocalY)
        .Doc("", "clamp the local y")
        .Field("ConstrainLocalZ", &C::ConstrainLocalZ)
        .Doc("", "clamp the local z")
        .Field("LocalXMin", &C::LocalXMin)
        .Doc("local units", "lower limit of the local x")
        .Field("LocalYMin", &C::LocalYMin)
        .Doc("degrees", "limits of the graphic's local y")
        .Field("LocalZMin", &C::LocalZMin)
        .Doc("local units", "lower limit of the local z")
        .Field("LocalXMax", &C::LocalXMax)
        .Doc("local units", "upper limit of the local x")
        .Field("LocalYMax", &C::LocalYMax)
        .Doc("local units", "upper limit of the local y")
        .Field("LocalZMax", &C::LocalZMax)
        .Doc("local units", "upper limit of the local z");
}

namespace {

// The locked axes from `start`, the others from `now`.
engine::Vector3 Pinned(const engine::Vector3& now, const engine::Vector3& start, bool x, bool y,
                       bool z) {
    return {x ? start.x : now.x, y ? start.y : now.y, z ? start.z : now.z};
}

// An axis that is switched off passes through unchanged. The limits are sorted first because
// std::clamp is undefined when low exceeds high; 1.4 with limits entered as 1 and -1 still gives
// 1.
float Clamped(float v, bool on, float low, float high) {
    return on ? std::clamp(v, std::min(low, high), std::max(low, high)) : v;
}

}  // namespace

void JointHelper::Start() {
    startPosition_ = transform().LocalPosition();
    startEuler_ = transform().LocalEulerAngles();
    startScale_ = transform().LocalScale();
}

void JointHelper::Lock() {
    engine::Transform& t = transform();
    // Each group is written only if one of its axes is locked, so unlocked groups are never
    // touched. Free axes are written back with their current value: start (0.2, 0, 0), now (0.5,
    // 1, 0) and only x locked gives (0.2, 1, 0).
    if (LockXPosition || LockYPosition || LockZPosition)
        t.SetLocalPosition(
            Pinned(t.LocalPosition(), startPosition_, LockXPosition, LockYPosition, LockZPosition));
    if (LockXScale || LockYScale || LockZScale)
        t.SetLocalScale(Pinned(t.LocalScale(), startScale_, LockXScale, LockYScale, LockZScale));
    if (LockXRotation || LockYRotation || LockZRotation)
        t.SetLocalEulerAngles(
            Pinned(t.LocalEulerAngles(), startEuler_, LockXRotation, LockYRotation, LockZRotation));
}

void JointBreaker::Start() {
    breakerStartPosition = transform().LocalPosition();
    breakerJoint = GetComponent<engine::Joint>();
}

void JointBreaker::Update() {
    // Measured before the early return, so JointDistance stays current even after the break was
    // reported. A move of (0.2, 0.2, 0) is about 0.283 and exceeds the default 0.25; a distance
    // equal to the limit does not break.
    JointDistance = (transform().LocalPosition() - breakerStartPosition).Magnitude();
    if (breakReported || JointDistance <= BreakDistance) return;
    // The joint goes whether or not a hand is holding the object; only the event below depends on
    // one.
    if (DestroyJointOnBreak && breakerJoint) engine::Object::Destroy(breakerJoint.Get());
    auto* grab = GetComponent<Grabbable>();
    Grabber* hand = grab ? grab->GetPrimaryGrabber() : nullptr;
    // Without a hand breakReported stays false, so the event can still be raised in a later frame
    // if the object is beyond the limit and held by then.
    if (!hand) return;
    // Nothing resets this flag, so the event is raised at most once per component.
    breakReported = true;
    OnBreakEvent.Invoke(hand);
}

void ConstrainLocalPosition::Update() {
    if (!ConstrainLocalX && !ConstrainLocalY && !ConstrainLocalZ) return;
    const engine::Vector3 p = transform().LocalPosition();
    transform().SetLocalPosition({Clamped(p.x, ConstrainLocalX, LocalXMin, LocalXMax),
                                  Clamped(p.y, ConstrainLocalY, LocalYMin, LocalYMax),
                                  Clamped(p.z, ConstrainLocalZ, LocalZMin, LocalZMax)});
}

}  // namespace Vexa
