#pragma once

#include "platform/math/Types.h"

namespace platform::math {

// The plane through three points; its normal is (p2 - p1) x (p3 - p1), normalised.
Plane PlaneFromPoints(const Vec3& p1, const Vec3& p2, const Vec3& p3);
// The plane through point with the given normal (used as given).
Plane PlaneFromPointNormal(const Vec3& point, const Vec3& normal);
// Scales the plane so that its normal has unit length; a zero normal gives the zero plane.
Plane PlaneNormalize(const Plane& plane);
// a x + b y + c z + d: the signed distance for a normalised plane.
float PlaneDotCoord(const Plane& plane, const Vec3& point);
// a x + b y + c z.
float PlaneDotNormal(const Plane& plane, const Vec3& direction);

}  // namespace platform::math
