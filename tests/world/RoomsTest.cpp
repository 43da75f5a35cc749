/*
 * Checks single fields, chambers and hallways, and the portals between them, against numbers
 * worked out by hand. The fixture's builders generate an object, place it, compute its bounds and
 * keep it until teardown. A test then joins objects through their neighbour slots where it needs a
 * portal, runs the build step under test and compares the resulting walls, links, heights, sockets
 * or mesh indices. Joining comes before building, because a side gets its portal or doorway from
 * the neighbour it holds. Only the last test generates whole worlds instead.
 */
#include "FieldGenerator/ChamberGenerator.h"
#include "FieldGenerator/FieldGenerator.h"
#include "FieldGenerator/HallwayGenerator.h"
#include "physics/Sweeps.h"
#include "support/MathExpect.h"
#include "world/WorldFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace worldtest;
using platform::math::Vec3;

namespace {

// Rooms and hallways made and placed by hand, outside any world's lists.
class RoomsTest : public WorldTest {
 protected:
  // The base fixture goes first because the world is constructed on its Worlds(). The fixed seed
  // makes ground heights and socket jitter repeat from run to run.
  void SetUp() override {
    WorldTest::SetUp();
    SeedBoth(5);
    world = std::make_unique<FCOWWorld>(Worlds());
  }
  void TearDown() override {
    // Objects go before the world they were constructed with, and that world before the base
    // fixture that supplies Worlds().
    objects.clear();
    world.reset();
    WorldTest::TearDown();
  }

  // Places the field's low corner at origin. Bounds come after placing because their centre is in
  // world coordinates: 10 columns of 8 at x = 1 give 1 + 40 = 41. The walls follow the outermost
  // grid points instead, 9 x 8 = 72 from the corner.
  FCOWField& Field(int32_t columns, int32_t rows, float cell, float heightScale, const Vec3& origin) {
    auto field = std::make_unique<FCOWField>(*world);
    field->Generate(columns, rows, cell, heightScale, 0.225f);
    field->Realise();
    field->SetPosition(origin);
    field->ComputeBounds();
    return Keep(std::move(field));
  }
  // Here origin is the middle of the floor, not a corner as for a field or a hallway.
  FCOWChamber& Chamber(float radius, float height, int32_t sides, const Vec3& origin) {
    auto chamber = std::make_unique<FCOWChamber>(*world);
    chamber->Generate(radius, height, sides);
    chamber->SetPosition(origin);
    chamber->ComputeBounds();
    return Keep(std::move(chamber));
  }
  // A segment is one unit long, so 30 segments reach 30 units from the corner at origin, along z
  // when alongZ is set and along x otherwise.
  FCOWHallway& Hallway(int32_t segments, float width, int32_t bend, bool alongZ, const Vec3& origin) {
    auto hallway = std::make_unique<FCOWHallway>(*world);
    hallway->Generate(segments, 3.0f, width, bend, alongZ, 1.0f, 2, 0.8f);
    hallway->SetPosition(origin);
    hallway->ComputeBounds();
    return Keep(std::move(hallway));
  }
  // room's side d holds the link, whose opposite side holds the room.
  static void Join(FCOWObject& room, int32_t d, FCOWObject& link) {
    room.neighbors[d].Hold(&link);
    // Both directions are needed: the room's portal names the link's physics room, and the link's
    // portal names the room's.
    link.neighbors[OppositeDir(d)].Hold(&room);
  }

  std::unique_ptr<FCOWWorld> world;

