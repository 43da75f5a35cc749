#include "platform/math/Vector.h"

#include "platform/math/Matrix.h"

#include <cmath>

namespace platform::math {
namespace {

// Below this length a vector has no usable direction.
constexpr float kMinLength = 1e-30f;

template <typename V>
V NormalizeOrZero(const V& v) {
  float length = glm::length(v);
  if (!(length > kMinLength) || !std::isfinite(length)) return V(0.0f);
  return v / length;
}

}  // namespace

float Vec3Length(const Vec3& v) { return glm::length(v); }
float Vec3LengthSq(const Vec3& v) { return glm::dot(v, v); }
float Vec3Dot(const Vec3& a, const Vec3& b) { return glm::dot(a, b); }
Vec3 Vec3Cross(const Vec3& a, const Vec3& b) { return glm::cross(a, b); }
Vec3 Vec3Normalize(const Vec3& v) { return NormalizeOrZero(v); }
Vec3 Vec3Lerp(const Vec3& a, const Vec3& b, float s) { return a + (b - a) * s; }
Vec3 Vec3Minimize(const Vec3& a, const Vec3& b) { return glm::min(a, b); }
Vec3 Vec3Maximize(const Vec3& a, const Vec3& b) { return glm::max(a, b); }
float Vec2Length(const Vec2& v) { return glm::length(v); }
Vec2 Vec2Normalize(const Vec2& v) { return NormalizeOrZero(v); }
float Vec4Length(const Vec4& v) { return glm::length(v); }
Vec4 Vec4Normalize(const Vec4& v) { return NormalizeOrZero(v); }
Vec4 Vec4Lerp(const Vec4& a, const Vec4& b, float s) { return a + (b - a) * s; }

Vec4 Vec3Transform(const Vec3& v, const Mat4& m) { return Vec4(v, 1.0f) * m; }
Vec4 Vec4Transform(const Vec4& v, const Mat4& m) { return v * m; }

Vec3 Vec3TransformCoord(const Vec3& v, const Mat4& m) {
  Vec4 r = Vec4(v, 1.0f) * m;
  if (r.w == 0.0f) return Vec3(r);
  return Vec3(r) / r.w;
}

Vec3 Vec3TransformNormal(const Vec3& v, const Mat4& m) { return Vec3(Vec4(v, 0.0f) * m); }

Vec3 Vec3CatmullRom(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float s) {
  float s2 = s * s;
  float s3 = s2 * s;
  return 0.5f * (2.0f * p1 + (p2 - p0) * s + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * s2 +
                 (3.0f * p1 - p0 - 3.0f * p2 + p3) * s3);
}

Vec3 Vec3Project(const Vec3& v, const Viewport& viewport, const Mat4& projection, const Mat4& view,
                 const Mat4& world) {
  Vec3 ndc = Vec3TransformCoord(v, world * view * projection);
  return {viewport.x + (1.0f + ndc.x) * 0.5f * viewport.width,
          viewport.y + (1.0f - ndc.y) * 0.5f * viewport.height,
          viewport.minZ + ndc.z * (viewport.maxZ - viewport.minZ)};
}

Vec3 Vec3Unproject(const Vec3& v, const Viewport& viewport, const Mat4& projection, const Mat4& view,
                   const Mat4& world) {
  float depthRange = viewport.maxZ - viewport.minZ;
  if (viewport.width == 0 || viewport.height == 0) return Vec3(0.0f);
  std::optional<Mat4> inverse = MatrixInverse(world * view * projection);
  if (!inverse) return Vec3(0.0f);
  Vec3 ndc{(v.x - viewport.x) * 2.0f / viewport.width - 1.0f,
           1.0f - (v.y - viewport.y) * 2.0f / viewport.height,
           depthRange == 0.0f ? 0.0f : (v.z - viewport.minZ) / depthRange};
  return Vec3TransformCoord(ndc, *inverse);
}

}  // namespace platform::math
