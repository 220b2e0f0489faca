/*
 * Checks Quaternion's conventions, conversions, interpolation and treatment of degenerate input
 * with GoogleTest. Many tests walk a table of cases and open a SCOPED_TRACE for the current one,
 * so a failure names the input behind it. Results are mostly compared within a tolerance by the
 * helpers from math_test_support.h, as rotations rather than component by component, because q and
 * -q turn vectors alike. The turn directions fixed by the first tests are what the expected values
 * of later ones rest on. The last test allows no tolerance and compares raw bytes.
 */
#include "engine/math/quaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/math/math_test_support.h"

namespace engine {
namespace {

using math_test::AnglesNear;
using math_test::SameRotation;
using math_test::VectorNear;

// A case turns one basis vector about a single axis by a multiple of 90 degrees, so the result is
// again a basis vector and a quarter turn with the wrong sign shows up as the opposite one.
TEST(MathQuaternionTest, PositiveTurnsFollowTheLeftHandedConvention) {
    struct Case {
        Vector3 euler, input, expected;
    };
    const Case cases[] = {
        {{0.0f, 90.0f, 0.0f}, Vector3::forward, Vector3::right},
        {{90.0f, 0.0f, 0.0f}, Vector3::up, Vector3::forward},
        {{0.0f, 0.0f, 90.0f}, Vector3::right, Vector3::up},
        {{0.0f, -90.0f, 0.0f}, Vector3::forward, Vector3::left},
        {{0.0f, 180.0f, 0.0f}, Vector3::forward, Vector3::back},
        {{90.0f, 0.0f, 0.0f}, Vector3::forward, Vector3::down},
        {{0.0f, 0.0f, 90.0f}, Vector3::up, Vector3::left},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Euler" << c.euler << " * " << c.input);
        EXPECT_TRUE(VectorNear(Quaternion::Euler(c.euler) * c.input, c.expected));
    }
    // AngleAxis must agree with Euler on the sense of a turn, since the next test composes the one
    // to check the other.
    EXPECT_TRUE(
        VectorNear(Quaternion::AngleAxis(90.0f, Vector3::up) * Vector3::forward, Vector3::right));
}

// Builds the same turn from three single-axis factors. The right-hand factor acts first, so the
// product Y * X * Z rolls, then pitches, then yaws. All three angles are non-zero in every case,
// because a turn about one axis alone would not reveal a swapped order.
TEST(MathQuaternionTest, EulerAppliesZThenXThenY) {
    const Vector3 angles[] = {
        {30.0f, 40.0f, 50.0f}, {-75.0f, 200.0f, 10.0f}, {89.0f, -30.0f, 300.0f}};
    for (const Vector3& e : angles) {
        SCOPED_TRACE(e);
        const Quaternion composed = Quaternion::AngleAxis(e.y, Vector3::up) *
                                    Quaternion::AngleAxis(e.x, Vector3::right) *
                                    Quaternion::AngleAxis(e.z, Vector3::forward);
        EXPECT_TRUE(SameRotation(Quaternion::Euler(e), composed));
        // The overload taking three floats has to agree with the one taking a vector, with the
        // angles in the same order.
        EXPECT_TRUE(SameRotation(Quaternion::Euler(e.x, e.y, e.z), composed));
    }
}

TEST(MathQuaternionTest, ProductAppliesTheRightHandOperandFirst) {
    const Quaternion yaw = Quaternion::Euler(0.0f, 90.0f, 0.0f);
    const Quaternion pitch = Quaternion::Euler(90.0f, 0.0f, 0.0f);
    // Pitch first takes up to forward, then yaw takes forward to right.
    EXPECT_TRUE(VectorNear((yaw * pitch) * Vector3::up, Vector3::right));
    // The other way round yaw leaves up alone and pitch takes it to forward.
    EXPECT_TRUE(VectorNear((pitch * yaw) * Vector3::up, Vector3::forward));

    // Rotations about unrelated axes do not commute, so the identity below fails if either the
    // product or the vector rotation works in the opposite order.
    const Quaternion a = Quaternion::Euler(10.0f, 20.0f, 30.0f);
    const Quaternion b = Quaternion::Euler(-40.0f, 50.0f, 60.0f);
    const Vector3 v{1.0f, -2.0f, 0.5f};
    EXPECT_TRUE(VectorNear((a * b) * v, a * (b * v)));
    // A unit quaternion must not stretch what it turns: the length stays sqrt(1 + 4 + 0.25), about
    // 2.291.
    EXPECT_NEAR((a * v).Magnitude(), v.Magnitude(), 1e-5f);
}

// Each read-back is checked twice, against the expected angles and as a rotation rebuilt from
// them. The input (-30, -45, 370) reads as (330, 315, 10), which is plain wrapping, while (120, 0,
// 0) reads as three quite different angles that still rebuild the same rotation.
TEST(MathQuaternionTest, EulerAnglesReadBackWrappedIntoZeroTo360) {
    struct Case {
        Vector3 input, expected;
    };
    const Case cases[] = {
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
        {{10.0f, 20.0f, 30.0f}, {10.0f, 20.0f, 30.0f}},
        {{-30.0f, -45.0f, 370.0f}, {330.0f, 315.0f, 10.0f}},
        {{45.0f, 180.0f, 270.0f}, {45.0f, 180.0f, 270.0f}},
        {{0.0f, 720.5f, -0.5f}, {0.0f, 0.5f, 359.5f}},
        {{80.0f, 359.0f, 1.0f}, {80.0f, 359.0f, 1.0f}},
        // Pitch is read back in [-90, 90], so past 90 the same rotation is named differently.
        {{120.0f, 0.0f, 0.0f}, {60.0f, 180.0f, 180.0f}},
        {{-100.0f, 30.0f, 0.0f}, {280.0f, 210.0f, 180.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const Vector3 read = Quaternion::Euler(c.input).EulerAngles();
        EXPECT_TRUE(AnglesNear(read, c.expected));
        // The upper bound is strict. A tiny negative angle such as -1e-6 becomes exactly 360 when
        // 360 is added in float, whose steps there are about 3e-5, so wrapping has to cover that
        // result too.
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(read[i], 0.0f);
            EXPECT_LT(read[i], 360.0f);
        }
        EXPECT_TRUE(SameRotation(Quaternion::Euler(read), Quaternion::Euler(c.input)));
    }
}

// Close to a pitch of +-90 the yaw and roll axes almost coincide, so a rounding error can move one
// angle while the other cancels it. That is why the 89.99 case allows 0.1 degrees on its angles,
// although the rebuilt rotation is still held to the default tolerance.
TEST(MathQuaternionTest, EulerAnglesStayAccurateNearStraightUpAndDown) {
    struct Case {
        Vector3 input, expected;
        float tolerance;
    };
    const Case cases[] = {
        {{89.9f, 30.0f, 20.0f}, {89.9f, 30.0f, 20.0f}, 0.01f},
        {{-89.9f, 200.0f, 100.0f}, {270.1f, 200.0f, 100.0f}, 0.01f},
        {{89.99f, 45.0f, 10.0f}, {89.99f, 45.0f, 10.0f}, 0.1f},
        // Locked: yaw and roll turn about the same axis, and the roll is folded into the yaw
        // (yaw - roll looking straight down, yaw + roll looking straight up).
        {{90.0f, 30.0f, 20.0f}, {90.0f, 10.0f, 0.0f}, 0.01f},
        {{-90.0f, 30.0f, 20.0f}, {270.0f, 50.0f, 0.0f}, 0.01f},
        {{90.0f, 0.0f, 0.0f}, {90.0f, 0.0f, 0.0f}, 0.01f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const Vector3 read = Quaternion::Euler(c.input).EulerAngles();
        EXPECT_TRUE(AnglesNear(read, c.expected, c.tolerance));
        EXPECT_TRUE(SameRotation(Quaternion::Euler(read), Quaternion::Euler(c.input)));
    }
}

// No expected angles are listed, because one rotation can be named by several triples. A read-back
// only has to be finite, lie in [0, 360) and rebuild the rotation it came from.
TEST(MathQuaternionTest, EulerAnglesRebuildEveryRotationOfASweep) {
    // Includes pitches within a hair of +-90, where naive read-back loses the rotation.
    const float pitches[] = {-180.0f, -135.0f, -90.0f,  -89.999f, -45.0f,  0.0f,
                             45.0f,   89.9f,   89.999f, 90.0f,    90.001f, 135.0f};
    // Counted so that the test cannot pass by skipping cases: 12 pitches, 13 yaws and 13 rolls
    // make 2028.
    int checked = 0;
    for (float pitch : pitches) {
        // Multiples of 30 are exact in float, so the sum reaches 180 without drift and the loop
        // runs 13 times.
        for (float yaw = -180.0f; yaw <= 180.0f; yaw += 30.0f) {
            for (float roll = -180.0f; roll <= 180.0f; roll += 30.0f) {
                const Quaternion q = Quaternion::Euler(pitch, yaw, roll);
                const Vector3 read = q.EulerAngles();
                // ASSERT leaves the test at the first bad rotation, where EXPECT could report
                // thousands.
                ASSERT_TRUE(std::isfinite(read.x) && std::isfinite(read.y) &&
                            std::isfinite(read.z));
                ASSERT_TRUE(read.x >= 0.0f && read.x < 360.0f && read.y >= 0.0f &&
                            read.y < 360.0f && read.z >= 0.0f && read.z < 360.0f)
                    << read;
                ASSERT_TRUE(SameRotation(Quaternion::Euler(read), q))
                    << "Euler(" << pitch << ", " << yaw << ", " << roll << ") read " << read;
                ++checked;
            }
        }
    }
    EXPECT_EQ(checked, 12 * 13 * 13);
}

TEST(MathQuaternionTest, AngleAxisNormalisesTheAxisAndRoundTrips) {
    // The axis has length 5, which must not scale the turn.
    EXPECT_TRUE(SameRotation(Quaternion::AngleAxis(90.0f, {0.0f, 5.0f, 0.0f}),
                             Quaternion::AngleAxis(90.0f, Vector3::up)));
    // A zero axis names no direction, so the angle is dropped and the identity comes back.
    const Quaternion none = Quaternion::AngleAxis(45.0f, Vector3::zero);
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.w, 1.0f);

    struct Case {
        float angle;
        Vector3 axis;
    };
    // At 0.01 degrees the half angle is about 8.7e-5 radians and its cosine falls short of 1 by
    // about 4e-9, less than a float can show. With w equal to 1, ToAngleAxis has to recover the
    // angle from the vector part. The largest angle is 179, since at 180 an axis and its opposite
    // describe the same turn.
    const Case cases[] = {{90.0f, Vector3::up},
                          {30.0f, {1.0f, 1.0f, 0.0f}},
                          {179.0f, {-1.0f, 2.0f, 3.0f}},
                          {0.01f, Vector3::forward}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle << " about " << c.axis);
        float angle = 0.0f;
        Vector3 axis;
        Quaternion::AngleAxis(c.angle, c.axis).ToAngleAxis(angle, axis);
        EXPECT_NEAR(angle, c.angle, 1e-3f);
        EXPECT_TRUE(VectorNear(axis, c.axis.Normalized()));
    }
    // Starting at -1 makes a call that leaves angle unwritten fail. The identity has no axis of
    // its own, yet a unit vector must still come back.
    float angle = -1.0f;
    Vector3 axis;
    Quaternion::identity.ToAngleAxis(angle, axis);
    EXPECT_EQ(angle, 0.0f);
    EXPECT_NEAR(axis.Magnitude(), 1.0f, 1e-6f);
}

TEST(MathQuaternionTest, InverseUndoesTheRotation) {
    const Quaternion q = Quaternion::Euler(25.0f, -70.0f, 130.0f);
    const Vector3 v{0.3f, -1.0f, 2.0f};
    EXPECT_TRUE(SameRotation(q * Quaternion::Inverse(q), Quaternion::identity));
    EXPECT_TRUE(VectorNear(Quaternion::Inverse(q) * (q * v), v));
    // A non-unit quaternion still inverts exactly.
    const Quaternion scaled{q.x * 2.0f, q.y * 2.0f, q.z * 2.0f, q.w * 2.0f};
    // Doubling q makes its squared length 4. Flipping the vector part alone would give this
    // product a w of 4, so Inverse must also divide by the squared length.
    const Quaternion product = scaled * Quaternion::Inverse(scaled);
    EXPECT_NEAR(product.w, 1.0f, 1e-5f);
    EXPECT_NEAR(product.x, 0.0f, 1e-5f);
}

// Turns a by a known angle about a slanted axis and asks for that angle back. A 360 degree turn
// yields the negated quaternion, whose dot product with a is near -1, so Angle has to ignore the
// sign to report 0.
TEST(MathQuaternionTest, AngleBetweenRotationsHasAThresholdForNoise) {
    struct Case {
        float turn;
        float expected;
    };
    const Case cases[] = {
        {0.0f, 0.0f},     {0.1f, 0.0f},  // |dot| = cos(0.05 deg) > 0.999999: noise, reported as 0
        {0.2f, 0.2f},                    // just past the threshold (about 0.162 degrees)
        {1.0f, 1.0f},     {45.0f, 45.0f},   {179.0f, 179.0f},
        {180.0f, 180.0f}, {200.0f, 160.0f},  // the short way round
        {360.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.turn);
        const Quaternion a = Quaternion::Euler(10.0f, 20.0f, 30.0f);
        const Quaternion b = Quaternion::AngleAxis(c.turn, {1.0f, 2.0f, -1.0f}) * a;
        EXPECT_NEAR(Quaternion::Angle(a, b), c.expected, 0.01f);
    }
}

// Equality means the same orientation within a small tolerance: a turn of 0.05 degrees still
// compares equal, one of 1 degree does not. Code that must notice very small turns cannot rely on
// ==.
TEST(MathQuaternionTest, EqualityComparesRotations) {
    const Quaternion q = Quaternion::Euler(10.0f, 20.0f, 30.0f);
    const Quaternion negated{-q.x, -q.y, -q.z, -q.w};
    EXPECT_TRUE(q == negated);
    EXPECT_TRUE(q == Quaternion::AngleAxis(0.05f, Vector3::up) * q);
    EXPECT_TRUE(q != Quaternion::AngleAxis(1.0f, Vector3::up) * q);
    EXPECT_FALSE(q == Quaternion::identity);
}

TEST(MathQuaternionTest, NormalizeFallsBackToIdentityForTinyQuaternions) {
    // Four components of 0.5 already have length sqrt(4 * 0.25) = 1 and stay as they are. The next
    // input has length 5 and shrinks to (0, 0, 0.6, 0.8).
    const Quaternion halfLength = Quaternion::Normalize({0.5f, 0.5f, 0.5f, 0.5f});
    EXPECT_FLOAT_EQ(halfLength.x, 0.5f);
    const Quaternion scaled = Quaternion::Normalize({0.0f, 0.0f, 3.0f, 4.0f});
    EXPECT_FLOAT_EQ(scaled.z, 0.6f);
    EXPECT_FLOAT_EQ(scaled.w, 0.8f);
    // Squaring 1e-20 gives 1e-40, below the normal range of float, so dividing by a length derived
    // from it would be unreliable. The static and the in-place form must both give the identity
    // instead.
    for (const Quaternion& tiny :
         {Quaternion{0.0f, 0.0f, 0.0f, 0.0f}, Quaternion{1e-20f, 0.0f, -1e-20f, 0.0f}}) {
        const Quaternion n = Quaternion::Normalize(tiny);
        EXPECT_EQ(n.w, 1.0f);
        EXPECT_EQ(n.x, 0.0f);
        Quaternion inPlace = tiny;
        inPlace.Normalize();
        EXPECT_EQ(inPlace.w, 1.0f);
    }
    EXPECT_EQ(Quaternion{}.w, 1.0f) << "default construction is the identity";
}

TEST(MathQuaternionTest, LookRotationPointsForwardAndKeepsUpUp) {
    struct Case {
        Vector3 forward, up;
    };
    // Only directions count, so some inputs are not unit length, such as (3, -2, 5) and (0, 7, 0).
    const Case cases[] = {
        {Vector3::forward, Vector3::up},
        {Vector3::right, Vector3::up},
        {Vector3::back, Vector3::up},
        {{0.0f, 1.0f, 1.0f}, Vector3::up},
        {{3.0f, -2.0f, 5.0f}, Vector3::up},
        {Vector3::forward, Vector3::right},
        {Vector3::forward, {1.0f, 1.0f, 0.0f}},  // up need not be perpendicular
        {{1.0f, 0.0f, 1.0f}, {0.0f, 7.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "forward " << c.forward << " up " << c.up);
        // For forward (0, 0, 1) and up (1, 1, 0) the projection leaves up unchanged, so q must
        // take up to about (0.707, 0.707, 0).
        const Quaternion q = Quaternion::LookRotation(c.forward, c.up);
        EXPECT_NEAR(std::sqrt(Quaternion::Dot(q, q)), 1.0f, 1e-5f);
        EXPECT_TRUE(VectorNear(q * Vector3::forward, c.forward.Normalized()));
        // The rotated up is as close to the requested up as being perpendicular allows.
        EXPECT_TRUE(
            VectorNear(q * Vector3::up, Vector3::ProjectOnPlane(c.up, c.forward).Normalized()));
    }
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::right),
                             Quaternion::Euler(0.0f, 90.0f, 0.0f)));
    // Looking forward with the top towards the right is a roll of -90, since +90 takes up to left.
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::forward, Vector3::right),
                             Quaternion::Euler(0.0f, 0.0f, -90.0f)));
}