 private:
  template <typename T>
  T& Keep(std::unique_ptr<T> object) {
    // Taken before the move, which leaves the parameter empty. The vector may regrow later, but
    // that moves only the pointers, so references handed to a test hold until teardown.
    T& kept = *object;
    objects.push_back(std::move(object));
    return kept;
  }
  std::vector<std::unique_ptr<FCOWObject>> objects;
};

// Compares the ends in order, so a segment with its ends swapped fails: the direction tells which
// side the room is on.
void ExpectSegment(const physics::Segment& segment, const Vec3& p0, const Vec3& p1) {
  mathexpect::ExpectNear(p0, segment.p0, 1e-4f);
  mathexpect::ExpectNear(p1, segment.p1, 1e-4f);
}

// Samples the heights along one edge of the grid, from its origin in steps of one unit, relative
// to the base height. Rows are counted along z and columns along x.
std::vector<float> GridLine(const PhysicsRoom& room, bool alongZ) {
  std::vector<float> heights;
  const uint32_t count = alongZ ? room.GetRows() : room.GetColumns();
  for (uint32_t k = 0; k < count; ++k) {
    const float x = room.GetOriginX() + (alongZ ? 0.0f : static_cast<float>(k));
    const float z = room.GetOriginZ() + (alongZ ? static_cast<float>(k) : 0.0f);
    heights.push_back(room.GetHeight(x, z) - room.GetBaseHeight());
  }
  return heights;
}

}  // namespace

// Side 0 with a hallway: a wall up to the hallway, a closed portal into it
// with the hallway's portal ends swapped, a wall after it.
TEST_F(RoomsTest, FieldSideWithAHallwayHasThreeSegments) {
  // The field spans x 10 to 82 and z 20 to 92. The 15-wide hallway meets the east side from z = 40
  // to 55, which leaves walls of 20 and 37 units beside the portal.
  FCOWField& field = Field(10, 10, 8.0f, 0.0f, {10, 2, 20});
  FCOWHallway& hallway = Hallway(30, 15.0f, BEND_FLAT, false, {82, 2, 40});
  Join(field, FCOW_DIR_EAST, hallway);
  // Built before the field, whose expected portal and wall ends are given by the hallway's first
  // portal.
  hallway.BuildCollision();
  field.BuildCollision();
  const PhysicsRoom& room = field.GetPhysicsRoom();
  // Two walls on the east side and one on each other side, listed from east through north and west
  // to south.
  ASSERT_EQ(room.GetWalls().size(), 5u);
  ASSERT_EQ(room.GetLinks().size(), 1u);
  const physics::Segment mouth = hallway.GetPhysicsRoom().GetLinks()[0].segment;
  ExpectSegment(mouth, {82, 2, 55}, {82, 2, 40});
  ExpectSegment(room.GetWalls()[0].segment, {82, 2, 20}, mouth.p1);
  ExpectSegment(room.GetWalls()[1].segment, mouth.p0, {82, 2, 92});
  ExpectSegment(room.GetLinks()[0].segment, mouth.p1, mouth.p0);
  EXPECT_EQ(room.GetLinks()[0].roomB, &hallway.GetPhysicsRoom());
  EXPECT_FALSE(room.GetLinks()[0].open);
  ExpectSegment(room.GetWalls()[2].segment, {82, 2, 92}, {10, 2, 92});
  ExpectSegment(room.GetWalls()[4].segment, {10, 2, 20}, {82, 2, 20});
  mathexpect::ExpectNear({40, 0, 40}, room.GetCenterOffset());
}

