#include "platform/math/Plane.h"

#include "platform/math/Vector.h"

#include <cmath>

namespace platform::math {

Plane PlaneFromPointNormal(const Vec3& point, const Vec3& normal) {
  return {normal.x, normal.y, normal.z, -Vec3Dot(normal, point)};
}

Plane PlaneFromPoints(const Vec3& p1, const Vec3& p2, const Vec3& p3) {
  return PlaneFromPointNormal(p1, Vec3Normalize(Vec3Cross(p2 - p1, p3 - p1)));
}

Plane PlaneNormalize(const Plane& plane) {
  float length = Vec3Length(plane.Normal());
  if (!(length > 0.0f) || !std::isfinite(length)) return {};
  return {plane.a / length, plane.b / length, plane.c / length, plane.d / length};
}

float PlaneDotCoord(const Plane& plane, const Vec3& point) {
  return plane.a * point.x + plane.b * point.y + plane.c * point.z + plane.d;
}

float PlaneDotNormal(const Plane& plane, const Vec3& direction) {
  return plane.a * direction.x + plane.b * direction.y + plane.c * direction.z;
}

}  // namespace platform::math