TEST(MathQuaternionTest, LookRotationHandlesDegenerateInput) {
    // With no direction to look in, the result is the identity.
    const Quaternion none = Quaternion::LookRotation(Vector3::zero);
    EXPECT_EQ(none.w, 1.0f);
    EXPECT_EQ(none.y, 0.0f);
    // Forward along up leaves the roll open; the result must still be a proper rotation that
    // looks the right way.
    for (const Vector3& forward : {Vector3::up, Vector3::down, Vector3{0.0f, 3.0f, 0.0f}}) {
        SCOPED_TRACE(forward);
        const Quaternion q = Quaternion::LookRotation(forward, Vector3::up);
        EXPECT_NEAR(std::sqrt(Quaternion::Dot(q, q)), 1.0f, 1e-5f);
        EXPECT_TRUE(VectorNear(q * Vector3::forward, forward.Normalized()));
        // No particular roll is promised, so the test asks only that the rotated up be at right
        // angles to forward.
        EXPECT_NEAR(Vector3::Dot(q * Vector3::up, forward), 0.0f, 1e-5f);
    }
    // A zero up leaves the roll open as well, but the forward direction must still be honoured.
    EXPECT_TRUE(
        VectorNear(Quaternion::LookRotation(Vector3::right, Vector3::zero) * Vector3::forward,
                   Vector3::right));
}

