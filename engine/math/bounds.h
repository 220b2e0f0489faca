#pragma once

#include <iosfwd>

#include "engine/math/ray.h"
#include "engine/math/vector3.h"

namespace engine {

// An axis-aligned box. All queries treat the faces as part of the box.
struct Bounds {
    Vector3 center = Vector3::zero;
    // Half the size along each axis.
    Vector3 extents = Vector3::zero;

    constexpr Bounds() = default;
    constexpr Bounds(const Vector3& inCenter, const Vector3& size)
        : center(inCenter), extents(size * 0.5f) {}

    constexpr Vector3 Size() const { return extents * 2.0f; }
    constexpr void SetSize(const Vector3& size) { extents = size * 0.5f; }
    constexpr Vector3 Min() const { return center - extents; }
    constexpr Vector3 Max() const { return center + extents; }
    constexpr void SetMinMax(const Vector3& min, const Vector3& max) {
        extents = (max - min) * 0.5f;
        center = min + extents;
    }

    // Grows the box just enough to hold the point or the other box.
    constexpr void Encapsulate(const Vector3& point) {
        SetMinMax(Vector3::Min(Min(), point), Vector3::Max(Max(), point));
    }
    constexpr void Encapsulate(const Bounds& other) {
        SetMinMax(Vector3::Min(Min(), other.Min()), Vector3::Max(Max(), other.Max()));
    }
    // Adds amount to the size (half of it on each side).
    constexpr void Expand(float amount) { extents += Vector3{amount, amount, amount} * 0.5f; }
    constexpr void Expand(const Vector3& amount) { extents += amount * 0.5f; }

    constexpr bool Contains(const Vector3& point) const {
        const Vector3 min = Min(), max = Max();
        return point.x >= min.x && point.x <= max.x && point.y >= min.y && point.y <= max.y &&
               point.z >= min.z && point.z <= max.z;
    }
    // Boxes that only touch do intersect.
    constexpr bool Intersects(const Bounds& other) const {
        const Vector3 min = Min(), max = Max();
        const Vector3 otherMin = other.Min(), otherMax = other.Max();
        return min.x <= otherMax.x && max.x >= otherMin.x && min.y <= otherMax.y &&
               max.y >= otherMin.y && min.z <= otherMax.z && max.z >= otherMin.z;
    }
    // The point of the box nearest to point; a point inside is its own answer.
    constexpr Vector3 ClosestPoint(const Vector3& point) const {
        return Vector3::Min(Vector3::Max(point, Min()), Max());
    }
    // Squared distance from point to the box, 0 inside.
    constexpr float SqrDistance(const Vector3& point) const {
        return (ClosestPoint(point) - point).SqrMagnitude();
    }
    // Whether the ray meets the box at or ahead of its origin. distance, when given, receives
    // how far along the ray it enters the box: 0 when the origin is already inside.
    bool IntersectRay(const Ray& ray, float* distance = nullptr) const;
};

constexpr bool operator==(const Bounds& a, const Bounds& b) {
    return a.center == b.center && a.extents == b.extents;
}
constexpr bool operator!=(const Bounds& a, const Bounds& b) {
    return !(a == b);
}
std::ostream& operator<<(std::ostream& os, const Bounds& bounds);

}  // namespace engine
