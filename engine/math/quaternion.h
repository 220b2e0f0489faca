#pragma once

#include <iosfwd>

#include "engine/math/mathf.h"
#include "engine/math/vector3.h"

namespace engine {

// A rotation as a unit quaternion. Angles are in degrees. Rotations follow the left-handed
// convention of the world: a positive turn about an axis is clockwise when seen from the tip of
// the axis looking back at the origin, so Euler(0, 90, 0) turns forward onto right.
struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    // Defaulting w to 1 makes a default-constructed rotation the identity, not a null quaternion.
    float w = 1.0f;

    static const Quaternion identity;

    // Rotation by z degrees about Z, then x about X, then y about Y (Euler(x, y, z) equals
    // AngleAxis(y, up) * AngleAxis(x, right) * AngleAxis(z, forward)).
    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(const Vector3& euler) { return Euler(euler.x, euler.y, euler.z); }
    // The Euler angles of this rotation, each in [0, 360). The pitch (x) comes back in
    // [0, 90] or [270, 360); at straight up or down the roll (z) is folded into the yaw.
    Vector3 EulerAngles() const;

    // The axis is normalised; a null axis gives the identity.
    static Quaternion AngleAxis(float angle, const Vector3& axis);
    // angle in [0, 360]; axis is right for the identity, which has no axis of its own.
    void ToAngleAxis(float& angle, Vector3& axis) const;

    static Quaternion Inverse(const Quaternion& q);
    static constexpr float Dot(const Quaternion& a, const Quaternion& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    // The angle in degrees of the turn from a to b, in [0, 180].
    static float Angle(const Quaternion& a, const Quaternion& b);

    // A quaternion too short to carry a direction gives the identity.
    static Quaternion Normalize(const Quaternion& q);
    void Normalize() { *this = Normalize(*this); }
    Quaternion Normalized() const { return Normalize(*this); }

    // Both interpolations take the shorter way round and return unit quaternions.
    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);

    // The rotation that turns forward onto forward and up as close to up as it can. A null
    // forward gives the identity; a forward parallel to up gives the shortest turn from
    // Vector3::forward onto it.
    static Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3::up);
    // The shortest rotation turning the direction from onto the direction to. Opposite
    // directions give a half turn about some axis perpendicular to from.
    static Quaternion FromToRotation(const Vector3& from, const Vector3& to);
    // Turns from towards to by at most maxDegreesDelta, never past to.
    static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to,
                                    float maxDegreesDelta);
};

// Composition: (a * b) * v == a * (b * v), so b is applied first.
constexpr Quaternion operator*(const Quaternion& a, const Quaternion& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Rotates v by q.
constexpr Vector3 operator*(const Quaternion& q, const Vector3& v) {
    // v + w * t + u x t with t = 2 (u x v), u the vector part: cheaper than q v q*.
    const Vector3 u{q.x, q.y, q.z};
    const Vector3 t = 2.0f * Vector3::Cross(u, v);
    return v + q.w * t + Vector3::Cross(u, t);
}

// Equal as rotations: q and -q are the same rotation, and rounding noise is absorbed.
constexpr bool operator==(const Quaternion& a, const Quaternion& b) {
    return Mathf::Abs(Quaternion::Dot(a, b)) > 0.999999f;
}
constexpr bool operator!=(const Quaternion& a, const Quaternion& b) {
    return !(a == b);
}
std::ostream& operator<<(std::ostream& os, const Quaternion& q);

inline constexpr Quaternion Quaternion::identity{0.0f, 0.0f, 0.0f, 1.0f};

}  // namespace engine
