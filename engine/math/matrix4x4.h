#pragma once

#include <iosfwd>
#include <stdexcept>

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"

namespace engine {

// A 4x4 transform acting on column vectors (M * v), so M = T * R * S scales first. mRC is row R,
// column C; the members are stored column after column.
struct Matrix4x4 {
    float m00 = 0.0f, m10 = 0.0f, m20 = 0.0f, m30 = 0.0f;
    float m01 = 0.0f, m11 = 0.0f, m21 = 0.0f, m31 = 0.0f;
    float m02 = 0.0f, m12 = 0.0f, m22 = 0.0f, m32 = 0.0f;
    float m03 = 0.0f, m13 = 0.0f, m23 = 0.0f, m33 = 0.0f;

    static const Matrix4x4 identity;
    static const Matrix4x4 zero;

    // Translation, then rotation, then scale as seen from the point: p' = T * R * S * p.
    static Matrix4x4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale);
    static Matrix4x4 Translate(const Vector3& translation);
    static Matrix4x4 Rotate(const Quaternion& rotation);
    static Matrix4x4 Scale(const Vector3& scale);

    constexpr float& operator()(int row, int column);
    constexpr float operator()(int row, int column) const;

    float Determinant() const;
    // General inverse. A singular matrix has none and gives zero.
    Matrix4x4 Inverse() const;
    constexpr Matrix4x4 Transpose() const;

    constexpr Vector4 GetColumn(int index) const;
    constexpr Vector4 GetRow(int index) const;
    constexpr void SetColumn(int index, const Vector4& column);
    constexpr void SetRow(int index, const Vector4& row);
    constexpr Vector3 GetPosition() const { return {m03, m13, m23}; }
    // The rotation of a TRS matrix. With LossyScale it rebuilds the matrix, negative scales
    // included (one negative axis is reported on x).
    Quaternion Rotation() const;
    // Column lengths, with x negated when the matrix mirrors.
    Vector3 LossyScale() const;

    // Full projective transform: divides by the resulting w.
    Vector3 MultiplyPoint(const Vector3& point) const;
    // Affine transform of a point (w = 1), for matrices known to have no projective row.
    constexpr Vector3 MultiplyPoint3x4(const Vector3& point) const;
    // Transforms a direction: rotation and scale, no translation.
    constexpr Vector3 MultiplyVector(const Vector3& vector) const;
};

constexpr Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
// A Vector3 argument widens with w = 0, so it is transformed as a direction; points go through
// MultiplyPoint or MultiplyPoint3x4.
constexpr Vector4 operator*(const Matrix4x4& m, const Vector4& v);
std::ostream& operator<<(std::ostream& os, const Matrix4x4& m);

inline constexpr Matrix4x4 Matrix4x4::identity{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                                               0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Matrix4x4 Matrix4x4::zero{};

namespace detail {
// Member for each (row, column), in storage order.
inline constexpr float Matrix4x4::*kMatrixElements[16] = {
    &Matrix4x4::m00, &Matrix4x4::m10, &Matrix4x4::m20, &Matrix4x4::m30,
    &Matrix4x4::m01, &Matrix4x4::m11, &Matrix4x4::m21, &Matrix4x4::m31,
    &Matrix4x4::m02, &Matrix4x4::m12, &Matrix4x4::m22, &Matrix4x4::m32,
    &Matrix4x4::m03, &Matrix4x4::m13, &Matrix4x4::m23, &Matrix4x4::m33};

constexpr int MatrixIndex(int row, int column) {
    if (row < 0 || row > 3 || column < 0 || column > 3) {
        throw std::out_of_range("Matrix4x4 index out of range");
    }
    return column * 4 + row;
}
}  // namespace detail

constexpr float& Matrix4x4::operator()(int row, int column) {
    return this->*detail::kMatrixElements[detail::MatrixIndex(row, column)];
}
constexpr float Matrix4x4::operator()(int row, int column) const {
    return this->*detail::kMatrixElements[detail::MatrixIndex(row, column)];
}

constexpr Matrix4x4 Matrix4x4::Transpose() const {
    return {m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33};
}

constexpr Vector4 Matrix4x4::GetColumn(int index) const {
    return {(*this)(0, index), (*this)(1, index), (*this)(2, index), (*this)(3, index)};
}
constexpr Vector4 Matrix4x4::GetRow(int index) const {
    return {(*this)(index, 0), (*this)(index, 1), (*this)(index, 2), (*this)(index, 3)};
}
constexpr void Matrix4x4::SetColumn(int index, const Vector4& column) {
    for (int row = 0; row < 4; ++row) (*this)(row, index) = column[row];
}
constexpr void Matrix4x4::SetRow(int index, const Vector4& row) {
    for (int column = 0; column < 4; ++column) (*this)(index, column) = row[column];
}

constexpr Vector3 Matrix4x4::MultiplyPoint3x4(const Vector3& p) const {
    return {m00 * p.x + m01 * p.y + m02 * p.z + m03, m10 * p.x + m11 * p.y + m12 * p.z + m13,
            m20 * p.x + m21 * p.y + m22 * p.z + m23};
}
constexpr Vector3 Matrix4x4::MultiplyVector(const Vector3& v) const {
    return {m00 * v.x + m01 * v.y + m02 * v.z, m10 * v.x + m11 * v.y + m12 * v.z,
            m20 * v.x + m21 * v.y + m22 * v.z};
}

constexpr Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
    Matrix4x4 result;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a(row, k) * b(k, column);
            result(row, column) = sum;
        }
    }
    return result;
}

constexpr Vector4 operator*(const Matrix4x4& m, const Vector4& v) {
    return {m.m00 * v.x + m.m01 * v.y + m.m02 * v.z + m.m03 * v.w,
            m.m10 * v.x + m.m11 * v.y + m.m12 * v.z + m.m13 * v.w,
            m.m20 * v.x + m.m21 * v.y + m.m22 * v.z + m.m23 * v.w,
            m.m30 * v.x + m.m31 * v.y + m.m32 * v.z + m.m33 * v.w};
}

}  // namespace engine
