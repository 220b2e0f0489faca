#include "engine/math/quaternion.h"

#include <ostream>

#include "engine/math/detail.h"

namespace engine {

namespace {

// The rotation whose matrix has the orthonormal columns right, up and forward.
Quaternion FromBasis(const Vector3& right, const Vector3& up, const Vector3& forward) {
    const float m00 = right.x, m01 = up.x, m02 = forward.x;
    const float m10 = right.y, m11 = up.y, m12 = forward.y;
    const float m20 = right.z, m21 = up.z, m22 = forward.z;
    // Divide by the largest of the four candidate components to keep the result accurate.
    Quaternion q;
    const float trace = m00 + m11 + m22;
    if (trace > 0.0f) {
        const float s = Mathf::Sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = Mathf::Sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const float s = Mathf::Sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const float s = Mathf::Sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return Quaternion::Normalize(q);
}

// Wraps degrees into [0, 360). A tiny negative angle would otherwise round up to 360 itself.
float WrapDegrees(float degrees) {
    float wrapped = degrees - Mathf::Floor(degrees / 360.0f) * 360.0f;
    if (wrapped >= 360.0f || wrapped < 0.0f) wrapped = 0.0f;
    return wrapped;
}

constexpr Quaternion Scaled(const Quaternion& q, float s) {
    return {q.x * s, q.y * s, q.z * s, q.w * s};
}

constexpr Quaternion Sum(const Quaternion& a, const Quaternion& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}

}  // namespace

Quaternion Quaternion::Euler(float x, float y, float z) {
    const float hx = x * Mathf::Deg2Rad * 0.5f;
    const float hy = y * Mathf::Deg2Rad * 0.5f;
    const float hz = z * Mathf::Deg2Rad * 0.5f;
    const float sx = Mathf::Sin(hx), cx = Mathf::Cos(hx);
    const float sy = Mathf::Sin(hy), cy = Mathf::Cos(hy);
    const float sz = Mathf::Sin(hz), cz = Mathf::Cos(hz);
    // qY * qX * qZ multiplied out.
    return {cy * sx * cz + sy * cx * sz, sy * cx * cz - cy * sx * sz, cy * cx * sz - sy * sx * cz,
            cy * cx * cz + sy * sx * sz};
}

Vector3 Quaternion::EulerAngles() const {
    const Quaternion q = Normalize(*this);
    // The rotation matrix entries that the angles are read from; R = Ry * Rx * Rz.
    const float r00 = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
    const float r01 = 2.0f * (q.x * q.y - q.w * q.z);
    const float r02 = 2.0f * (q.x * q.z + q.w * q.y);
    const float r12 = 2.0f * (q.y * q.z - q.w * q.x);
    const float r20 = 2.0f * (q.x * q.z - q.w * q.y);
    const float r21 = 2.0f * (q.y * q.z + q.w * q.x);
    const float r22 = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);

    // r02 = sin(y) cos(x), r22 = cos(y) cos(x), r12 = -sin(x). atan2 rather than asin keeps the
    // pitch accurate near +-90 degrees and never sees an argument past 1.
    const float cosPitch = Mathf::Sqrt(r02 * r02 + r22 * r22);
    const float pitch = Mathf::Atan2(-r12, cosPitch);
    // At straight up or down yaw and roll turn about the same axis and r02, r22 are noise: read
    // the yaw as if the roll were zero instead.
    const float yaw = cosPitch > 1e-5f ? Mathf::Atan2(r02, r22) : Mathf::Atan2(-r20, r00);
    // The roll is read from Ry(-yaw) * R = Rx * Rz, so it makes up for any error in the yaw and
    // the angles always rebuild this rotation.
    const float sinYaw = Mathf::Sin(yaw), cosYaw = Mathf::Cos(yaw);
    const float roll = Mathf::Atan2(sinYaw * r21 - cosYaw * r01, cosYaw * r00 - sinYaw * r20);

