/*
 * Checks the 4x4 matrix from its storage layout up to composition, inversion and decomposition,
 * partly at compile time and otherwise with GoogleTest. Expected values are written out where
 * layout or order of operations is in question; elsewhere one route is compared with another, such
 * as a matrix times its inverse against the identity. The case tables run under SCOPED_TRACE, so a
 * failure reports the inputs that caused it. A tolerance of 0.0f marks results that must come out
 * without rounding.
 */
#include "engine/math/matrix4x4.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <type_traits>

#include "engine/math/math_test_support.h"

namespace engine {
namespace {

using math_test::MatrixNear;
using math_test::SameRotation;
using math_test::VectorNear;

// The brace lists that build identity and kSequence fill the members in declaration order, which
// needs an aggregate; a user-declared constructor would end that.
static_assert(std::is_aggregate_v<Matrix4x4>);
static_assert(Matrix4x4::identity(3, 3) == 1.0f && Matrix4x4::identity(0, 3) == 0.0f);

// Storage order is column after column, so element k of the aggregate is (k % 4, k / 4).
constexpr Matrix4x4 kSequence{0.0f, 1.0f, 2.0f,  3.0f,  4.0f,  5.0f,  6.0f,  7.0f,
                              8.0f, 9.0f, 10.0f, 11.0f, 12.0f, 13.0f, 14.0f, 15.0f};

// Because each element of kSequence holds its own storage index, a wrong value shows which element
// was read instead: (3, 2) must give 2 * 4 + 3 = 11.
TEST(MathMatrix4x4Test, ElementsAreRowColumnStoredColumnMajor) {
    EXPECT_EQ(kSequence.m10, 1.0f);
    EXPECT_EQ(kSequence.m01, 4.0f);
    EXPECT_EQ(kSequence.m23, 14.0f);
    EXPECT_EQ(kSequence(1, 0), 1.0f);
    EXPECT_EQ(kSequence(0, 1), 4.0f);
    EXPECT_EQ(kSequence(3, 2), 11.0f);
    EXPECT_TRUE(VectorNear(kSequence.GetColumn(1), {4.0f, 5.0f, 6.0f, 7.0f}, 0.0f));
    EXPECT_TRUE(VectorNear(kSequence.GetRow(1), {1.0f, 5.0f, 9.0f, 13.0f}, 0.0f));
    EXPECT_TRUE(VectorNear(kSequence.Transpose().GetColumn(1), kSequence.GetRow(1), 0.0f));
    EXPECT_TRUE(VectorNear(kSequence.GetPosition(), {12.0f, 13.0f, 14.0f}, 0.0f));

    Matrix4x4 m = Matrix4x4::zero;
    m.SetColumn(2, {1.0f, 2.0f, 3.0f, 4.0f});
    // Row 0 crosses the column just written at m02, so the later call wins there (1 becomes 7),
    // while m12 keeps the column's 2.
    m.SetRow(0, {9.0f, 8.0f, 7.0f, 6.0f});
    m(3, 3) = 5.0f;
    EXPECT_EQ(m.m02, 7.0f);
    EXPECT_EQ(m.m12, 2.0f);
    EXPECT_EQ(m.m03, 6.0f);
    EXPECT_EQ(m.m33, 5.0f);
    // Row 4 of column 0 would map to flat index 4, which lies inside the element table, so only a
    // separate check of row and column catches it.
    EXPECT_THROW(m(4, 0), std::out_of_range);
    EXPECT_THROW(m(0, -1), std::out_of_range);
    EXPECT_THROW(m.GetColumn(4), std::out_of_range);
}

TEST(MathMatrix4x4Test, TrsScalesThenRotatesThenTranslates) {
    struct Case {
        Vector3 position, euler, scale, point, expectedPoint, expectedVector;
    };
    // Uneven scales expose a wrong order. In the second case up is scaled to (0, 3, 0), then
    // pitched onto (0, 0, 3); rotating first would put it on z, where the scale is 1, and give (0,
    // 0, 1).
    const Case cases[] = {
        {{1.0f, 2.0f, 3.0f},
         {0.0f, 90.0f, 0.0f},
         {2.0f, 2.0f, 2.0f},
         Vector3::forward,
         {3.0f, 2.0f, 3.0f},
         {2.0f, 0.0f, 0.0f}},
        {Vector3::zero,
         {90.0f, 0.0f, 0.0f},
         {1.0f, 3.0f, 1.0f},
         Vector3::up,
         {0.0f, 0.0f, 3.0f},
         {0.0f, 0.0f, 3.0f}},
        {{-5.0f, 0.0f, 0.0f},
         Vector3::zero,
         {1.0f, -1.0f, 1.0f},
         {1.0f, 1.0f, 1.0f},
         {-4.0f, -1.0f, 1.0f},
         {1.0f, -1.0f, 1.0f}},
        {{0.0f, 1.0f, 0.0f},
         {0.0f, 0.0f, 90.0f},
         {2.0f, 1.0f, 1.0f},
         Vector3::right,
         {0.0f, 3.0f, 0.0f},
         {0.0f, 2.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "TRS(" << c.position << ", Euler" << c.euler << ", "
                                        << c.scale << ") on " << c.point);
        const Quaternion rotation = Quaternion::Euler(c.euler);
        const Matrix4x4 m = Matrix4x4::TRS(c.position, rotation, c.scale);
        EXPECT_TRUE(VectorNear(m.MultiplyPoint(c.point), c.expectedPoint));
        EXPECT_TRUE(VectorNear(m.MultiplyPoint3x4(c.point), c.expectedPoint));
        EXPECT_TRUE(VectorNear(m.MultiplyVector(c.point), c.expectedVector));
        // The bottom row of a TRS matrix is 0, 0, 0, 1, so w stays 1 and no divide is needed to
        // match MultiplyPoint.
        EXPECT_TRUE(VectorNear(m * Vector4{c.point.x, c.point.y, c.point.z, 1.0f},
                               {c.expectedPoint.x, c.expectedPoint.y, c.expectedPoint.z, 1.0f}));
        // A Vector3 widens to a direction (w = 0), which ignores the translation.
        EXPECT_TRUE(VectorNear(m * Vector4(c.point), Vector4(c.expectedVector)));
        EXPECT_TRUE(MatrixNear(m, Matrix4x4::Translate(c.position) * Matrix4x4::Rotate(rotation) *
                                      Matrix4x4::Scale(c.scale)));
        // The matrix and the quaternion must turn a vector the same way, which ties Rotate to the
        // quaternion's own product with a vector.
        EXPECT_TRUE(
            VectorNear(Matrix4x4::Rotate(rotation).MultiplyVector(c.point), rotation * c.point));
    }
}

TEST(MathMatrix4x4Test, ProductComposesRightToLeft) {
    const Matrix4x4 a =
        Matrix4x4::TRS({1.0f, 0.0f, 0.0f}, Quaternion::Euler(0.0f, 90.0f, 0.0f), Vector3::one);
    const Matrix4x4 b = Matrix4x4::TRS({0.0f, 0.0f, 2.0f}, Quaternion::Euler(30.0f, 0.0f, 0.0f),
                                       {2.0f, 1.0f, 0.5f});
    const Vector3 p{0.5f, -1.0f, 4.0f};
    // Here b acts on the point first. Its uneven scale and the two different rotation axes make a
    // * b differ from b * a, so a swapped product fails.
    EXPECT_TRUE(VectorNear((a * b).MultiplyPoint(p), a.MultiplyPoint(b.MultiplyPoint(p))));
    EXPECT_TRUE(MatrixNear(a * Matrix4x4::identity, a, 0.0f));
    EXPECT_TRUE(MatrixNear(Matrix4x4::identity * kSequence, kSequence, 0.0f));
}

TEST(MathMatrix4x4Test, InverseRoundTrips) {
    struct Case {
        Vector3 position, euler, scale;
    };
    // Covers a mirror (x scale -1) and scales a hundredfold apart, 0.1 and 10, whose determinant
    // is still 1.
    const Case cases[] = {
        {Vector3::zero, Vector3::zero, Vector3::one},
        {{1.0f, -2.0f, 3.0f}, {30.0f, 45.0f, 60.0f}, Vector3::one},
        {{10.0f, 0.0f, -4.0f}, {-80.0f, 170.0f, 5.0f}, {2.0f, 0.5f, 3.0f}},
        {{0.0f, 5.0f, 0.0f}, {0.0f, 90.0f, 0.0f}, {-1.0f, 1.0f, 1.0f}},
        {{0.1f, 0.2f, 0.3f}, {15.0f, 25.0f, 35.0f}, {0.1f, 10.0f, 1.0f}},
    };
    const Vector3 probe{0.7f, -1.3f, 2.9f};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position << ", " << c.euler << ", " << c.scale);
        const Matrix4x4 m = Matrix4x4::TRS(c.position, Quaternion::Euler(c.euler), c.scale);
        const Matrix4x4 inverse = m.Inverse();
        EXPECT_TRUE(MatrixNear(m * inverse, Matrix4x4::identity, 1e-4f));
        EXPECT_TRUE(MatrixNear(inverse * m, Matrix4x4::identity, 1e-4f));
        EXPECT_TRUE(VectorNear(inverse.MultiplyPoint(m.MultiplyPoint(probe)), probe, 1e-4f));
        EXPECT_TRUE(VectorNear(inverse.MultiplyVector(m.MultiplyVector(probe)), probe, 1e-4f));
        // Rotation has determinant 1 and translation adds nothing, so only the scales remain: 2 *
        // 0.5 * 3 = 3 in the third case.
        EXPECT_NEAR(m.Determinant(), c.scale.x * c.scale.y * c.scale.z, 1e-3f);
    }

