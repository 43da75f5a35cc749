#pragma once

#include "platform/math/Types.h"

namespace platform::math {

// A rotation as a unit quaternion (x, y, z the vector part, w the scalar),
// in the old kit's convention: MatrixRotationQuaternion of the quaternion
// for (axis, angle) is MatrixRotationAxis(axis, angle).
struct Quat {
  float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
  bool operator==(const Quat& other) const = default;
};

Quat QuaternionIdentity();
// The rotation about axis (normalised here; a zero axis gives identity) by angle radians.
Quat QuaternionRotationAxis(const Vec3& axis, float angle);
// The rotation part of a matrix without shear (a scale is divided out).
Quat QuaternionRotationMatrix(const Mat4& m);
float QuaternionDot(const Quat& a, const Quat& b);
// The unit quaternion along q; a zero quaternion gives identity.
Quat QuaternionNormalize(const Quat& q);
// a rotated further by b (the rotation of MatrixRotationQuaternion(a) * MatrixRotationQuaternion(b)).
Quat QuaternionMultiply(const Quat& a, const Quat& b);
// Spherical interpolation from a (t = 0) to b (t = 1) along the shorter arc.
Quat QuaternionSlerp(const Quat& a, const Quat& b, float t);

Mat4 MatrixRotationQuaternion(const Quat& q);
// Scale, then rotation, then translation: MatrixScaling * MatrixRotationQuaternion * MatrixTranslation.
Mat4 MatrixScaleRotateTranslate(const Vec3& scale, const Quat& rotation, const Vec3& translation);

}  // namespace platform::math
