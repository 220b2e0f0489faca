#pragma once

#include "core/grab/grabbable_events.h"
#include "engine/core/object.h"
#include "engine/math/vector3.h"

namespace engine {
class Text;
class Transform;
}  // namespace engine

namespace Vexa {

// A wheel that stays in place: how far the holding hands have circled round its local z since
// the last frame becomes a steering angle within limits, shown on a rotator and reported as an
// angle and as a value from -1 to 1. The right hand is the primary hand, the left the secondary;
// with both, their turns are averaged.
class SteeringWheel : public GrabbableEvents {
public:
    float MinAngle = -360.0f;  // degrees; 0 in either limit turns limiting off
    float MaxAngle = 360.0f;
    engine::Ref<engine::Transform> RotatorObject;
    float RotationSpeed = 0.0f;  // easing of the shown angle; 0 follows at once
    bool AllowTwoHanded = true;
    bool ReturnToCenter = false;
    float ReturnToCenterSpeed = 45.0f;  // degrees per second
    engine::Ref<engine::Text> DebugText;
    FloatEvent onAngleChange;
    FloatEvent onValueChange;
    bool ShowEditorGizmos = true;

    void Update() override;
    void OnGrab(Grabber* grabber) override;

    float Angle() const;
    float AngleInverted() const { return -Angle(); }
    float RawAngle() const { return targetAngle; }
    float ScaleValue() const;
    float ScaleValueInverted() const { return -ScaleValue(); }
    Grabber* PrimaryGrabber() const;
    Grabber* SecondaryGrabber() const;

    virtual void UpdateAngleCalculations();
    virtual void UpdatePreviousAngle(float angle);
    virtual void CallEvents();
    // -1 at min, 0 half way, 1 at max; 0 when the range has no width.
    virtual float GetScaledValue(float value, float min, float max) const;
    virtual void UpdatePreviewText();
    virtual void ApplyAngleToSteeringWheel(float angle);
    virtual void ReturnToCenterAngle();

private:
    bool Limited() const { return MinAngle != 0.0f && MaxAngle != 0.0f; }
    engine::Vector3 LocalFlat(const Grabber& hand) const;
    // The hand's turn round the wheel since `previous`, which then becomes where it is now.
    float Turn(const Grabber& hand, engine::Vector3& previous) const;

    float targetAngle = 0.0f;
    float smoothedAngle = 0.0f;
    float previousTargetAngle = 0.0f;
    engine::Vector3 previousPrimaryPosition;
    engine::Vector3 previousSecondaryPosition;
    // The hands seen last frame: a hand that was not holding then starts from where it is, not
    // from a position left over from an earlier grab.
    engine::Ref<Grabber> lastPrimary_;
    engine::Ref<Grabber> lastSecondary_;
    // What DebugText shows, so it is written only when that changes.
    bool shownText_ = false;
    int shownAngle_ = 0;
    float shownValue_ = 0.0f;
};

}  // namespace Vexa
