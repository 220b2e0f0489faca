/*
 * Pins down the scalar helpers in Mathf with GoogleTest, concentrating on the inputs where they
 * are easiest to break: ties, signed zero, NaN, empty lists, degenerate ranges and angles that
 * cross 0 or 180. Most tests are self-contained and many loop over a table of cases, with a trace
 * or message that names the failing row. The SmoothDamp tests work on a whole run of frames as
 * well as on single steps, because that function keeps its state in the caller's velocity
 * variable, which has to be handed back unchanged on the next call.
 */
#include "engine/math/mathf.h"

#include <gtest/gtest.h>

#include <limits>

#include <cmath>
#include <vector>

namespace engine {
namespace {

TEST(MathfTest, EpsilonIsTheSmallestPositiveFloat) {
    EXPECT_GT(Mathf::Epsilon, 0.0f);
    EXPECT_FLOAT_EQ(Mathf::Epsilon, 1.401298e-45f);
    // Half of the smallest denormal is a tie between it and 0, and the default rounding mode sends
    // ties to the even one, 0.
    EXPECT_EQ(Mathf::Epsilon / 2.0f, 0.0f);
    EXPECT_FLOAT_EQ(90.0f * Mathf::Deg2Rad, Mathf::PI / 2.0f);
    EXPECT_FLOAT_EQ(Mathf::PI * Mathf::Rad2Deg, 180.0f);
}

TEST(MathfTest, RoundSendsHalvesToTheEvenNeighbour) {
    struct Case {
        float value;
        float expected;
    };
    // 0.49999997f is the largest float below one half: rounding by floor(f + 0.5f) would turn it
    // into 1. 2.5000002f is just above a tie, so it must go up to 3 although 2.5f goes down to 2.
    const Case cases[] = {
        {0.5f, 0.0f},       {1.5f, 2.0f},   {2.5f, 2.0f},   {3.5f, 4.0f},
        {-0.5f, -0.0f},     {-1.5f, -2.0f}, {-2.5f, -2.0f}, {0.49999997f, 0.0f},
        {2.5000002f, 3.0f}, {-3.7f, -4.0f}, {3.2f, 3.0f},   {0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Mathf::Round(c.value), c.expected);
        // -0.0f == 0.0f holds, so the equality above cannot tell them apart; the sign bit shows
        // that -0.5f became -0.
        EXPECT_EQ(std::signbit(Mathf::Round(c.value)), std::signbit(c.expected));
        EXPECT_EQ(Mathf::RoundToInt(c.value), static_cast<int>(c.expected));
    }
}

TEST(MathfTest, RoundingAFloatProductStaysInFloat) {
    // 0.0125f * 1000 is exactly 12.5 in float (just above it in double), so halves-to-even
    // gives 12, not 13.
    const float product = 0.0125f * 1000.0f;
    EXPECT_EQ(product, 12.5f);
    EXPECT_EQ(Mathf::Round(product) / 1000.0f, 0.012f);
}

TEST(MathfTest, FloorAndCeilToIntGoTowardsTheirSide) {
    EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
    EXPECT_EQ(Mathf::CeilToInt(-0.5f), 0);
    EXPECT_EQ(Mathf::FloorToInt(2.999f), 2);
    EXPECT_EQ(Mathf::CeilToInt(2.001f), 3);
    EXPECT_EQ(Mathf::FloorToInt(-3.0f), -3);
}

TEST(MathfTest, WholeNumbersSaturateAndANaNGivesZero) {
    const float inf = Mathf::Infinity;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    const struct {
        float value;
        int truncated, rounded;
    } cases[] = {
        {2.7f, 2, 3},      {-2.7f, -2, -3},    {1e30f, kMax, kMax}, {-1e30f, kMin, kMin},
        {inf, kMax, kMax}, {-inf, kMin, kMin}, {nan, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Mathf::TruncateToInt(c.value), c.truncated) << c.value;
        EXPECT_EQ(Mathf::RoundToInt(c.value), c.rounded) << c.value;
        // Holds for the NaN row too, as both conversions turn it into 0, and for saturated rows,
        // where both give the same limit.
        EXPECT_EQ(Mathf::FloorToInt(c.value) <= Mathf::CeilToInt(c.value), true) << c.value;
    }
}

TEST(MathfTest, SignTreatsZeroAsPositive) {
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    // -0.0f >= 0.0f is true, so negative zero also gives 1.
    EXPECT_EQ(Mathf::Sign(-0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(3.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-1e-30f), -1.0f);
}

TEST(MathfTest, MinMaxOfListsIncludingEmpty) {
    EXPECT_EQ(Mathf::Min({3.0f, -1.0f, 2.0f}), -1.0f);
    EXPECT_EQ(Mathf::Max({3.0f, -1.0f, 7.0f}), 7.0f);
    EXPECT_EQ(Mathf::Min({}), 0.0f);
    EXPECT_EQ(Mathf::Max({}), 0.0f);
    // The fold starts from the first element, not from 0; otherwise a list of negatives would
    // wrongly report 0 as its maximum.
    EXPECT_EQ(Mathf::Max({-5.0f}), -5.0f);
}

TEST(MathfTest, AcosClampsArgumentsPushedPastOneByRounding) {
    EXPECT_EQ(Mathf::Acos(1.0000001f), 0.0f);
    EXPECT_FLOAT_EQ(Mathf::Acos(-1.5f), Mathf::PI);
    EXPECT_FALSE(std::isnan(Mathf::Acos(2.0f)));
}

TEST(MathfTest, LerpAndInverseLerpClampWhileUnclampedExtrapolates) {
    EXPECT_EQ(Mathf::Lerp(10.0f, 20.0f, 0.25f), 12.5f);
    EXPECT_EQ(Mathf::Lerp(10.0f, 20.0f, 2.0f), 20.0f);
    EXPECT_EQ(Mathf::Lerp(10.0f, 20.0f, -1.0f), 10.0f);
    EXPECT_EQ(Mathf::LerpUnclamped(10.0f, 20.0f, 2.0f), 30.0f);
    EXPECT_EQ(Mathf::LerpUnclamped(10.0f, 20.0f, -1.0f), 0.0f);

    EXPECT_EQ(Mathf::InverseLerp(10.0f, 20.0f, 12.5f), 0.25f);
    // A reversed range works because both differences change sign: (12.5 - 20) / (10 - 20) = 0.75.
    EXPECT_EQ(Mathf::InverseLerp(20.0f, 10.0f, 12.5f), 0.75f);
    EXPECT_EQ(Mathf::InverseLerp(10.0f, 20.0f, 30.0f), 1.0f);
    EXPECT_EQ(Mathf::InverseLerp(10.0f, 20.0f, 0.0f), 0.0f);
    // An empty range must not divide by zero.
    EXPECT_EQ(Mathf::InverseLerp(5.0f, 5.0f, 5.0f), 0.0f);
    // A value outside the empty range gives 0 as well, not 1, since the a != b test comes before
    // any clamping.
    EXPECT_EQ(Mathf::InverseLerp(5.0f, 5.0f, 9.0f), 0.0f);
}

TEST(MathfTest, SmoothStepEasesAndClamps) {
    EXPECT_EQ(Mathf::SmoothStep(0.0f, 10.0f, 0.5f), 5.0f);
    // At t = 0.25 the curve is -2 * 0.015625 + 3 * 0.0625 = 0.15625, below the 0.25 of a straight
    // line.
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0.0f, 10.0f, 0.25f), 10.0f * 0.15625f);
    EXPECT_EQ(Mathf::SmoothStep(0.0f, 10.0f, 3.0f), 10.0f);
    EXPECT_EQ(Mathf::SmoothStep(0.0f, 10.0f, -3.0f), 0.0f);
}

TEST(MathfTest, RepeatWrapsIntoTheRange) {
    struct Case {
        float t, length, expected;
    };
    // Negative input wraps upwards because floor, unlike truncation, goes down: floor(-1 / 3) is
    // -1, so -1 becomes -1 + 3 = 2.
    const Case cases[] = {
        {7.0f, 3.0f, 1.0f},  {-1.0f, 3.0f, 2.0f},    {3.0f, 3.0f, 0.0f},       {0.0f, 3.0f, 0.0f},
        {-3.0f, 3.0f, 0.0f}, {725.0f, 360.0f, 5.0f}, {-90.0f, 360.0f, 270.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Repeat(" << c.t << ", " << c.length << ")");
        EXPECT_FLOAT_EQ(Mathf::Repeat(c.t, c.length), c.expected);
    }
    // A tiny negative value lands on the top of the range rather than outside it.
    const float wrapped = Mathf::Repeat(-1e-7f, 360.0f);
    // The quotient floors to -1, and -1e-7 + 360 rounds to 360 in float, so the upper bound has to
    // be inclusive.
    EXPECT_GE(wrapped, 0.0f);
    EXPECT_LE(wrapped, 360.0f);
}

TEST(MathfTest, PingPongBouncesBetweenZeroAndLength) {
    struct Case {
        float t, expected;
    };
    // With length 2 the period is 4. For t = 3 the result is 2 - |3 - 2| = 1, and t = -1 first
    // wraps to 3 and so gives 1 too.
    const Case cases[] = {{0.0f, 0.0f}, {0.5f, 0.5f}, {2.0f, 2.0f}, {3.0f, 1.0f},
                          {4.0f, 0.0f}, {5.5f, 1.5f}, {-1.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_FLOAT_EQ(Mathf::PingPong(c.t, 2.0f), c.expected);
    }
}

TEST(MathfTest, DeltaAngleIsTheShortestSignedTurn) {
    struct Case {
        float current, target, expected;
    };
    // The difference is wrapped into one turn, then reduced by 360 if it exceeds 180: 10 to 350
    // gives 340, then -20.
    const Case cases[] = {
        {0.0f, 90.0f, 90.0f},
        {0.0f, 190.0f, -170.0f},
        {10.0f, 350.0f, -20.0f},
        {350.0f, 10.0f, 20.0f},
        {0.0f, 720.0f, 0.0f},
        {-720.0f, 45.0f, 45.0f},
        // Exactly opposite reads as +180: the range is (-180, 180].
        {0.0f, 180.0f, 180.0f},
        {180.0f, 0.0f, 180.0f},
        {0.0f, -180.0f, 180.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " -> " << c.target);
        EXPECT_FLOAT_EQ(Mathf::DeltaAngle(c.current, c.target), c.expected);
    }
}

TEST(MathfTest, AngleHelpersTakeTheShortWayRound) {
    // LerpAngle does not wrap its result, here 360, so it is compared with 0 through DeltaAngle.
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(Mathf::LerpAngle(350.0f, 10.0f, 0.5f), 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(350.0f, 10.0f, 0.25f), 355.0f);
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(350.0f, 10.0f, 4.0f), 370.0f);  // t is clamped to 1
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0f);
    // Within reach the target is returned as it was passed in, 10, and not as the equivalent 370.
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350.0f, 10.0f, 30.0f), 10.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(10.0f, 350.0f, 5.0f), 5.0f);
}

