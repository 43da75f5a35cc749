/*
 * Checks B-spline arithmetic in layers: the knot vector, the blend weights read from it, and the
 * curve samples built from both. The number given to BSplineKnots and BSplineBlend counts from the
 * last control point's index, so five points use 4.
 */
#include "FieldGenerator/BSpline.h"

#include <gtest/gtest.h>

#include <vector>

using platform::math::Vec2;

TEST(BSpline, ClampedUniformKnots) {
  // There are 4 + order + 1 knots, and each end value is repeated order times: seven knots for
  // order 2, eight for order 3.
  EXPECT_EQ(BSplineKnots(4, 2), (std::vector<float>{0, 0, 1, 2, 3, 4, 4}));
  EXPECT_EQ(BSplineKnots(4, 3), (std::vector<float>{0, 0, 0, 1, 2, 3, 3, 3}));
}

TEST(BSpline, BlendsOfOrderTwoAreHats) {
  const std::vector<float> knots = BSplineKnots(4, 2);
  EXPECT_FLOAT_EQ(BSplineBlend(0, 2, knots, 0.0f), 1.0f);  // the 0/0 term counts as 0
  EXPECT_FLOAT_EQ(BSplineBlend(1, 2, knots, 0.25f), 0.25f);
  EXPECT_FLOAT_EQ(BSplineBlend(0, 2, knots, 0.25f), 0.75f);
  // Blend 3 rises from knot 2 to knot 3, so 2.5 is halfway up.
  EXPECT_FLOAT_EQ(BSplineBlend(3, 2, knots, 2.5f), 0.5f);
  EXPECT_FLOAT_EQ(BSplineBlend(4, 2, knots, 4.0f), 0.0f);  // the end of the last interval is outside it
}

// Four control intervals sampled four times: u = 0, 4/3, 8/3, then P[4]
// itself; order 2 interpolates linearly between the control points.
TEST(BSpline, OrderTwoSamplesTheControlPolygon) {
  const std::vector<Vec2> points{{0, 0}, {1, 3}, {2, -1}, {3, 5}, {4, 0}};
  const std::vector<Vec2> samples = BSplineSample(points, 2, 4);
  ASSERT_EQ(samples.size(), 4u);
  EXPECT_FLOAT_EQ(samples[0].x, 0.0f);
  EXPECT_FLOAT_EQ(samples[0].y, 0.0f);
  EXPECT_NEAR(samples[1].x, 4.0f / 3.0f, 1e-6f);
  EXPECT_NEAR(samples[1].y, 3.0f + (1.0f / 3.0f) * (-1.0f - 3.0f), 1e-5f);
  EXPECT_NEAR(samples[2].x, 8.0f / 3.0f, 1e-6f);
  EXPECT_NEAR(samples[2].y, -1.0f + (2.0f / 3.0f) * (5.0f + 1.0f), 1e-5f);
  EXPECT_EQ(samples[3], points[4]);
}

TEST(BSpline, RefusesWhatItCannotSample) {
  const std::vector<Vec2> points{{0, 0}, {1, 1}, {2, 0}};
  // A single sample would make the step, 4/3 for four samples above, divide by zero.
  EXPECT_TRUE(BSplineSample(points, 2, 1).empty());
  EXPECT_TRUE(BSplineSample(points, 4, 5).empty());
  EXPECT_TRUE(BSplineSample(std::vector<Vec2>{{0, 0}}, 1, 5).empty());
}
