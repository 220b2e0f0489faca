/*
 * Accumulates the turning of the holding hands into a target angle, eases a shown angle toward it,
 * and reports both. Each frame runs in a fixed order: hands or return to centre, then the rotator,
 * events and text, and last the record of the target angle for the next comparison. Hand positions
 * are kept per side from frame to frame, so the wheel adds up small turns and can pass a full
 * circle.
 */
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
        .Doc("degrees", "lower angle limit; 0 in either limit disables limiting")
        .Field("MaxAngle", &SteeringWheel::MaxAngle)
        .Doc("degrees", "upper angle limit")
        .Field("RotatorObject", &SteeringWheel::RotatorObject)
        .Doc("", "visual part turned about its local z")
        .Field("RotationSpeed", &SteeringWheel::RotationSpeed)
        .Doc("", "easing rate of the shown angle toward the target angle; 0 follows at once")
        .Field("AllowTwoHanded", &SteeringWheel::AllowTwoHanded)
        .Doc("", "count the left hand's rotation too")
        .Field("ReturnToCenter", &SteeringWheel::ReturnToCenter)
        .Doc("", "swing back to the rest rotation when let go (only without physics forces)")
        .Field("ReturnToCenterSpeed", &SteeringWheel::ReturnToCenterSpeed)
        .Doc("", "rate of the return to centre when not held; 0 disables it")
        .Field("DebugText", &SteeringWheel::DebugText)
        .Doc("", "optional readout")
        .Field("onAngleChange", &SteeringWheel::onAngleChange)
        .Doc("", "the target angle, when it changed since the last frame")
        .Field("onValueChange", &SteeringWheel::onValueChange)
        .Doc("", "the scaled value, every frame")
        .Field("ShowEditorGizmos", &SteeringWheel::ShowEditorGizmos)
        .Doc("", "editor drawing only");
}

namespace {

// The signed angle in degrees from b to a about the z axis.
float RelativeAngle(const engine::Vector3& a, const engine::Vector3& b) {
    // A hand on the axis has no direction, so it counts as no turn; this also avoids normalizing a
    // zero vector.
    if (std::sqrt(a.SqrMagnitude() * b.SqrMagnitude()) < 1e-15f) return 0.0f;
    const float cosine =
        std::clamp(engine::Vector3::Dot(a.Normalized(), b.Normalized()), -1.0f, 1.0f);
    const float angle = std::acos(cosine) * engine::Mathf::Rad2Deg;
    // The sign comes from the z part of the cross product: a = (1, 0) and b = (0, 1) give +90, and
    // swapping them gives −90. The result stays within −180 to 180.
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
    // Ordering the limits first lets them be entered either way round; std::clamp requires low not
    // to exceed high.
    return Limited() ? std::clamp(smoothedAngle, std::min(MinAngle, MaxAngle),
                                  std::max(MinAngle, MaxAngle))
                     : smoothedAngle;
}

float SteeringWheel::ScaleValue() const {
    return GetScaledValue(Angle(), MinAngle, MaxAngle);
}

// For limits of −360 and 360, half is 360 and an angle of 90 gives 450 / 360 − 1 = 0.25. The
// negated comparison also catches a NaN range. Nothing is clamped here, so with limiting turned
// off by a 0 limit the result can leave −1 to 1.
float SteeringWheel::GetScaledValue(float value, float min, float max) const {
    const float half = (max - min) * 0.5f;
    if (!(std::fabs(half) > 0.0f)) return 0.0f;
    return (value - min) / half - 1.0f;
}

// Works in the wheel's own space, so a wheel and hand carried along together add no turn. Dropping
// z leaves just the position around the axis.
engine::Vector3 SteeringWheel::LocalFlat(const Grabber& hand) const {
    engine::Vector3 local = transform().InverseTransformPoint(hand.transform().Position());
    local.z = 0.0f;
    return local;
}

// Overwrites the stored position, so a second call for the same hand in a frame would measure
// about 0.
float SteeringWheel::Turn(const Grabber& hand, engine::Vector3& previous) const {
    const engine::Vector3 now = LocalFlat(hand);
    const float turn = RelativeAngle(now, previous);
    previous = now;
    return turn;
}

// Records where the hand takes hold, so the first turn is measured from there. A grabber that is
// not the left-hand holder is stored as the primary.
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
        // Forgetting the hands makes the next hold start from a fresh position, even if the same
        // hand returns.
        lastPrimary_ = nullptr;
        lastSecondary_ = nullptr;
        if (ReturnToCenter) ReturnToCenterAngle();
    }
    ApplyAngleToSteeringWheel(Angle());
    CallEvents();
    UpdatePreviewText();
    // Must come after CallEvents, which compares the target angle with the one stored here;
    // storing it earlier would hide the change.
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
    // Subtracted because Turn passes the new position first: a hand going from (1, 0) to (0, 1)
    // measures −90, which raises the target angle by 90.
    targetAngle -= delta;
    // Closes a share of the gap each frame, 0.1 of it at speed 5 and a 0.02 s frame. Capping the
    // share at 1 keeps a long frame from overshooting the target.
    smoothedAngle =
        RotationSpeed == 0.0f
            ? targetAngle
            : smoothedAngle + (targetAngle - smoothedAngle) *
                                  std::clamp(engine::Time::DeltaTime() * RotationSpeed, 0.0f, 1.0f);
    // The stored angles are limited too, not just the value Angle() returns. Turning 30 degrees
    // past a stop at 360 is discarded, so turning back 10 shows 350 at once instead of first
    // unwinding the excess.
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
    // A step that crosses zero lands on zero, so the wheel does not swing back and forth around
    // it: 0.5 less a step of 0.9 would be −0.4 and becomes 0. A wheel already at 0 steps up, is
    // seen to change sign, and is set back to 0.
    if ((before > 0.0f) != (smoothedAngle > 0.0f) || std::fabs(smoothedAngle) < 0.02f)
        smoothedAngle = 0.0f;
    // The target follows, so the next grab continues from the shown angle and onAngleChange
    // reports the return.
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
    // Written when what it shows changes, not every frame.
    const int angle = engine::Mathf::TruncateToInt(-Angle());
    const float value = engine::Mathf::Round(-ScaleValue() * 100.0f) / 100.0f;
    // Compares what the text would show, a whole angle and two decimals, so smaller changes cost
    // no rewrite. shownText_ forces the first write, since a centred wheel would match the initial
    // zeros.
    if (shownText_ && angle == shownAngle_ && value == shownValue_) return;
    shownText_ = true;
    shownAngle_ = angle;
    shownValue_ = value;
    DebugText->SetText(engine::Format("{0}\n{1:F2}", angle, -ScaleValue()));
}

void SteeringWheel::UpdatePreviousAngle(float angle) {
    previousTargetAngle = angle;
}

}  // namespace Vexa
