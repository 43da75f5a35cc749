#pragma once

#include "platform/math/Types.h"

#include <cmath>

// The geometric contact tests of the physics module. Times are seconds
// within the frame; -1 means no contact.
namespace physics {

using platform::math::Vec3;

constexpr float kNoContact = -1.0f;

struct Sphere {
  Vec3 center{0.0f};
  float radius = 1.0f;
};

struct Segment {
  Vec3 p0{0.0f};
  Vec3 p1{0.0f};
};

Vec3 Horizontal(const Vec3& v);
// (p1 - p0) taken horizontally and normalised.
Vec3 SegmentDirection(const Segment& segment);
float SegmentLength(const Segment& segment);
// The direction turned a quarter turn: (p0.z - p1.z, 0, p1.x - p0.x),
// normalised. It points into the room that owns the segment.
Vec3 SegmentNormal(const Segment& segment);

struct SegmentContact {
  float time = kNoContact;
  Vec3 point{0.0f};
};

// The sphere moving by velocity * dt against the segment's line, measured in
// the horizontal plane (y ignored). The ends of
// the segment have no caps, and the approach is measured from the front (the
// normal's side); callers reject approaches from behind.
SegmentContact SweepSphereSegment(const Sphere& sphere, const Vec3& velocity, const Segment& segment, float dt);

// 0 when the spheres (in 3-D) touch now or at the end of the frame, else -1.
// Spheres
// moving apart (one of them still, or both moving) never touch later; two
// spheres approaching each other, head-on included, are tested at the end of
// the frame like any other pair.
float SweepSpheres(const Sphere& a, const Vec3& velocityA, const Sphere& b, const Vec3& velocityB, float dt);


// ---- definitions: inline, as they run for every body pair and every wall
// of the active rooms in every frame ----

namespace detail {
inline float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float LengthSq(const Vec3& v) { return Dot(v, v); }
}  // namespace detail

// A segment without length has no line to touch. Most segments are far from
// the sphere, so that test comes first, on the unscaled normal (-dz, dx).
inline SegmentContact SweepSphereSegment(const Sphere& sphere, const Vec3& velocity, const Segment& segment, float dt) {
  const float dx = segment.p1.x - segment.p0.x;
  const float dz = segment.p1.z - segment.p0.z;
  const float length = std::sqrt(dx * dx + dz * dz);
  if (!(length > 0.0f) || !std::isfinite(length)) return {};
  const float startX = sphere.center.x - segment.p0.x;
  const float startZ = sphere.center.z - segment.p0.z;
  const float endX = startX + velocity.x * dt;
  const float endZ = startZ + velocity.z * dt;

  const float reach = sphere.radius * length;
  const float scaledDa = startZ * dx - startX * dz;
  const float scaledDb = endZ * dx - endX * dz;
  if ((scaledDa > reach && scaledDb > reach) || (scaledDa < -reach && scaledDb < -reach)) return {};

  const float ux = dx / length;
  const float uz = dz / length;
  const float sa = startX * ux + startZ * uz;  // along the segment
  const float sb = endX * ux + endZ * uz;
  if ((sa < 0.0f && sb < 0.0f) || (sa > length && sb > length)) return {};
  const float r = sphere.radius;
  const float da = startZ * ux - startX * uz;  // along the normal
  const float db = endZ * ux - endX * uz;
  if (da >= -r && da <= r) return {0.0f, sphere.center};

  const float f = (da - r) / (da - db);
  return {f * dt, sphere.center + velocity * (f * dt)};
}

inline float SweepSpheres(const Sphere& a, const Vec3& velocityA, const Sphere& b, const Vec3& velocityB, float dt) {
  const float reach = a.radius + b.radius;
  const float reachSq = reach * reach;
  if (detail::LengthSq(b.center - a.center) <= reachSq) return 0.0f;
  // Past here only spheres that touch at the end of the frame can meet.
  const Vec3 gapAtEnd = (b.center + velocityB * dt) - (a.center + velocityA * dt);
  if (detail::LengthSq(gapAtEnd) > reachSq) return kNoContact;

  const Vec3 zero(0.0f);
  if (velocityA == zero && detail::Dot(velocityB, a.center - b.center) < 0.0f) return kNoContact;
  if (velocityB == zero && detail::Dot(velocityA, b.center - a.center) < 0.0f) return kNoContact;
  // Both moving: apart when their relative velocity opens the gap.
  if (detail::Dot(velocityA, velocityB) < 0.0f && detail::Dot(velocityB - velocityA, b.center - a.center) >= 0.0f) {
    return kNoContact;
  }
  return 0.0f;
}

}  // namespace physics
