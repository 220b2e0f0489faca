/*
 * Implements the Vector3 operations that need roots, angles or a choice of fallback axis.
 * SlerpUnclamped and RotateTowards both split their inputs into length and direction, turn the
 * direction through TurnTowards and change the length separately. Vectors too short to have a
 * direction take a straight-line path instead. OrthoNormalize and TurnTowards share
 * detail::HalfTurnAxis for cases where the input leaves the perpendicular undetermined. SmoothDamp
 * carries its state between calls in the caller's currentVelocity.
 */
#include "engine/math/vector3.h"

#include <ostream>

#include "engine/math/detail.h"

namespace engine {

namespace {

// Turns the unit vector from by angle radians towards the unit vector to, within their plane.
Vector3 TurnTowards(const Vector3& from, const Vector3& to, float angle) {
    const float cosine = Vector3::Dot(from, to);
    // Removing the part of to that lies along from leaves a vector at right angles to from, whose
    // length is the sine of the angle between them. It nearly vanishes when the two are parallel
    // or opposite.
    Vector3 perpendicular = to - from * cosine;
    const float length = perpendicular.Magnitude();
    if (length < 1e-6f) {
        // Parallel: no turn is needed. Opposite: turn in the plane that FromToRotation's half
        // turn uses, so both agree.
        if (cosine > 0.0f) return from;
        // The cross product is used without rescaling, so the axis has to be a unit vector
        // perpendicular to from.
        perpendicular = Vector3::Cross(detail::HalfTurnAxis(from), from);
    } else {
        perpendicular /= length;
    }
    // Both vectors are unit length and perpendicular, so the result is too. Turning right towards
    // up by 60 degrees gives (0.5, 0.866, 0).
    return from * Mathf::Cos(angle) + perpendicular * Mathf::Sin(angle);
}

}  // namespace

float Vector3::Distance(const Vector3& a, const Vector3& b) {
    return (a - b).Magnitude();
}

Vector3 Vector3::MoveTowards(const Vector3& current, const Vector3& target,
                             float maxDistanceDelta) {
    const Vector3 delta = target - current;
    const float sqrDistance = delta.SqrMagnitude();
    if (sqrDistance == 0.0f ||
        (maxDistanceDelta >= 0.0f && sqrDistance <= maxDistanceDelta * maxDistanceDelta)) {
        return target;
    }
    return current + delta / Mathf::Sqrt(sqrDistance) * maxDistanceDelta;
}

Vector3 Vector3::ClampMagnitude(const Vector3& v, float maxLength) {
    const float sqrLength = v.SqrMagnitude();
    if (sqrLength <= maxLength * maxLength) return v;
    return v / Mathf::Sqrt(sqrLength) * maxLength;
}

float Vector3::Angle(const Vector3& from, const Vector3& to) {
    // A single root covers both lengths. If either vector is zero the angle is reported as 0.
    const float denominator = Mathf::Sqrt(from.SqrMagnitude() * to.SqrMagnitude());
    if (denominator < 1e-15f) return 0.0f;
    const float cosine = Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
    return Mathf::Acos(cosine) * Mathf::Rad2Deg;
}

float Vector3::SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    // The cross product points along the turning axis, so its side relative to axis gives the
    // sign: forward to right about up is +90.
    return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
}

Vector3 Vector3::Project(const Vector3& v, const Vector3& onNormal) {
    const float sqrLength = onNormal.SqrMagnitude();
    if (sqrLength < Mathf::Epsilon) return zero;
    return onNormal * (Dot(v, onNormal) / sqrLength);
}

Vector3 Vector3::ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) {
    // With up as the normal, (1, 2, 3) becomes (1, 0, 3). If the normal is almost zero, Project
    // returns zero and v comes back unchanged.
    return v - Project(v, planeNormal);
}

Vector3 Vector3::Normalize(const Vector3& v) {
    const float length = v.Magnitude();
    return length > 1e-5f ? v / length : zero;
}

