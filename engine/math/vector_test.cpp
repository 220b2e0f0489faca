/*
 * Checks Vector2, Vector3 and Vector4 against hand-computed results, with Vector3 carrying the
 * bulk of the cases and the other two sampled beside it. Compile-time assertions cover the
 * conversion rules before any test runs. Several tests loop over a table of cases and open a
 * SCOPED_TRACE so that a failure names its input. EXPECT_EQ on whole vectors goes through the
 * tolerant operator==, so places that need an exact or a wider match use VectorNear with a
 * tolerance instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "engine/math/math_test_support.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"

namespace engine {
namespace {

using math_test::VectorNear;

// Widening conversions are implicit and lossless; narrowing ones must be spelled out.
static_assert(std::is_aggregate_v<Vector2> && std::is_aggregate_v<Vector3> &&
              std::is_aggregate_v<Vector4>);
static_assert(std::is_convertible_v<Vector2, Vector3>);
static_assert(std::is_convertible_v<Vector3, Vector4>);
// FromVector3 is the explicit way down, so z cannot be lost by accident in an assignment or a
// call.
static_assert(!std::is_convertible_v<Vector3, Vector2>);
static_assert(!std::is_convertible_v<Vector4, Vector3>);
// Compiles only while Dot and the axis constants all stay constexpr.
static_assert(Vector3::Dot(Vector3::right, Vector3::up) == 0.0f, "usable in constant expressions");

TEST(MathVectorTest, ConversionsFillOrDropTheExtraComponent) {
    // Copy initialization on purpose: it compiles only if the conversion is implicit.
    const Vector3 widened = Vector2{1.0f, 2.0f};
    EXPECT_EQ(widened.x, 1.0f);
    EXPECT_EQ(widened.y, 2.0f);
    EXPECT_EQ(widened.z, 0.0f);
    const Vector4 homogeneous = Vector3{1.0f, 2.0f, 3.0f};
    EXPECT_EQ(homogeneous.w, 0.0f);
    EXPECT_EQ(homogeneous.z, 3.0f);
    const Vector2 narrowed = Vector2::FromVector3({4.0f, 5.0f, 6.0f});
    EXPECT_EQ(narrowed.x, 4.0f);
    EXPECT_EQ(narrowed.y, 5.0f);
    // Mixed arithmetic happens in the wider type.
    EXPECT_EQ((Vector3{1.0f, 1.0f, 1.0f}) + (Vector2{1.0f, 2.0f}), (Vector3{2.0f, 3.0f, 1.0f}));
}

TEST(MathVectorTest, IndexingReadsWritesAndRejectsOutOfRange) {
    Vector3 v{1.0f, 2.0f, 3.0f};
    v[2] = 7.0f;
    EXPECT_EQ(v.z, 7.0f);
    // v is not const, so as_const is needed to reach the const overload of operator[].
    EXPECT_EQ(std::as_const(v)[0], 1.0f);
    // 3 is the first index past the end and -1 the first before the start, so both edges are
    // covered.
    EXPECT_THROW(v[3], std::out_of_range);
    EXPECT_THROW(v[-1], std::out_of_range);
    Vector2 v2{1.0f, 2.0f};
    EXPECT_EQ(v2[1], 2.0f);
    EXPECT_THROW(v2[2], std::out_of_range);
    Vector4 v4{1.0f, 2.0f, 3.0f, 4.0f};
    EXPECT_EQ(v4[3], 4.0f);
    EXPECT_THROW(v4[4], std::out_of_range);
}

TEST(MathVectorTest, ArithmeticOperators) {
    const Vector3 a{1.0f, 2.0f, 3.0f};
    const Vector3 b{4.0f, -5.0f, 6.0f};
    // A tolerance of 0 works in this test because the inputs and results are small whole numbers
    // or halves, which float holds exactly.
    EXPECT_TRUE(VectorNear(a + b, {5.0f, -3.0f, 9.0f}, 0.0f));
    EXPECT_TRUE(VectorNear(a - b, {-3.0f, 7.0f, -3.0f}, 0.0f));
    EXPECT_TRUE(VectorNear(-a, {-1.0f, -2.0f, -3.0f}, 0.0f));
    // Covers both operand orders, since each has its own operator.
    EXPECT_TRUE(VectorNear(2.0f * a, a * 2.0f, 0.0f));
    EXPECT_TRUE(VectorNear(a / 2.0f, {0.5f, 1.0f, 1.5f}, 0.0f));
    EXPECT_TRUE(VectorNear(Vector3::Scale(a, b), {4.0f, -10.0f, 18.0f}, 0.0f));
    Vector3 scaled = a;
    scaled.Scale(b);
    EXPECT_TRUE(VectorNear(scaled, Vector3::Scale(a, b), 0.0f));
    // The inputs are chosen so that Min takes x and z from a but y from b, and Max the reverse.
    // Returning either whole vector would fail.
    EXPECT_TRUE(VectorNear(Vector3::Min(a, b), {1.0f, -5.0f, 3.0f}, 0.0f));
    EXPECT_TRUE(VectorNear(Vector3::Max(a, b), {4.0f, 2.0f, 6.0f}, 0.0f));
    EXPECT_EQ(Vector2::Perpendicular({1.0f, 0.0f}), Vector2::up);
}

TEST(MathVectorTest, EqualityToleratesDifferencesBelowOneE5) {
    struct Case {
        float offset;
        bool equal;
    };
    // The offsets bracket the threshold: 9e-6 squared is 8.1e-11, below 1e-10, while 1.1e-5
    // squared is 1.21e-10, above it. Exactly 1e-5 is left out because floats near 3 are about
    // 2.4e-7 apart, so adding the offset to base rounds it.
    const Case cases[] = {
        {0.0f, true}, {1e-6f, true}, {9e-6f, true}, {1.1e-5f, false}, {1e-3f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        const Vector3 base{3.0f, -2.0f, 1.0f};
        EXPECT_EQ(base == base + (Vector3{c.offset, 0.0f, 0.0f}), c.equal);
        // The offset sits in z here and in x above, so more than one component is shown to count.
        EXPECT_EQ(base != base + (Vector3{0.0f, 0.0f, c.offset}), !c.equal);
        EXPECT_EQ((Vector2{1.0f, 1.0f} == Vector2{1.0f, 1.0f + c.offset}), c.equal);
        // Offsetting w alone proves that the fourth component takes part in the comparison.
        EXPECT_EQ((Vector4::one == Vector4::one + Vector4{0.0f, 0.0f, 0.0f, c.offset}), c.equal);
    }
}

TEST(MathVectorTest, CrossProductFollowsTheLeftHandedAxes) {
    // The first three follow the cycle right, up, forward. The last swaps the operands of the
    // first, which flips the sign and gives back.
    EXPECT_EQ(Vector3::Cross(Vector3::right, Vector3::up), Vector3::forward);
    EXPECT_EQ(Vector3::Cross(Vector3::up, Vector3::forward), Vector3::right);
    EXPECT_EQ(Vector3::Cross(Vector3::forward, Vector3::right), Vector3::up);
    EXPECT_EQ(Vector3::Cross(Vector3::up, Vector3::right), Vector3::back);
}

TEST(MathVectorTest, NormalizeGivesZeroAtOrBelowOneE5) {
    struct Case {
        Vector3 input;
        Vector3 expected;
    };
    // The 1.1e-5 and 1e-5 rows sit on either side of the cutoff: the first becomes a full unit
    // vector, the second zero, because the length must be strictly greater than 1e-5.
    const Case cases[] = {
        {{3.0f, 4.0f, 0.0f}, {0.6f, 0.8f, 0.0f}}, {{0.0f, 0.0f, -250.0f}, Vector3::back},
        {{1.1e-5f, 0.0f, 0.0f}, Vector3::right},  {{1e-5f, 0.0f, 0.0f}, Vector3::zero},
        {{0.0f, 2e-6f, 0.0f}, Vector3::zero},     {Vector3::zero, Vector3::zero},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_TRUE(VectorNear(Vector3::Normalize(c.input), c.expected, 1e-6f));
        EXPECT_TRUE(VectorNear(c.input.Normalized(), c.expected, 1e-6f));
        Vector3 inPlace = c.input;
        // The static, copying and in-place forms must agree on each row, including the ones that
        // collapse to zero.
        inPlace.Normalize();
        EXPECT_TRUE(VectorNear(inPlace, c.expected, 1e-6f));

        // Dropping z keeps the expectations valid: the row along z becomes a null Vector2, and its
        // expected value also narrows to zero.
        const Vector2 flat{c.input.x, c.input.y};
        EXPECT_TRUE(VectorNear(Vector2::Normalize(flat), Vector2::FromVector3(c.expected), 1e-6f));
        const Vector4 wide{c.input.x, c.input.y, c.input.z, 0.0f};
        EXPECT_TRUE(VectorNear(Vector4::Normalize(wide), Vector4(c.expected), 1e-6f));
    }
    // 9 + 16 + 144 is 169, whose root is 13.
    EXPECT_FLOAT_EQ((Vector3{3.0f, 4.0f, 12.0f}).Magnitude(), 13.0f);
    EXPECT_FLOAT_EQ((Vector3{3.0f, 4.0f, 12.0f}).SqrMagnitude(), 169.0f);
}

TEST(MathVectorTest, AngleIsInDegreesAndZeroForNullVectors) {
    struct Case {
        Vector3 from, to;
        float expected;
    };
    const Case cases[] = {
        {Vector3::right, Vector3::up, 90.0f},
        {Vector3::forward, Vector3::back, 180.0f},
        {Vector3::right, {1.0f, 1.0f, 0.0f}, 45.0f},
        {{5.0f, 0.0f, 0.0f}, {0.1f, 0.0f, 0.0f}, 0.0f},
        {Vector3::zero, Vector3::up, 0.0f},
        // The product of the lengths decides: 1e-16 is below 1e-15, 1e-14 is not.
        {{1e-8f, 0.0f, 0.0f}, {0.0f, 1e-8f, 0.0f}, 0.0f},
        {{1e-7f, 0.0f, 0.0f}, {0.0f, 1e-7f, 0.0f}, 90.0f},
        // A dot a hair past 1 through rounding must not give NaN.
        {{0.1f, 0.2f, 0.3f}, {0.1f, 0.2f, 0.3f}, 0.0f},
    };
    for (const Case& c : cases) {
        // A trace takes a single value, so Message joins both vectors into one text through their
        // stream operators.
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        const float angle = Vector3::Angle(c.from, c.to);
        EXPECT_FALSE(std::isnan(angle));
        // The tolerance is wide because the arc cosine is steep near 1: a cosine one float step
        // too low, about 6e-8, already reads as roughly 0.02 degrees.
        EXPECT_NEAR(angle, c.expected, 0.05f);
    }
    EXPECT_NEAR(Vector2::Angle(Vector2::right, {-1.0f, 1.0f}), 135.0f, 1e-3f);
    // The same cutoff for Vector2: lengths of 1e-8 multiply to 1e-16 and give 0, while 1e-7 each
    // gives 1e-14 and a real angle.
    EXPECT_EQ(Vector2::Angle({1e-8f, 0.0f}, {0.0f, 1e-8f}), 0.0f);
    EXPECT_NEAR(Vector2::Angle({1e-7f, 0.0f}, {0.0f, 1e-7f}), 90.0f, 1e-3f);
}

TEST(MathVectorTest, SignedAngleTakesItsSignFromTheAxis) {
    struct Case {
        Vector3 from, to, axis;
        float expected;
    };
    // Cross(forward, right) is up, so that turn is positive about up. Swapping the vectors or
    // flipping the axis negates it, as the next two rows show.
    const Case cases[] = {
        {Vector3::forward, Vector3::right, Vector3::up, 90.0f},
        {Vector3::right, Vector3::forward, Vector3::up, -90.0f},
        {Vector3::forward, Vector3::right, Vector3::down, -90.0f},
        {Vector3::up, Vector3::forward, Vector3::right, 90.0f},
        // The axis need not be perpendicular; only the side it is on matters.
        {Vector3::forward, Vector3::right, {0.3f, 1.0f, 0.2f}, 90.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to << " about " << c.axis);
        EXPECT_NEAR(Vector3::SignedAngle(c.from, c.to, c.axis), c.expected, 1e-3f);
    }
    // In 2D there is no axis argument: turning from right to up, counterclockwise with Y up, is
    // positive.
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::right, Vector2::up), 90.0f, 1e-3f);
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::up, Vector2::right), -90.0f, 1e-3f);
    // The shorter way round is reported: 135 degrees clockwise, not 225 counterclockwise.
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::right, {-1.0f, -1.0f}), -135.0f, 1e-3f);
}

TEST(MathVectorTest, ProjectionAndReflection) {
    const Vector3 v{1.0f, 2.0f, 3.0f};
    // The length of the normal must cancel out: the dot product 10 over the squared length 25,
    // times 5, gives 2.
    EXPECT_TRUE(VectorNear(Vector3::Project(v, {0.0f, 5.0f, 0.0f}), {0.0f, 2.0f, 0.0f}));
    EXPECT_TRUE(VectorNear(Vector3::Project(v, Vector3::zero), Vector3::zero, 0.0f));
    // Squared length below Epsilon counts as no direction at all.
    EXPECT_TRUE(VectorNear(Vector3::Project(v, {1e-23f, 0.0f, 0.0f}), Vector3::zero, 0.0f));
    EXPECT_TRUE(VectorNear(Vector3::ProjectOnPlane(v, {0.0f, 3.0f, 0.0f}), {1.0f, 0.0f, 3.0f}));
    // A null normal describes no plane, so nothing is removed and v comes back.
    EXPECT_TRUE(VectorNear(Vector3::ProjectOnPlane(v, Vector3::zero), v));
    // The dot product with up is -1, so y becomes -1 + 2 = 1 while x and z stay.
    EXPECT_TRUE(VectorNear(Vector3::Reflect({1.0f, -1.0f, 0.5f}, Vector3::up), {1.0f, 1.0f, 0.5f}));
    EXPECT_EQ(Vector2::Reflect({1.0f, -1.0f}, Vector2::up), (Vector2{1.0f, 1.0f}));
    EXPECT_EQ(Vector2::Project({3.0f, 4.0f}, {2.0f, 0.0f}), (Vector2{3.0f, 0.0f}));
    // The dot product is 8 and the squared length 4, so the normal is scaled by 2 and w becomes 4.
    EXPECT_EQ(Vector4::Project({1.0f, 2.0f, 3.0f, 4.0f}, {0.0f, 0.0f, 0.0f, 2.0f}),
              (Vector4{0.0f, 0.0f, 0.0f, 4.0f}));
}

TEST(MathVectorTest, MoveTowardsAndClampMagnitudeLimitLengths) {
    const Vector3 from{1.0f, 1.0f, 1.0f};
    const Vector3 to{1.0f, 1.0f, 11.0f};
    // The points are 10 apart along z, so a limit of 4 stops at z = 5, and 40 must land exactly on
    // the target.
    EXPECT_TRUE(VectorNear(Vector3::MoveTowards(from, to, 4.0f), {1.0f, 1.0f, 5.0f}));
    EXPECT_TRUE(VectorNear(Vector3::MoveTowards(from, to, 40.0f), to, 0.0f));
    // A negative limit moves away from the target, from z = 1 to z = 0.
    EXPECT_TRUE(VectorNear(Vector3::MoveTowards(from, to, -1.0f), {1.0f, 1.0f, 0.0f}));
    // Start and target coincide, so the distance is 0 and must not be divided by.
    EXPECT_TRUE(VectorNear(Vector3::MoveTowards(to, to, 1.0f), to, 0.0f));
    EXPECT_EQ(Vector2::MoveTowards(Vector2::zero, {3.0f, 4.0f}, 2.5f), (Vector2{1.5f, 2.0f}));
    EXPECT_EQ(Vector4::MoveTowards(Vector4::zero, {0.0f, 0.0f, 0.0f, 9.0f}, 2.0f),
              (Vector4{0.0f, 0.0f, 0.0f, 2.0f}));

    // The length is 50, so each component shrinks to a tenth. The next check is already within its
    // limit and must come back unchanged.
    EXPECT_TRUE(
        VectorNear(Vector3::ClampMagnitude({0.0f, 30.0f, 40.0f}, 5.0f), {0.0f, 3.0f, 4.0f}));
    EXPECT_TRUE(
        VectorNear(Vector3::ClampMagnitude({0.0f, 3.0f, 4.0f}, 10.0f), {0.0f, 3.0f, 4.0f}, 0.0f));
    EXPECT_EQ(Vector2::ClampMagnitude({6.0f, 8.0f}, 5.0f), (Vector2{3.0f, 4.0f}));
    EXPECT_FLOAT_EQ(Vector3::Distance({1.0f, 2.0f, 3.0f}, {4.0f, 6.0f, 3.0f}), 5.0f);
}

TEST(MathVectorTest, LerpClampsWhileLerpUnclampedExtrapolates) {
    const Vector3 a{0.0f, 0.0f, 0.0f};
    const Vector3 b{2.0f, 4.0f, -6.0f};
    EXPECT_EQ(Vector3::Lerp(a, b, 0.5f), (Vector3{1.0f, 2.0f, -3.0f}));
    // t = 1.5 counts as 1 and t = -1 as 0, so Lerp stops at the ends. The same 1.5 in
    // LerpUnclamped goes half the span beyond b.
    EXPECT_EQ(Vector3::Lerp(a, b, 1.5f), b);
    EXPECT_EQ(Vector3::Lerp(a, b, -1.0f), a);
    EXPECT_EQ(Vector3::LerpUnclamped(a, b, 1.5f), (Vector3{3.0f, 6.0f, -9.0f}));
    EXPECT_EQ(Vector2::Lerp(Vector2::zero, Vector2::one, 2.0f), Vector2::one);
    EXPECT_EQ(Vector4::LerpUnclamped(Vector4::zero, Vector4::one, -1.0f), -Vector4::one);
}

TEST(MathVectorTest, SlerpTurnsTheDirectionAndBlendsTheLength) {
    // Sine and cosine of 45 degrees, so {h, 0, h} is the unit direction midway between right and
    // forward.
    const float h = std::sqrt(0.5f);
    struct Case {
        Vector3 a, b;
        float t;
        Vector3 expected;
    };
    // Direction and length blend separately: halfway from length 2 to length 4 is 3. A third of
    // the 90 degree turn is 30 degrees, with cosine sqrt(0.75) and sine 0.5.
    const Case cases[] = {
        {Vector3::right, Vector3::forward, 0.5f, {h, 0.0f, h}},
        {Vector3::right * 2.0f, Vector3::forward * 4.0f, 0.5f, Vector3{h, 0.0f, h} * 3.0f},
        {Vector3::right, Vector3::up, 1.0f / 3.0f, {std::sqrt(0.75f), 0.5f, 0.0f}},
        {Vector3::right, Vector3::forward, 0.0f, Vector3::right},
        {Vector3::right, Vector3::forward, 1.0f, Vector3::forward},
        // t is clamped to [0, 1].
        {Vector3::right, Vector3::forward, 3.0f, Vector3::forward},
        // Opposite directions turn the way a half turn about up would.
        {Vector3::forward, Vector3::back, 0.5f, Vector3::right},
        // With a null end there is no direction to turn to: plain blend.
        {Vector3::zero, Vector3::up * 2.0f, 0.25f, Vector3::up * 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " to " << c.b << " at " << c.t);
        EXPECT_TRUE(VectorNear(Vector3::Slerp(c.a, c.b, c.t), c.expected));
    }
    // Twice the 90 degree turn from right to forward is 180 degrees, which points left.
    EXPECT_TRUE(
        VectorNear(Vector3::SlerpUnclamped(Vector3::right, Vector3::forward, 2.0f), Vector3::left));
}

TEST(MathVectorTest, RotateTowardsLimitsTurnAndLengthChange) {
    const float h = std::sqrt(0.5f);
    const Vector3 target = Vector3::forward * 3.0f;
    // The vectors are 90 degrees apart, so a limit of PI / 4 turns halfway, while the length moves
    // from 1 towards 3 by only 0.5.
    EXPECT_TRUE(VectorNear(Vector3::RotateTowards(Vector3::right, target, Mathf::PI / 4.0f, 0.5f),
                           Vector3{h, 0.0f, h} * 1.5f));
    // Large limits arrive exactly, never past.
    EXPECT_TRUE(VectorNear(Vector3::RotateTowards(Vector3::right, target, 10.0f, 10.0f), target));
    // With both limits at 0 the input must come back as it was.
    EXPECT_TRUE(
        VectorNear(Vector3::RotateTowards(Vector3::right, target, 0.0f, 0.0f), Vector3::right));
    // From a null vector only the length can change.
    EXPECT_TRUE(
        VectorNear(Vector3::RotateTowards(Vector3::zero, target, 1.0f, 1.0f), Vector3::forward));
}

TEST(MathVectorTest, OrthoNormalizeAlwaysGivesAnOrthonormalFrame) {
    struct Case {
        Vector3 normal, tangent, binormal;
    };
    // The first two rows are ordinary independent inputs. The rest are degenerate, so the function
    // has to pick replacement directions itself.
    const Case cases[] = {
        {{0.0f, 2.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},
        {{1.0f, 2.0f, 3.0f}, {-2.0f, 0.5f, 4.0f}, {1.0f, 1.0f, 1.0f}},
        // Tangent along the normal, or null: any perpendicular will do.
        {Vector3::up, {0.0f, 5.0f, 0.0f}, Vector3::up},
        {Vector3::forward, Vector3::zero, Vector3::zero},
        {Vector3::zero, Vector3::right, Vector3::right},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.normal << ", " << c.tangent << ", " << c.binormal);
        Vector3 normal = c.normal, tangent = c.tangent, binormal = c.binormal;
        Vector3::OrthoNormalize(normal, tangent, binormal);
        // Three unit lengths and three zero dot products together establish an orthonormal frame.
        // Handedness is not checked.
        EXPECT_NEAR(normal.Magnitude(), 1.0f, 1e-5f);
        EXPECT_NEAR(tangent.Magnitude(), 1.0f, 1e-5f);
        EXPECT_NEAR(binormal.Magnitude(), 1.0f, 1e-5f);
        EXPECT_NEAR(Vector3::Dot(normal, tangent), 0.0f, 1e-5f);
        EXPECT_NEAR(Vector3::Dot(normal, binormal), 0.0f, 1e-5f);
        EXPECT_NEAR(Vector3::Dot(tangent, binormal), 0.0f, 1e-5f);
        // A null normal has no direction to keep, so that row is only checked for orthonormality.
        // In the others the normal may change length but not direction.
        if (c.normal != Vector3::zero) {
            EXPECT_TRUE(VectorNear(normal, c.normal.Normalized()));
        }
    }
    // The tangent keeps its component perpendicular to the normal.
    Vector3 normal = Vector3::up, tangent{3.0f, 7.0f, 0.0f};
    // Removing the part along up from (3, 7, 0) leaves (3, 0, 0), which normalizes to right.
    Vector3::OrthoNormalize(normal, tangent);
    EXPECT_TRUE(VectorNear(tangent, Vector3::right));
}

TEST(MathVectorTest, SmoothDampArrivesWithoutOvershootingAndRespectsMaxSpeed) {
    const Vector3 target{3.0f, -4.0f, 12.0f};
    Vector3 position = Vector3::zero;
    Vector3 velocity = Vector3::zero;
    const float dt = 1.0f / 60.0f;
    // 300 frames at 1/60 s are 5 seconds, 20 times the smooth time of 0.25, which leaves ample
    // time to settle. The velocity is passed by reference and carries the motion from one call to
    // the next.
    for (int frame = 0; frame < 300; ++frame) {
        const Vector3 before = position;
        position = Vector3::SmoothDamp(position, target, velocity, 0.25f, Mathf::Infinity, dt);
        // The distance may never grow between frames. ASSERT ends the test at the first bad frame
        // instead of reporting every later one.
        ASSERT_LE(Vector3::Distance(position, target), Vector3::Distance(before, target));
        // The motion starts at the origin, so the remaining offset points the same way as target.
        // A negative dot product means the position has gone past it.
        ASSERT_GE(Vector3::Dot(target - position, target), 0.0f) << "overshot at " << frame;
    }
    EXPECT_TRUE(VectorNear(position, target, 1e-3f));

    position = Vector3::zero;
    // The velocity must be reset together with the position, or the second run would start with
    // motion left over from the first.
    velocity = Vector3::zero;
    for (int frame = 0; frame < 60; ++frame) {
        // The target is 1300 away, far enough for the limit of 2 to govern the speed throughout.
        position = Vector3::SmoothDamp(position, target * 100.0f, velocity, 0.5f, 2.0f, dt);
    }
    // 60 frames last one second, so at speed 2 the position can be at most 2 from the origin. By
    // then the velocity should have built up to about the limit.
    EXPECT_LE(position.Magnitude(), 2.0f);
    EXPECT_NEAR(velocity.Magnitude(), 2.0f, 0.1f);

    // A long frame lands on the target instead of stepping past it.
    Vector2 velocity2 = Vector2{40.0f, 0.0f};
    EXPECT_EQ(
        Vector2::SmoothDamp(Vector2::zero, Vector2::right, velocity2, 0.1f, Mathf::Infinity, 1.0f),
        Vector2::right);
    // The initial speed of 40 must be gone after landing, or the next call would carry the
    // position off the target.
    EXPECT_EQ(velocity2, Vector2::zero);
}

TEST(MathVectorTest, StreamsComponents) {
    std::ostringstream out;
    out << Vector2{1.0f, 2.0f} << ' ' << Vector3{1.5f, -2.0f, 3.0f} << ' '
        << Vector4{1.0f, 2.0f, 3.0f, 4.0f};
    // Default stream formatting drops trailing zeros, so 1.0f prints as 1. The traces in the tests
    // above use this same output.
    EXPECT_EQ(out.str(), "(1, 2) (1.5, -2, 3) (1, 2, 3, 4)");
}

}  // namespace
}  // namespace engine
