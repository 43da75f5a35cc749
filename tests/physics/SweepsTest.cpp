/*
 * Checks the plane geometry of segments and the two sweep functions on their own, without rooms or
 * a manager. SweepSphereSegment gives the time in seconds at which a moving sphere first touches a
 * segment, working in x and z only. SweepSpheres takes height into account and merely answers 0
 * for a contact within the frame. Both give -1 when there is none, so a caller must compare with
 * zero before using the result as a time.
 */
#include "physics/Sweeps.h"

#include <gtest/gtest.h>

namespace {

using physics::Segment;
using physics::Sphere;
using physics::Vec3;

// A wall along x from the origin, its front (normal) toward +z.
const Segment kWall{{0, 0, 0}, {10, 0, 0}};

// The quarter turn takes (x, z) to (-z, x), so swapping a segment's end points flips its front.
// The ramp's length is 4, the distance along z; counting its rise of 5 would give about 6.4.
TEST(SegmentFrame, NormalIsTheDirectionTurnedAQuarterTurn) {
  EXPECT_EQ(physics::SegmentDirection(kWall), Vec3(1, 0, 0));
  EXPECT_EQ(physics::SegmentNormal(kWall), Vec3(0, 0, 1));
  // Height differences don't tilt either.
  const Segment ramp{{0, 0, 0}, {0, 5, 4}};
  EXPECT_EQ(physics::SegmentDirection(ramp), Vec3(0, 0, 1));
  EXPECT_EQ(physics::SegmentNormal(ramp), Vec3(-1, 0, 0));
  EXPECT_FLOAT_EQ(physics::SegmentLength(ramp), 4.0f);
}

struct SweepCase {
  const char* name;
  Vec3 center;
  Vec3 velocity;
  float dt;
  float time;  // -1: no contact
};

class SweepSphereSegmentTest : public ::testing::TestWithParam<SweepCase> {};

TEST_P(SweepSphereSegmentTest, Time) {
  const SweepCase& c = GetParam();
  const physics::SegmentContact hit = physics::SweepSphereSegment({c.center, 1.0f}, c.velocity, kWall, c.dt);
  EXPECT_NEAR(hit.time, c.time, 1e-5f);
  if (c.time >= 0.0f) {
    // The reported point is where the sphere's centre is at contact, not the spot on the wall: in
    // reaches_mid_frame z is 3 - 4 * 0.5 = 1, one radius away from the wall at z = 0.
    const Vec3 expected = c.center + c.velocity * c.time;
    EXPECT_NEAR(hit.point.z, expected.z, 1e-4f);
  }
}

// The time is the distance to go over the speed: (3 - 1) / 4 = 0.5, and (5 - 1) / 10 = 0.4 s in
// the two-second frame, where a fraction would be 0.2. Touching counts from behind as well, so the
// one-sidedness of walls is not decided here. ends_onto_the_segment has its centre at x = -1 when
// it reaches the wall's line, short of the start, and is still a hit.
INSTANTIATE_TEST_SUITE_P(
    Cases, SweepSphereSegmentTest,
    ::testing::Values(SweepCase{"reaches_mid_frame", {5, 0, 3}, {0, 0, -4}, 1.0f, 0.5f},
                      SweepCase{"stops_short", {5, 0, 3}, {0, 0, -1}, 1.0f, -1.0f},
                      SweepCase{"already_touching", {5, 0, 0.5f}, {0, 0, 0}, 1.0f, 0.0f},
                      SweepCase{"touching_from_behind", {5, 0, -0.5f}, {0, 0, 3}, 1.0f, 0.0f},
                      SweepCase{"passes_through_in_one_frame", {5, 0, 3}, {0, 0, -10}, 1.0f, 0.2f},
                      SweepCase{"long_frame_time_in_seconds", {5, 0, 5}, {0, 0, -10}, 2.0f, 0.4f},
                      SweepCase{"beyond_the_end_no_cap", {11.5f, 0, 3}, {0, 0, -10}, 1.0f, -1.0f},
                      SweepCase{"before_the_start_no_cap", {-1.5f, 0, 3}, {0, 0, -10}, 1.0f, -1.0f},
                      SweepCase{"ends_onto_the_segment", {-3, 0, 3}, {6, 0, -6}, 1.0f, 1.0f / 3.0f},
                      SweepCase{"height_ignored", {5, 40, 3}, {0, -9, -4}, 1.0f, 0.5f},
                      SweepCase{"paused_frame", {5, 0, 3}, {0, 0, -4}, 0.0f, -1.0f}),
    [](const auto& info) { return std::string(info.param.name); });

struct SpheresCase {
  const char* name;
  Vec3 centerB;
  Vec3 velocityA;
  Vec3 velocityB;
  float result;
};

class SweepSpheresTest : public ::testing::TestWithParam<SpheresCase> {};

// A at the origin with radius 1, B with radius 1; one second.
TEST_P(SweepSpheresTest, Result) {
  const SpheresCase& c = GetParam();
  EXPECT_EQ(physics::SweepSpheres({{0, 0, 0}, 1.0f}, c.velocityA, {c.centerB, 1.0f}, c.velocityB, 1.0f), c.result);
}

// What counts is the gap against the closing distance. head_on_meeting has a gap of 6 - 2 = 4 and
// closes 2 + 2 = 4, so just touching at the end is a contact; head_on_short has 8 to close.
// Spheres that touch at the start give 0 even while moving apart. same_way_catching_up closes 5 -
// 2 = 3 over a gap of 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, SweepSpheresTest,
    ::testing::Values(SpheresCase{"overlapping", {1, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0.0f},
                      SpheresCase{"touching", {2, 0, 0}, {-5, 0, 0}, {5, 0, 0}, 0.0f},
                      SpheresCase{"apart_and_still", {5, 0, 0}, {0, 0, 0}, {0, 0, 0}, -1.0f},
                      SpheresCase{"a_still_b_arrives", {5, 0, 0}, {0, 0, 0}, {-4, 0, 0}, 0.0f},
                      SpheresCase{"a_still_b_leaves", {5, 0, 0}, {0, 0, 0}, {4, 0, 0}, -1.0f},
                      SpheresCase{"b_still_a_arrives", {5, 0, 0}, {4, 0, 0}, {0, 0, 0}, 0.0f},
                      SpheresCase{"b_still_a_leaves", {5, 0, 0}, {-4, 0, 0}, {0, 0, 0}, -1.0f},
                      SpheresCase{"head_on_meeting", {6, 0, 0}, {2, 0, 0}, {-2, 0, 0}, 0.0f},
                      SpheresCase{"head_on_short", {10, 0, 0}, {2, 0, 0}, {-2, 0, 0}, -1.0f},
                      SpheresCase{"opposed_moving_apart", {3, 0, 0}, {-2, 0, 0}, {2, 0, 0}, -1.0f},
                      SpheresCase{"same_way_catching_up", {4, 0, 0}, {5, 0, 0}, {2, 0, 0}, 0.0f},
                      SpheresCase{"height_counts", {0, 5, 0}, {0, 0, 0}, {0, 0, 0}, -1.0f}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
