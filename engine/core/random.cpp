/*
 * Every draw here comes down to NextU32, which advances a 64-bit state, so the number and order of
 * draws decide all later results. The static Random functions forward to the current world's
 * generator: they need a current world and share one sequence with its other users.
 */
#include "engine/core/random.h"

#include "engine/core/world.h"

namespace engine {

void RandomGenerator::Seed(std::uint64_t seed) {
    state_ = 0;
    // The increment must be odd for the state to run through all 2^64 values; seed 5 gives 11.
    inc_ = (seed << 1u) | 1u;
    NextU32();
    state_ += 0x853c49e6748fea9bULL + seed;
    NextU32();
}

std::uint32_t RandomGenerator::NextU32() {
    const std::uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<std::uint32_t>(old >> 59u);
    // The mask keeps the left shift at 0 when rot is 0; shifting 32 bits by 32 is undefined.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

float RandomGenerator::Value() {
    // 24 bits over 2^24 - 1 steps, so both 0 and 1 are reachable.
    return static_cast<float>(NextU32() >> 8) / 16777215.0f;
}

float RandomGenerator::Range(float min, float max) {
    return min + (max - min) * Value();
}

int RandomGenerator::Range(int min, int max) {
    // Returns before drawing, so an empty range leaves the sequence where it was.
    if (max <= min) return min;
    // Widened first, since max - min can overflow an int. For [-2, 3) the span is 5, and a draw of
    // 7 gives -2 + 2 = 0.
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    return static_cast<int>(min + static_cast<std::int64_t>(NextU32() % span));
}

Vector2 RandomGenerator::InsideUnitCircle() {
    for (;;) {
        // Braces fix the order of the draws, x before y; constructor parentheses would not.
        Vector2 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        // Points in the square's corners are drawn again, which keeps the spread even but makes
        // the number of draws vary.
        if (p.SqrMagnitude() <= 1.0f) return p;
    }
}

Vector3 RandomGenerator::InsideUnitSphere() {
    for (;;) {
        Vector3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (p.SqrMagnitude() <= 1.0f) return p;
    }
}

Vector3 RandomGenerator::OnUnitSphere() {
    for (;;) {
        Vector3 p = InsideUnitSphere();
        const float m = p.Magnitude();
        // Too short a vector has no reliable direction, so another is drawn.
        if (m > 1e-3f) return p / m;
    }
}

Quaternion RandomGenerator::Rotation() {
    // Uniform over all rotations (three uniform draws mapped onto the unit 3-sphere); Euler angles
    // drawn uniformly would crowd around the poles.
    const float u1 = Value(), u2 = Value() * 2.0f * Mathf::PI, u3 = Value() * 2.0f * Mathf::PI;
    // The squares of a and b sum to 1, which gives the quaternion unit length up to rounding.
    const float a = Mathf::Sqrt(1.0f - u1), b = Mathf::Sqrt(u1);
    return Quaternion::Normalize(
        Quaternion{a * Mathf::Sin(u2), a * Mathf::Cos(u2), b * Mathf::Sin(u3), b * Mathf::Cos(u3)});
}

namespace {
RandomGenerator& Current() {
    return World::Current()->Rng();
}
}  // namespace

void Random::InitState(int seed) {
    // A negative seed is sign-extended: -1 becomes 2^64 - 1.
    Current().Seed(static_cast<std::uint64_t>(seed));
}
float Random::Value() {
    return Current().Value();
}
float Random::Range(float min, float max) {
    return Current().Range(min, max);
}
int Random::Range(int min, int max) {
    return Current().Range(min, max);
}
Vector2 Random::InsideUnitCircle() {
    return Current().InsideUnitCircle();
}
Vector3 Random::InsideUnitSphere() {
    return Current().InsideUnitSphere();
}
Vector3 Random::OnUnitSphere() {
    return Current().OnUnitSphere();
}
Quaternion Random::Rotation() {
    return Current().Rotation();
}

}  // namespace engine
