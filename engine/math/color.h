/*
 * Provides a four-channel float colour with arithmetic, approximate equality, interpolation and a
 * set of named constants, usable in constant expressions apart from streaming. The operators treat
 * alpha like any other channel, and the interpolation is built on them.
 */
#pragma once

#include <iosfwd>

#include "engine/math/mathf.h"

namespace engine {

// Linear RGBA colour, components nominally in [0, 1]; arithmetic does not clamp, so values
// above 1 are available for intensities.
struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    // Opaque unless stated, so a colour written with three values needs no alpha.
    float a = 1.0f;

    // Only declared here, since Color is still incomplete inside its own body; the constexpr
    // definitions follow below.
    static const Color white;
    static const Color black;
    static const Color red;
    static const Color green;
    static const Color blue;
    static const Color yellow;
    static const Color cyan;
    static const Color magenta;
    static const Color gray;
    static const Color grey;
    static const Color clear;

    static constexpr Color Lerp(const Color& a, const Color& b, float t);
    static constexpr Color LerpUnclamped(const Color& a, const Color& b, float t);
    // Perceived brightness: green counts most, blue least.
    constexpr float Grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
};

// Alpha adds up too: the sum of two opaque colours has alpha 2.
constexpr Color operator+(const Color& a, const Color& b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
}
constexpr Color operator-(const Color& a, const Color& b) {
    return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a};
}
// Component-wise: tinting one colour by another.
constexpr Color operator*(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}
// Scales alpha as well, so halving an opaque colour also makes it half transparent.
constexpr Color operator*(const Color& c, float s) {
    return {c.r * s, c.g * s, c.b * s, c.a * s};
}
constexpr Color operator*(float s, const Color& c) {
    return c * s;
}
constexpr Color operator/(const Color& c, float s) {
    return {c.r / s, c.g / s, c.b / s, c.a / s};
}
// Approximate, like the vectors: closer than 1e-5 apart (all four channels together) is equal.
constexpr bool operator==(const Color& a, const Color& b) {
    // The limit is 1e-5 squared, which avoids a square root. Such equality is not transitive, and
    // a colour with a NaN channel is unequal even to itself.
    const Color d = a - b;
    return d.r * d.r + d.g * d.g + d.b * d.b + d.a * d.a < 1e-10f;
}
constexpr bool operator!=(const Color& a, const Color& b) {
    return !(a == b);
}
std::ostream& operator<<(std::ostream& os, const Color& c);

inline constexpr Color Color::white{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::black{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::red{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::green{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color Color::blue{0.0f, 0.0f, 1.0f, 1.0f};
// Not the pure 1, 1, 0, so red + green does not compare equal to it.
inline constexpr Color Color::yellow{1.0f, 0.92156863f, 0.015686275f, 1.0f};
inline constexpr Color Color::cyan{0.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::magenta{1.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color Color::gray{0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr Color Color::grey{0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr Color Color::clear{0.0f, 0.0f, 0.0f, 0.0f};

// Defined after the operators because the interpolation needs them declared first.
constexpr Color Color::Lerp(const Color& a, const Color& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}
constexpr Color Color::LerpUnclamped(const Color& a, const Color& b, float t) {
    return a + (b - a) * t;
}

}  // namespace engine