TEST_F(RoomsTest, HallwayCollisionAndCentre) {
  // The two portals and two walls form a closed loop: first portal, first wall, second portal,
  // second wall, each starting where the one before ends. The high end is at y = 15, the origin's
  // 1 plus the rise of 14.
  struct Case {
    bool alongZ;
    Vec3 first0, first1, second0, second1, wall10, wall11, wall20, wall21, centre;
  };
  // Origin (5, 1, 7), width 10, 30 segments rising 14.
  const Case cases[] = {
      {true,
       {5, 1, 7},
       {15, 1, 7},
       {15, 15, 37},
       {5, 15, 37},
       {15, 1, 7},
       {15, 15, 37},
       {5, 15, 37},
       {5, 1, 7},
       {5, 0, 15}},
      {false,
       {5, 1, 17},
       {5, 1, 7},
       {35, 15, 7},
       {35, 15, 17},
       {5, 1, 7},
       {35, 15, 7},
       {35, 15, 17},
       {5, 1, 17},
       {15, 0, 5}},
  };
  for (const Case& c : cases) {
    // The fields lie far from the hallway's ends, so the expected portals follow from the
    // hallway's own placement; the fields only decide which room each portal leads to.
    FCOWField& low = Field(7, 7, 8.0f, 0.0f, {-100, 0, -100});
    FCOWField& high = Field(7, 7, 8.0f, 0.0f, {100, 0, 100});
    FCOWHallway& hallway = Hallway(30, 10.0f, BEND_RAMP_UP, c.alongZ, {5, 1, 7});
    Join(low, c.alongZ ? FCOW_DIR_NORTH : FCOW_DIR_EAST, hallway);
    Join(high, c.alongZ ? FCOW_DIR_SOUTH : FCOW_DIR_WEST, hallway);
    hallway.BuildCollision();
    const PhysicsRoom& room = hallway.GetPhysicsRoom();
    ASSERT_EQ(room.GetLinks().size(), 2u);
    ASSERT_EQ(room.GetWalls().size(), 2u);
    ExpectSegment(room.GetLinks()[0].segment, c.first0, c.first1);
    ExpectSegment(room.GetLinks()[1].segment, c.second0, c.second1);
    EXPECT_EQ(room.GetLinks()[0].roomB, &low.GetPhysicsRoom());
    EXPECT_EQ(room.GetLinks()[1].roomB, &high.GetPhysicsRoom());
    ExpectSegment(room.GetWalls()[0].segment, c.wall10, c.wall11);
    ExpectSegment(room.GetWalls()[1].segment, c.wall20, c.wall21);
    mathexpect::ExpectNear(c.centre, room.GetCenterOffset());
  }
}

// 12 sides: the door sides are 1, 4, 7 and 10, facing +x, +z, -x, -z.
TEST_F(RoomsTest, ChamberDoorSides) {
  FCOWChamber& chamber = Chamber(40.0f, 30.0f, 12, {0, 5, 0});
  FCOWHallway& east = Hallway(30, chamber.GetGeometry()->doorWidth, BEND_FLAT, false, {40, 5, -10});
  FCOWHallway& south = Hallway(30, chamber.GetGeometry()->doorWidth, BEND_FLAT, true, {-10, 5, -70});
  Join(chamber, FCOW_DIR_EAST, east);
  Join(chamber, FCOW_DIR_SOUTH, south);
  chamber.BuildCollision();
  const PhysicsRoom& room = chamber.GetPhysicsRoom();
  ASSERT_EQ(room.GetLinks().size(), 2u);
  // Two of the 12 sides have become portals, which leaves 10 walls.
  EXPECT_EQ(room.GetWalls().size(), 10u);
  EXPECT_EQ(room.GetLinks()[0].roomB, &east.GetPhysicsRoom());
  EXPECT_EQ(room.GetLinks()[1].roomB, &south.GetPhysicsRoom());
  const float distance = chamber.GetGeometry()->doorDistance;
  const Vec3 eastMiddle = (room.GetLinks()[0].segment.p0 + room.GetLinks()[0].segment.p1) * 0.5f;
  const Vec3 southMiddle = (room.GetLinks()[1].segment.p0 + room.GetLinks()[1].segment.p1) * 0.5f;
  mathexpect::ExpectNear({distance, 5, 0}, eastMiddle, 1e-3f);
  mathexpect::ExpectNear({0, 5, -distance}, southMiddle, 1e-3f);
  // The doorways: wall quads 0 and 9 lose their six indices.
  FCOWWorld::OpenChamberDoorways(chamber);
  const auto& wall = chamber.GetGeometry()->parts[CHAMBER_WALL].indices;
  // Quads are blanked, not removed, so the index array keeps its length and later quads keep their
  // place. Quad 9 starts at 9 x 6 = 54. Six equal indices make triangles without area.
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(wall[i], 0) << i;
    EXPECT_EQ(wall[54 + i], 0) << i;
  }
  // The first index of quad 1 and the last of quad 8, the direct neighbours of the blanked quads,
  // must be unchanged.
  EXPECT_EQ(wall[6], 2);
  EXPECT_EQ(wall[53], 19);
}

