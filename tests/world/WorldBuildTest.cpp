#include "FieldGenerator/ChamberGenerator.h"
#include "FieldGenerator/FieldGenerator.h"
#include "FieldGenerator/HallwayGenerator.h"
#include "world/WorldFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace worldtest;
using platform::math::Vec2;
using platform::math::Vec3;

namespace {

const HallwayGeometry& HallwayOf(const FCOWLink& link) { return *static_cast<const FCOWHallway&>(link).GetGeometry(); }
const FieldGeometry& FieldOf(const FCOWRoom& room) { return *static_cast<const FCOWField&>(room).GetGeometry(); }
const ChamberGeometry& ChamberOf(const FCOWRoom& room) { return *static_cast<const FCOWChamber&>(room).GetGeometry(); }

// The direction link k leaves room k in.
int32_t LeavingSide(const FCOWWorld& world, size_t k) {
  return world.GetRooms()[k]->SideHolding(world.GetLinks()[k].get());
}

}  // namespace

TEST_F(WorldTest, SameSeedSameWorld) {
  for (int32_t type : {FCOW_WORLD_VOXCHAM, FCOW_WORLD_STABCHAM, FCOW_WORLD_VIZCHAM}) {
    const uint64_t first = FingerprintOf(Generate(type, 10, 77));
    Worlds().DestroyWorld();
    const uint64_t again = FingerprintOf(Generate(type, 10, 77));
    Worlds().DestroyWorld();
    EXPECT_EQ(first, again) << type;
    EXPECT_NE(first, FingerprintOf(Generate(type, 10, 78))) << type;
    Worlds().DestroyWorld();
  }
  const uint64_t type0 = FingerprintOf(Generate(FCOW_WORLD_VOXCHAM, 8, 5));
  EXPECT_EQ(FingerprintOf(Generate(FCOW_WORLD_VOXCHAM_3, 8, 5)), type0);
}

// Worked out without the engine by tests/world/reference/seed1234_reference.py:
// room 0 a field of 13 x 12, its side 0 tried first, a hallway of 48
// segments rising 23, and room 1 a field at its far end.
TEST_F(WorldTest, Seed1234FirstHallway) {
  FCOWWorld& world = Generate(FCOW_WORLD_VOXCHAM, 10, 1234);
  ASSERT_EQ(world.GetRooms().size(), 10u);
  const FCOWRoom& room0 = *world.GetRooms()[0];
  const FCOWRoom& room1 = *world.GetRooms()[1];
  ASSERT_EQ(room0.GetType(), FCOW_ROOM_FIELD);
  EXPECT_EQ(FieldOf(room0).columns, 13);
  EXPECT_EQ(FieldOf(room0).rows, 12);
  EXPECT_EQ(room0.GetOrigin(), Vec3(0.0f));
  ASSERT_EQ(room1.GetType(), FCOW_ROOM_FIELD);
  EXPECT_EQ(FieldOf(room1).columns, 13);
  EXPECT_EQ(FieldOf(room1).rows, 12);
  EXPECT_FLOAT_EQ(room1.GetOrigin().x, 144.0f);
  EXPECT_FLOAT_EQ(room1.GetOrigin().y, 23.0f);
  EXPECT_FLOAT_EQ(room1.GetOrigin().z, -12.2613907f);

  const FCOWLink& link0 = *world.GetLinks()[0];
  const HallwayGeometry& hallway = HallwayOf(link0);
  EXPECT_EQ(LeavingSide(world, 0), FCOW_DIR_EAST);
  EXPECT_EQ(hallway.segments, 48);
  EXPECT_EQ(hallway.bendKind, BEND_RAMP_UP);
  EXPECT_FALSE(hallway.alongZ);
  EXPECT_FLOAT_EQ(hallway.width, 16.2217808f);
  EXPECT_FLOAT_EQ(hallway.wallHeight, 3.63264275f);
  EXPECT_FLOAT_EQ(link0.GetOrigin().x, 96.0f);
  EXPECT_FLOAT_EQ(link0.GetOrigin().y, 0.0f);
  EXPECT_FLOAT_EQ(link0.GetOrigin().z, 57.2161636f);
  // clang-format off
  const Vec2 expected[48] = {
      {0.0f, 0.0f}, {1.02127659f, -0.900090992f}, {2.04255319f, -1.32153475f},
      {3.0638299f, -1.92498112f}, {4.08510637f, -2.24857044f}, {5.10638285f, -2.20809102f},
      {6.12765932f, -1.92279851f}, {7.14893579f, -2.1141305f}, {8.17021275f, -1.1814599f},
      {9.19148922f, -1.72371912f}, {10.2127657f, -1.73839605f}, {11.2340422f, -1.56331229f},
      {12.2553186f, -1.19714499f}, {13.2765951f, -2.1882081f}, {14.2978716f, -1.84670568f},
      {15.3191481f, -1.55470479f}, {16.3404255f, -0.992230415f}, {17.361702f, -1.40075564f},
      {18.3829784f, -1.52008045f}, {19.4042549f, -0.883898497f}, {20.4255314f, -1.1680398f},
      {21.4468079f, -1.50781322f}, {22.4680843f, -1.76789999f}, {23.4893608f, -1.62427282f},
      {24.5106373f, -1.1016655f}, {25.5319138f, -1.53623712f}, {26.5531902f, -2.02534032f},
      {27.5744667f, -1.59683967f}, {28.5957432f, -0.947978854f}, {29.6170197f, -0.766374588f},
      {30.6382961f, -1.74478829f}, {31.6595726f, -1.67286086f}, {32.680851f, -1.41987169f},
      {33.7021294f, -1.93839562f}, {34.7234077f, -2.14439392f}, {35.7446861f, -1.26216412f},
      {36.7659645f, -1.3230989f}, {37.7872429f, -1.17355406f}, {38.8085213f, -1.425699f},
      {39.8297997f, -1.50209165f}, {40.851078f, -2.0674963f}, {41.8723564f, -0.827476382f},
      {42.8936348f, -2.241292f}, {43.9149132f, -1.2187506f}, {44.9361916f, -1.10583568f},
      {45.9574699f, -2.13987494f}, {46.9787483f, -1.22899044f}, {48.0f, 0.0f}};
  // clang-format on
  ASSERT_EQ(hallway.centreLine.size(), 48u);
  for (size_t i = 0; i < 48; ++i) {
    EXPECT_FLOAT_EQ(hallway.centreLine[i].x, expected[i].x) << i;
    EXPECT_FLOAT_EQ(hallway.centreLine[i].y, expected[i].y) << i;
  }
}

