#include "platform/math/Types.h"

namespace platform::math {

Mat4::Mat4(float m00, float m01, float m02, float m03,
           float m10, float m11, float m12, float m13,
           float m20, float m21, float m22, float m23,
           float m30, float m31, float m32, float m33)
    : rows(m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33) {}

Vec4 Mat4::Column(int column) const {
  return {rows[0][column], rows[1][column], rows[2][column], rows[3][column]};
}

// The glm matrix held in `rows` is the transpose of ours, so our a * b is
// glm's b * a and our v * m is glm's m * v.
Mat4 operator*(const Mat4& a, const Mat4& b) { return Mat4(b.rows * a.rows); }

Vec4 operator*(const Vec4& v, const Mat4& m) { return m.rows * v; }

}  // namespace platform::math
