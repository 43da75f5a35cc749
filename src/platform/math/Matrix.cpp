#include "platform/math/Matrix.h"

#include "platform/math/Vector.h"

#include <cmath>

namespace platform::math {

// Mat4 keeps the transpose of our matrix in a glm matrix (Types.h), so
// transposing, inverting and the determinant carry over from glm directly.

Mat4 MatrixIdentity() { return Mat4(); }
Mat4 MatrixMultiply(const Mat4& a, const Mat4& b) { return a * b; }
Mat4 MatrixTranspose(const Mat4& m) { return Mat4(glm::transpose(m.rows)); }
float MatrixDeterminant(const Mat4& m) { return glm::determinant(m.rows); }

std::optional<Mat4> MatrixInverse(const Mat4& m, float* determinant) {
  float det = glm::determinant(m.rows);
  if (determinant) *determinant = det;
  if (det == 0.0f || !std::isfinite(det)) return std::nullopt;
  return Mat4(glm::inverse(m.rows));
}

Mat4 MatrixTranslation(float x, float y, float z) {
  return Mat4(1, 0, 0, 0,
              0, 1, 0, 0,
              0, 0, 1, 0,
              x, y, z, 1);
}

Mat4 MatrixScaling(float sx, float sy, float sz) {
  return Mat4(sx, 0, 0, 0,
              0, sy, 0, 0,
              0, 0, sz, 0,
              0, 0, 0, 1);
}

Mat4 MatrixRotationX(float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  return Mat4(1, 0, 0, 0,
              0, c, s, 0,
              0, -s, c, 0,
              0, 0, 0, 1);
}

Mat4 MatrixRotationY(float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  return Mat4(c, 0, -s, 0,
              0, 1, 0, 0,
              s, 0, c, 0,
              0, 0, 0, 1);
}

Mat4 MatrixRotationZ(float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  return Mat4(c, s, 0, 0,
              -s, c, 0, 0,
              0, 0, 1, 0,
              0, 0, 0, 1);
}

Mat4 MatrixRotationAxis(const Vec3& axis, float angle) {
  Vec3 n = Vec3Normalize(axis);
  if (n == Vec3(0.0f)) return Mat4();
  float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
  return Mat4(t * n.x * n.x + c, t * n.x * n.y + s * n.z, t * n.x * n.z - s * n.y, 0,
              t * n.x * n.y - s * n.z, t * n.y * n.y + c, t * n.y * n.z + s * n.x, 0,
              t * n.x * n.z + s * n.y, t * n.y * n.z - s * n.x, t * n.z * n.z + c, 0,
              0, 0, 0, 1);
}

Mat4 MatrixRotationYawPitchRoll(float yaw, float pitch, float roll) {
  return MatrixRotationZ(roll) * MatrixRotationX(pitch) * MatrixRotationY(yaw);
}

Mat4 MatrixLookAtLH(const Vec3& eye, const Vec3& at, const Vec3& up) {
  Vec3 z = Vec3Normalize(at - eye);
  Vec3 x = Vec3Normalize(Vec3Cross(up, z));
  Vec3 y = Vec3Cross(z, x);
  return Mat4(x.x, y.x, z.x, 0,
              x.y, y.y, z.y, 0,
              x.z, y.z, z.z, 0,
              -Vec3Dot(x, eye), -Vec3Dot(y, eye), -Vec3Dot(z, eye), 1);
}

Mat4 MatrixPerspectiveFovLH(float fovY, float aspect, float zNear, float zFar) {
  float yScale = 1.0f / std::tan(fovY * 0.5f);
  float xScale = yScale / aspect;
  float q = zFar / (zFar - zNear);
  return Mat4(xScale, 0, 0, 0,
              0, yScale, 0, 0,
              0, 0, q, 1,
              0, 0, -zNear * q, 0);
}

Mat4 MatrixPerspectiveLH(float width, float height, float zNear, float zFar) {
  float q = zFar / (zFar - zNear);
  return Mat4(2 * zNear / width, 0, 0, 0,
              0, 2 * zNear / height, 0, 0,
              0, 0, q, 1,
              0, 0, -zNear * q, 0);
}

Mat4 MatrixOrthoLH(float width, float height, float zNear, float zFar) {
  return Mat4(2 / width, 0, 0, 0,
              0, 2 / height, 0, 0,
              0, 0, 1 / (zFar - zNear), 0,
              0, 0, zNear / (zNear - zFar), 1);
}

Mat4 MatrixOrthoOffCenterLH(float left, float right, float bottom, float top, float zNear, float zFar) {
  return Mat4(2 / (right - left), 0, 0, 0,
              0, 2 / (top - bottom), 0, 0,
              0, 0, 1 / (zFar - zNear), 0,
              (left + right) / (left - right), (top + bottom) / (bottom - top), zNear / (zNear - zFar), 1);
}

}  // namespace platform::math
