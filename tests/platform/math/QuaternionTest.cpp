/*
 * Checks quaternions mainly by turning them into matrices and comparing those with the matrix
 * functions, which serve as the reference. That ties both kinds of rotation to one direction of
 * turning and one order of multiplication, so callers can mix them. Exact comparison is kept for
 * the identity results of degenerate input.
 */
#include "platform/math/Quaternion.h"

#include "platform/math/Matrix.h"
#include "platform/math/Vector.h"
#include "support/MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using namespace platform::math;
using mathexpect::ExpectNear;

constexpr float kPi = std::numbers::pi_v<float>;

// Compares matrices rather than components because q and -q describe the same rotation, and a
// conversion or a slerp may return either.
void ExpectSameRotation(const Quat& expected, const Quat& actual, float eps = 1e-5f) {
  ExpectNear(MatrixRotationQuaternion(expected), MatrixRotationQuaternion(actual), eps);
}

TEST(QuaternionTest, TurnsAsTheAxisRotationOfTheMaths) {
  // The last axis is not of unit length, so both functions have to normalise it to agree.
  const Vec3 axes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 2, -3}};
  for (const Vec3& axis : axes) {
    for (float angle : {0.3f, -1.2f, 2.9f}) {
      ExpectNear(MatrixRotationAxis(axis, angle), MatrixRotationQuaternion(QuaternionRotationAxis(axis, angle)));
    }
  }
  EXPECT_EQ(QuaternionRotationAxis({0, 0, 0}, 1.0f), QuaternionIdentity());
}

TEST(QuaternionTest, MatrixRoundTripsThroughTheQuaternion) {
  // Every branch of the conversion: small and large angles about each axis.
  const Vec3 axes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
  for (const Vec3& axis : axes) {
    // The matrix trace is 1 + 2 cos(angle): about 2.96 at 0.2, but -0.98 at 3.0, where w is near
    // zero and the largest diagonal element has to lead instead.
    for (float angle : {0.2f, 3.0f}) {
      Quat q = QuaternionRotationAxis(axis, angle);
      ExpectSameRotation(q, QuaternionRotationMatrix(MatrixRotationQuaternion(q)));
    }
  }
  // A scale on the rows is divided out.
  Quat q = QuaternionRotationAxis({0, 1, 0}, 0.7f);
  // A scale on the left multiplies whole rows, so their lengths are 2, 3 and 4.
  ExpectSameRotation(q, QuaternionRotationMatrix(MatrixScaling(2, 3, 4) * MatrixRotationQuaternion(q)));
}

TEST(QuaternionTest, ProductAppliesTheLeftRotationFirst) {
  // Turns about different axes don't commute, so a swapped product can't pass.
  Quat a = QuaternionRotationAxis({1, 0, 0}, 0.5f), b = QuaternionRotationAxis({0, 1, 0}, 1.1f);
  ExpectNear(MatrixRotationQuaternion(a) * MatrixRotationQuaternion(b),
             MatrixRotationQuaternion(QuaternionMultiply(a, b)));
}

TEST(QuaternionTest, SlerpTakesTheShorterArcAtAnEvenPace) {
  Quat from = QuaternionIdentity(), to = QuaternionRotationAxis({0, 1, 0}, kPi / 2);
  ExpectSameRotation(QuaternionRotationAxis({0, 1, 0}, kPi / 8), QuaternionSlerp(from, to, 0.25f));
  ExpectSameRotation(to, QuaternionSlerp(from, to, 1.0f));
  // The same rotation with the opposite sign: still a quarter turn, not three quarters.
  Quat negated{-to.x, -to.y, -to.z, -to.w};
  ExpectSameRotation(QuaternionRotationAxis({0, 1, 0}, kPi / 4), QuaternionSlerp(from, negated, 0.5f));
  // Nearly equal ends blend without dividing by a vanishing sine.
  Quat close = QuaternionRotationAxis({0, 1, 0}, 1e-4f);
  // The halfway turn differs from either end by 5e-5, five times the tolerance, so returning an
  // end unblended would fail.
  ExpectSameRotation(QuaternionRotationAxis({0, 1, 0}, 5e-5f), QuaternionSlerp(from, close, 0.5f));
}

TEST(QuaternionTest, ScaleRotateTranslateIsTheProductOfTheThree) {
  Quat q = QuaternionRotationAxis({1, 2, 3}, 0.8f);
  ExpectNear(MatrixScaling(2, 3, 4) * MatrixRotationQuaternion(q) * MatrixTranslation(5, 6, 7),
             MatrixScaleRotateTranslate({2, 3, 4}, q, {5, 6, 7}));
}

TEST(QuaternionTest, ZeroQuaternionNormalisesToIdentity) {
  EXPECT_EQ(QuaternionNormalize(Quat{0, 0, 0, 0}), QuaternionIdentity());
  // The length is 5, giving 3 / 5 and 4 / 5.
  Quat q = QuaternionNormalize(Quat{0, 0, 3, 4});
  EXPECT_FLOAT_EQ(0.6f, q.z);
  EXPECT_FLOAT_EQ(0.8f, q.w);
}

}  // namespace
