#include "physics/CNewtonian.h"
#include "physics/Sweeps.h"
#include "platform/math/Vector.h"
#include "world/WorldFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace worldtest;
using platform::math::Vec3;

namespace {

// The portal of `from` that leads into `to`, or null.
const PhysicsLink* PortalBetween(const PhysicsRoom& from, const PhysicsRoom* to) {
  for (const PhysicsLink& link : from.GetLinks()) {
    if (link.roomB == to) return &link;
  }
  return nullptr;
}

void OpenEveryPortal(FCOWWorld& world) {
  for (const auto& room : world.GetRooms()) {
    for (PhysicsLink& link : room->GetPhysicsRoom().GetLinks()) link.open = true;
  }
  for (const auto& link : world.GetLinks()) {
    for (PhysicsLink& portal : link->GetPhysicsRoom().GetLinks()) portal.open = true;
  }
}

// The rooms of the chain in walking order: room 0, hallway 0, room 1, ...
std::vector<PhysicsRoom*> WalkingOrder(FCOWWorld& world) {
  std::vector<PhysicsRoom*> order;
  for (size_t k = 0; k < world.GetRooms().size(); ++k) {
    order.push_back(&world.GetRooms()[k]->GetPhysicsRoom());
    if (k < world.GetLinks().size()) order.push_back(&world.GetLinks()[k]->GetPhysicsRoom());
  }
  return order;
}

class WorldWalkTest : public WorldTest, public ::testing::WithParamInterface<uint32_t> {
 protected:
  // Drops a body into room 0 and steers it, every frame, a little past the
  // middle of the portal into the next room of the chain. The physics
  // indices it passes through, in order.
  std::vector<int32_t> WalkTheChain(FCOWWorld& world) {
    const std::vector<PhysicsRoom*> order = WalkingOrder(world);
    PhysicsRoom& start = *order.front();
    CNewtonianArgList record;
    record.position = Vec3(start.GetOriginX(), 0, start.GetOriginZ()) + start.GetCenterOffset();
    record.mass = 100.0f;
    record.room = 0;
    auto* body = dynamic_cast<CNewtonian*>(Physics().CreateComponent(&record));
    Physics().SetActiveRoom(0);
    const int32_t last = static_cast<int32_t>(world.GetRooms().size()) - 1;
    std::vector<int32_t> visited{0};
    for (int frame = 0; frame < 60 * 120 && body->GetCurrentRoom() != last; ++frame) {
      const int32_t current = body->GetCurrentRoom();
      if (current < 0) break;
      if (current != visited.back()) {
        visited.push_back(current);
        Physics().SetActiveRoom(current);
      }
      const auto at = std::find(order.begin(), order.end(), Physics().GetRoom(current));
      if (at == order.end() || at + 1 == order.end()) break;
      const PhysicsLink* portal = PortalBetween(**at, *(at + 1));
      if (!portal) break;
      const Vec3 target =
          (portal->segment.p0 + portal->segment.p1) * 0.5f - physics::SegmentNormal(portal->segment) * 3.0f;
      Vec3 toward = target - body->GetPosition();
      toward.y = 0.0f;
      body->SetVelocity(platform::math::Vec3Normalize(toward) * 30.0f);
      Physics().Update(1.0f / 60.0f);
      // Outside portals the body stands on its room's ground.
      if (body->GetRoomSlot(1) == kNoRoom && body->GetCurrentRoom() >= 0) {
        const PhysicsRoom& room = *Physics().GetRoom(body->GetCurrentRoom());
        EXPECT_NEAR(body->GetPosition().y, room.GetHeight(body->GetPosition().x, body->GetPosition().z), 1e-3f);
      }
    }
    if (body->GetCurrentRoom() != visited.back()) visited.push_back(body->GetCurrentRoom());
    return visited;
  }
};

}  // namespace

// Once the portals are open a body walks from room 0 through every hallway
// and room of a six-room world to the last room.
TEST_P(WorldWalkTest, BodyWalksThroughTheWholeChain) {
  FCOWWorld& world = Generate(FCOW_WORLD_VOXCHAM, 6, GetParam());
  ASSERT_EQ(world.GetRooms().size(), 6u);
  OpenEveryPortal(world);
  // Room 0, hallway 0 (index 6), room 1, hallway 1 (7), ..., room 5.
  EXPECT_EQ(WalkTheChain(world), (std::vector<int32_t>{0, 6, 1, 7, 2, 8, 3, 9, 4, 10, 5}));
}

// Closed portals stop it in room 0.
TEST_P(WorldWalkTest, ClosedPortalsKeepTheBodyIn) {
  FCOWWorld& world = Generate(FCOW_WORLD_VOXCHAM, 6, GetParam());
  EXPECT_EQ(WalkTheChain(world), (std::vector<int32_t>{0}));
}

INSTANTIATE_TEST_SUITE_P(Seeds, WorldWalkTest, ::testing::Values(2024u, 2u, 7u, 1234u));