// Link k joins room k and room k + 1 from both sides; the physics table
// holds the rooms, then the links; a hallway at a chamber is as wide as its
// doors; drawn segment counts are even.
TEST_F(WorldTest, WalkBuildsOneChain) {
  int built = 0;
  for (int32_t type : {FCOW_WORLD_VOXCHAM, FCOW_WORLD_STABCHAM, FCOW_WORLD_VIZCHAM}) {
    for (uint32_t seed = 1; seed <= 12; ++seed) {
      FCOWWorld& world = Generate(type, 12, seed);
      const auto& rooms = world.GetRooms();
      const auto& links = world.GetLinks();
      // A tall first chamber can leave no room for a second: the walk then stops.
      if (rooms.size() < 12u) {
        EXPECT_THAT(ConsoleLines().back(), testing::StartsWith("World stopped at ")) << seed;
      }
      ASSERT_EQ(links.size(), rooms.size() - 1);
      for (size_t k = 0; k < links.size(); ++k) {
        const int32_t d = LeavingSide(world, k);
        ASSERT_NE(d, FCOW_DIR_UNDEFINED);
        EXPECT_EQ(links[k]->neighbors[OppositeDir(d)].Get(), rooms[k].get());
        EXPECT_EQ(links[k]->neighbors[d].Get(), rooms[k + 1].get());
        EXPECT_EQ(rooms[k + 1]->neighbors[OppositeDir(d)].Get(), links[k].get());
        const HallwayGeometry& hallway = HallwayOf(*links[k]);
        EXPECT_EQ(hallway.alongZ, IsAlongZ(d));
        EXPECT_EQ(hallway.segments % 2, 0);
        for (const FCOWRoom* end : {rooms[k].get(), rooms[k + 1].get()}) {
          if (end->GetType() == FCOW_ROOM_CHAMBER) {
            EXPECT_FLOAT_EQ(hallway.width, ChamberOf(*end).doorWidth);
          }
        }
        EXPECT_EQ(links[k]->GetPhysicsRoom().GetIndex(), static_cast<int32_t>(rooms.size() + k));
      }
      for (size_t i = 0; i < rooms.size(); ++i) {
        EXPECT_EQ(rooms[i]->GetPhysicsRoom().GetIndex(), static_cast<int32_t>(i));
        EXPECT_EQ(Physics().GetRoom(static_cast<int32_t>(i)), &rooms[i]->GetPhysicsRoom());
      }
      EXPECT_EQ(Physics().GetRoomCount(), rooms.size() + links.size());
      built += rooms.size() == 12u;
      Worlds().DestroyWorld();
    }
  }
  EXPECT_GT(built, 30);
}