    // A general matrix with a projective row inverts too.
    Matrix4x4 projective = Matrix4x4::identity;
    projective.SetRow(0, {2.0f, 1.0f, 0.0f, 3.0f});
    projective.SetRow(2, {0.5f, 0.0f, 4.0f, -1.0f});
    // With this bottom row m33 is 0, so an inverse that assumed an affine matrix would fail. The
    // determinant is 3.5, so an inverse exists.
    projective.SetRow(3, {0.0f, 0.0f, 1.0f, 0.0f});
    EXPECT_TRUE(MatrixNear(projective * projective.Inverse(), Matrix4x4::identity, 1e-5f));

    // No inverse: zero.
    EXPECT_TRUE(MatrixNear(Matrix4x4::Scale({1.0f, 0.0f, 1.0f}).Inverse(), Matrix4x4::zero, 0.0f));
}

TEST(MathMatrix4x4Test, MultiplyPointDividesByW) {
    // w' = z: a point at depth 2 is divided by 2.
    Matrix4x4 perspective = Matrix4x4::identity;
    perspective.SetRow(3, {0.0f, 0.0f, 1.0f, 0.0f});
    EXPECT_TRUE(VectorNear(perspective.MultiplyPoint({2.0f, 4.0f, 2.0f}), {1.0f, 2.0f, 1.0f}));
    // The affine version ignores the bottom row.
    EXPECT_TRUE(VectorNear(perspective.MultiplyPoint3x4({2.0f, 4.0f, 2.0f}), {2.0f, 4.0f, 2.0f}));
}

TEST(MathMatrix4x4Test, DecomposesTrsMatrices) {
    struct Case {
        Vector3 position, euler, scale;
    };
    // Scales are positive here because signs can't be recovered axis by axis from a matrix.
    // Rotations are compared instead of Euler angles, since one rotation has many triples: a pitch
    // of -60 reads back as 300.
    const Case cases[] = {
        {{1.0f, 2.0f, 3.0f}, {10.0f, 20.0f, 30.0f}, {1.0f, 1.0f, 1.0f}},
        {{-4.0f, 0.0f, 9.0f}, {-60.0f, 250.0f, 0.0f}, {2.0f, 0.5f, 7.0f}},
        {Vector3::zero, {89.0f, 0.0f, 45.0f}, {0.1f, 0.1f, 0.1f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position << ", " << c.euler << ", " << c.scale);
        const Quaternion rotation = Quaternion::Euler(c.euler);
        const Matrix4x4 m = Matrix4x4::TRS(c.position, rotation, c.scale);
        EXPECT_TRUE(VectorNear(m.GetPosition(), c.position, 0.0f));
        EXPECT_TRUE(SameRotation(m.Rotation(), rotation));
        EXPECT_TRUE(VectorNear(m.LossyScale(), c.scale, 1e-5f));
    }
}

// A mirrored matrix doesn't reveal which axis was negated, so the parts may differ from the inputs
// and only the rebuilt matrix must match. Scale (1, -2, 1) comes back as (-1, 2, 1) with a
// different rotation; (-2, -2, 1) doesn't mirror at all and comes back as (2, 2, 1) plus a half
// turn about z.
TEST(MathMatrix4x4Test, MirroredMatricesRebuildFromRotationAndLossyScale) {
    const Vector3 scales[] = {{-1.0f, 1.0f, 1.0f},
                              {1.0f, -2.0f, 1.0f},
                              {1.0f, 1.0f, -3.0f},
                              {-1.0f, -1.0f, -1.0f},
                              {-2.0f, -2.0f, 1.0f}};
    for (const Vector3& scale : scales) {
        SCOPED_TRACE(scale);
        const Matrix4x4 m =
            Matrix4x4::TRS({1.0f, 2.0f, 3.0f}, Quaternion::Euler(20.0f, -35.0f, 50.0f), scale);
        const Vector3 lossy = m.LossyScale();
        // Only the product of the sizes is compared, as the signs may have moved: 4 for the last
        // scale.
        EXPECT_NEAR(Mathf::Abs(lossy.x * lossy.y * lossy.z),
                    Mathf::Abs(scale.x * scale.y * scale.z), 1e-4f);
        EXPECT_TRUE(MatrixNear(Matrix4x4::TRS(m.GetPosition(), m.Rotation(), lossy), m, 1e-5f));
    }
}

}  // namespace
}  // namespace engine
