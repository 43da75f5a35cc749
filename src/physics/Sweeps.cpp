/*
 * Reduces a segment to a unit direction and a length in the horizontal plane, ignoring height.
 * Each query rebuilds that frame from the end points, so moved end points take effect at once.
 */
#include "physics/Sweeps.h"

#include <cmath>

namespace physics {
namespace {

// A segment's horizontal direction u and length; its normal is (-u.z, 0, u.x).
struct SegmentFrame {
  float ux = 0.0f;
  float uz = 0.0f;
  float length = 0.0f;
};

SegmentFrame FrameOf(const Segment& segment) {
  const float dx = segment.p1.x - segment.p0.x;
  const float dz = segment.p1.z - segment.p0.z;
  const float length = std::sqrt(dx * dx + dz * dz);
  // The negated test also catches NaN; the zero frame yields zero vectors and length 0.
  if (!(length > 0.0f) || !std::isfinite(length)) return {};
  return {dx / length, dz / length, length};
}

}  // namespace

Vec3 Horizontal(const Vec3& v) { return Vec3(v.x, 0.0f, v.z); }

Vec3 SegmentDirection(const Segment& segment) {
  const SegmentFrame frame = FrameOf(segment);
  return Vec3(frame.ux, 0.0f, frame.uz);
}

float SegmentLength(const Segment& segment) { return FrameOf(segment).length; }

Vec3 SegmentNormal(const Segment& segment) {
  const SegmentFrame frame = FrameOf(segment);
  return Vec3(-frame.uz, 0.0f, frame.ux);
}

}  // namespace physics