TEST(MathQuaternionTest, FromToRotationIsTheShortestTurn) {
    struct Case {
        Vector3 from, to;
    };
    // Lengths differ within some pairs because only directions matter. The nearly equal and nearly
    // opposite pairs lie close to the two ends where the cross product of the directions, and with
    // it the turning axis, almost vanishes.
    const Case cases[] = {
        {Vector3::right, Vector3::up},
        {Vector3::forward, {1.0f, 1.0f, 1.0f}},
        {{2.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -0.5f}},
        {{1.0f, 2.0f, 3.0f}, {1.0f, 2.0f, 3.0001f}},
        {{1.0f, 2.0f, 3.0f}, {-1.0f, 2.0f, 3.0f}},
        {{1.0f, 2.0f, 3.0f}, {-1.0f, -2.0f, -2.999f}},  // nearly opposite
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        const Quaternion q = Quaternion::FromToRotation(c.from, c.to);
        EXPECT_TRUE(VectorNear(q * c.from.Normalized(), c.to.Normalized(), 1e-4f));
        // Shortest: it turns by no more than the angle between the vectors.
        float angle = 0.0f;
        Vector3 axis;
        q.ToAngleAxis(angle, axis);
        // The tolerance is wide because Vector3::Angle takes an arccosine: a cosine one float step
        // below 1 already means about 0.02 degrees.
        EXPECT_NEAR(angle, Vector3::Angle(c.from, c.to), 0.05f);
    }
}

