/*
 * Defines a four-component float vector as a plain value type whose arithmetic treats w like the
 * other three components. Short operations are constexpr and inline, while the longer ones that
 * take a square root or guard a division are only declared here. Constants and interpolation are
 * defined after the struct, once the type is complete. The end of the header also supplies the
 * body of Vector3's conversion to Vector4, which vector3.h can only declare.
 */
#pragma once

#include <iosfwd>
#include <stdexcept>

#include "engine/math/mathf.h"
#include "engine/math/vector3.h"

namespace engine {

// An aggregate without constructors, so it is built as {x, y, z, w}, and trailing components left
// out become 0. Adding a constructor would break that brace syntax and the aggregate check in the
// tests.
struct Vector4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    // Only declared const here because a class cannot hold constexpr objects of its own, still
    // incomplete type. The constexpr definitions follow the struct.
    static const Vector4 zero;
    static const Vector4 one;
    static const Vector4 up;
    static const Vector4 down;
    static const Vector4 left;
    static const Vector4 right;
    static const Vector4 positiveInfinity;
    static const Vector4 negativeInfinity;

    // Indices 0 to 3 map to x, y, z, w; others, negative ones included, throw. In a constant
    // expression a bad index fails to compile.
    constexpr float& operator[](int i) {
        if (i == 0) return x;
        if (i == 1) return y;
        if (i == 2) return z;
        if (i == 3) return w;
        throw std::out_of_range("Vector4 index out of range");
    }
    constexpr float operator[](int i) const {
        if (i == 0) return x;
        if (i == 1) return y;
        if (i == 2) return z;
        if (i == 3) return w;
        throw std::out_of_range("Vector4 index out of range");
    }

    // Skips the square root, so it suits length comparisons. A component beyond about 1.8e19 makes
    // the square overflow to infinity.
    constexpr float SqrMagnitude() const { return x * x + y * y + z * z + w * w; }
    float Magnitude() const { return Mathf::Sqrt(SqrMagnitude()); }
    Vector4 Normalized() const { return Normalize(*this); }
    // Calls the static overload, so the zero result for very short vectors applies here as well.
    void Normalize() { *this = Normalize(*this); }

    static constexpr float Dot(const Vector4& a, const Vector4& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    static float Distance(const Vector4& a, const Vector4& b);
    static constexpr Vector4 Lerp(const Vector4& a, const Vector4& b, float t);
    static constexpr Vector4 LerpUnclamped(const Vector4& a, const Vector4& b, float t);
    static Vector4 MoveTowards(const Vector4& current, const Vector4& target,
                               float maxDistanceDelta);
    static Vector4 ClampMagnitude(const Vector4& v, float maxLength);
    // Works per component, so the result may equal neither input: (1, 5, 0, 0) and (4, 2, 0, 0)
    // give (1, 2, 0, 0).
    static constexpr Vector4 Min(const Vector4& a, const Vector4& b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z),
                Mathf::Min(a.w, b.w)};
    }
    static constexpr Vector4 Max(const Vector4& a, const Vector4& b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z),
                Mathf::Max(a.w, b.w)};
    }
    static constexpr Vector4 Scale(const Vector4& a, const Vector4& b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
    }
    constexpr void Scale(const Vector4& s) {
        x *= s.x;
        y *= s.y;
        z *= s.z;
        w *= s.w;
    }
    static Vector4 Project(const Vector4& v, const Vector4& onNormal);
    // Zero for vectors too short to have a trustworthy direction (length at or below 1e-5).
    static Vector4 Normalize(const Vector4& v);

    constexpr Vector4& operator+=(const Vector4& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        w += o.w;
        return *this;
    }
    constexpr Vector4& operator-=(const Vector4& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        w -= o.w;
        return *this;
    }
    constexpr Vector4& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        w *= s;
        return *this;
    }
    // The divisor is taken by value, so v /= v.x divides all four components by the original x.
    constexpr Vector4& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        w /= s;
        return *this;
    }
};

constexpr Vector4 operator+(const Vector4& a, const Vector4& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
constexpr Vector4 operator-(const Vector4& a, const Vector4& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
constexpr Vector4 operator-(const Vector4& v) {
    return {-v.x, -v.y, -v.z, -v.w};
}
constexpr Vector4 operator*(const Vector4& v, float s) {
    return {v.x * s, v.y * s, v.z * s, v.w * s};
}
constexpr Vector4 operator*(float s, const Vector4& v) {
    return {v.x * s, v.y * s, v.z * s, v.w * s};
}
constexpr Vector4 operator/(const Vector4& v, float s) {
    return {v.x / s, v.y / s, v.z / s, v.w / s};
}
// Approximate: vectors closer than 1e-5 apart compare equal, absorbing rounding noise.
constexpr bool operator==(const Vector4& a, const Vector4& b) {
    // 1e-10 is 1e-5 squared, which avoids a square root. Equality is not transitive: a may equal b
    // and b equal c while a and c differ.
    return (a - b).SqrMagnitude() < 1e-10f;
}
constexpr bool operator!=(const Vector4& a, const Vector4& b) {
    return !(a == b);
}
std::ostream& operator<<(std::ostream& os, const Vector4& v);

// These must be inline because the header is included in several source files.
inline constexpr Vector4 Vector4::zero{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Vector4 Vector4::one{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Vector4 Vector4::up{0.0f, 1.0f, 0.0f, 0.0f};
inline constexpr Vector4 Vector4::down{0.0f, -1.0f, 0.0f, 0.0f};
inline constexpr Vector4 Vector4::left{-1.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Vector4 Vector4::right{1.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Vector4 Vector4::positiveInfinity{Mathf::Infinity, Mathf::Infinity,
                                                   Mathf::Infinity, Mathf::Infinity};
inline constexpr Vector4 Vector4::negativeInfinity{Mathf::NegativeInfinity, Mathf::NegativeInfinity,
                                                   Mathf::NegativeInfinity,
                                                   Mathf::NegativeInfinity};

constexpr Vector4 Vector4::Lerp(const Vector4& a, const Vector4& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}
// With t outside [0, 1] this extrapolates along the line. At t = 1 rounding can leave the result a
// hair off b.
constexpr Vector4 Vector4::LerpUnclamped(const Vector4& a, const Vector4& b, float t) {
    return a + (b - a) * t;
}

// Needs the complete Vector4, so code that converts a Vector3 must include this header, not just
// vector3.h.
constexpr Vector3::operator Vector4() const {
    return {x, y, z, 0.0f};
}

}  // namespace engine
