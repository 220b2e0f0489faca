/*
 * Builds 4x4 transforms from position, rotation and scale, and takes them apart again. The layout
 * is for column vectors: the first three columns hold the rotated and scaled axes and the fourth
 * holds the translation. TRS writes that layout, and Rotation, LossyScale and MultiplyPoint rely
 * on it, so a change to one must be matched in the others. Determinant and Inverse share one set
 * of 2x2 minors.
 */
#include "engine/math/matrix4x4.h"

#include <ostream>

namespace engine {

// Gives the same transform as Translate * Rotate * Scale without the two matrix products: a point
// is scaled first, then rotated, then moved.
Matrix4x4 Matrix4x4::TRS(const Vector3& position, const Quaternion& rotation,
                         const Vector3& scale) {
    Matrix4x4 m = Rotate(rotation);
    // Each factor multiplies a whole column, which scales along the object's own axes. Multiplying
    // rows instead would scale after the rotation.
    m.m00 *= scale.x, m.m10 *= scale.x, m.m20 *= scale.x;
    m.m01 *= scale.y, m.m11 *= scale.y, m.m21 *= scale.y;
    m.m02 *= scale.z, m.m12 *= scale.z, m.m22 *= scale.z;
    m.m03 = position.x, m.m13 = position.y, m.m23 = position.z;
    return m;
}

Matrix4x4 Matrix4x4::Translate(const Vector3& translation) {
    Matrix4x4 m = identity;
    m.m03 = translation.x, m.m13 = translation.y, m.m23 = translation.z;
    return m;
}

Matrix4x4 Matrix4x4::Rotate(const Quaternion& rotation) {
    // The formulas below give a pure rotation only for a unit quaternion; any other length would
    // leak into the matrix as scale or skew.
    const Quaternion q = Quaternion::Normalize(rotation);
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    Matrix4x4 m = identity;
    // For 90 degrees about z, zz and wz are both 0.5, so m00 = 0, m01 = -1 and m10 = 1: the x axis
    // turns onto y.
    m.m00 = 1.0f - 2.0f * (yy + zz), m.m01 = 2.0f * (xy - wz), m.m02 = 2.0f * (xz + wy);
    m.m10 = 2.0f * (xy + wz), m.m11 = 1.0f - 2.0f * (xx + zz), m.m12 = 2.0f * (yz - wx);
    m.m20 = 2.0f * (xz - wy), m.m21 = 2.0f * (yz + wx), m.m22 = 1.0f - 2.0f * (xx + yy);
    return m;
}

Matrix4x4 Matrix4x4::Scale(const Vector3& scale) {
    Matrix4x4 m = identity;
    m.m00 = scale.x, m.m11 = scale.y, m.m22 = scale.z;
    return m;
}

namespace {

// The 2x2 minors of the top two and bottom two rows, shared by the determinant and the inverse.
struct Minors {
    // The s values come from rows 0 and 1, the c values from rows 2 and 3. In both, the index runs
    // over the column pairs 01, 02, 03, 12, 13, 23.
    float s0, s1, s2, s3, s4, s5;
    float c0, c1, c2, c3, c4, c5;
};

Minors ComputeMinors(const Matrix4x4& m) {
    // The list fills the fields by position, so its order must match the declaration.
    return {m.m00 * m.m11 - m.m10 * m.m01, m.m00 * m.m12 - m.m10 * m.m02,
            m.m00 * m.m13 - m.m10 * m.m03, m.m01 * m.m12 - m.m11 * m.m02,
            m.m01 * m.m13 - m.m11 * m.m03, m.m02 * m.m13 - m.m12 * m.m03,
            m.m20 * m.m31 - m.m30 * m.m21, m.m20 * m.m32 - m.m30 * m.m22,
            m.m20 * m.m33 - m.m30 * m.m23, m.m21 * m.m32 - m.m31 * m.m22,
            m.m21 * m.m33 - m.m31 * m.m23, m.m22 * m.m33 - m.m32 * m.m23};
}

float DeterminantOf(const Minors& k) {
    // Each upper minor meets the lower one of the two remaining columns. For a diagonal of 2, 3,
    // 4, 1 only s0 * c5 = 6 * 4 = 24 is left.
    return k.s0 * k.c5 - k.s1 * k.c4 + k.s2 * k.c3 + k.s3 * k.c2 - k.s4 * k.c1 + k.s5 * k.c0;
}

}  // namespace

float Matrix4x4::Determinant() const {
    return DeterminantOf(ComputeMinors(*this));
}

Matrix4x4 Matrix4x4::Inverse() const {
    const Minors k = ComputeMinors(*this);
    const float det = DeterminantOf(k);
    // The test is for exactly zero because a small determinant can be legitimate: a uniform scale
    // of 0.001 gives about 1e-9 and still has to invert.
    if (det == 0.0f) return zero;
    const float inv = 1.0f / det;
    Matrix4x4 r;
    // The transposed cofactors divided by the determinant. Columns 0 and 1 of the result use the
    // lower minors, columns 2 and 3 the upper ones. All sixteen elements are assigned.
    r.m00 = (m11 * k.c5 - m12 * k.c4 + m13 * k.c3) * inv;
    r.m01 = (-m01 * k.c5 + m02 * k.c4 - m03 * k.c3) * inv;
    r.m02 = (m31 * k.s5 - m32 * k.s4 + m33 * k.s3) * inv;
    r.m03 = (-m21 * k.s5 + m22 * k.s4 - m23 * k.s3) * inv;
    r.m10 = (-m10 * k.c5 + m12 * k.c2 - m13 * k.c1) * inv;
    r.m11 = (m00 * k.c5 - m02 * k.c2 + m03 * k.c1) * inv;
    r.m12 = (-m30 * k.s5 + m32 * k.s2 - m33 * k.s1) * inv;
    r.m13 = (m20 * k.s5 - m22 * k.s2 + m23 * k.s1) * inv;
    r.m20 = (m10 * k.c4 - m11 * k.c2 + m13 * k.c0) * inv;
    r.m21 = (-m00 * k.c4 + m01 * k.c2 - m03 * k.c0) * inv;
    r.m22 = (m30 * k.s4 - m31 * k.s2 + m33 * k.s0) * inv;
    r.m23 = (-m20 * k.s4 + m21 * k.s2 - m23 * k.s0) * inv;
    r.m30 = (-m10 * k.c3 + m11 * k.c1 - m12 * k.c0) * inv;
    r.m31 = (m00 * k.c3 - m01 * k.c1 + m02 * k.c0) * inv;
    r.m32 = (-m30 * k.s3 + m31 * k.s1 - m32 * k.s0) * inv;
    r.m33 = (m20 * k.s3 - m21 * k.s1 + m22 * k.s0) * inv;
    return r;
}

Quaternion Matrix4x4::Rotation() const {
    // Forward and up columns carry the rotation whatever the (positive) scale; a mirrored x
    // column does not change them either, which is why LossyScale reports mirroring on x.
    return Quaternion::LookRotation({m02, m12, m22}, {m01, m11, m21});
}

Vector3 Matrix4x4::LossyScale() const {
    const Vector3 x{m00, m10, m20};
    const Vector3 y{m01, m11, m21};
    const Vector3 z{m02, m12, m22};
    // Lengths lose their sign, so handedness is recovered from the triple product. A scale of (1,
    // -1, 1) reads back as (-1, 1, 1), and two negative factors cancel and read as positive.
    const float mirror = Vector3::Dot(Vector3::Cross(x, y), z) < 0.0f ? -1.0f : 1.0f;
    return {mirror * x.Magnitude(), y.Magnitude(), z.Magnitude()};
}

Vector3 Matrix4x4::MultiplyPoint(const Vector3& p) const {
    const Vector4 h = *this * Vector4{p.x, p.y, p.z, 1.0f};
    // Projective matrices can give w other than 1: (2, 4, 6, 2) becomes the point (1, 2, 3).
    const float w = 1.0f / h.w;
    return {h.x * w, h.y * w, h.z * w};
}

// Prints one row per line, with a leading space under the bracket to keep rows aligned and no
// newline after the last.
std::ostream& operator<<(std::ostream& os, const Matrix4x4& m) {
    for (int row = 0; row < 4; ++row) {
        os << (row == 0 ? "[" : " ");
        for (int column = 0; column < 4; ++column) {
            os << m(row, column) << (column < 3 ? ", " : (row < 3 ? "\n" : "]"));
        }
    }
    return os;
}

}  // namespace engine
