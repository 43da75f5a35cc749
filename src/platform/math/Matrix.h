#pragma once

#include "platform/math/Types.h"

#include <optional>

namespace platform::math {

Mat4 MatrixIdentity();
// a then b (row vectors): the same as a * b.
Mat4 MatrixMultiply(const Mat4& a, const Mat4& b);
Mat4 MatrixTranspose(const Mat4& m);
float MatrixDeterminant(const Mat4& m);
// Empty when m is singular (determinant 0). The determinant is stored when asked for.
std::optional<Mat4> MatrixInverse(const Mat4& m, float* determinant = nullptr);

Mat4 MatrixTranslation(float x, float y, float z);
Mat4 MatrixScaling(float sx, float sy, float sz);
// Rotations in radians; positive angles turn clockwise looking along the axis
// toward the origin, as in a left-handed system.
Mat4 MatrixRotationX(float angle);
Mat4 MatrixRotationY(float angle);
Mat4 MatrixRotationZ(float angle);
// Rotation about an arbitrary axis (normalised here; a zero axis gives identity).
Mat4 MatrixRotationAxis(const Vec3& axis, float angle);
// Roll about z first, then pitch about x, then yaw about y.
Mat4 MatrixRotationYawPitchRoll(float yaw, float pitch, float roll);

// Left-handed view looking from eye toward at.
Mat4 MatrixLookAtLH(const Vec3& eye, const Vec3& at, const Vec3& up);
// Left-handed perspective: vertical field of view in radians, aspect = width / height.
// Depth z = zNear maps to 0 and z = zFar to 1.
Mat4 MatrixPerspectiveFovLH(float fovY, float aspect, float zNear, float zFar);
// Left-handed perspective from the view volume's width and height at the near plane.
Mat4 MatrixPerspectiveLH(float width, float height, float zNear, float zFar);
// Left-handed orthographic projections; depth zNear..zFar maps to 0..1.
Mat4 MatrixOrthoLH(float width, float height, float zNear, float zFar);
Mat4 MatrixOrthoOffCenterLH(float left, float right, float bottom, float top, float zNear, float zFar);

}  // namespace platform::math