TEST(MathQuaternionTest, FromToRotationOfEqualOrOppositeVectors) {
    for (const Vector3& v : {Vector3::up, Vector3{1.0f, 2.0f, 3.0f}, Vector3::back}) {
        SCOPED_TRACE(v);
        EXPECT_TRUE(SameRotation(Quaternion::FromToRotation(v, v), Quaternion::identity));
        EXPECT_TRUE(SameRotation(Quaternion::FromToRotation(v, v * 3.0f), Quaternion::identity));

        // Opposite vectors do not determine an axis, so any half turn about an axis perpendicular
        // to v is accepted.
        const Quaternion half = Quaternion::FromToRotation(v, -v);
        EXPECT_TRUE(VectorNear(half * v, -v));
        float angle = 0.0f;
        Vector3 axis;
        half.ToAngleAxis(angle, axis);
        EXPECT_NEAR(angle, 180.0f, 1e-3f);
        EXPECT_NEAR(Vector3::Dot(axis, v), 0.0f, 1e-5f);
    }
    // Turning round from forward to back is a yaw, not a flip onto the back.
    EXPECT_TRUE(VectorNear(
        Quaternion::FromToRotation(Vector3::forward, Vector3::back) * Vector3::up, Vector3::up));
    const Quaternion none = Quaternion::FromToRotation(Vector3::zero, Vector3::up);
    EXPECT_EQ(none.w, 1.0f);
}

