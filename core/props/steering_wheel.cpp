#include "core/props/steering_wheel.h"

#include <algorithm>
#include <cmath>

#include "core/grab/grabbable.h"
#include "core/grab/grabber.h"
#include "engine/core/format.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/graphic.h"

namespace Vexa {

VEXA_COMPONENT(SteeringWheel, GrabbableEvents) {
    type.Field("MinAngle", &SteeringWheel::MinAngle)
        .Field("MaxAngle", &SteeringWheel::MaxAngle)
        .Field("RotatorObject", &SteeringWheel::RotatorObject)
        .Field("RotationSpeed", &SteeringWheel::RotationSpeed)
        .Field("AllowTwoHanded", &SteeringWheel::AllowTwoHanded)
        .Field("ReturnToCenter", &SteeringWheel::ReturnToCenter)
        .Field("ReturnToCenterSpeed", &SteeringWheel::ReturnToCenterSpeed)
        .Field("DebugText", &SteeringWheel::DebugText)
        .Field("onAngleChange", &SteeringWheel::onAngleChange)
        .Field("onValueChange", &SteeringWheel::onValueChange)
        .Field("ShowEditorGizmos", &SteeringWheel::ShowEditorGizmos);
}

namespace {

// The signed angle in degrees from b to a about the z axis.
float RelativeAngle(const engine::Vector3& a, const engine::Vector3& b) {
    if (std::sqrt(a.SqrMagnitude() * b.SqrMagnitude()) < 1e-15f) return 0.0f;
    const float cosine =
        std::clamp(engine::Vector3::Dot(a.Normalized(), b.Normalized()), -1.0f, 1.0f);
    const float angle = std::acos(cosine) * engine::Mathf::Rad2Deg;
    return a.x * b.y - a.y * b.x < 0.0f ? -angle : angle;
}

Grabber* HolderOnSide(Grabbable* grab, ControllerHandSide side) {
    if (!grab) return nullptr;
    for (const auto& hand : grab->HeldByGrabbers())
        if (hand && hand->HandSide == side) return hand.Get();
    return nullptr;
}

}  // namespace

Grabber* SteeringWheel::PrimaryGrabber() const {
    return HolderOnSide(grab.Get(), ControllerHandSide::Right);
}

Grabber* SteeringWheel::SecondaryGrabber() const {
    return HolderOnSide(grab.Get(), ControllerHandSide::Left);
}

float SteeringWheel::Angle() const {
    return Limited() ? std::clamp(smoothedAngle, std::min(MinAngle, MaxAngle),
                                  std::max(MinAngle, MaxAngle))
                     : smoothedAngle;
}

float SteeringWheel::ScaleValue() const {
    return GetScaledValue(Angle(), MinAngle, MaxAngle);
}

float SteeringWheel::GetScaledValue(float value, float min, float max) const {
    const float half = (max - min) * 0.5f;
    if (!(std::fabs(half) > 0.0f)) return 0.0f;
    return (value - min) / half - 1.0f;
}

engine::Vector3 SteeringWheel::LocalFlat(const Grabber& hand) const {
    engine::Vector3 local = transform().InverseTransformPoint(hand.transform().Position());
    local.z = 0.0f;
    return local;
}

float SteeringWheel::Turn(const Grabber& hand, engine::Vector3& previous) const {
    const engine::Vector3 now = LocalFlat(hand);
    const float turn = RelativeAngle(now, previous);
    previous = now;
    return turn;
}

void SteeringWheel::OnGrab(Grabber* grabber) {
    GrabbableEvents::OnGrab(grabber);
    if (!grabber) return;
    if (grabber == SecondaryGrabber()) {
        previousSecondaryPosition = LocalFlat(*grabber);
    } else {
        previousPrimaryPosition = LocalFlat(*grabber);
    }
}

void SteeringWheel::Update() {
    if (grab && grab->BeingHeld) {
        UpdateAngleCalculations();
    } else {
        lastPrimary_ = nullptr;
        lastSecondary_ = nullptr;
        if (ReturnToCenter) ReturnToCenterAngle();
    }
    ApplyAngleToSteeringWheel(Angle());
    CallEvents();
    UpdatePreviewText();
    UpdatePreviousAngle(targetAngle);
}

void SteeringWheel::UpdateAngleCalculations() {
    Grabber* primary = PrimaryGrabber();
    Grabber* secondary = SecondaryGrabber();
    // Only the first hand's grab reaches the hooks; a hand that joins later starts from where it
    // takes hold, so the wheel does not jump by the turn since its last grab.
    if (primary && lastPrimary_.Get() != primary) previousPrimaryPosition = LocalFlat(*primary);
    if (secondary && lastSecondary_.Get() != secondary)
        previousSecondaryPosition = LocalFlat(*secondary);
    lastPrimary_ = primary;
    lastSecondary_ = secondary;

    float delta = 0.0f;
    if (primary) delta += Turn(*primary, previousPrimaryPosition);
    if (AllowTwoHanded && secondary) delta += Turn(*secondary, previousSecondaryPosition);
    if (primary && secondary) delta *= 0.5f;
    targetAngle -= delta;
    smoothedAngle =
        RotationSpeed == 0.0f
            ? targetAngle
            : smoothedAngle + (targetAngle - smoothedAngle) *
                                  std::clamp(engine::Time::DeltaTime() * RotationSpeed, 0.0f, 1.0f);
    if (Limited()) {
        const float low = std::min(MinAngle, MaxAngle), high = std::max(MinAngle, MaxAngle);
        targetAngle = std::clamp(targetAngle, low, high);
        smoothedAngle = std::clamp(smoothedAngle, low, high);
    }
}

void SteeringWheel::ReturnToCenterAngle() {
    const float step = ReturnToCenterSpeed * engine::Time::DeltaTime();
    const float before = smoothedAngle;
    smoothedAngle = before > 0.0f ? before - step : before + step;
    if ((before > 0.0f) != (smoothedAngle > 0.0f) || std::fabs(smoothedAngle) < 0.02f)
        smoothedAngle = 0.0f;
    targetAngle = smoothedAngle;
}

void SteeringWheel::ApplyAngleToSteeringWheel(float angle) {
    if (RotatorObject) RotatorObject->SetLocalEulerAngles({0.0f, 0.0f, angle});
}

void SteeringWheel::CallEvents() {
    if (targetAngle != previousTargetAngle) onAngleChange.Invoke(targetAngle);
    onValueChange.Invoke(ScaleValue());
}

void SteeringWheel::UpdatePreviewText() {
    if (!DebugText) return;
    DebugText->SetText(engine::Format("{0}\n{1:F2}", static_cast<int>(-Angle()), -ScaleValue()));
}

void SteeringWheel::UpdatePreviousAngle(float angle) {
    previousTargetAngle = angle;
}

}  // namespace Vexa
