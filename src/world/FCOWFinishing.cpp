#include "FieldGenerator/ChamberGenerator.h"
#include "FieldGenerator/FieldGenerator.h"
#include "FieldGenerator/HallwayGenerator.h"
#include "FieldGenerator/WorldPartMesh.h"
#include "core/Assert.h"
#include "physics/PhysicsManager.h"
#include "world/FCOWWorld.h"

#include <algorithm>

void FCOWWorld::Finish() {
  // Rooms and hallways that were tried and did not fit never got meshes.
  for (const auto& room : m_rooms) room->Realise();
  for (const auto& link : m_links) link->Realise();
  OpenDoorways();
  RegisterRooms();
  BuildCollision();
  BuildHeightfields();
  PlaceSockets();
  ComputeTangents();
}

// Before the height grids reach the physics rooms, so the flattened doorways do too.
void FCOWWorld::OpenDoorways() {
  for (const auto& room : m_rooms) {
    if (room->GetType() == FCOW_ROOM_FIELD) {
      OpenFieldDoorways(static_cast<FCOWField&>(*room));
    } else {
      OpenChamberDoorways(static_cast<FCOWChamber&>(*room));
    }
  }
}

void FCOWWorld::RegisterRooms() {
  PhysicsManager* physics = PhysicsManager::GetInstance();
  if (!physics) return;
  physics->ClearRooms();
  for (const auto& room : m_rooms) physics->AddRoom(&room->GetPhysicsRoom());
  for (const auto& link : m_links) physics->AddRoom(&link->GetPhysicsRoom());
}

// Links first: a field's portals copy the ends of its hallways' portals.
void FCOWWorld::BuildCollision() {
  for (const auto& link : m_links) link->BuildCollision();
  for (const auto& room : m_rooms) room->BuildCollision();
}

void FCOWWorld::BuildHeightfields() {
  for (const auto& room : m_rooms) room->BuildHeightfield();
  for (const auto& link : m_links) link->BuildHeightfield();
}

void FCOWWorld::PlaceSockets() {
  for (const auto& room : m_rooms) room->PlaceSockets();
}

void FCOWWorld::ComputeTangents() {
  for (const auto& room : m_rooms) room->ComputeTangents();
  for (const auto& link : m_links) link->ComputeTangents();
}

// Under each hallway's mouth the three outermost grid lines of that side lie
// flat at the field's base height, from the cell where the hallway starts to
// two cells past its width.
void FCOWWorld::OpenFieldDoorways(FCOWField& field) {
  FieldGeometry* geometry = field.GetGeometry();
  if (!geometry) return;
  const int32_t C = geometry->columns;
  const int32_t R = geometry->rows;
  const float c = geometry->cellSize;
  bool flattened = false;
  for (int32_t side = 0; side < kFCOWDirectionCount; ++side) {
    auto* hallway = dynamic_cast<FCOWHallway*>(field.neighbors[side].Get());
    if (!field.neighbors[side].Get()) continue;
    const float width = hallway && hallway->GetGeometry() ? hallway->GetGeometry()->width : 0.0f;
    QOR_CHECK(width != 0.0f);
    // Along the side: z for the sides 0 and 2, x for 1 and 3.
    const bool sideRunsAlongZ = side == FCOW_DIR_EAST || side == FCOW_DIR_WEST;
    const float offset =
        sideRunsAlongZ ? hallway->GetOrigin().z - field.GetOrigin().z : hallway->GetOrigin().x - field.GetOrigin().x;
    const int32_t last = (sideRunsAlongZ ? R : C) - 1;
    const auto start = static_cast<int32_t>(offset / c);
    const int32_t end = std::min(start + static_cast<int32_t>(width / c) + 2, last);
    const int32_t depth = std::min(3, sideRunsAlongZ ? C : R);
    for (int32_t along = std::max(start, 0); along <= end; ++along) {
      for (int32_t line = 0; line < depth; ++line) {
        int32_t column = along;
        int32_t row = along;
        if (side == FCOW_DIR_EAST) column = C - 1 - line;
        if (side == FCOW_DIR_NORTH) row = R - 1 - line;
        if (side == FCOW_DIR_WEST) column = line;
        if (side == FCOW_DIR_SOUTH) row = line;
        const size_t point = geometry->PointIndex(column, row);
        geometry->heights[point] = 0.0f;
        geometry->floor.vertices[point].position.y = 0.0f;
        flattened = true;
      }
    }
  }
  if (flattened) UploadPart(geometry->floor);
}

// The wall quad facing each side with a link is taken out: the doorway.
void FCOWWorld::OpenChamberDoorways(FCOWChamber& chamber) {
  ChamberGeometry* geometry = chamber.GetGeometry();
  if (!geometry) return;
  std::vector<uint16_t>& wall = geometry->parts[CHAMBER_WALL].indices;
  bool opened = false;
  for (int32_t side = 0; side < kFCOWDirectionCount; ++side) {
    if (!chamber.neighbors[side].Get()) continue;
    const size_t first = static_cast<size_t>(geometry->sides / 4) * side * 6;
    if (first + 6 > wall.size()) continue;
    std::fill(wall.begin() + static_cast<std::ptrdiff_t>(first), wall.begin() + static_cast<std::ptrdiff_t>(first + 6),
              0);
    opened = true;
  }
  if (opened) UploadPart(geometry->parts[CHAMBER_WALL]);
}

void FCOWWorld::SetFieldTexture(FCOWField& field, const std::string& texture) {
  for (const WorldPart& part : field.Parts()) SetPartTexture(part, texture);
}

void FCOWWorld::SetHallwayTexture(FCOWHallway& hallway, const std::string& texture) {
  for (const WorldPart& part : hallway.Parts()) SetPartTexture(part, texture);
}
