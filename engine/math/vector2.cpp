/*
 * Implements the Vector2 operations that need a square root, an arccosine or stream output. Most
 * of them compare squared lengths first and take the root only when a direction is needed. Very
 * short vectors are caught before a division, giving zero or an early return. SmoothDamp keeps its
 * state in the caller's currentVelocity, which has to be passed back in on the next call.
 */
#include "engine/math/vector2.h"

#include <ostream>

namespace engine {

float Vector2::Distance(const Vector2& a, const Vector2& b) {
    return (a - b).Magnitude();
}

Vector2 Vector2::MoveTowards(const Vector2& current, const Vector2& target,
                             float maxDistanceDelta) {
    const Vector2 delta = target - current;
    const float sqrDistance = delta.SqrMagnitude();
    // Equal points return early because the division below would be 0 / 0. A negative
    // maxDistanceDelta skips the arrival test and moves away from target.
    if (sqrDistance == 0.0f ||
        (maxDistanceDelta >= 0.0f && sqrDistance <= maxDistanceDelta * maxDistanceDelta)) {
        return target;
    }
    return current + delta / Mathf::Sqrt(sqrDistance) * maxDistanceDelta;
}

Vector2 Vector2::ClampMagnitude(const Vector2& v, float maxLength) {
    const float sqrLength = v.SqrMagnitude();
    if (sqrLength <= maxLength * maxLength) return v;
    return v / Mathf::Sqrt(sqrLength) * maxLength;
}

float Vector2::Angle(const Vector2& from, const Vector2& to) {
    const float denominator = Mathf::Sqrt(from.SqrMagnitude() * to.SqrMagnitude());
    if (denominator < 1e-15f) return 0.0f;
    // Rounding can push the quotient just past 1, where the arccosine is undefined.
    const float cosine = Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
    return Mathf::Acos(cosine) * Mathf::Rad2Deg;
}

float Vector2::SignedAngle(const Vector2& from, const Vector2& to) {
    return Angle(from, to) * Mathf::Sign(from.x * to.y - from.y * to.x);
}

Vector2 Vector2::Project(const Vector2& v, const Vector2& onNormal) {
    const float sqrLength = onNormal.SqrMagnitude();
    if (sqrLength < Mathf::Epsilon) return zero;
    return onNormal * (Dot(v, onNormal) / sqrLength);
}

Vector2 Vector2::Normalize(const Vector2& v) {
    const float length = v.Magnitude();
    return length > 1e-5f ? v / length : zero;
}

Vector2 Vector2::SmoothDamp(const Vector2& current, const Vector2& target, Vector2& currentVelocity,
                            float smoothTime, float maxSpeed, float deltaTime) {
    // Same spring as Mathf::SmoothDamp, with the speed cap applied to the vector's length.
    smoothTime = Mathf::Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    // Limits the remaining distance; with maxSpeed 10 and smoothTime 0.5 at most 5 units are
    // pursued.
    const Vector2 change = ClampMagnitude(current - target, maxSpeed * smoothTime);
    const Vector2 clampedTarget = current - change;

    const Vector2 temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * decay;
    Vector2 output = clampedTarget + (change + temp) * decay;

    // A positive dot product means the step went past target, so it stops there at rest.
    if (Dot(target - current, output - target) > 0.0f) {
        output = target;
        currentVelocity = zero;
    }
    return output;
}

std::ostream& operator<<(std::ostream& os, const Vector2& v) {
    return os << '(' << v.x << ", " << v.y << ')';
}

}  // namespace engine
