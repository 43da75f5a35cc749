/*
 * Holds one room's ground heights, its borders and the list of bodies in it. AddBody and
 * RemoveBody change only that list and leave the body's room slots to the caller, while
 * DetachBodies also tells the bodies. Heights come from a grid laid out row by row, or from the
 * base height alone.
 */
#include "physics/PhysicsRoom.h"

#include "physics/CNewtonian.h"
#include "physics/PhysicsManager.h"

#include <algorithm>
#include <cmath>

namespace {

// A grid index from floor or ceil of a grid coordinate, clamped to
// 0 .. count - 1; NaN and infinities clamp as well.
uint32_t ClampedIndex(float value, uint32_t count) {
  // The negated test also catches NaN, and the upper bound comes before the cast, which is
  // undefined for a float out of range. The count must be at least 1, or count - 1 wraps;
  // GetHeight sees to that.
  if (!(value > 0.0f)) return 0;
  if (value >= static_cast<float>(count - 1)) return count - 1;
  return static_cast<uint32_t>(value);
}

}  // namespace

PhysicsRoom::~PhysicsRoom() {
  PhysicsManager* manager = PhysicsManager::GetInstance();
  if (manager && manager->GetRoom(m_index) == this) manager->ClearRooms();
}

void PhysicsRoom::SetHeightfield(std::span<const float> grid, uint32_t columns, uint32_t rows, float originX,
                                 float baseHeight, float originZ, float cellSizeX, float cellSizeZ) {
  m_columns = columns;
  m_rows = rows;
  m_originX = originX;
  m_baseHeight = baseHeight;
  m_originZ = originZ;
  m_cellSizeX = cellSizeX;
  m_cellSizeZ = cellSizeZ;
  m_grid.clear();
  // A grid of the wrong size leaves the room flat at the base height, although its columns and
  // rows are kept.
  if (!grid.empty() && grid.size() == static_cast<size_t>(columns) * rows) m_grid.assign(grid.begin(), grid.end());
}

float PhysicsRoom::GetHeight(float x, float z) const {
  if (m_columns == 0 || m_rows == 0 || m_grid.empty()) return m_baseHeight;
  const float fx = (x - m_originX) / m_cellSizeX;
  const float fz = (z - m_originZ) / m_cellSizeZ;
  const uint32_t x0 = ClampedIndex(std::floor(fx), m_columns);
  const uint32_t x1 = ClampedIndex(std::ceil(fx), m_columns);
  const uint32_t z0 = ClampedIndex(std::floor(fz), m_rows);
  const uint32_t z1 = ClampedIndex(std::ceil(fz), m_rows);

  // Neighbouring indices differ by one, so a weight is the coordinate's
  // distance to the other index; on a grid line nothing is interpolated.
  float a = GridAt(x0, z0);
  float b = GridAt(x0, z1);
  // With origin 10 and cell size 2, x = 12.5 gives fx 1.25: columns 1 and 2, weighted 0.75 and
  // 0.25. Beyond the border both indices clamp to one column, whose height is taken whole.
  if (x1 > x0) {
    const float toX1 = static_cast<float>(x1) - fx;
    const float fromX0 = fx - static_cast<float>(x0);
    a = GridAt(x0, z0) * toX1 + GridAt(x1, z0) * fromX0;
    b = GridAt(x0, z1) * toX1 + GridAt(x1, z1) * fromX0;
  }
  float h = a;
  if (z1 > z0) h = a * (static_cast<float>(z1) - fz) + b * (fz - static_cast<float>(z0));
  return m_baseHeight + h;
}

void PhysicsRoom::AddBody(CNewtonian* body) {
  if (body && !ContainsBody(body)) m_bodies.push_back(body);
}

void PhysicsRoom::RemoveBody(CNewtonian* body, bool neighbours) {
  if (neighbours) {
    for (const PhysicsLink& link : m_links) {
      // Passing false stops the removal at direct neighbours.
      if (link.roomB && !link.roomB->m_bodies.empty()) link.roomB->RemoveBody(body, false);
    }
  }
  auto found = std::find(m_bodies.begin(), m_bodies.end(), body);
  if (found != m_bodies.end()) m_bodies.erase(found);
}

bool PhysicsRoom::ContainsBody(const CNewtonian* body) const {
  return std::find(m_bodies.begin(), m_bodies.end(), body) != m_bodies.end();
}

void PhysicsRoom::DetachBodies() {
  // The list is taken out first, so a change to it during ForgetRoom cannot upset the loop.
  std::vector<CNewtonian*> bodies = std::move(m_bodies);
  m_bodies.clear();
  for (CNewtonian* body : bodies) body->ForgetRoom(m_index);
}

void PhysicsRoom::SetOwner(FCOWRoom* room) {
  m_ownerRoom = room;
  m_ownerLink = nullptr;
  m_kind = ROOM_KIND_ROOM;
}

void PhysicsRoom::SetOwner(FCOWLink* link) {
  m_ownerLink = link;
  m_ownerRoom = nullptr;
  m_kind = ROOM_KIND_LINK;
}
