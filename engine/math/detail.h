#pragma once

#include "engine/math/vector3.h"

namespace engine::detail {

// The axis to use for a half turn of the unit vector v onto -v, where every perpendicular axis
// would do. Keeping as close to the world up as possible makes such turns yaw rather than flip
// over, which is what gameplay code turning a character round expects.
inline Vector3 HalfTurnAxis(const Vector3& v) {
    Vector3 axis = Vector3::up - v * Vector3::Dot(v, Vector3::up);
    if (axis.SqrMagnitude() < 1e-6f) axis = Vector3::right - v * Vector3::Dot(v, Vector3::right);
    return Vector3::Normalize(axis);
}

}  // namespace engine::detail