TEST(MathQuaternionTest, SlerpAndLerpMidpoints) {
    // a and b are 90 degrees apart about one axis, so the expected yaws are plain sums: a quarter
    // of the way is 10 + 0.25 * 90 = 32.5, and t = 2 unclamped gives 10 + 2 * 90 = 190.
    const Quaternion a = Quaternion::Euler(0.0f, 10.0f, 0.0f);
    const Quaternion b = Quaternion::Euler(0.0f, 100.0f, 0.0f);
    const Quaternion mid = Quaternion::Euler(0.0f, 55.0f, 0.0f);
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.5f), mid));
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, 0.5f), mid));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.25f), Quaternion::Euler(0.0f, 32.5f, 0.0f)));
    // Slerp moves at constant angular speed; normalised lerp does not, except at the midpoint.
    EXPECT_FALSE(
        SameRotation(Quaternion::Lerp(Quaternion::identity, Quaternion::Euler(0, 170, 0), 0.25f),
                     Quaternion::Euler(0.0f, 42.5f, 0.0f), 0.1f));
    // Slerp gives 0.25 * 170 = 42.5 here, where the normalised lerp above only gets to about 35.8.
    EXPECT_TRUE(
        SameRotation(Quaternion::Slerp(Quaternion::identity, Quaternion::Euler(0, 170, 0), 0.25f),
                     Quaternion::Euler(0.0f, 42.5f, 0.0f)));

    // Clamped and unclamped.
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 1.5f), b));
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, -1.0f), a));
    EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(a, b, 2.0f),
                             Quaternion::Euler(0.0f, 190.0f, 0.0f)));

    // Both take the short way: through 0, not through 180, and whatever the sign of b.
    const Quaternion nearZeroA = Quaternion::Euler(0.0f, 10.0f, 0.0f);
    // Quaternions hold half angles, so yaw 10 has w = cos 5 and yaw 350 has w = cos 175, which
    // makes their dot product negative. One of them must be negated before blending, or the
    // midpoint would come out at 180.
    const Quaternion nearZeroB = Quaternion::Euler(0.0f, 350.0f, 0.0f);
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(nearZeroA, nearZeroB, 0.5f), Quaternion::identity));
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(nearZeroA, nearZeroB, 0.5f), Quaternion::identity));
    const Quaternion negatedB{-b.x, -b.y, -b.z, -b.w};
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, negatedB, 0.5f), mid));

    // Nearly equal inputs stay unit length.
    const Quaternion close = Quaternion::Slerp(a, Quaternion::Euler(0.0f, 10.001f, 0.0f), 0.5f);
    // The inputs are 0.001 degrees apart, where the sine that slerp divides by is almost zero.
    EXPECT_NEAR(Quaternion::Dot(close, close), 1.0f, 1e-6f);
}

