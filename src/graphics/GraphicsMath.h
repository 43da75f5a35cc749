#pragma once

#include "platform/math/Types.h"

#include <array>

class Camera;

// Matrix, frustum, projection and colour helpers shared by rendering, the
// effects and the script bindings. Matrices are for row vectors (v * M, the
// translation in the last row).

// 1 when x is greater than 0, else -1 (0 and NaN give -1).
float FloatSign(float x);

// Diagonal (sx, sy, sz, 1).
platform::math::Mat4 MakeScaleMatrix(float sx, float sy, float sz);

// The rotation's first three rows scaled by scale.x, .y and .z (fourth
// entries 0), and the position in the last row.
platform::math::Mat4 ComposeTransform(const platform::math::Mat4& rotation, const platform::math::Vec3& scale,
                                      const platform::math::Vec3& position);

// The rotation of a direction: rows (f.x, u.x, r.x, 0), (f.y, u.y, r.y, 0),
// (f.z, u.z, r.z, 0), (0, 0, 0, 1) with f the normalised direction,
// r = f x up and u = r x f (neither normalised, so a direction tilted from
// level gives an r and u shorter by the sine of its angle to up). Up is +y;
// a direction along +y or -y takes +x as up instead, so the matrix stays a
// rotation. A zero direction gives the identity.
platform::math::Mat4 RotationFromDirection(const platform::math::Vec3& direction);

// A screen-space transform: scale by (sx, sy), turn by the angle (negated when
// angleSense is false; positive turns x toward y), then move to (x, y). The
// third row is zero.
platform::math::Mat4 Make2DTransform(float angle, bool angleSense, const platform::math::Vec2& scale,
                                     const platform::math::Vec2& position);

// An RGBA colour (alpha 1) of the hue (radians), saturation and intensity;
// saturation 0 gives grey at the intensity. Channels that leave 0..1 are
// brought back along the hue, one channel each way.
platform::math::Vec4 ColorFromHue(float hue, float saturation, float intensity);

// The six planes of a view volume, normals pointing out: left, right, near,
// far, bottom, top.
using FrustumPlanes = std::array<platform::math::Plane, 6>;

// The planes of the view-projection's volume, each normalised.
FrustumPlanes ExtractFrustumPlanes(const platform::math::Mat4& viewProjection);

// True once the centre lies more than two radii outside one of the planes.
bool IsSphereOutside(const FrustumPlanes& planes, const platform::math::Vec3& centre, float radius);

// A world point to the screen: x and y in pixels, z the depth, through the
// camera's projection and its view with roll and shake.
platform::math::Vec3 ProjectToScreen(Camera& camera, const platform::math::Viewport& viewport,
                                     const platform::math::Vec3& worldPoint);

// A screen point (pixels, depth) back to the world, through the same view and projection.
platform::math::Vec3 Unproject(Camera& camera, const platform::math::Viewport& viewport,
                               const platform::math::Vec3& screenPoint);

// Where the ray from the eye through the point meets the horizontal plane at
// that height: eye + (through - eye) * t with t = (height - eye.y) /
// (through.y - eye.y). A ray that runs parallel to the plane (or a t that is
// not finite) gives the eye.
platform::math::Vec3 RayAtHeight(const platform::math::Vec3& eye, const platform::math::Vec3& through, float height);
