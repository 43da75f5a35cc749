/*
 * Holds what rooms and links have in common: placement, one-time realisation and the lookup of
 * neighbours by side.
 */
#include "world/FCOWRoom.h"

#include "FieldGenerator/WorldPartMesh.h"

int32_t OppositeDir(int32_t direction) {
  // Without the check, -1 would turn into 1, which is a real side.
  return direction == FCOW_DIR_UNDEFINED ? FCOW_DIR_UNDEFINED : (direction + 2) % kFCOWDirectionCount;
}

FCOWObject::FCOWObject(FCOWWorld& world) : m_world(world), m_physicsRoom(std::make_unique<PhysicsRoom>()) {}

FCOWObject::~FCOWObject() = default;

void FCOWObject::Realise() {
  if (m_realised) return;
  m_realised = true;
  CompleteGeometry();
  BuildMesh();
  // Placement ran before the meshes existed, so the origin is applied again to reach them.
  SetPosition(m_origin);
}

void FCOWObject::SetPosition(const platform::math::Vec3& position) {
  m_origin = position;
  // Only a first value: placement calls ComputeBounds afterwards to set the real centre.
  m_bounds.centre = position;
  for (const WorldPart& part : Parts()) SetPartPosition(part, position);
}

void FCOWObject::SetVisible(bool visible) {
  for (const WorldPart& part : Parts()) SetPartVisible(part, visible);
}

int32_t FCOWObject::SideHolding(const FCOWObject* object) const {
  for (int32_t side = 0; side < kFCOWDirectionCount; ++side) {
    // A null object must not match an empty side.
    if (object && neighbors[side].Get() == object) return side;
  }
  return FCOW_DIR_UNDEFINED;
}

FCOWRoom::FCOWRoom(FCOWWorld& world) : FCOWObject(world) { m_physicsRoom->SetOwner(this); }

FCOWLink::FCOWLink(FCOWWorld& world) : FCOWObject(world) { m_physicsRoom->SetOwner(this); }
