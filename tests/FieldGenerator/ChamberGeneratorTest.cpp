/*
 * Checks the geometry of chambers shaped as regular prisms: a floor fan, a ceiling fan and a ring
 * of wall quads. Each test passes a radius, a height and a number of sides to Generate and looks
 * the result up by the name it returns. The floor lies at height 0 around the origin, and a door
 * takes up one whole side, so its measures follow from the polygon.
 */
#include "FieldGenerator/ChamberGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

struct DoorCase {
  float radius;
  int32_t sides;
  // Half the angle one side spans, 180 / sides: 15 for twelve sides, 7.5 for 24.
  double halfAngleDegrees;
};

}  // namespace

TEST(ChamberGenerator, DoorMeasures) {
  const DoorCase cases[] = {{40.0f, 12, 15.0}, {60.0f, 24, 7.5}, {20.0f, 4, 45.0}};
  ChamberGenerator generator(nullptr);
  for (const DoorCase& c : cases) {
    const ChamberGeometry* chamber = generator.Find(generator.Generate(c.radius, 30.0f, c.sides));
    // The width is the side's chord and the distance runs from the centre to the side's middle.
    // For radius 40 and twelve sides that is about 20.71 and 38.64.
    EXPECT_NEAR(chamber->doorWidth, 2.0 * c.radius * std::sin(c.halfAngleDegrees * kDegree), 1e-4) << c.sides;
    EXPECT_NEAR(chamber->doorDistance, c.radius * std::cos(c.halfAngleDegrees * kDegree), 1e-4) << c.sides;
  }
  // The boss chamber: about 15.66 wide.
  EXPECT_NEAR(generator.Find(generator.Generate(60.0f, 40.0f, 24))->doorWidth, 15.66f, 0.005f);
}

TEST(ChamberGenerator, TwelveSidesCounts) {
  ChamberGenerator generator(nullptr);
  const ChamberGeometry* chamber = generator.Find(generator.Generate(40.0f, 30.0f, 12));
  // The centre plus 13 rim vertices, since the first corner is repeated to close the ring. The
  // wall has a bottom and a top vertex for each of the 13 corners, 26 in all.
  EXPECT_EQ(chamber->parts[CHAMBER_FLOOR].vertices.size(), 14u);
  EXPECT_EQ(chamber->parts[CHAMBER_FLOOR].TriangleCount(), 12u);
  EXPECT_EQ(chamber->parts[CHAMBER_CEILING].vertices.size(), 14u);
  EXPECT_EQ(chamber->parts[CHAMBER_CEILING].TriangleCount(), 12u);
  EXPECT_EQ(chamber->parts[CHAMBER_WALL].vertices.size(), 26u);
  EXPECT_EQ(chamber->parts[CHAMBER_WALL].TriangleCount(), 24u);
  // Fans (k + 1, 0, k); the wall's quad j is (j, j + 1, j + 2), (j + 2, j + 1, j + 3).
  const auto& fan = chamber->parts[CHAMBER_FLOOR].indices;
  EXPECT_EQ(std::vector<uint16_t>(fan.begin(), fan.begin() + 3), (std::vector<uint16_t>{2, 0, 1}));
  EXPECT_EQ(std::vector<uint16_t>(fan.end() - 3, fan.end()), (std::vector<uint16_t>{13, 0, 12}));
  const auto& wall = chamber->parts[CHAMBER_WALL].indices;
  // The last quad starts at j = 22, because j advances by two vertices for each side.
  EXPECT_EQ(std::vector<uint16_t>(wall.end() - 6, wall.end()), (std::vector<uint16_t>{22, 23, 24, 24, 23, 25}));
}

// Side k runs from rim vertex k to k + 1; the sides 1, 4, 7 and 10 of twelve
// are centred on +x, +z, -x and -z.
TEST(ChamberGenerator, DoorSidesFaceTheFourDirections) {
  ChamberGenerator generator(nullptr);
  const ChamberGeometry* chamber = generator.Find(generator.Generate(40.0f, 30.0f, 12));
  const auto& rim = chamber->parts[CHAMBER_FLOOR].vertices;
  const float expected[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  for (int d = 0; d < 4; ++d) {
    // Rim vertices start at index 1, after the centre. Doors are a quarter of the sides apart, so
    // k is 1, 4, 7 and 10.
    const int k = 1 + d * 12 / 4;
    const platform::math::Vec3 middle = (rim[k].position + rim[k + 1].position) * 0.5f;
    EXPECT_NEAR(middle.x, expected[d][0] * chamber->doorDistance, 1e-3f) << d;
    EXPECT_NEAR(middle.z, expected[d][1] * chamber->doorDistance, 1e-3f) << d;
  }
  // Rim vertex 1 lies half a side before +x, which is what centres side 1 on that axis.
  EXPECT_NEAR(std::atan2(rim[1].position.z, rim[1].position.x), -15.0 * kDegree, 1e-5);
}

TEST(ChamberGenerator, VerticesAndTextureCoordinates) {
  ChamberGenerator generator(nullptr);
  const ChamberGeometry* chamber = generator.Find(generator.Generate(10.0f, 5.0f, 8));
  const auto& floor = chamber->parts[CHAMBER_FLOOR].vertices;
  const auto& ceiling = chamber->parts[CHAMBER_CEILING].vertices;
  const auto& wall = chamber->parts[CHAMBER_WALL].vertices;
  EXPECT_EQ(floor[0].position, platform::math::Vec3(0.0f));
  EXPECT_EQ(ceiling[0].position, platform::math::Vec3(0.0f, 5.0f, 0.0f));
  EXPECT_EQ(floor[2].uv0, platform::math::Vec2(1.0f, 0.0f));
  EXPECT_EQ(floor[3].uv1, platform::math::Vec2(0.0f, 1.0f));
  // Wall vertex 2 (k - 1) is the bottom of corner k, the next one its top.
  EXPECT_EQ(wall[4].position.y, 0.0f);
  EXPECT_EQ(wall[5].position.y, 5.0f);
  // Wall vertex 4 belongs to corner 3, as 2 * (3 - 1) = 4, and the second coordinate is that
  // corner number.
  EXPECT_EQ(wall[4].uv0, platform::math::Vec2(0.0f, 3.0f));
  EXPECT_EQ(wall[5].uv0, platform::math::Vec2(1.0f, 3.0f));
  EXPECT_EQ(wall[5].uv1, platform::math::Vec2(1.0f, 1.0f));
  EXPECT_NEAR(wall[16].position.x, wall[0].position.x, 1e-4f);  // the last corner repeats the first
  EXPECT_NEAR(wall[16].position.z, wall[0].position.z, 1e-4f);
}
