/*
 * Builds planes from a point, a distance or three points, normalising the normal each time, and
 * intersects them with rays.
 */
#include "engine/math/plane.h"

#include <ostream>

namespace engine {

// distance reads the normalised member, so normal must stay declared first. Normal (0, 2, 0)
// through (0, 3, 0) gives distance -3.
Plane::Plane(const Vector3& inNormal, const Vector3& inPoint)
    : normal(Vector3::Normalize(inNormal)), distance(-Vector3::Dot(normal, inPoint)) {}

Plane::Plane(const Vector3& inNormal, float inDistance)
    : normal(Vector3::Normalize(inNormal)), distance(inDistance) {}

Plane::Plane(const Vector3& a, const Vector3& b, const Vector3& c)
    : normal(Vector3::Normalize(Vector3::Cross(b - a, c - a))),
      distance(-Vector3::Dot(normal, a)) {}

bool Plane::Raycast(const Ray& ray, float& enter) const {
    const float along = Vector3::Dot(ray.direction, normal);
    const float toPlane = -Vector3::Dot(ray.origin, normal) - distance;
    if (Mathf::Approximately(along, 0.0f)) {
        enter = 0.0f;
        return false;
    }
    // Solves Dot(origin + enter * direction, normal) + distance = 0; an origin on the plane gives
    // 0 and so false.
    enter = toPlane / along;
    return enter > 0.0f;
}

std::ostream& operator<<(std::ostream& os, const Plane& plane) {
    return os << "Plane(normal " << plane.normal << ", distance " << plane.distance << ')';
}

}  // namespace engine
