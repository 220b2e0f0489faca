/*
 * Holds the Vector4 functions that need a square root or a guarded division, plus stream output.
 */
#include "engine/math/vector4.h"

#include <ostream>

namespace engine {

float Vector4::Distance(const Vector4& a, const Vector4& b) {
    return (a - b).Magnitude();
}

Vector4 Vector4::MoveTowards(const Vector4& current, const Vector4& target,
                             float maxDistanceDelta) {
    const Vector4 delta = target - current;
    const float sqrDistance = delta.SqrMagnitude();
    // Equal points return here, before the division by distance. A negative limit skips the second
    // test and steps away from target.
    if (sqrDistance == 0.0f ||
        (maxDistanceDelta >= 0.0f && sqrDistance <= maxDistanceDelta * maxDistanceDelta)) {
        return target;
    }
    return current + delta / Mathf::Sqrt(sqrDistance) * maxDistanceDelta;
}

Vector4 Vector4::ClampMagnitude(const Vector4& v, float maxLength) {
    const float sqrLength = v.SqrMagnitude();
    if (sqrLength <= maxLength * maxLength) return v;
    return v / Mathf::Sqrt(sqrLength) * maxLength;
}

Vector4 Vector4::Project(const Vector4& v, const Vector4& onNormal) {
    const float sqrLength = onNormal.SqrMagnitude();
    // An onNormal with almost no length yields zero instead of a division by nearly nothing.
    if (sqrLength < Mathf::Epsilon) return zero;
    return onNormal * (Dot(v, onNormal) / sqrLength);
}

Vector4 Vector4::Normalize(const Vector4& v) {
    const float length = v.Magnitude();
    // A NaN length fails this comparison too and gives zero.
    return length > 1e-5f ? v / length : zero;
}

std::ostream& operator<<(std::ostream& os, const Vector4& v) {
    return os << '(' << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ')';
}

}  // namespace engine
