#pragma once

#include <limits>

namespace engine {

// Plain settings records of joints and wheels. Angles are degrees; springs work on radians
// (N*m per radian) so that a spring k on a body of inertia I swings with period 2*pi*sqrt(I/k).

// A spring towards a target: force = spring * (target - position) - damper * velocity.
struct JointSpring {
    float spring = 0.0f;
    float damper = 0.0f;
    // Degrees for hinges; for wheels the rest point of the suspension, 0 fully extended to 1
    // fully compressed.
    float targetPosition = 0.0f;
};

// A hinge's range in degrees, in [-180, 180].
struct JointLimits {
    float min = 0.0f;
    float max = 0.0f;
    float bounciness = 0.0f;
    float bounceMinVelocity = 0.2f;  // slower hits at the limit don't bounce
    float contactDistance = 0.0f;
};

// A hinge motor: reaches targetVelocity (degrees per second) with at most `force` N*m. With
// freeSpin it only ever accelerates: a hinge already turning faster is left alone.
struct JointMotor {
    float targetVelocity = 0.0f;
    float force = 0.0f;
    bool freeSpin = false;
};

// A limit of a configurable joint: metres for linear limits, degrees for angular ones.
struct SoftJointLimit {
    float limit = 0.0f;
    float bounciness = 0.0f;
    float contactDistance = 0.0f;
};

// Makes a limit soft: past it the joint is pulled back by this spring instead of stopped.
struct SoftJointLimitSpring {
    float spring = 0.0f;
    float damper = 0.0f;
};

// A drive of a configurable joint along or about one axis:
// force = positionSpring * (target - position) + positionDamper * (targetVelocity - velocity),
// clamped to maximumForce.
struct JointDrive {
    float positionSpring = 0.0f;
    float positionDamper = 0.0f;
    float maximumForce = std::numeric_limits<float>::max();
};

enum class ConfigurableJointMotion { Locked = 0, Limited = 1, Free = 2 };

// XYAndZ drives twist with angularXDrive and swing with angularYZDrive; Slerp uses slerpDrive on
// the whole rotation.
enum class RotationDriveMode { XYAndZ = 0, Slerp = 1 };

// After each step a joint that drifted further than projectionDistance (metres) or
// projectionAngle (degrees) from what its locked axes allow is put back by moving its own body.
enum class JointProjectionMode { None = 0, PositionAndRotation = 1, PositionOnly = 2 };

// A tyre's grip against slip, in two stretches: from (0, 0) rising to (extremumSlip, extremumValue)
// where it levels off, then easing to (asymptoteSlip, asymptoteValue) and flat beyond. The value
// times stiffness is the friction coefficient.
struct WheelFrictionCurve {
    float extremumSlip = 0.4f;
    float extremumValue = 1.0f;
    float asymptoteSlip = 0.8f;
    float asymptoteValue = 0.5f;
    float stiffness = 1.0f;

    // The coefficient at |slip|.
    float Evaluate(float slip) const;
};

}  // namespace engine
