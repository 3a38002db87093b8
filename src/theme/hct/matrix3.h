/*
 * Small fixed-size linear algebra on rows of doubles: a matrix is an array of three rows, vectors
 * are treated as columns, and results are returned by value. Products apply right to left, so
 * multiply(multiply(a, b), v) matches multiply(a, multiply(b, v)) up to rounding.
 */
#pragma once

#include <array>

namespace hct {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

inline Vec3 multiply(const Mat3& m, const Vec3& v)
{
    return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
            m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

inline Mat3 multiply(const Mat3& a, const Mat3& b)
{
    Mat3 result{};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col)
            result[row][col] = a[row][0] * b[0][col] + a[row][1] * b[1][col] + a[row][2] * b[2][col];
    }
    return result;
}

inline Mat3 diagonal(const Vec3& d)
{
    return {Vec3{d[0], 0, 0}, Vec3{0, d[1], 0}, Vec3{0, 0, d[2]}};
}

// The inverse by cofactors; the matrices used here are all well conditioned.
inline Mat3 inverse(const Mat3& m)
{
    // Signed cofactors of the first row. They give the determinant and also, scaled by 1/det, the
    // first column of the result, because the inverse is the transposed cofactor matrix.
    const double c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    const double c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    const double c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    const double det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    const double s = 1.0 / det;
    return {Vec3{c00 * s, (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * s, (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * s},
            Vec3{c01 * s, (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * s, (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * s},
            Vec3{c02 * s, (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * s, (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * s}};
}

}  // namespace hct