    return {WrapDegrees(pitch * Mathf::Rad2Deg), WrapDegrees(yaw * Mathf::Rad2Deg),
            WrapDegrees(roll * Mathf::Rad2Deg)};
}

Quaternion Quaternion::AngleAxis(float angle, const Vector3& axis) {
    const Vector3 n = Vector3::Normalize(axis);
    if (n.SqrMagnitude() == 0.0f) return identity;
    const float half = angle * Mathf::Deg2Rad * 0.5f;
    const float s = Mathf::Sin(half);
    return {n.x * s, n.y * s, n.z * s, Mathf::Cos(half)};
}

void Quaternion::ToAngleAxis(float& angle, Vector3& axis) const {
    const Quaternion q = Normalize(*this);
    const float sinHalf = Mathf::Sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    // atan2 keeps small angles accurate where acos(w) would lose them.
    angle = 2.0f * Mathf::Atan2(sinHalf, q.w) * Mathf::Rad2Deg;
    if (sinHalf < 1e-9f) {
        axis = Vector3::right;
        return;
    }
    axis = Vector3{q.x, q.y, q.z} / sinHalf;
}

Quaternion Quaternion::Inverse(const Quaternion& q) {
    const float sqrLength = Dot(q, q);
    if (sqrLength < 1e-30f) return identity;
    return Scaled({-q.x, -q.y, -q.z, q.w}, 1.0f / sqrLength);
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
    const float dot = Mathf::Min(Mathf::Abs(Dot(a, b)), 1.0f);
    // Below this the acos would only report rounding noise.
    if (dot > 0.999999f) return 0.0f;
    return Mathf::Acos(dot) * 2.0f * Mathf::Rad2Deg;
}

Quaternion Quaternion::Normalize(const Quaternion& q) {
    const float length = Mathf::Sqrt(Dot(q, q));
    if (length < 1e-15f) return identity;
    return Scaled(q, 1.0f / length);
}

Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::LerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    // q and -q are the same rotation; blending towards the nearer one takes the short way.
    const float sign = Dot(a, b) < 0.0f ? -1.0f : 1.0f;
    return Normalize(Sum(Scaled(a, 1.0f - t), Scaled(b, sign * t)));
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    float cosine = Dot(a, b);
    Quaternion end = b;
    if (cosine < 0.0f) {
        cosine = -cosine;
        end = Scaled(b, -1.0f);
    }
    // For nearly equal rotations sin(theta) vanishes; a normalised blend is then just as good.
    if (cosine > 0.9995f) {
        return Normalize(Sum(Scaled(a, 1.0f - t), Scaled(end, t)));
    }
    const float theta = Mathf::Acos(cosine);
    const float sinTheta = Mathf::Sin(theta);
    const float weightA = Mathf::Sin((1.0f - t) * theta) / sinTheta;
    const float weightB = Mathf::Sin(t * theta) / sinTheta;
    return Normalize(Sum(Scaled(a, weightA), Scaled(end, weightB)));
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& up) {
    const Vector3 f = Vector3::Normalize(forward);
    if (f.SqrMagnitude() == 0.0f) return identity;
    const Vector3 side = Vector3::Cross(up, f);
    // When up is (nearly) along forward it says nothing about the roll.
    if (side.SqrMagnitude() <= 1e-8f * up.SqrMagnitude() || up.SqrMagnitude() == 0.0f) {
        return FromToRotation(Vector3::forward, f);
    }
    const Vector3 r = Vector3::Normalize(side);
    const Vector3 u = Vector3::Cross(f, r);
    return FromBasis(r, u, f);
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) {
    const Vector3 f = Vector3::Normalize(from);
    const Vector3 t = Vector3::Normalize(to);
    if (f.SqrMagnitude() == 0.0f || t.SqrMagnitude() == 0.0f) return identity;
    // (f x t, 1 + f.t) is the wanted rotation scaled by 2 cos(theta / 2).
    Vector3 c = Vector3::Cross(f, t);
    const float cosine = Vector3::Dot(f, t);
    const float sqrSine = c.SqrMagnitude();
    if (cosine < 0.0f && sqrSine < 1e-12f) {
        // Opposite (to rounding): the cross product is noise and any perpendicular axis works.
        const Vector3 axis = detail::HalfTurnAxis(f);
        return {axis.x, axis.y, axis.z, 0.0f};
    }
    // Near a half turn 1 + cos cancels badly; 1 + cos = sin^2 / (1 - cos) does not, and the
    // angle then comes out accurate even for nearly opposite vectors. Dropping the part of the
    // cross product along f (rounding noise) keeps the axis perpendicular to f.
    c -= f * Vector3::Dot(f, c);
    const float w = cosine >= 0.0f ? 1.0f + cosine : sqrSine / (1.0f - cosine);
    return Normalize({c.x, c.y, c.z, w});
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to,
                                     float maxDegreesDelta) {
    // Angle and then SlerpUnclamped, sharing the cosine and its arc cosine (every agent turns
    // this way every frame). Where the blend needs the arc cosine the cosine is at most 0.9995, so
    // Angle's clamp to 1 left it as it is: the same arithmetic, the same result.
    const float cosine = Dot(from, to);
    const float dot = Mathf::Min(Mathf::Abs(cosine), 1.0f);
    if (dot > 0.999999f) return to;  // Angle's zero
    const float theta = Mathf::Acos(dot);
    const float angle = theta * 2.0f * Mathf::Rad2Deg;
    if (angle == 0.0f) return to;
    const float t = Mathf::Min(1.0f, maxDegreesDelta / angle);
    const Quaternion end = cosine < 0.0f ? Scaled(to, -1.0f) : to;
    if (Mathf::Abs(cosine) > 0.9995f) return Normalize(Sum(Scaled(from, 1.0f - t), Scaled(end, t)));
    const float sinTheta = Mathf::Sin(theta);
    const float weightA = Mathf::Sin((1.0f - t) * theta) / sinTheta;
    const float weightB = Mathf::Sin(t * theta) / sinTheta;
    return Normalize(Sum(Scaled(from, weightA), Scaled(end, weightB)));
}

std::ostream& operator<<(std::ostream& os, const Quaternion& q) {
    return os << '(' << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ')';
}

}  // namespace engine