void Vector3::OrthoNormalize(Vector3& normal, Vector3& tangent) {
    // The normal comes first because the subtraction below removes the right amount only for a
    // unit normal. With normal (0, 2, 0) and tangent (1, 1, 0) the results are (0, 1, 0) and (1,
    // 0, 0).
    normal = Normalize(normal);
    if (normal == zero) normal = forward;
    tangent = Normalize(tangent - normal * Dot(normal, tangent));
    if (tangent == zero) tangent = Cross(detail::HalfTurnAxis(normal), normal);
}

void Vector3::OrthoNormalize(Vector3& normal, Vector3& tangent, Vector3& binormal) {
    OrthoNormalize(normal, tangent);
    // Both earlier directions are removed, which leaves only the sign of the given binormal to
    // matter. The cross product steps in when nothing is left.
    binormal =
        Normalize(binormal - normal * Dot(normal, binormal) - tangent * Dot(tangent, binormal));
    if (binormal == zero) binormal = Cross(normal, tangent);
}

Vector3 Vector3::Slerp(const Vector3& a, const Vector3& b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Vector3 Vector3::SlerpUnclamped(const Vector3& a, const Vector3& b, float t) {
    const float lengthA = a.Magnitude();
    const float lengthB = b.Magnitude();
    // A null vector has no direction to turn from or to.
    if (lengthA <= 1e-5f || lengthB <= 1e-5f) return LerpUnclamped(a, b, t);
    const Vector3 directionA = a / lengthA;
    const Vector3 directionB = b / lengthB;
    const float angle = Mathf::Acos(Dot(directionA, directionB));
    const Vector3 direction = TurnTowards(directionA, directionB, angle * t);
    // The length is blended apart from the direction: halfway from (1, 0, 0) to (0, 3, 0) is a 45
    // degree turn at length 2, about (1.414, 1.414, 0).
    return direction * Mathf::LerpUnclamped(lengthA, lengthB, t);
}

Vector3 Vector3::RotateTowards(const Vector3& current, const Vector3& target, float maxRadiansDelta,
                               float maxMagnitudeDelta) {
    const float lengthCurrent = current.Magnitude();
    const float lengthTarget = target.Magnitude();
    if (lengthCurrent <= 1e-5f || lengthTarget <= 1e-5f) {
        return MoveTowards(current, target, maxMagnitudeDelta);
    }
    const Vector3 directionCurrent = current / lengthCurrent;
    const Vector3 directionTarget = target / lengthTarget;
    const float angle = Mathf::Acos(Dot(directionCurrent, directionTarget));
    // The smaller of the two angles prevents turning past target. The turn and the change of
    // length have separate limits, so one can finish before the other.
    const Vector3 direction =
        TurnTowards(directionCurrent, directionTarget, Mathf::Min(angle, maxRadiansDelta));
    return direction * Mathf::MoveTowards(lengthCurrent, lengthTarget, maxMagnitudeDelta);
}

Vector3 Vector3::SmoothDamp(const Vector3& current, const Vector3& target, Vector3& currentVelocity,
                            float smoothTime, float maxSpeed, float deltaTime) {
    // Same spring as Mathf::SmoothDamp, with the speed cap applied to the vector's length.
    smoothTime = Mathf::Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // Approximates exp(-x) without calling it. For smoothTime 0.2 and deltaTime 0.02, omega is 10
    // and x is 0.2, giving about 0.8190 against 0.8187.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    const Vector3 change = ClampMagnitude(current - target, maxSpeed * smoothTime);
    const Vector3 clampedTarget = current - change;

    const Vector3 temp = (currentVelocity + omega * change) * deltaTime;
    // temp must be computed from the old velocity before this line replaces it, as the new
    // position below uses it too.
    currentVelocity = (currentVelocity - omega * temp) * decay;
    Vector3 output = clampedTarget + (change + temp) * decay;

    if (Dot(target - current, output - target) > 0.0f) {
        output = target;
        currentVelocity = zero;
    }
    return output;
}

std::ostream& operator<<(std::ostream& os, const Vector3& v) {
    return os << '(' << v.x << ", " << v.y << ", " << v.z << ')';
}

}  // namespace engine
