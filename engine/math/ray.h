#pragma once

#include <iosfwd>

#include "engine/math/vector3.h"

namespace engine {

// A half-line. The direction is kept unit length so that GetPoint and hit distances are in
// metres along the ray.
struct Ray {
    Vector3 origin = Vector3::zero;
    Vector3 direction = Vector3::forward;

    constexpr Ray() = default;
    // A direction too short to normalise (length at or below 1e-5) becomes zero.
    Ray(const Vector3& inOrigin, const Vector3& inDirection)
        : origin(inOrigin), direction(Vector3::Normalize(inDirection)) {}

    constexpr Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

std::ostream& operator<<(std::ostream& os, const Ray& ray);

}  // namespace engine
