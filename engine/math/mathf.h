#pragma once

#include <cmath>
#include <initializer_list>
#include <limits>

namespace engine {

// Scalar helpers for gameplay code. Everything is single precision on purpose: gameplay results
// must not depend on whether an intermediate happened to be kept in double.
struct Mathf {
    static constexpr float PI = 3.14159265358979323846f;
    static constexpr float Deg2Rad = PI / 180.0f;
    static constexpr float Rad2Deg = 180.0f / PI;
    // The smallest positive (denormal) float: a tolerance that only rejects exact zero.
    static constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
    static constexpr float Infinity = std::numeric_limits<float>::infinity();
    static constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();

    static constexpr float Abs(float f) { return f < 0.0f ? -f : f; }
    static constexpr float Min(float a, float b) { return a < b ? a : b; }
    static constexpr float Max(float a, float b) { return a > b ? a : b; }
    // The empty list gives 0 so that callers folding optional values need no special case.
    static constexpr float Min(std::initializer_list<float> values) {
        if (values.size() == 0) return 0.0f;
        float m = *values.begin();
        for (float v : values) m = v < m ? v : m;
        return m;
    }
    static constexpr float Max(std::initializer_list<float> values) {
        if (values.size() == 0) return 0.0f;
        float m = *values.begin();
        for (float v : values) m = v > m ? v : m;
        return m;
    }
    static constexpr float Clamp(float value, float min, float max) {
        return value < min ? min : (value > max ? max : value);
    }
    static constexpr float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }
    // Zero counts as positive so that Sign can always be used as a multiplier.
    static constexpr float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

    static float Sqrt(float f) { return std::sqrt(f); }
    static float Pow(float f, float p) { return std::pow(f, p); }
    static float Exp(float power) { return std::exp(power); }
    static float Log(float f) { return std::log(f); }
    static float Log(float f, float base) { return std::log(f) / std::log(base); }
    static float Log10(float f) { return std::log10(f); }
    static float Sin(float radians) { return std::sin(radians); }
    static float Cos(float radians) { return std::cos(radians); }
    static float Tan(float radians) { return std::tan(radians); }
    static float Asin(float f) { return std::asin(f); }
    // Rounding noise routinely pushes a cosine just past 1; clamping keeps it from becoming NaN.
    static float Acos(float f) { return std::acos(Clamp(f, -1.0f, 1.0f)); }
    static float Atan(float f) { return std::atan(f); }
    static float Atan2(float y, float x) { return std::atan2(y, x); }

    static float Floor(float f) { return std::floor(f); }
    static float Ceil(float f) { return std::ceil(f); }
    // Halves go to the even neighbour (the default floating-point rounding mode), so repeated
    // rounding of tied values does not drift upwards. -0.5 rounds to -0.
    static float Round(float f) { return std::nearbyint(f); }
    // Whole numbers saturate at the ends of int's range and a NaN gives 0: a value read from data
    // can be anything, and a plain cast of one that no int holds is undefined.
    static int TruncateToInt(float f);  // toward zero, as a cast
    static int RoundToInt(float f) { return TruncateToInt(Round(f)); }
    static int FloorToInt(float f) { return TruncateToInt(Floor(f)); }
    static int CeilToInt(float f) { return TruncateToInt(Ceil(f)); }

    static constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    // Interpolates along the shorter way round the circle.
    static float LerpAngle(float a, float b, float t);
    // A degenerate range maps everything to 0 rather than dividing by zero.
    static constexpr float InverseLerp(float a, float b, float value) {
        return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
    }
    // A negative maxDelta moves away from the target.
    static constexpr float MoveTowards(float current, float target, float maxDelta) {
        if (Abs(target - current) <= maxDelta) return target;
        return current + Sign(target - current) * maxDelta;
    }
    static float MoveTowardsAngle(float current, float target, float maxDelta);
    static constexpr float SmoothStep(float from, float to, float t) {
        t = Clamp01(t);
        t = -2.0f * t * t * t + 3.0f * t * t;
        return to * t + from * (1.0f - t);
    }

    // Critically damped spring towards target. smoothTime is roughly the time to reach it;
    // maxSpeed caps the speed (pass Infinity for no cap). Never steps past the target.
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime);
    static float SmoothDampAngle(float current, float target, float& currentVelocity,
                                 float smoothTime, float maxSpeed, float deltaTime);

    // Shortest signed difference from current to target, in (-180, 180].
    static float DeltaAngle(float current, float target);
    // Wraps t into [0, length].
    static float Repeat(float t, float length) {
        return Clamp(t - std::floor(t / length) * length, 0.0f, length);
    }
    // Goes 0 -> length -> 0 as t goes 0 -> length -> 2 * length, and so on.
    static float PingPong(float t, float length) {
        t = Repeat(t, length * 2.0f);
        return length - Abs(t - length);
    }
    // Equality up to a relative tolerance of about one part in a million, with a tiny absolute
    // floor so that values around zero can still compare equal.
    static constexpr float Approximately(float a, float b) {
        return Abs(b - a) < Max(1e-6f * Max(Abs(a), Abs(b)), Epsilon * 8.0f);
    }

    static constexpr bool IsPowerOfTwo(int value) {
        return value > 0 && (value & (value - 1)) == 0;
    }
    // Smallest power of two not below value; 1 for value <= 1. Values above 2^30 have no answer
    // that fits in an int and give 0.
    static constexpr int NextPowerOfTwo(int value) {
        if (value <= 1) return 1;
        if (value > (1 << 30)) return 0;
        int p = 1;
        while (p < value) p <<= 1;
        return p;
    }
    // Nearest power of two; a value halfway between two of them goes to the larger one.
    static constexpr int ClosestPowerOfTwo(int value) {
        if (value <= 1) return 1;
        if (value >= (1 << 30)) return 1 << 30;
        const int next = NextPowerOfTwo(value);
        const int previous = next >> 1;
        return (next - value <= value - previous) ? next : previous;
    }
};

}  // namespace engine
