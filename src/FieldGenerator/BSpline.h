#pragma once

#include "platform/math/Types.h"

#include <cstdint>
#include <span>
#include <vector>

// A clamped uniform B-spline over control points P[0..m] of order t,
// evaluated with the Cox-de Boor recursion in single precision.

// m + t + 1 knots: 0 for j < t, j - t + 1 up to j = m, then m - t + 2.
std::vector<float> BSplineKnots(int32_t m, int32_t t);
// The blending function N(k, t) at u; a term whose denominator is 0 counts as 0.
float BSplineBlend(int32_t k, int32_t t, std::span<const float> knots, float u);
// The point at u: the sum of N(k, t)(u) P[k].
platform::math::Vec2 BSplinePoint(std::span<const platform::math::Vec2> points, int32_t t, std::span<const float> knots,
                                  float u);
// count samples: u steps evenly by (m - t + 2) / (count - 1) from 0, the
// last sample being P[m] itself. Needs at least two points, 1 <= t <= m + 1
// and count >= 2 (otherwise: no samples).
std::vector<platform::math::Vec2> BSplineSample(std::span<const platform::math::Vec2> points, int32_t t, int32_t count);
