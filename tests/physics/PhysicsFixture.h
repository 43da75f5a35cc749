#pragma once

// A hand-built world of three rooms for the physics tests, and a fixture
// with a component manager on the standard factory and an initialised
// physics manager.

#include "Factory/ComponentManager.h"
#include "Factory/StandardComponentFactory.h"
#include "physics/CNewtonian.h"
#include "physics/PhysicsManager.h"
#include "physics/PhysicsRoom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace physicstest {

using physics::Vec3;

inline void AddWall(PhysicsRoom& room, const Vec3& p0, const Vec3& p1) {
  room.GetWalls().emplace_back(WALL_SEGMENT, p0.x, p0.y, p0.z, p1.x, p1.y, p1.z);
}

inline void AddPost(PhysicsRoom& room, const Vec3& center, float radius) {
  PhysicsWall& post = room.GetWalls().emplace_back(WALL_POST, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
  post.post = {center, radius};
}

// A closed portal of `room` from p0 to p1 leading to `to`.
inline PhysicsLink& AddLink(PhysicsRoom& room, const Vec3& p0, const Vec3& p1, PhysicsRoom* to) {
  return room.GetLinks().emplace_back(p0.x, p0.y, p0.z, p1.x, p1.y, p1.z, &room, to, false);
}

// Walls along the polygon's sides, corner k to corner k + 1; corners run
// counter-clockwise (x right, z up) so that the room lies to the sides' left.
// The sides listed in `skip` are left open for portals.
inline void AddWallLoop(PhysicsRoom& room, const std::vector<Vec3>& corners, const std::vector<size_t>& skip = {}) {
  for (size_t k = 0; k < corners.size(); ++k) {
    if (std::find(skip.begin(), skip.end(), k) != skip.end()) continue;
    AddWall(room, corners[k], corners[(k + 1) % corners.size()]);
  }
}

// Three rooms in a row along x, seen from above with x right and z up:
//   - the square [0, 20] x [0, 20], whose ground rises 0.1 per unit of z;
//   - the corridor from x = 20 to x = 40 across z = 8 .. 12, rising 0.5 per
//     unit of x from 0 to 10;
//   - an eight-sided chamber from x = 40 to x = 62, flat at height 10.
// Portals join them at x = 20 and x = 40, both sides of each; all closed.
// Physics indices: square 0, chamber 1 (the rooms), corridor 2 (the link).
struct TestWorld {
  PhysicsRoom square;
  PhysicsRoom chamber;
  PhysicsRoom corridor;

  TestWorld() {
    AddWall(square, {20, 0, 0}, {20, 0, 8});
    AddWall(square, {20, 0, 12}, {20, 0, 20});
    AddWallLoop(square, {{20, 0, 20}, {0, 0, 20}, {0, 0, 0}, {20, 0, 0}}, {3});
    AddLink(square, {20, 0, 8}, {20, 0, 12}, &corridor);
    square.SetHeightfield(Grid(21, 21, [](uint32_t, uint32_t r) { return 0.1f * static_cast<float>(r); }), 21, 21,
                          0, 0, 0, 1, 1);

    AddLink(corridor, {20, 0, 12}, {20, 0, 8}, &square);
    AddLink(corridor, {40, 10, 8}, {40, 10, 12}, &chamber);
    AddWall(corridor, {20, 0, 8}, {40, 10, 8});
    AddWall(corridor, {40, 10, 12}, {20, 0, 12});
    corridor.SetHeightfield(Grid(21, 5, [](uint32_t c, uint32_t) { return 0.5f * static_cast<float>(c); }), 21, 5,
                            20, 0, 8, 1, 1);

    AddWallLoop(chamber, {{40, 10, 12}, {40, 10, 8}, {46, 10, 2}, {56, 10, 2}, {62, 10, 8}, {62, 10, 12},
                          {56, 10, 18}, {46, 10, 18}},
                {0});
    AddLink(chamber, {40, 10, 12}, {40, 10, 8}, &corridor);
    chamber.SetHeightfield({}, 0, 0, 51, 10, 10, 1, 1);
  }

  template <typename Fn>
  static std::vector<float> Grid(uint32_t columns, uint32_t rows, Fn height) {
    std::vector<float> grid;
    for (uint32_t r = 0; r < rows; ++r) {
      for (uint32_t c = 0; c < columns; ++c) grid.push_back(height(c, r));
    }
    return grid;
  }

  void Register(PhysicsManager& manager) {
    manager.ClearRooms();
    manager.AddRoom(&square);
    manager.AddRoom(&chamber);
    manager.AddRoom(&corridor);
  }

  void SetPortalsOpen(bool open) {
    for (PhysicsRoom* room : {&square, &chamber, &corridor}) {
      for (PhysicsLink& link : room->GetLinks()) link.open = open;
    }
  }

  std::vector<PhysicsRoom*> Rooms() { return {&square, &chamber, &corridor}; }
};

constexpr int32_t kSquare = 0;
constexpr int32_t kChamber = 1;
constexpr int32_t kCorridor = 2;

// A body record as the scripts make them: mass 100, radius 1, collisions on.
inline CNewtonianArgList BodyRecord(const Vec3& position, int32_t room, const Vec3& velocity = Vec3(0.0f)) {
  CNewtonianArgList record;
  record.position = position;
  record.velocity = velocity;
  record.mass = 100.0f;
  record.room = room;
  return record;
}

class PhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ComponentManager::DeleteInstance();
    ComponentManager::CreateInstance()->Init(std::make_unique<StandardComponentFactory>());
    physicsManager = PhysicsManager::CreateInstance();
    physicsManager->Init();
  }

  void TearDown() override {
    ComponentManager::GetInstance()->DestroyAll();
    if (PhysicsManager* physics = PhysicsManager::GetInstance()) physics->Shutdown();
    PhysicsManager::DeleteInstance();
    ComponentManager::DeleteInstance();
  }

  CNewtonian* MakeBody(CNewtonianArgList record) {
    return dynamic_cast<CNewtonian*>(physicsManager->CreateComponent(&record));
  }
  CNewtonian* MakeBody(const Vec3& position, int32_t room, const Vec3& velocity = Vec3(0.0f)) {
    return MakeBody(BodyRecord(position, room, velocity));
  }

  // Whether every room of the table lists the body exactly when one of its
  // slots names the room.
  static ::testing::AssertionResult ListedAsSlotsSay(const PhysicsManager& manager, const CNewtonian& body) {
    for (size_t i = 0; i < manager.GetRoomCount(); ++i) {
      const auto index = static_cast<int32_t>(i);
      const bool named = body.GetRoomSlot(0) == index || body.GetRoomSlot(1) == index;
      if (manager.GetRoom(index)->ContainsBody(&body) != named) {
        return ::testing::AssertionFailure() << "room " << i << " listed=" << !named << " slots "
                                             << body.GetRoomSlot(0) << "," << body.GetRoomSlot(1);
      }
    }
    return ::testing::AssertionSuccess();
  }

  PhysicsManager* physicsManager = nullptr;
  TestWorld world;
};

}  // namespace physicstest