TEST(MathQuaternionTest, RotateTowardsStepsByAtMostTheGivenAngle) {
    const Quaternion target = Quaternion::Euler(0.0f, 90.0f, 0.0f);
    // A step of 30 out of 90 degrees covers a third of the way. The calls after it cover a step
    // past the target, which stops there, a zero step, and equal inputs, whose angle of 0 must not
    // be divided by.
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(Quaternion::identity, target, 30.0f),
                             Quaternion::Euler(0.0f, 30.0f, 0.0f)));
    EXPECT_TRUE(
        SameRotation(Quaternion::RotateTowards(Quaternion::identity, target, 500.0f), target));
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(Quaternion::identity, target, 0.0f),
                             Quaternion::identity));
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(target, target, 10.0f), target));
}

// Recorded games replay turns bit for bit: a turn is exactly the slerp by the step over the angle,
// across near-equal, opposite-signed and far-apart pairs and steps short of and past the angle.
TEST(MathQuaternionTest, RotateTowardsIsExactlyTheSlerpByItsShareOfTheAngle) {
    // The fixed seed and wrapping 32-bit arithmetic give the same sequence on every run. Dropping
    // the low 8 bits leaves 24, which a float holds exactly, so next() lies in [0, 1) and cannot
    // round up to 1.
    std::uint32_t seed = 26;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (int i = 0; i < 2000; ++i) {
        // C++ leaves the order of the three next() calls open, so compilers may hand the draws to
        // different axes. The check holds either way, because expected and turned are computed
        // from the same pair.
        const Quaternion from = Quaternion::Euler(360 * next(), 360 * next(), 360 * next());
        // Up to 0.05 degrees on each axis adds up to at most 0.15, under the 0.162 or so where
        // Angle stops reporting 0, so these pairs exercise the zero-angle branch.
        const float spread = i % 4 == 0 ? 0.05f : 360.0f;  // a quarter nearly equal
        Quaternion to = Quaternion::Euler(360 * next(), 360 * next(), 360 * next());
        if (spread < 1.0f)
            to = from * Quaternion::Euler(spread * next(), spread * next(), spread * next());
        // Negating keeps the rotation but flips the sign of the dot product. As 3 and 4 share no
        // factor, nearly equal pairs are negated too, at every twelfth i.
        if (i % 3 == 0) to = Quaternion{-to.x, -to.y, -to.z, -to.w};
        const float step = 200.0f * next();
        // At angle 0 the expected value is to itself, sign included, and nothing is divided by 0.
        // Otherwise the share is capped: a step of 150 over an angle of 60 gives t = 1.
        const float angle = Quaternion::Angle(from, to);
        const Quaternion expected =
            angle == 0.0f ? to
                          : Quaternion::SlerpUnclamped(from, to, Mathf::Min(1.0f, step / angle));
        const Quaternion turned = Quaternion::RotateTowards(from, to, step);
        // Comparing bytes tells even 0 from -0. Reordering the arithmetic in RotateTowards, though
        // equal on paper, can change a last bit and fail here.
        ASSERT_EQ(std::memcmp(&turned, &expected, sizeof turned), 0) << i;
    }
}

}  // namespace
}  // namespace engine
