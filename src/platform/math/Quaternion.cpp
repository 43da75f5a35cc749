#include "platform/math/Quaternion.h"

#include "platform/math/Vector.h"

#include <cmath>

namespace platform::math {

Quat QuaternionIdentity() { return Quat{}; }

Quat QuaternionRotationAxis(const Vec3& axis, float angle) {
  Vec3 n = Vec3Normalize(axis);
  if (n == Vec3(0.0f)) return Quat{};
  float s = std::sin(angle * 0.5f);
  return {n.x * s, n.y * s, n.z * s, std::cos(angle * 0.5f)};
}

Quat QuaternionRotationMatrix(const Mat4& m) {
  // The rows of the upper 3x3 without their lengths.
  Vec3 r0 = Vec3Normalize(Vec3(m(0, 0), m(0, 1), m(0, 2)));
  Vec3 r1 = Vec3Normalize(Vec3(m(1, 0), m(1, 1), m(1, 2)));
  Vec3 r2 = Vec3Normalize(Vec3(m(2, 0), m(2, 1), m(2, 2)));
  float trace = r0.x + r1.y + r2.z;
  Quat q;
  if (trace > 0.0f) {
    float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(r1.z - r2.y) / s, (r2.x - r0.z) / s, (r0.y - r1.x) / s, 0.25f * s};
  } else if (r0.x > r1.y && r0.x > r2.z) {
    float s = std::sqrt(1.0f + r0.x - r1.y - r2.z) * 2.0f;
    q = {0.25f * s, (r0.y + r1.x) / s, (r2.x + r0.z) / s, (r1.z - r2.y) / s};
  } else if (r1.y > r2.z) {
    float s = std::sqrt(1.0f + r1.y - r0.x - r2.z) * 2.0f;
    q = {(r0.y + r1.x) / s, 0.25f * s, (r1.z + r2.y) / s, (r2.x - r0.z) / s};
  } else {
    float s = std::sqrt(1.0f + r2.z - r0.x - r1.y) * 2.0f;
    q = {(r2.x + r0.z) / s, (r1.z + r2.y) / s, 0.25f * s, (r0.y - r1.x) / s};
  }
  return QuaternionNormalize(q);
}

float QuaternionDot(const Quat& a, const Quat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

Quat QuaternionNormalize(const Quat& q) {
  float length = std::sqrt(QuaternionDot(q, q));
  if (!(length > 1e-20f) || !std::isfinite(length)) return Quat{};
  return {q.x / length, q.y / length, q.z / length, q.w / length};
}

Quat QuaternionMultiply(const Quat& a, const Quat& b) {
  // The old kit's order: the product applies a first, then b.
  return {b.w * a.x + b.x * a.w + b.y * a.z - b.z * a.y,
          b.w * a.y - b.x * a.z + b.y * a.w + b.z * a.x,
          b.w * a.z + b.x * a.y - b.y * a.x + b.z * a.w,
          b.w * a.w - b.x * a.x - b.y * a.y - b.z * a.z};
}

Quat QuaternionSlerp(const Quat& a, const Quat& b, float t) {
  float cosine = QuaternionDot(a, b);
  Quat to = b;
  if (cosine < 0.0f) {  // the shorter way round
    cosine = -cosine;
    to = {-b.x, -b.y, -b.z, -b.w};
  }
  float from = 1.0f - t, toWeight = t;
  if (cosine < 0.9999f) {
    float angle = std::acos(cosine);
    float sine = std::sin(angle);
    from = std::sin((1.0f - t) * angle) / sine;
    toWeight = std::sin(t * angle) / sine;
  }
  // Nearly equal rotations fall back to a normalised linear blend.
  return QuaternionNormalize({a.x * from + to.x * toWeight, a.y * from + to.y * toWeight,
                              a.z * from + to.z * toWeight, a.w * from + to.w * toWeight});
}

Mat4 MatrixRotationQuaternion(const Quat& q) {
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  return Mat4(1 - 2 * (yy + zz), 2 * (xy + wz), 2 * (xz - wy), 0,
              2 * (xy - wz), 1 - 2 * (xx + zz), 2 * (yz + wx), 0,
              2 * (xz + wy), 2 * (yz - wx), 1 - 2 * (xx + yy), 0,
              0, 0, 0, 1);
}

Mat4 MatrixScaleRotateTranslate(const Vec3& scale, const Quat& rotation, const Vec3& translation) {
  Mat4 m = MatrixRotationQuaternion(rotation);
  for (int column = 0; column < 3; ++column) {
    m(0, column) *= scale.x;
    m(1, column) *= scale.y;
    m(2, column) *= scale.z;
  }
  m(3, 0) = translation.x;
  m(3, 1) = translation.y;
  m(3, 2) = translation.z;
  return m;
}

}  // namespace platform::math