// At three quarters of the radius, from -15 degrees in steps of 30.
TEST_F(RoomsTest, ChamberSockets) {
  FCOWChamber& chamber = Chamber(40.0f, 30.0f, 12, {100, 3, -50});
  chamber.PlaceSockets();
  const auto& sockets = chamber.GetSockets();
  ASSERT_EQ(sockets.size(), 12u);
  for (size_t k = 0; k < 12; ++k) {
    // For k = 0 the angle is -15 degrees and the distance 0.75 x 40 = 30, so the socket lies near
    // x = 129.0, z = -57.8, at the floor's height of 3.
    const double angle = (-15.0 + 30.0 * static_cast<double>(k)) * std::numbers::pi / 180.0;
    mathexpect::ExpectNear(
        {static_cast<float>(100 + 30 * std::cos(angle)), 3.0f, static_cast<float>(-50 + 30 * std::sin(angle))},
        sockets[k], 1e-3f);
  }
}

// 80 x 80 units: rows and columns at 0, 20, 40, 60 jittered by -3 to 2 and
// kept 12 units inside, at the ground's height.
TEST_F(RoomsTest, FieldSocketGrid) {
  FCOWField& field = Field(10, 10, 8.0f, 8.0f, {40, 2, 60});
  // The heights have to be in the physics room first, since the sockets are compared with its
  // GetHeight below.
  field.BuildHeightfield();
  field.PlaceSockets();
  const auto& sockets = field.GetSockets();
  ASSERT_EQ(sockets.size(), 16u);
  for (size_t i = 0; i < sockets.size(); ++i) {
    const float x = sockets[i].x - 40.0f;
    const float z = sockets[i].z - 60.0f;
    // Sockets run row by row, four to a row. A first column at 0 plus at most 2 is still below 12,
    // so it is moved to exactly 12 and both limits meet there. The column at 20 may lie from 17 to
    // 22.
    const float column = i % 4 == 0 ? 12.0f : 20.0f * static_cast<float>(i % 4);
    const float row = i / 4 == 0 ? 12.0f : 20.0f * static_cast<float>(i / 4);
    EXPECT_GE(x, column - (i % 4 == 0 ? 0.0f : 3.0f));
    EXPECT_LE(x, column + (i % 4 == 0 ? 0.0f : 2.0f));
    EXPECT_GE(z, row - (i / 4 == 0 ? 0.0f : 3.0f));
    EXPECT_LE(z, row + (i / 4 == 0 ? 0.0f : 2.0f));
    EXPECT_FLOAT_EQ(sockets[i].y, field.GetPhysicsRoom().GetHeight(sockets[i].x, sockets[i].z));
  }
}

// The strips kept free of spawn points lie in the field's own coordinates,
// so they cover the portal also when the field is far from the world's origin.
TEST_F(RoomsTest, SocketsKeepAwayFromPortalsAnywhere) {
  for (const Vec3 origin : {Vec3(0, 0, 0), Vec3(700, 0, -400)}) {
    FCOWField& field = Field(12, 12, 8.0f, 0.0f, origin);
    FCOWHallway& hallway = Hallway(30, 15.0f, BEND_FLAT, true, origin + Vec3(30, 0, -30));
    Join(field, FCOW_DIR_SOUTH, hallway);
    hallway.BuildCollision();
    field.BuildCollision();
    field.BuildHeightfield();
    field.PlaceSockets();
    // Without this an empty list would pass the loop below unchecked.
    ASSERT_FALSE(field.GetSockets().empty());
    for (const Vec3& socket : field.GetSockets()) {
      const float x = socket.x - origin.x;
      const float z = socket.z - origin.z;
      // The hallway meets the south side from x = 30 to 45. The strip adds 5 units on either side
      // and reaches 48 units inward, half of the field's 96.
      EXPECT_FALSE(x >= 25.0f && x <= 50.0f && z <= 48.0f) << x << ", " << z;
    }
  }
}

