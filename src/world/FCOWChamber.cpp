/*
 * Builds a many-sided room around m_origin from geometry that the manager's chamber generator
 * stores under m_key. Generate sets the key; most later steps look the geometry up through
 * GetGeometry and do nothing when it is null. Collision, spawn points and bounds are shifted by
 * m_origin into world coordinates. The neighbours must be set before BuildCollision, which
 * otherwise closes their sides with walls.
 */
#include "FieldGenerator/ChamberGenerator.h"
#include "FieldGenerator/WorldPartMesh.h"
#include "world/FCOWManager.h"
#include "world/FCOWRoom.h"
#include "world/FCOWWorld.h"
#include "world/RoomCollision.h"

#include <algorithm>
#include <cmath>

using platform::math::Vec3;

FCOWChamber::~FCOWChamber() {
  FCOWManager& manager = m_world.GetManager();
  // The generators can be gone before the chamber is; then there is no entry left to remove.
  if (manager.HasGenerators()) manager.Chambers().Remove(m_key);
}

void FCOWChamber::Generate(float radius, float height, int32_t sides) {
  // The key must be stored before ComputeBounds, which finds the radius and height through it.
  m_key = m_world.GetManager().Chambers().Generate(radius, height, sides);
  ComputeBounds();
}

ChamberGeometry* FCOWChamber::GetGeometry() const {
  FCOWManager& manager = m_world.GetManager();
  return manager.HasGenerators() ? manager.Chambers().Find(m_key) : nullptr;
}

// The span views parts owned by the generator's entry, so it must not be used after that entry is
// removed.
std::span<WorldPart> FCOWChamber::Parts() {
  ChamberGeometry* chamber = GetGeometry();
  return chamber ? std::span<WorldPart>(chamber->parts) : std::span<WorldPart>();
}

void FCOWChamber::BuildMesh() { m_world.GetManager().Chambers().CreateMesh(m_world.GetParams(), m_key); }

// Side k runs between rim corners k and k + 1 of the floor. The sides
// 1 + d S / 4 face the directions d; one with a link is a portal into it.
void FCOWChamber::BuildCollision() {
  const ChamberGeometry* chamber = GetGeometry();
  if (!chamber) return;
  PhysicsRoom& room = *m_physicsRoom;
  ClearCollision(room);
  const int32_t S = chamber->sides;
  const auto& rim = chamber->parts[CHAMBER_FLOOR].vertices;
  const auto corner = [&](int32_t k) {
    const Vec3& p = rim[static_cast<size_t>(k)].position;
    return Vec3(m_origin.x + p.x, m_origin.y, m_origin.z + p.z);
  };
  // Rim corners count from 1, and the last side reads corner S + 1, so the floor needs at least S
  // + 2 vertices.
  for (int32_t k = 1; k <= S; ++k) {
    FCOWObject* link = nullptr;
    for (int32_t d = 0; d < kFCOWDirectionCount; ++d) {
      // Integer division picks the side: 8 sides put the directions on 1, 3, 5 and 7, while 6
      // sides put them on 1, 2, 4 and 5.
      if (k == 1 + d * S / 4) link = neighbors[d].Get();
    }
    if (link) {
      AddPortal(room, corner(k), corner(k + 1), &link->GetPhysicsRoom());
    } else {
      AddWall(room, corner(k), corner(k + 1));
    }
  }
  // The origin is already the chamber's middle, unlike a field's, which is a corner.
  room.SetCenterOffset(Vec3(0.0f));
}

// The floor is flat at the origin's height: no grid.
void FCOWChamber::BuildHeightfield() {
  m_physicsRoom->SetHeightfield({}, 0, 0, m_origin.x, m_origin.y, m_origin.z, 1.0f, 1.0f);
}

// One spawn point per side, on a circle of three quarters of the radius.
void FCOWChamber::PlaceSockets() {
  const ChamberGeometry* chamber = GetGeometry();
  if (!chamber) return;
  const float step = ChamberAngleStep(chamber->sides);
  const float start = ChamberStartAngle(chamber->sides);
  const float reach = 0.75f * chamber->radius;
  for (int32_t k = 0; k < chamber->sides; ++k) {
    const float angle = start + static_cast<float>(k) * step;
    // Points are appended, so a second call would add the circle again; a radius of 20 puts them
    // 15 from the origin.
    m_sockets.emplace_back(m_origin.x + reach * std::cos(angle), m_origin.y, m_origin.z + reach * std::sin(angle));
  }
}

void FCOWChamber::ComputeTangents() {
  ChamberGeometry* chamber = GetGeometry();
  if (!chamber) return;
  ComputeVertexNormals(chamber->parts[CHAMBER_FLOOR], Winding::Clockwise);
  ComputeVertexNormals(chamber->parts[CHAMBER_CEILING], Winding::Clockwise);
  // The wall gets one constant normal instead of computed ones; the upload comes last so that it
  // sees all three results.
  SetAllNormals(chamber->parts[CHAMBER_WALL], Vec3(1.0f));
  for (const WorldPart& part : chamber->parts) UploadPart(part);
}

void FCOWChamber::SetVisible(bool visible) {
  ChamberGeometry* chamber = GetGeometry();
  if (!chamber) return;
  // The ceiling's visibility is left as it is.
  for (int32_t part : {CHAMBER_FLOOR, CHAMBER_WALL}) SetPartVisible(chamber->parts[part], visible);
}

void FCOWChamber::ComputeBounds() {
  const ChamberGeometry* chamber = GetGeometry();
  if (!chamber) return;
  m_bounds.centre = m_origin + Vec3(0.0f, chamber->height / 2.0f, 0.0f);
  m_bounds.radius = std::max(chamber->radius, chamber->height);
}