TEST_F(WorldTest, SpecialEndRooms) {
  // The boss world: its only room is the boss field, 12 x 12 points of 10 units.
  FCOWWorld& boss = Generate(FCOW_WORLD_BOSS, 1, 0, true, FCOW_BOSS_FIELD);
  ASSERT_EQ(boss.GetRooms().size(), 1u);
  EXPECT_TRUE(boss.GetLinks().empty());
  const FieldGeometry& field = FieldOf(*boss.GetRooms()[0]);
  EXPECT_EQ(field.columns, 12);
  EXPECT_EQ(field.rows, 12);
  EXPECT_EQ(field.cellSize, 10.0f);
  EXPECT_EQ(field.heightScale, 2.0f);

  FCOWWorld& chamber = Generate(FCOW_WORLD_BOSS, 1, 3, true, FCOW_BOSS_CHAMBER);
  ASSERT_EQ(chamber.GetRooms()[0]->GetType(), FCOW_ROOM_CHAMBER);
  EXPECT_EQ(ChamberOf(*chamber.GetRooms()[0]).radius, 60.0f);
  EXPECT_EQ(ChamberOf(*chamber.GetRooms()[0]).height, 40.0f);
  EXPECT_EQ(ChamberOf(*chamber.GetRooms()[0]).sides, 24);

  // Two rooms: the final field (flat, 10 x 10 of cell 8, one texture over it), then the boss room.
  FCOWWorld& two = Generate(FCOW_WORLD_VOXCHAM, 2, 9, true, FCOW_BOSS_CHAMBER);
  ASSERT_EQ(two.GetRooms().size(), 2u);
  const FieldGeometry& final = FieldOf(*two.GetRooms()[0]);
  EXPECT_EQ(final.columns, 10);
  EXPECT_EQ(final.heightScale, 0.0f);
  EXPECT_EQ(final.floor.vertices.back().uv0, Vec2(1.0f, 1.0f));
  EXPECT_EQ(ChamberOf(*two.GetRooms()[1]).sides, 24);
}

// A boss kind that names no room leaves an ordinary room in its place.
TEST_F(WorldTest, UnknownBossKindMakesAnOrdinaryRoom) {
  for (int32_t kind : {2, -1, 1000}) {
    FCOWWorld& world = Generate(FCOW_WORLD_VOXCHAM, 3, 11, true, kind);
    ASSERT_EQ(world.GetRooms().size(), 3u) << kind;
    EXPECT_EQ(FieldOf(*world.GetRooms()[1]).columns, 10);  // the final field still comes
    Worlds().DestroyWorld();
  }
}

TEST_F(WorldTest, RoomCountsBelowOneMakeOneRoom) {
  for (int32_t count : {0, -5}) {
    FCOWWorld& world = Generate(FCOW_WORLD_VOXCHAM, count, 4);
    EXPECT_EQ(world.GetRooms().size(), 1u);
    EXPECT_TRUE(world.GetLinks().empty());
    Worlds().DestroyWorld();
  }
  EXPECT_THAT(ConsoleLines(), testing::Contains("World room count -5 taken as 1"));
  FCOWWorld& big = Generate(FCOW_WORLD_VOXCHAM, 100000, 4);
  EXPECT_LE(big.GetRooms().size(), static_cast<size_t>(FCOWWorld::kMaxRoomCount));
}

// Boss-world fields are too big to chain: the walk stops, keeping its
// first room, instead of popping it.
TEST_F(WorldTest, WalkThatCannotGoOnStops) {
  FCOWWorld& world = Generate(FCOW_WORLD_BOSS, 6, 21);
  ASSERT_GE(world.GetRooms().size(), 1u);
  EXPECT_LT(world.GetRooms().size(), 6u);
  EXPECT_EQ(world.GetLinks().size(), world.GetRooms().size() - 1);
  const std::vector<std::string> lines = ConsoleLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_THAT(lines.back(), testing::StartsWith("World stopped at "));
}