// A 15-wide hallway 20 units along the side, cells of 8: grid indices 2 to 5
// of the three outermost lines lie flat at the base height.
TEST_F(RoomsTest, FieldDoorwayFlattening) {
  struct Case {
    int32_t side;
    Vec3 hallwayOffset;
  };
  // Each offset puts one end of the hallway on the field's side: east and north start at 9 x 8 =
  // 72, while west and south start at -30 and end at 0 after 30 segments.
  const Case cases[] = {{FCOW_DIR_EAST, {72, 0, 20}},
                        {FCOW_DIR_NORTH, {20, 0, 72}},
                        {FCOW_DIR_WEST, {-30, 0, 20}},
                        {FCOW_DIR_SOUTH, {20, 0, -30}}};
  for (const Case& c : cases) {
    SeedBoth(8);
    FCOWField& field = Field(10, 10, 8.0f, 8.0f, {0, 0, 0});
    // A copy, because opening the doorway changes the heights in place. Reseeding for each case
    // gives all four sides the same ground.
    const std::vector<float> before = field.GetGeometry()->heights;
    FCOWHallway& hallway = Hallway(30, 15.0f, BEND_FLAT, IsAlongZ(c.side), c.hallwayOffset);
    Join(field, c.side, hallway);
    FCOWWorld::OpenFieldDoorways(field);
    const FieldGeometry& geometry = *field.GetGeometry();
    for (int32_t j = 0; j < 10; ++j) {
      for (int32_t i = 0; i < 10; ++i) {
        // This tells how the field's side runs, at right angles to the hallway. On the east side,
        // along is the row j, and depth counts columns inward from i = 9.
        const bool alongZ = c.side == FCOW_DIR_EAST || c.side == FCOW_DIR_WEST;
        const int32_t along = alongZ ? j : i;
        const int32_t depth = c.side == FCOW_DIR_EAST    ? 9 - i
                              : c.side == FCOW_DIR_WEST  ? i
                              : c.side == FCOW_DIR_NORTH ? 9 - j
                                                         : j;
        // The hallway covers 20 to 35, or 2.5 to 4.4 cells, widened outward to grid points 2 to 5.
        // Four points on three lines make 12 flat points; all others must keep their exact height.
        const bool flat = along >= 2 && along <= 5 && depth < 3;
        const size_t point = geometry.PointIndex(i, j);
        EXPECT_EQ(geometry.heights[point], flat ? 0.0f : before[point]) << c.side << ": " << i << ", " << j;
        // The drawn floor must follow the height array, or the visible ground and the stored
        // heights would differ.
        EXPECT_EQ(geometry.floor.vertices[point].position.y, geometry.heights[point]);
      }
    }
  }
}

TEST_F(RoomsTest, HallwayHeightGrids) {
  // Entries 0 and 1 are both 0, then each adds a half: entry 29 is 0.5 x 28 = 14. Halves are exact
  // in a float, so the lists can be compared for equality.
  std::vector<float> rampUp{0.0f};
  for (int k = 1; k < 30; ++k) rampUp.push_back(0.5f * static_cast<float>(k - 1));
  for (bool alongZ : {false, true}) {
    FCOWHallway& hallway = Hallway(30, 15.0f, BEND_RAMP_UP, alongZ, {3, 4, 5});
    hallway.BuildHeightfield();
    const PhysicsRoom& room = hallway.GetPhysicsRoom();
    EXPECT_EQ(alongZ ? room.GetRows() : room.GetColumns(), 30u);
    EXPECT_EQ(alongZ ? room.GetColumns() : room.GetRows(), 15u);
    EXPECT_EQ(room.GetBaseHeight(), 4.0f);
    EXPECT_EQ(GridLine(room, alongZ), rampUp);
    EXPECT_FLOAT_EQ(GridLine(room, alongZ).back(), 14.0f);
  }
  // Ramping down: smooth along x, whole steps along z.
  FCOWHallway& downX = Hallway(10, 4.0f, BEND_RAMP_DOWN, false, {0, 0, 0});
  FCOWHallway& downZ = Hallway(10, 4.0f, BEND_RAMP_DOWN, true, {0, 0, 0});
  FCOWHallway& arch = Hallway(10, 4.0f, BEND_ARCH, false, {0, 0, 0});
  for (FCOWHallway* h : {&downX, &downZ, &arch}) h->BuildHeightfield();
  EXPECT_EQ(GridLine(downX.GetPhysicsRoom(), false),
            (std::vector<float>{0, 0, -0.5f, -1, -1.5f, -2, -2.5f, -3, -3.5f, -4}));
  // Along z the drop is (k - 1) / 2 without its fraction: entry 2 is 0 where the x ramp has -0.5,
  // and both reach -4 at entry 9.
  EXPECT_EQ(GridLine(downZ.GetPhysicsRoom(), true), (std::vector<float>{0, 0, 0, -1, -1, -2, -2, -3, -3, -4}));
  // Entry 6 is the top of the arch: the sine of 5/10 of pi is 1, which leaves 10 / 7.5, about
  // 1.33.
  EXPECT_NEAR(GridLine(arch.GetPhysicsRoom(), false)[6], std::sin(5 * std::numbers::pi / 10) * 10 / 7.5, 1e-5);
}

