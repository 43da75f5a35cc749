/*
 * Checks hallways made of three strips, a floor and two walls, built along a wobbling centre line
 * in either the x or the z direction. Each sample of that line adds two vertices to every strip,
 * so vertices 2i and 2i + 1 belong to sample i, and this numbering carries most of the checks. The
 * wobble is random, so the tests compare parts with each other or use the end samples, where the
 * offset is 0. The bend mode changes only the heights.
 */
#include "FieldGenerator/HallwayGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Fixes the wall height at 3 and the last three arguments, so tests vary only the count, bend,
// direction and width.
HallwayGeometry* Make(HallwayGenerator& generator, int32_t segments, int32_t bend, bool alongZ, float width = 15.0f) {
  return generator.Find(generator.Generate(segments, 3.0f, width, bend, alongZ, 1.0f, 2, 0.8f));
}

std::vector<float> FloorHeights(const HallwayGeometry& hallway) {
  std::vector<float> heights;
  const auto& floor = hallway.parts[HALLWAY_FLOOR].vertices;
  // Steps by two to take one floor vertex per sample, the one on wall A's side.
  for (size_t i = 0; i < floor.size(); i += 2) heights.push_back(floor[i].position.y);
  return heights;
}

}  // namespace

TEST(HallwayGenerator, ThirtySegments) {
  HallwayGenerator generator(nullptr);
  for (bool alongZ : {false, true}) {
    const HallwayGeometry* hallway = Make(generator, 30, BEND_FLAT, alongZ);
    for (const WorldPart& part : hallway->parts) {
      // The segment count is really the number of samples: 30 give 60 vertices but only 29 quads,
      // so 58 triangles. The length is still 30.
      EXPECT_EQ(part.vertices.size(), 60u);
      EXPECT_EQ(part.TriangleCount(), 58u);
    }
    ASSERT_EQ(hallway->centreLine.size(), 30u);
    EXPECT_EQ(hallway->centreLine.front(), platform::math::Vec2(0.0f, 0.0f));
    const platform::math::Vec2 end = alongZ ? platform::math::Vec2(0.0f, 30.0f) : platform::math::Vec2(30.0f, 0.0f);
    EXPECT_EQ(hallway->centreLine.back(), end);
    EXPECT_FLOAT_EQ(hallway->Length(), 30.0f);
  }
}

// The centre line wobbles 0.5 to 2.5 to the low side between its ends and
// steps evenly along the hallway.
TEST(HallwayGenerator, CentreLineWobblesInsideItsBand) {
  HallwayGenerator generator(nullptr);
  const HallwayGeometry* hallway = Make(generator, 40, BEND_FLAT, false);
  // Skips both ends, which have no offset. Forty samples leave 39 gaps over a length of 40, so the
  // step is 40 / 39, about 1.026.
  for (size_t i = 1; i + 1 < hallway->centreLine.size(); ++i) {
    const platform::math::Vec2& sample = hallway->centreLine[i];
    EXPECT_NEAR(sample.x, static_cast<float>(i) * 40.0f / 39.0f, 1e-3f);
    EXPECT_LE(sample.y, 0.0f);
    EXPECT_GE(sample.y, -2.5f);
  }
}

TEST(HallwayGenerator, RampUpRisesEverySecondSample) {
  HallwayGenerator generator(nullptr);
  const HallwayGeometry* hallway = Make(generator, 30, BEND_RAMP_UP, false);
  std::vector<float> expected;
  // Integer division is intended: the heights run 0, 0, 1, 1 and so on up to 14, 14, and the last
  // one is the rise.
  for (int i = 0; i < 30; ++i) expected.push_back(static_cast<float>(i / 2));
  EXPECT_EQ(FloorHeights(*hallway), expected);
  EXPECT_FLOAT_EQ(hallway->Rise(), 14.0f);
  const HallwayGeometry* down = Make(generator, 30, BEND_RAMP_DOWN, true);
  EXPECT_FLOAT_EQ(FloorHeights(*down).back(), -14.0f);
  EXPECT_FLOAT_EQ(down->Rise(), -14.0f);
}

