#include "physics/CNewtonian.h"
#include "world/WorldFixture.h"

#include <gtest/gtest.h>

using namespace worldtest;

TEST_F(WorldTest, WorldsStackUp) {
  EXPECT_EQ(Worlds().GetCurrentWorld(), nullptr);
  Worlds().DestroyWorld();  // nothing to pop
  FCOWWorld& lower = Generate(FCOW_WORLD_VOXCHAM, 3, 1);
  FCOWWorld& upper = Generate(FCOW_WORLD_VOXCHAM, 4, 2);
  EXPECT_EQ(Worlds().GetCurrentWorld(), &upper);
  EXPECT_EQ(Worlds().GetWorldCount(), 2u);
  // The physics table holds the top world's rooms.
  EXPECT_EQ(Physics().GetRoomCount(), 7u);
  EXPECT_EQ(Physics().GetRoom(0), &upper.GetRooms()[0]->GetPhysicsRoom());
  Worlds().DestroyWorld();
  EXPECT_EQ(Worlds().GetCurrentWorld(), &lower);
  // The world below registers its rooms again.
  EXPECT_EQ(Physics().GetRoomCount(), 5u);
  EXPECT_EQ(Physics().GetRoom(0), &lower.GetRooms()[0]->GetPhysicsRoom());
  EXPECT_EQ(Physics().GetRoom(3), &lower.GetLinks()[0]->GetPhysicsRoom());
  Worlds().DestroyWorld();
  EXPECT_EQ(Worlds().GetCurrentWorld(), nullptr);
  EXPECT_EQ(Physics().GetRoomCount(), 0u);
  EXPECT_EQ(Worlds().Fields().RecordCount() + Worlds().Chambers().RecordCount() + Worlds().Hallways().RecordCount(),
            0u);
}

// A body in a destroyed world's room is in no room afterwards, and no
// physics update reads the freed rooms.
TEST_F(WorldTest, DestroyingAWorldTakesItsRoomsOutOfPhysics) {
  FCOWWorld& world = Generate(FCOW_WORLD_VOXCHAM, 3, 1);
  ASSERT_EQ(world.GetRooms().size(), 3u);
  CNewtonianArgList record;
  record.position = world.GetRooms()[1]->GetOrigin();
  record.mass = 100.0f;
  record.room = 1;
  record.velocity = {1, 0, 0};
  auto* body = dynamic_cast<CNewtonian*>(Physics().CreateComponent(&record));
  ASSERT_NE(body, nullptr);
  Physics().SetActiveRoom(1);
  Physics().Update(0.1f);
  Worlds().DestroyWorld();
  EXPECT_EQ(body->GetCurrentRoom(), kNoRoom);
  EXPECT_EQ(body->GetRoomSlot(1), kNoRoom);
  EXPECT_TRUE(Physics().GetActiveRooms().empty());
  Physics().Update(0.1f);
}

TEST_F(WorldTest, ShutdownDeletesEveryWorld) {
  Generate(FCOW_WORLD_VOXCHAM, 3, 1);
  Generate(FCOW_WORLD_VOXCHAM, 3, 2);
  Worlds().Shutdown();
  EXPECT_EQ(Worlds().GetCurrentWorld(), nullptr);
  EXPECT_FALSE(Worlds().HasGenerators());
  EXPECT_EQ(Physics().GetRoomCount(), 0u);
  // Without generators nothing is built.
  EXPECT_EQ(Worlds().GenerateWorld(FCOWManager::GetWorldParams(0, 3), 0), nullptr);
  EXPECT_TRUE(Worlds().IsInitialized());
}