TEST(MathfTest, MoveTowardsStopsAtTheTarget) {
    EXPECT_EQ(Mathf::MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
    EXPECT_EQ(Mathf::MoveTowards(0.0f, -10.0f, 3.0f), -3.0f);
    EXPECT_EQ(Mathf::MoveTowards(9.0f, 10.0f, 3.0f), 10.0f);
    EXPECT_EQ(Mathf::MoveTowards(0.0f, 10.0f, -2.0f), -2.0f);  // a negative step backs off
}

TEST(MathfTest, ApproximatelyUsesARelativeToleranceWithATinyFloor) {
    struct Case {
        float a, b;
        bool expected;
    };
    // Near 1e6 the tolerance is about 1, so 0.5 passes and 2 fails. Near zero only the floor of
    // eight denormals is left, which admits 1e-44f but not 1e-30f.
    const Case cases[] = {
        {1.0f, 1.0f + 1e-7f, true}, {1.0f, 1.00001f, false}, {0.0f, 0.0f, true},
        {0.0f, 1e-44f, true},       {0.0f, 1e-30f, false},   {1e6f, 1e6f + 0.5f, true},
        {1e6f, 1e6f + 2.0f, false}, {-1.0f, 1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " ~ " << c.b);
        EXPECT_EQ(Mathf::Approximately(c.a, c.b), c.expected);
        // The tolerance comes from the larger magnitude of the two, so swapping the arguments must
        // not change the answer.
        EXPECT_EQ(Mathf::Approximately(c.b, c.a), c.expected);
    }
}

TEST(MathfTest, PowersOfTwo) {
    struct Case {
        int value;
        bool isPower;
        int next, closest;
    };
    // 6 is halfway between 4 and 8 and goes up; 5 is nearer to 4. 1 << 30 is the largest power of
    // two an int holds, so it must map to itself.
    const Case cases[] = {
        {-4, false, 1, 1},
        {0, false, 1, 1},
        {1, true, 1, 1},
        {2, true, 2, 2},
        {3, false, 4, 4},
        {5, false, 8, 4},
        {6, false, 8, 8},
        {7, false, 8, 8},
        {1024, true, 1024, 1024},
        {1025, false, 2048, 1024},
        {1 << 30, true, 1 << 30, 1 << 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Mathf::IsPowerOfTwo(c.value), c.isPower);
        EXPECT_EQ(Mathf::NextPowerOfTwo(c.value), c.next);
        EXPECT_EQ(Mathf::ClosestPowerOfTwo(c.value), c.closest);
    }
}

// Runs SmoothDamp at 60 frames a second and records every position.
std::vector<float> RunSmoothDamp(float from, float to, float smoothTime, float maxSpeed,
                                 float seconds, float dt, float* finalVelocity = nullptr) {
    // The starting point is not recorded: the first entry is the position after one step. The
    // velocity starts at rest and carries over from frame to frame.
    std::vector<float> positions;
    float position = from;
    float velocity = 0.0f;
    for (float t = 0.0f; t < seconds; t += dt) {
        position = Mathf::SmoothDamp(position, to, velocity, smoothTime, maxSpeed, dt);
        positions.push_back(position);
    }
    if (finalVelocity != nullptr) *finalVelocity = velocity;
    return positions;
}

TEST(MathfTest, SmoothDampArrivesWithoutOvershooting) {
    struct Case {
        float from, to, smoothTime;
    };
    const Case cases[] = {{0.0f, 10.0f, 0.3f}, {5.0f, -5.0f, 0.1f}, {100.0f, 99.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        float velocity = 0.0f;
        const std::vector<float> positions =
            RunSmoothDamp(c.from, c.to, c.smoothTime, Mathf::Infinity, c.smoothTime * 20.0f,
                          1.0f / 60.0f, &velocity);
        // Multiplying by the direction lets one pair of checks serve rising and falling runs: from
        // 5 to -5 it is -1, so a falling p counts as progress. Standing still is allowed, since
        // the run goes on long after arrival.
        const float direction = Mathf::Sign(c.to - c.from);
        float previous = c.from;
        for (float p : positions) {
            EXPECT_GE((p - previous) * direction, 0.0f) << "moved away from the target";
            EXPECT_LE((p - c.to) * direction, 0.0f) << "overshot the target";
            previous = p;
        }
        EXPECT_NEAR(positions.back(), c.to, 1e-3f);
        EXPECT_NEAR(velocity, 0.0f, 1e-2f);
    }
}

TEST(MathfTest, SmoothDampLandsOnTheTargetWhenAFrameIsLong) {
    // With dt far beyond smoothTime the spring approximation would step past the target.
    float velocity = 50.0f;
    // Here omega * dt is 20 and the decay 1 / 2093, so the raw step would end at 1 + (-1 + 30) /
    // 2093, about 1.014. Being past 1, it is replaced by the target and the velocity is cleared.
    const float position = Mathf::SmoothDamp(0.0f, 1.0f, velocity, 0.1f, Mathf::Infinity, 1.0f);
    EXPECT_EQ(position, 1.0f);
    EXPECT_EQ(velocity, 0.0f);
}

TEST(MathfTest, SmoothDampClampsSmoothTimeAndSpeed) {
    // A zero smooth time behaves like the smallest allowed one instead of dividing by zero.
    float velocityZero = 0.0f, velocityMin = 0.0f;
    // The step is a tenth of the minimum smooth time, so the spring is still on its way, at about
    // 0.017. A longer step could snap both results to the target and make the comparison
    // meaningless.
    const float atZero = Mathf::SmoothDamp(0.0f, 1.0f, velocityZero, 0.0f, Mathf::Infinity, 1e-5f);
    const float atMin = Mathf::SmoothDamp(0.0f, 1.0f, velocityMin, 1e-4f, Mathf::Infinity, 1e-5f);
    EXPECT_TRUE(std::isfinite(atZero));
    EXPECT_EQ(atZero, atMin);
    EXPECT_EQ(velocityZero, velocityMin);

    // Far from the target the speed settles at maxSpeed and never much above it.
    float velocity = 0.0f;
    // The remaining distance is clamped to maxSpeed * smoothTime = 1, so the spring chases a point
    // 1 unit ahead and settles at speed 2. Starting from rest, it covers a little less than 2
    // units in the second.
    const std::vector<float> positions =
        RunSmoothDamp(0.0f, 100.0f, 0.5f, 2.0f, 1.0f, 1.0f / 60.0f, &velocity);
    EXPECT_LE(positions.back(), 2.0f);
    EXPECT_GT(positions.back(), 1.0f);
    EXPECT_NEAR(velocity, 2.0f, 0.1f);
}

TEST(MathfTest, SmoothDampAngleTurnsTheShortWay) {
    float angle = 350.0f;
    float velocity = 0.0f;
    for (int frame = 0; frame < 120; ++frame) {
        angle = Mathf::SmoothDampAngle(angle, 10.0f, velocity, 0.2f, Mathf::Infinity, 1.0f / 60.0f);
        // The angle climbs from 350 towards 370 without being wrapped, so any value below 350
        // means it turned the other way.
        ASSERT_GE(angle, 350.0f) << "turned the long way at frame " << frame;
    }
    EXPECT_NEAR(Mathf::DeltaAngle(angle, 10.0f), 0.0f, 1e-2f);
}

}  // namespace
}  // namespace engine
