#pragma once

// Comparison helpers shared by the maths tests. Each reports both values on failure.

#include <gtest/gtest.h>

#include "engine/math/math.h"

namespace engine::math_test {

inline ::testing::AssertionResult VectorNear(const Vector3& actual, const Vector3& expected,
                                             float tolerance = 1e-5f) {
    const float error = Vector3::Distance(actual, expected);
    if (error <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " is " << error << " from " << expected
                                         << " (tolerance " << tolerance << ')';
}

inline ::testing::AssertionResult VectorNear(const Vector4& actual, const Vector4& expected,
                                             float tolerance = 1e-5f) {
    const float error = Vector4::Distance(actual, expected);
    if (error <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " is " << error << " from " << expected
                                         << " (tolerance " << tolerance << ')';
}

// Compares rotations, not components: q and -q are the same rotation.
inline ::testing::AssertionResult SameRotation(const Quaternion& actual, const Quaternion& expected,
                                               float toleranceDegrees = 0.01f) {
    // Quaternion::Angle reports 0 below ~0.16 degrees and acos is coarse near 1, so measure how
    // far apart the rotations carry unit probes instead (the chord is the angle when small).
    float error = 0.0f;
    for (const Vector3& probe : {Vector3::right, Vector3::up, Vector3::forward}) {
        error =
            Mathf::Max(error, Vector3::Distance(actual * probe, expected * probe) * Mathf::Rad2Deg);
    }
    if (error <= toleranceDegrees) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << actual << " differs from " << expected << " by " << error << " degrees";
}

// Compares Euler angles modulo 360.
inline ::testing::AssertionResult AnglesNear(const Vector3& actual, const Vector3& expected,
                                             float toleranceDegrees = 1e-3f) {
    for (int i = 0; i < 3; ++i) {
        if (Mathf::Abs(Mathf::DeltaAngle(actual[i], expected[i])) > toleranceDegrees) {
            return ::testing::AssertionFailure()
                   << "angles " << actual << " differ from " << expected << " in component " << i;
        }
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult MatrixNear(const Matrix4x4& actual, const Matrix4x4& expected,
                                             float tolerance = 1e-5f) {
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            if (Mathf::Abs(actual(row, column) - expected(row, column)) > tolerance) {
                return ::testing::AssertionFailure()
                       << "element (" << row << ", " << column << ") differs:\n"
                       << actual << "\nexpected\n"
                       << expected;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace engine::math_test