// Fields in a line along +x, each 14 units above the last: 30 steps of 1.0 ramping up.
TEST_F(WorldTest, TutorialChain) {
  const FCOWParams params = FCOWManager::GetWorldParams(FCOW_WORLD_TUTORIAL, 4);
  FCOWWorld& world = *Worlds().GenerateTutorialWorld(params);
  ASSERT_EQ(world.GetRooms().size(), 4u);
  ASSERT_EQ(world.GetLinks().size(), 3u);
  for (size_t k = 0; k < 3; ++k) {
    const FCOWRoom& from = *world.GetRooms()[k];
    const FCOWRoom& to = *world.GetRooms()[k + 1];
    EXPECT_FLOAT_EQ(to.GetOrigin().y - from.GetOrigin().y, 14.0f);
    EXPECT_FLOAT_EQ(to.GetOrigin().x - from.GetOrigin().x, 72.0f + 30.0f);
    EXPECT_FLOAT_EQ(to.GetOrigin().z, from.GetOrigin().z);
    EXPECT_EQ(HallwayOf(*world.GetLinks()[k]).segments, 30);
    EXPECT_EQ(LeavingSide(world, k), FCOW_DIR_EAST);
    // Centred links: the 15-wide hallway sits in the middle of the 72-unit side.
    EXPECT_FLOAT_EQ(world.GetLinks()[k]->GetOrigin().z - from.GetOrigin().z, (72.0f - 15.0f) / 2.0f);
  }
}

// The hub, then the four branch fields; the links in branch order.
TEST_F(WorldTest, LobbyIndices) {
  const FCOWParams params = FCOWManager::GetWorldParams(FCOW_WORLD_LOBBY, 0);
  FCOWWorld& world = *Worlds().GenerateLobbyWorld(params);
  ASSERT_EQ(world.GetRooms().size(), 5u);
  ASSERT_EQ(world.GetLinks().size(), 4u);
  const FCOWRoom& hub = *world.GetRooms()[0];
  EXPECT_EQ(FieldOf(hub).columns, 10);
  const int32_t sides[4] = {FCOW_DIR_NORTH, FCOW_DIR_EAST, FCOW_DIR_SOUTH, FCOW_DIR_WEST};
  const int32_t bends[4] = {BEND_RAMP_DOWN, BEND_ARCH, BEND_RAMP_DOWN, BEND_RAMP_UP};
  for (size_t b = 0; b < 4; ++b) {
    const FCOWLink& link = *world.GetLinks()[b];
    EXPECT_EQ(hub.neighbors[sides[b]].Get(), &link);
    EXPECT_EQ(link.neighbors[sides[b]].Get(), world.GetRooms()[b + 1].get());
    EXPECT_EQ(HallwayOf(link).bendKind, bends[b]);
    EXPECT_EQ(FieldOf(*world.GetRooms()[b + 1]).columns, 7);
    EXPECT_EQ(FieldOf(*world.GetRooms()[b + 1]).rows, 7);
    EXPECT_EQ(link.GetPhysicsRoom().GetIndex(), static_cast<int32_t>(5 + b));
    EXPECT_EQ(world.GetRooms()[b + 1]->GetPhysicsRoom().GetIndex(), static_cast<int32_t>(1 + b));
  }
  EXPECT_EQ(HallwayOf(*world.GetLinks()[3]).segments, 100);
}

// With centred links off, a hallway leaves a field anywhere from the side's
// start to its end less the hallway's width.
TEST_F(WorldTest, HallwaysMeetFieldSidesInsideThem) {
  for (uint32_t seed = 30; seed < 40; ++seed) {
    FCOWWorld& world = Generate(FCOW_WORLD_VOXCHAM, 8, seed);
    for (size_t k = 0; k < world.GetLinks().size(); ++k) {
      const FCOWRoom& room = *world.GetRooms()[k];
      if (room.GetType() != FCOW_ROOM_FIELD) continue;
      const FCOWLink& link = *world.GetLinks()[k];
      const int32_t d = LeavingSide(world, k);
      const auto& field = static_cast<const FCOWField&>(room);
      const float across =
          IsAlongZ(d) ? link.GetOrigin().x - room.GetOrigin().x : link.GetOrigin().z - room.GetOrigin().z;
      const float extent = IsAlongZ(d) ? field.ExtentX() : field.ExtentZ();
      EXPECT_GE(across, 0.0f);
      EXPECT_LE(across, extent - HallwayOf(link).width + 1e-3f);
    }
    Worlds().DestroyWorld();
  }
}
