#pragma once

#include "physics/PhysicsRoom.h"
#include "platform/math/Types.h"

// Collision records of world rooms, laid so that the room lies to their left
// seen from above.

inline void AddWall(PhysicsRoom& room, const platform::math::Vec3& from, const platform::math::Vec3& to) {
  room.GetWalls().emplace_back(WALL_SEGMENT, from.x, from.y, from.z, to.x, to.y, to.z);
}

// A closed portal from this room into the other.
inline void AddPortal(PhysicsRoom& room, const platform::math::Vec3& from, const platform::math::Vec3& to,
                      PhysicsRoom* other) {
  room.GetLinks().emplace_back(from.x, from.y, from.z, to.x, to.y, to.z, &room, other, false);
}

inline void ClearCollision(PhysicsRoom& room) {
  room.GetWalls().clear();
  room.GetLinks().clear();
}
