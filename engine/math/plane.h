#pragma once

#include <iosfwd>

#include "engine/math/ray.h"
#include "engine/math/vector3.h"

namespace engine {

// The points p with Dot(normal, p) + distance == 0. The normal is unit length and points to the
// positive side, so distance is minus the offset of the plane along its normal.
struct Plane {
    Vector3 normal = Vector3::up;
    float distance = 0.0f;

    constexpr Plane() = default;
    Plane(const Vector3& inNormal, const Vector3& inPoint);
    Plane(const Vector3& inNormal, float inDistance);
    // The normal faces the side from which a, b, c appear clockwise (left-handed winding).
    Plane(const Vector3& a, const Vector3& b, const Vector3& c);

    // Positive on the side the normal points to.
    constexpr float GetDistanceToPoint(const Vector3& point) const {
        return Vector3::Dot(normal, point) + distance;
    }
    // Whether the point is strictly on the positive side.
    constexpr bool GetSide(const Vector3& point) const { return GetDistanceToPoint(point) > 0.0f; }
    constexpr bool SameSide(const Vector3& a, const Vector3& b) const {
        return GetSide(a) == GetSide(b);
    }
    constexpr Vector3 ClosestPointOnPlane(const Vector3& point) const {
        return point - normal * GetDistanceToPoint(point);
    }
    // True when the ray crosses the plane ahead of its origin; enter is then how far along.
    // Otherwise enter is the signed distance along the ray to the plane (negative behind the
    // origin), or 0 when the ray runs parallel to it.
    bool Raycast(const Ray& ray, float& enter) const;

    // Turns the plane to face the other way; it stays in place.
    constexpr void Flip() {
        normal = -normal;
        distance = -distance;
    }
    constexpr Plane Flipped() const {
        Plane p = *this;
        p.Flip();
        return p;
    }
    // Moves the plane by translation.
    constexpr void Translate(const Vector3& translation) {
        distance -= Vector3::Dot(normal, translation);
    }
    static constexpr Plane Translate(Plane plane, const Vector3& translation) {
        plane.Translate(translation);
        return plane;
    }
};

std::ostream& operator<<(std::ostream& os, const Plane& plane);

}  // namespace engine
