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
        .Field("LockYPosition", &J::LockYPosition)
        .Field("LockZPosition", &J::LockZPosition)
        .Field("LockXScale", &J::LockXScale)
        .Field("LockYScale", &J::LockYScale)
        .Field("LockZScale", &J::LockZScale)
        .Field("LockXRotation", &J::LockXRotation)
        .Field("LockYRotation", &J::LockYRotation)
        .Field("LockZRotation", &J::LockZRotation);
}

VEXA_COMPONENT(JointBreaker, engine::Behaviour) {
    type.Field("BreakDistance", &JointBreaker::BreakDistance)
        .Field("DestroyJointOnBreak", &JointBreaker::DestroyJointOnBreak)
        .Field("OnBreakEvent", &JointBreaker::OnBreakEvent);
}

VEXA_COMPONENT(ConstrainLocalPosition, engine::Behaviour) {
    using C = ConstrainLocalPosition;
    type.Field("ConstrainLocalX", &C::ConstrainLocalX)
        .Field("ConstrainLocalY", &C::ConstrainLocalY)
        .Field("ConstrainLocalZ", &C::ConstrainLocalZ)
        .Field("LocalXMin", &C::LocalXMin)
        .Field("LocalYMin", &C::LocalYMin)
        .Field("LocalZMin", &C::LocalZMin)
        .Field("LocalXMax", &C::LocalXMax)
        .Field("LocalYMax", &C::LocalYMax)
        .Field("LocalZMax", &C::LocalZMax);
}

namespace {

// The locked axes from `start`, the others from `now`.
engine::Vector3 Pinned(const engine::Vector3& now, const engine::Vector3& start, bool x, bool y,
                       bool z) {
    return {x ? start.x : now.x, y ? start.y : now.y, z ? start.z : now.z};
}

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
    JointDistance = (transform().LocalPosition() - breakerStartPosition).Magnitude();
    if (breakReported || JointDistance <= BreakDistance) return;
    if (DestroyJointOnBreak && breakerJoint) engine::Object::Destroy(breakerJoint.Get());
    auto* grab = GetComponent<Grabbable>();
    Grabber* hand = grab ? grab->GetPrimaryGrabber() : nullptr;
    if (!hand) return;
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