TEST(HallwayGenerator, ArchIsLevelAtTheEndsAndHighInTheMiddle) {
  HallwayGenerator generator(nullptr);
  const HallwayGeometry* hallway = Make(generator, 30, BEND_ARCH, false);
  const std::vector<float> heights = FloorHeights(*hallway);
  EXPECT_FLOAT_EQ(heights.front(), 0.0f);
  EXPECT_NEAR(heights.back(), 0.0f, 1e-5f);
  // The peak is the length divided by 7.5, here 4. With an even number of samples none falls
  // exactly on the middle, hence the wide tolerance.
  EXPECT_NEAR(*std::max_element(heights.begin(), heights.end()), 30.0f / 7.5f, 0.01f);
  EXPECT_FLOAT_EQ(hallway->Rise(), 0.0f);
}

// Wall A follows the centre line, wall B mirrors it across the width; the
// floor joins their bottoms. At both ends the offset is 0, so wall B lies at
// the width exactly.
TEST(HallwayGenerator, WallsAndFloor) {
  HallwayGenerator generator(nullptr);
  for (bool alongZ : {false, true}) {
    const HallwayGeometry* hallway = Make(generator, 30, BEND_FLAT, alongZ, 12.0f);
    const auto& floor = hallway->parts[HALLWAY_FLOOR].vertices;
    const auto& wallA = hallway->parts[HALLWAY_WALL_A].vertices;
    const auto& wallB = hallway->parts[HALLWAY_WALL_B].vertices;
    for (size_t i : {size_t{0}, size_t{29}}) {
      // Picks the axis across the hallway: x when it runs along z, otherwise z.
      const auto sideways = [&](const platform::math::Vec3& p) { return alongZ ? p.x : p.z; };
      EXPECT_FLOAT_EQ(sideways(wallB[2 * i].position), 12.0f);
      EXPECT_FLOAT_EQ(sideways(wallA[2 * i].position), 0.0f);
    }
    for (size_t i = 0; i < 30; ++i) {
      EXPECT_EQ(wallA[2 * i].position.y, 3.0f);  // top, then bottom
      EXPECT_EQ(wallA[2 * i + 1].position.y, 0.0f);
      EXPECT_EQ(wallB[2 * i].position.y, 0.0f);  // bottom, then top
      EXPECT_EQ(wallB[2 * i + 1].position.y, 3.0f);
      // The walls store top and bottom in opposite order, so the floor takes the odd vertex of
      // wall A but the even one of wall B.
      EXPECT_EQ(floor[2 * i].position, wallA[2 * i + 1].position);
      EXPECT_EQ(floor[2 * i + 1].position, wallB[2 * i].position);
      EXPECT_EQ(floor[2 * i].uv1, floor[2 * i].uv0);
      EXPECT_EQ(wallA[2 * i].uv1, platform::math::Vec2(0.0f));
    }
    // Floor vertices 6 and 7 both belong to sample 3 and lie equally far along, so one gives the
    // expected coordinate of the other. The two texture axes swap with the direction.
    const float along = alongZ ? floor[6].position.z : floor[6].position.x;
    const platform::math::Vec2 uv = alongZ ? platform::math::Vec2(1.0f, along) : platform::math::Vec2(along, 1.0f);
    EXPECT_EQ(floor[7].uv0, uv);
  }
}

TEST(HallwayGenerator, IndexPattern) {
  HallwayGenerator generator(nullptr);
  const HallwayGeometry* hallway = Make(generator, 4, BEND_FLAT, false);
  // Four samples make three quads of six indices. The floor splits each quad along the diagonal
  // 1-2, wall A along 0-3.
  EXPECT_EQ(hallway->parts[HALLWAY_FLOOR].indices,
            (std::vector<uint16_t>{0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5, 4, 5, 6, 6, 5, 7}));
  EXPECT_EQ(hallway->parts[HALLWAY_WALL_A].indices,
            (std::vector<uint16_t>{0, 1, 3, 2, 0, 3, 2, 3, 5, 4, 2, 5, 4, 5, 7, 6, 4, 7}));
}

TEST(HallwayGenerator, SegmentCountsBelowTwoMakeOneQuad) {
  HallwayGenerator generator(nullptr);
  const HallwayGeometry* hallway = Make(generator, 0, BEND_ARCH, false);
  // Two is the smallest count that forms a quad, and it keeps the step's divisor, samples minus
  // one, above zero.
  EXPECT_EQ(hallway->segments, 2);
  EXPECT_EQ(hallway->parts[HALLWAY_FLOOR].TriangleCount(), 2u);
  EXPECT_EQ(hallway->centreLine.size(), 2u);
}
