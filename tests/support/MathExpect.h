/*
 * Lets a test compare vectors or matrices with one call whatever their type, naming the entry that
 * differs for a Vec4 or a matrix. EXPECT_NEAR is not fatal, so one call reports every entry that
 * is off.
 */
#pragma once

// Expectations on vectors and matrices, entry by entry within a tolerance.

#include "platform/math/Types.h"

#include <gtest/gtest.h>

#include <cmath>

namespace mathexpect {

constexpr float kEps = 1e-5f;

inline void ExpectNear(const platform::math::Vec3& expected, const platform::math::Vec3& actual,
                       float eps = kEps) {
  EXPECT_NEAR(expected.x, actual.x, eps);
  EXPECT_NEAR(expected.y, actual.y, eps);
  EXPECT_NEAR(expected.z, actual.z, eps);
}

inline void ExpectNear(const platform::math::Vec4& expected, const platform::math::Vec4& actual,
                       float eps = kEps) {
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(expected[i], actual[i], eps) << "entry " << i;
}

inline void ExpectNear(const platform::math::Mat4& expected, const platform::math::Mat4& actual,
                       float eps = kEps) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(expected(r, c), actual(r, c), eps) << "row " << r << " col " << c;
}

// Stops at the first NaN or infinity among the 16 stored entries; huge but finite values still
// pass.
inline bool IsFinite(const platform::math::Mat4& m) {
  for (int i = 0; i < 16; ++i)
    if (!std::isfinite(m.Data()[i])) return false;
  return true;
}

}  // namespace mathexpect
