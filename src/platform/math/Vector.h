#pragma once

#include "platform/math/Types.h"

namespace platform::math {

float Vec3Length(const Vec3& v);
float Vec3LengthSq(const Vec3& v);
float Vec3Dot(const Vec3& a, const Vec3& b);
Vec3 Vec3Cross(const Vec3& a, const Vec3& b);
// The unit vector along v; a zero vector (or one too short to divide by)
// gives the zero vector, never NaN.
Vec3 Vec3Normalize(const Vec3& v);
Vec3 Vec3Lerp(const Vec3& a, const Vec3& b, float s);
Vec3 Vec3Minimize(const Vec3& a, const Vec3& b);
Vec3 Vec3Maximize(const Vec3& a, const Vec3& b);
float Vec2Length(const Vec2& v);
Vec2 Vec2Normalize(const Vec2& v);
float Vec4Length(const Vec4& v);
Vec4 Vec4Normalize(const Vec4& v);
Vec4 Vec4Lerp(const Vec4& a, const Vec4& b, float s);

// (x, y, z, 1) * m, divided by the resulting w. A w of 0 (a point at infinity)
// leaves x, y, z undivided instead of producing infinities.
Vec3 Vec3TransformCoord(const Vec3& v, const Mat4& m);
// (x, y, z, 0) * m: directions and normals, no translation.
Vec3 Vec3TransformNormal(const Vec3& v, const Mat4& m);
// (x, y, z, 1) * m with w kept.
Vec4 Vec3Transform(const Vec3& v, const Mat4& m);
Vec4 Vec4Transform(const Vec4& v, const Mat4& m);

// The Catmull-Rom spline through p1 (s = 0) and p2 (s = 1), shaped by p0 and p3.
Vec3 Vec3CatmullRom(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float s);

// World point to viewport: x, y in pixels (y down), z in minZ..maxZ.
Vec3 Vec3Project(const Vec3& v, const Viewport& viewport, const Mat4& projection, const Mat4& view,
                 const Mat4& world);
// The inverse of Vec3Project. A singular world * view * projection or an empty
// viewport gives the zero vector.
Vec3 Vec3Unproject(const Vec3& v, const Viewport& viewport, const Mat4& projection, const Mat4& view,
                   const Mat4& world);

}  // namespace platform::math
