/*
 * Checks how a room answers for the ground height and how it keeps its list of bodies. The height
 * tests hand a grid to SetHeightfield and read it back through GetHeight, on plain rooms that need
 * no manager. The body tests use the fixture's linked rooms and mostly work on the lists directly,
 * with bodies that belong to no room. The last test registers the rooms and frees one of them, to
 * see what the manager and the bodies keep.
 */
#include "PhysicsFixture.h"

#include <cmath>
#include <limits>

namespace physicstest {
namespace {

struct HeightCase {
  const char* name;
  uint32_t columns;
  uint32_t rows;
  bool withGrid;
  float x;
  float z;
  float expected;
};

// A 3 x 2 grid at (10, 20) with cells 2 along x and 4 along z, base 100:
//   row 0 (z = 20): 1 2 3
//   row 1 (z = 24): 4 5 6
class GetHeightTest : public ::testing::TestWithParam<HeightCase> {};

TEST_P(GetHeightTest, Height) {
  const HeightCase& c = GetParam();
  const std::vector<float> grid{1, 2, 3, 4, 5, 6};
  PhysicsRoom room;
  std::span<const float> heights;
  // first() cuts the six values to exactly columns * rows, so the cases without columns or rows
  // pass an empty span and the single point gets just the value 1. Without a grid the span stays
  // empty while the size still says 3 x 2.
  if (c.withGrid) heights = std::span<const float>(grid).first(static_cast<size_t>(c.columns) * c.rows);
  room.SetHeightfield(heights, c.columns, c.rows, 10, 100, 20, 2, 4);
  EXPECT_FLOAT_EQ(room.GetHeight(c.x, c.z), c.expected);
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kHuge = 1e30f;

// The answer is the base plus a blend of the surrounding points: cell_centre gives 100 + (1 + 2 +
// 4 + 5) / 4 = 103. Coordinates are held to the border first, so x = 13, z = -5 reads row 0
// halfway between 2 and 3, 102.5. Huge values end in a corner, NaN at the first point.
INSTANTIATE_TEST_SUITE_P(
    Cases, GetHeightTest,
    ::testing::Values(HeightCase{"no_grid_anywhere", 3, 2, false, 500, -7, 100},
                      HeightCase{"no_size", 0, 0, true, 12, 22, 100},
                      HeightCase{"no_columns", 0, 2, true, 12, 22, 100},
                      HeightCase{"no_rows", 3, 0, true, 12, 22, 100},
                      HeightCase{"on_grid_point", 3, 2, true, 12, 24, 105},
                      HeightCase{"on_first_point", 3, 2, true, 10, 20, 101},
                      HeightCase{"between_along_x", 3, 2, true, 11, 20, 101.5f},
                      HeightCase{"between_along_z", 3, 2, true, 14, 22, 104.5f},
                      HeightCase{"cell_centre", 3, 2, true, 11, 22, 103},
                      HeightCase{"beyond_low_x_border", 3, 2, true, -50, 24, 104},
                      HeightCase{"beyond_high_corner", 3, 2, true, 99, 99, 106},
                      HeightCase{"beyond_low_z_border_between", 3, 2, true, 13, -5, 102.5f},
                      HeightCase{"huge_coordinates", 3, 2, true, kHuge, -kHuge, 103},
                      HeightCase{"nan_coordinates", 3, 2, true, kNaN, kNaN, 101},
                      HeightCase{"single_point_grid", 1, 1, true, 33, 44, 101}),
    [](const auto& info) { return std::string(info.param.name); });

// Three heights can't fill 3 x 2, so the base 7 comes back instead of a read past the end.
TEST(PhysicsRoomHeightfield, AGridOfTheWrongSizeIsNotRead) {
  const std::vector<float> tooShort{1, 2, 3};
  PhysicsRoom room;
  room.SetHeightfield(tooShort, 3, 2, 0, 7, 0, 1, 1);
  EXPECT_FLOAT_EQ(room.GetHeight(1, 1), 7);
}

TEST(PhysicsRoomHeightfield, KeepsItsOwnCopy) {
  std::vector<float> grid{1, 2, 3, 4};
  PhysicsRoom room;
  room.SetHeightfield(grid, 2, 2, 0, 0, 0, 1, 1);
  grid.assign(4, 50.0f);
  EXPECT_FLOAT_EQ(room.GetHeight(1, 1), 4);
  EXPECT_EQ(room.GetColumns(), 2u);
  EXPECT_EQ(room.GetRows(), 2u);
}

using PhysicsRoomBodies = PhysicsTest;

TEST_F(PhysicsRoomBodies, ABodyAddedTwiceIsListedOnce) {
  CNewtonian* body = MakeBody(Vec3(0.0f), kNoRoom);
  world.square.AddBody(body);
  world.square.AddBody(body);
  EXPECT_EQ(world.square.GetBodies(), std::vector<CNewtonian*>{body});
  world.square.RemoveBody(body, false);
  world.square.RemoveBody(body, false);  // not listed: ignored
  EXPECT_FALSE(world.square.ContainsBody(body));
}

// With true the removal reaches the rooms at the corridor's links, here the square and the
// chamber; with false the other rooms keep their entry.
TEST_F(PhysicsRoomBodies, RemovingWithNeighboursLeavesTheRoomsBeyondTheLinks) {
  CNewtonian* body = MakeBody(Vec3(0.0f), kNoRoom);
  for (PhysicsRoom* room : world.Rooms()) room->AddBody(body);
  world.corridor.RemoveBody(body, true);
  EXPECT_FALSE(world.corridor.ContainsBody(body));
  EXPECT_FALSE(world.square.ContainsBody(body));
  EXPECT_FALSE(world.chamber.ContainsBody(body));

  for (PhysicsRoom* room : world.Rooms()) room->AddBody(body);
  world.square.RemoveBody(body, false);
  EXPECT_TRUE(world.corridor.ContainsBody(body));
  for (PhysicsRoom* room : world.Rooms()) room->RemoveBody(body, false);
}

TEST(PhysicsRoomOwner, TheOwnerSetsTheKind) {
  PhysicsRoom room;
  EXPECT_EQ(room.GetKind(), ROOM_KIND_UNSET);
  EXPECT_EQ(room.GetIndex(), -1);
  // The null pointers are cast to pick the overload, which alone decides the kind.
  room.SetOwner(static_cast<FCOWLink*>(nullptr));
  EXPECT_EQ(room.GetKind(), ROOM_KIND_LINK);
  room.SetOwner(static_cast<FCOWRoom*>(nullptr));
  EXPECT_EQ(room.GetKind(), ROOM_KIND_ROOM);
}

// Freeing one registered room empties the whole table, so even the body in the square, a room that
// still exists, loses its place.
TEST_F(PhysicsRoomBodies, ARoomFreedWhileRegisteredTakesTheTableWithIt) {
  auto extra = std::make_unique<PhysicsRoom>();
  world.Register(*physicsManager);
  const int32_t index = physicsManager->AddRoom(extra.get());
  CNewtonian* inExtra = MakeBody(Vec3(0.0f), index);
  CNewtonian* inSquare = MakeBody(Vec3(5.0f), kSquare);
  physicsManager->SetActiveRoom(index);
  extra.reset();
  EXPECT_EQ(physicsManager->GetRoomCount(), 0u);
  EXPECT_TRUE(physicsManager->GetActiveRooms().empty());
  EXPECT_EQ(inExtra->GetCurrentRoom(), kNoRoom);
  EXPECT_EQ(inSquare->GetCurrentRoom(), kNoRoom);
  EXPECT_TRUE(world.square.GetBodies().empty());
  // Both bodies are left without a room, and an update has to cope with that and with an empty
  // table.
  physicsManager->Update(0.1f);
}

}  // namespace
}  // namespace physicstest