TEST_F(RoomsTest, Bounds) {
  FCOWChamber& chamber = Chamber(40.0f, 50.0f, 12, {1, 2, 3});
  // The centre is half the height of 50 above the floor, 2 + 25 = 27. The radius is the full 50,
  // more than the 47.2 from there to the rim.
  mathexpect::ExpectNear({1, 27, 3}, chamber.GetBounds().centre);
  EXPECT_EQ(chamber.GetBounds().radius, 50.0f);
  FCOWField& field = Field(10, 5, 8.0f, 1.0f, {1, 2, 3});
  mathexpect::ExpectNear({41, 2, 23}, field.GetBounds().centre);
  // Half the diagonal of 80 by 40, about 44.7; the field's centre stays at its base height.
  EXPECT_FLOAT_EQ(field.GetBounds().radius, 0.5f * std::sqrt(80.0f * 80.0f + 40.0f * 40.0f));
  FCOWHallway& hallway = Hallway(30, 15.0f, BEND_FLAT, true, {1, 2, 3});
  mathexpect::ExpectNear({8.5f, 3.5f, 18}, hallway.GetBounds().centre);
  EXPECT_EQ(hallway.GetBounds().radius, 15.0f);
  // Spheres that just touch count as overlapping: the distance 2 equals 1 + 1. Moving one up by
  // 0.1 makes it about 2.002, which is too far.
  EXPECT_TRUE(SpheresOverlap({{0, 0, 0}, 1}, {{2, 0, 0}, 1}));
  EXPECT_FALSE(SpheresOverlap({{0, 0, 0}, 1}, {{2, 0.1f, 0}, 1}));
}

// Every wall and portal of a built world has its room on the left: the
// normal points toward the room's middle.
TEST_F(RoomsTest, SegmentsFaceIntoTheirRooms) {
  for (uint32_t seed : {3u, 14u, 15u}) {
    FCOWWorld& built = Generate(FCOW_WORLD_VOXCHAM, 10, seed);
    const auto check = [](const FCOWObject& object) {
      const PhysicsRoom& room = object.GetPhysicsRoom();
      const Vec3 middle = Vec3(room.GetOriginX(), 0, room.GetOriginZ()) + room.GetCenterOffset();
      const auto faces = [&](const physics::Segment& segment) {
        const Vec3 toMiddle = middle - (segment.p0 + segment.p1) * 0.5f;
        // A positive dot product means the normal and the way to the middle agree. Only x and z
        // count, since middle has no real height.
        return physics::SegmentNormal(segment).x * toMiddle.x + physics::SegmentNormal(segment).z * toMiddle.z > 0.0f;
      };
      for (const PhysicsWall& wall : room.GetWalls()) EXPECT_TRUE(faces(wall.segment));
      for (const PhysicsLink& link : room.GetLinks()) EXPECT_TRUE(faces(link.segment));
    };
    for (const auto& room : built.GetRooms()) check(*room);
    for (const auto& link : built.GetLinks()) check(*link);
    // Removes this seed's world before the next is generated, so worlds don't stack up; built must
    // not be used after it.
    Worlds().DestroyWorld();
  }
}
