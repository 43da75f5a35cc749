/*
 * Turns control points into curve samples at even parameter steps. BSplineSample checks the input
 * and builds the knots once, then calls BSplinePoint for each step, which weighs the nearby points
 * with the recursive BSplineBlend. The knots must be in ascending order, because BSplinePoint
 * finds its span by binary search.
 */
#include "FieldGenerator/BSpline.h"

#include <algorithm>

using platform::math::Vec2;

std::vector<float> BSplineKnots(int32_t m, int32_t t) {
  std::vector<float> knots(static_cast<size_t>(m + t + 1));
  for (int32_t j = 0; j <= m + t; ++j) {
    // With m = 4 and t = 3 the eight knots are 0 0 0 1 2 3 3 3.
    int32_t knot = j < t ? 0 : (j <= m ? j - t + 1 : m - t + 2);
    knots[static_cast<size_t>(j)] = static_cast<float>(knot);
  }
  return knots;
}

float BSplineBlend(int32_t k, int32_t t, std::span<const float> knots, float u) {
  const auto K = [&](int32_t j) { return knots[static_cast<size_t>(j)]; };
  // The span is half-open, so a u on an inner knot counts for one span only, and the last knot
  // belongs to none.
  if (t == 1) return (K(k) <= u && u < K(k + 1)) ? 1.0f : 0.0f;
  float value = 0.0f;
  const float rising = K(k + t - 1) - K(k);
  if (rising != 0.0f) value = (u - K(k)) / rising * BSplineBlend(k, t - 1, knots, u);
  const float falling = K(k + t) - K(k + 1);
  if (falling != 0.0f) value = value + (K(k + t) - u) / falling * BSplineBlend(k + 1, t - 1, knots, u);
  return value;
}

Vec2 BSplinePoint(std::span<const Vec2> points, int32_t t, std::span<const float> knots, float u) {
  // N(k, t) is 0 outside [knots[k], knots[k + t]), so only the t points
  // before the knot span holding u weigh in; adding the others' zero terms
  // would change nothing.
  const auto span = static_cast<size_t>(std::upper_bound(knots.begin(), knots.end(), u) - knots.begin());
  const size_t first = span > static_cast<size_t>(t) ? span - static_cast<size_t>(t) : 0;
  // With the knots 0 0 0 1 2 3 3 3 and u = 1.5, span is 4 and points 1 to 3 are summed. The cap
  // keeps k inside points, and k + t inside knots.
  const size_t end = std::min(span, points.size());
  Vec2 sum(0.0f);
  for (size_t k = first; k < end; ++k) {
    if (!(knots[k] <= u && u < knots[k + static_cast<size_t>(t)])) continue;
    const float weight = BSplineBlend(static_cast<int32_t>(k), t, knots, u);
    sum.x = sum.x + weight * points[k].x;
    sum.y = sum.y + weight * points[k].y;
  }
  return sum;
}

std::vector<Vec2> BSplineSample(std::span<const Vec2> points, int32_t t, int32_t count) {
  const auto m = static_cast<int32_t>(points.size()) - 1;
  if (m < 1 || t < 1 || t > m + 1 || count < 2) return {};
  const std::vector<float> knots = BSplineKnots(m, t);
  const float step = static_cast<float>(m - t + 2) / static_cast<float>(count - 1);
  std::vector<Vec2> samples;
  samples.reserve(static_cast<size_t>(count));
  float u = 0.0f;
  for (int32_t i = 0; i < count - 1; ++i) {
    samples.push_back(BSplinePoint(points, t, knots, u));
    u = u + step;
  }
  // At u = m - t + 2 each blend is 0 and BSplinePoint would return the zero vector, so the end
  // point is stored directly.
  samples.push_back(points.back());
  return samples;
}
