/*
 * Defines a two-component float vector whose simple arithmetic is constexpr and inline, while the
 * operations needing more work are only declared here. The free operators follow the struct, and
 * Lerp, LerpUnclamped and Reflect are defined after them because their bodies use those operators.
 * The constants also get their values after the struct, once the type is complete. Equality is
 * approximate, which affects any code that compares vectors.
 */
#pragma once

#include <iosfwd>
#include <stdexcept>

#include "engine/math/mathf.h"

namespace engine {

// A declaration is enough here, since the conversions only name Vector3 as a return type and a
// reference. Code that calls them needs vector3.h, where the bodies are.
struct Vector3;

struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    static const Vector2 zero;
    static const Vector2 one;
    static const Vector2 up;
    static const Vector2 down;
    static const Vector2 left;
    static const Vector2 right;
    static const Vector2 positiveInfinity;
    static const Vector2 negativeInfinity;

    // Widening to 3D is lossless (z = 0), so it is implicit; narrowing goes through FromVector3.
    // Defined in vector3.h.
    constexpr operator Vector3() const;
    static constexpr Vector2 FromVector3(const Vector3& v);

    // Returns a reference, so v[1] = 2 writes y. An index other than 0 or 1 throws, and in a
    // constant expression it stops compilation instead.
    constexpr float& operator[](int i) {
        if (i == 0) return x;
        if (i == 1) return y;
        throw std::out_of_range("Vector2 index out of range");
    }
    constexpr float operator[](int i) const {
        if (i == 0) return x;
        if (i == 1) return y;
        throw std::out_of_range("Vector2 index out of range");
    }

    constexpr float SqrMagnitude() const { return x * x + y * y; }
    float Magnitude() const { return Mathf::Sqrt(SqrMagnitude()); }
    // The static and the member Normalize differ only in their parameter: this returns a unit
    // copy, while the member without arguments overwrites the vector. Both become zero when it is
    // too short.
    Vector2 Normalized() const { return Normalize(*this); }
    void Normalize() { *this = Normalize(*this); }

    static constexpr float Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
    static float Distance(const Vector2& a, const Vector2& b);
    static constexpr Vector2 Lerp(const Vector2& a, const Vector2& b, float t);
    static constexpr Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t);
    static Vector2 MoveTowards(const Vector2& current, const Vector2& target,
                               float maxDistanceDelta);
    static Vector2 ClampMagnitude(const Vector2& v, float maxLength);
    // Works per component, so the result may equal neither input: the minimum of (1, 5) and (3, 2)
    // is (1, 2).
    static constexpr Vector2 Min(const Vector2& a, const Vector2& b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)};
    }
    static constexpr Vector2 Max(const Vector2& a, const Vector2& b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)};
    }
    static constexpr Vector2 Scale(const Vector2& a, const Vector2& b) {
        return {a.x * b.x, a.y * b.y};
    }
    constexpr void Scale(const Vector2& s) {
        x *= s.x;
        y *= s.y;
    }
    // Unsigned angle in degrees, in [0, 180].
    static float Angle(const Vector2& from, const Vector2& to);
    // Positive when to is counter-clockwise from from (X right, Y up).
    static float SignedAngle(const Vector2& from, const Vector2& to);
    // The part of v along onNormal, which need not be unit length. It is zero when onNormal is
    // almost zero.
    static Vector2 Project(const Vector2& v, const Vector2& onNormal);
    static constexpr Vector2 Reflect(const Vector2& direction, const Vector2& normal);
    // Rotated a quarter turn counter-clockwise.
    static constexpr Vector2 Perpendicular(const Vector2& v) { return {-v.y, v.x}; }
    // Zero for vectors too short to have a trustworthy direction (length at or below 1e-5).
    static Vector2 Normalize(const Vector2& v);
    // Reads and updates currentVelocity, so the caller keeps one such variable for each value
    // being smoothed and passes it in every time.
    static Vector2 SmoothDamp(const Vector2& current, const Vector2& target,
                              Vector2& currentVelocity, float smoothTime, float maxSpeed,
                              float deltaTime);

    constexpr Vector2& operator+=(const Vector2& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vector2& operator-=(const Vector2& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr Vector2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    constexpr Vector2& operator/=(float s) {
        x /= s;
        y /= s;
        return *this;
    }
};

constexpr Vector2 operator+(const Vector2& a, const Vector2& b) {
    return {a.x + b.x, a.y + b.y};
}
constexpr Vector2 operator-(const Vector2& a, const Vector2& b) {
    return {a.x - b.x, a.y - b.y};
}
constexpr Vector2 operator-(const Vector2& v) {
    return {-v.x, -v.y};
}
constexpr Vector2 operator*(const Vector2& v, float s) {
    return {v.x * s, v.y * s};
}
constexpr Vector2 operator*(float s, const Vector2& v) {
    return {v.x * s, v.y * s};
}
constexpr Vector2 operator/(const Vector2& v, float s) {
    return {v.x / s, v.y / s};
}
// Approximate: vectors closer than 1e-5 apart compare equal, absorbing rounding noise.
constexpr bool operator==(const Vector2& a, const Vector2& b) {
    return (a - b).SqrMagnitude() < 1e-10f;
}
// Defined through == so that the two stay exact opposites, tolerance included.
constexpr bool operator!=(const Vector2& a, const Vector2& b) {
    return !(a == b);
}
std::ostream& operator<<(std::ostream& os, const Vector2& v);

// A class is incomplete inside its own body, so these members can only be declared const there and
// become constexpr here. Being inline, they may be defined in a header that several sources
// include.
inline constexpr Vector2 Vector2::zero{0.0f, 0.0f};
inline constexpr Vector2 Vector2::one{1.0f, 1.0f};
inline constexpr Vector2 Vector2::up{0.0f, 1.0f};
inline constexpr Vector2 Vector2::down{0.0f, -1.0f};
inline constexpr Vector2 Vector2::left{-1.0f, 0.0f};
inline constexpr Vector2 Vector2::right{1.0f, 0.0f};
inline constexpr Vector2 Vector2::positiveInfinity{Mathf::Infinity, Mathf::Infinity};
inline constexpr Vector2 Vector2::negativeInfinity{Mathf::NegativeInfinity,
                                                   Mathf::NegativeInfinity};

// Clamping keeps the result between a and b: t = 1.5 gives b.
constexpr Vector2 Vector2::Lerp(const Vector2& a, const Vector2& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}
// A t outside [0, 1] extrapolates: from (0, 0) to (2, 4), t = 1.5 gives (3, 6).
constexpr Vector2 Vector2::LerpUnclamped(const Vector2& a, const Vector2& b, float t) {
    return a + (b - a) * t;
}
// Subtracts the component along normal twice, which is a mirror image only if normal has unit
// length. Direction (1, -1) with normal (0, 1) has a dot product of -1 and becomes (1, 1).
constexpr Vector2 Vector2::Reflect(const Vector2& direction, const Vector2& normal) {
    return direction - 2.0f * Dot(normal, direction) * normal;
}

}  // namespace engine
