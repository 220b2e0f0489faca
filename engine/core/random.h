#pragma once

#include <cstdint>

#include "engine/math/math.h"

namespace engine {

// A small, portable generator (PCG32), so a seed gives the same draws on every machine.
class RandomGenerator {
public:
    explicit RandomGenerator(std::uint64_t seed = 0) { Seed(seed); }
    void Seed(std::uint64_t seed);
    std::uint32_t NextU32();
    // [0, 1], both ends included.
    float Value();
    // [min, max], both ends included (the ends swap when min > max).
    float Range(float min, float max);
    // [min, max): the top is excluded; min when max <= min.
    int Range(int min, int max);
    Vector2 InsideUnitCircle();
    Vector3 InsideUnitSphere();
    Vector3 OnUnitSphere();
    Quaternion Rotation();

    // The generator's whole state: equal states draw the same numbers from here on.
    std::uint64_t State() const { return state_; }
    std::uint64_t Increment() const { return inc_; }

private:
    std::uint64_t state_ = 0;
    std::uint64_t inc_ = 0;
};

// The current world's generator.
struct Random {
    static void InitState(int seed);
    static float Value();
    static float Range(float min, float max);
    static int Range(int min, int max);
    static Vector2 InsideUnitCircle();
    static Vector3 InsideUnitSphere();
    static Vector3 OnUnitSphere();
    static Quaternion Rotation();
};

}  // namespace engine
