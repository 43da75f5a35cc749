#include "FieldGenerator/ChamberGenerator.h"
#include "FieldGenerator/HallwayGenerator.h"
#include "core/MersenneTwister.h"
#include "world/FCOWWorld.h"

using platform::math::Vec3;

// Placement works on two horizontal axes: "along" the hallway (x for the
// directions 0 and 2, z for 1 and 3) and "across" it. A hallway of length L
// covers its origin to origin + L along and origin to origin + width across;
// its far end is `rise` higher than its origin.

bool SpheresOverlap(const FCOWSphere& a, const FCOWSphere& b) {
  const float dx = b.centre.x - a.centre.x;
  const float dy = b.centre.y - a.centre.y;
  const float dz = b.centre.z - a.centre.z;
  const float reach = a.radius + b.radius;
  return dx * dx + dy * dy + dz * dz <= reach * reach;
}

namespace {

struct Axes {
  bool alongZ;
  float& Along(Vec3& p) const { return alongZ ? p.z : p.x; }
  float& Across(Vec3& p) const { return alongZ ? p.x : p.z; }
  float Along(const Vec3& p) const { return alongZ ? p.z : p.x; }
  float Across(const Vec3& p) const { return alongZ ? p.x : p.z; }
};

// A hallway leaving by side 0 or 1 starts on that side; by 2 or 3 it ends there.
bool LeavesForward(int32_t direction) { return direction == FCOW_DIR_EAST || direction == FCOW_DIR_NORTH; }

// The object's sphere meets another object of its own kind, or one of the
// other kind that none of its sides holds.
template <typename Same, typename Other>
bool OverlapsAny(const FCOWObject& object, const Same& sameKind, const Other& otherKind) {
  for (const auto& other : sameKind) {
    if (other.get() != &object && SpheresOverlap(object.GetBounds(), other->GetBounds())) return true;
  }
  for (const auto& other : otherKind) {
    if (!object.Holds(other.get()) && SpheresOverlap(object.GetBounds(), other->GetBounds())) return true;
  }
  return false;
}

}  // namespace

bool FCOWWorld::RoomOverlaps(const FCOWRoom& room) const { return OverlapsAny(room, m_rooms, m_links); }

bool FCOWWorld::LinkOverlaps(const FCOWLink& link) const { return OverlapsAny(link, m_links, m_rooms); }

// Where across the field's side the hallway meets it: centred, or drawn
// between the side's start and its end less the hallway's width.
float FCOWWorld::FieldAcrossOffset(const FCOWField& field, const FCOWHallway& hallway, int32_t direction) {
  const float extentAcross = IsAlongZ(direction) ? field.ExtentX() : field.ExtentZ();
  const float room = extentAcross - hallway.GetGeometry()->width;
  if (m_params.centredLinks) return room / 2.0f;
  if (room == 0.0f) return 0.0f;
  return static_cast<float>(g_Random.NextReal()) * room;
}

void FCOWWorld::PlaceLink(FCOWLink& link, FCOWRoom& room, int32_t direction) {
  auto& hallway = static_cast<FCOWHallway&>(link);
  const HallwayGeometry& geometry = *hallway.GetGeometry();
  const Axes axes{IsAlongZ(direction)};
  const float L = geometry.Length();
  const bool forward = LeavesForward(direction);
  const Vec3 o = room.GetOrigin();
  Vec3 p = o;
  p.y = forward ? o.y : o.y - geometry.Rise();
  if (room.GetType() == FCOW_ROOM_CHAMBER) {
    const ChamberGeometry& chamber = *static_cast<FCOWChamber&>(room).GetGeometry();
    axes.Across(p) = axes.Across(o) - chamber.doorWidth / 2.0f;
    axes.Along(p) = forward ? axes.Along(o) + chamber.doorDistance : axes.Along(o) - (L + chamber.doorDistance);
  } else {
    auto& field = static_cast<FCOWField&>(room);
    const float extentAlong = axes.alongZ ? field.ExtentZ() : field.ExtentX();
    axes.Across(p) = axes.Across(o) + FieldAcrossOffset(field, hallway, direction);
    axes.Along(p) = forward ? axes.Along(o) + extentAlong : axes.Along(o) - L;
  }
  link.SetPosition(p);
  link.ComputeBounds();
}

void FCOWWorld::PlaceChamberAtLink(FCOWChamber& chamber, FCOWLink& link, int32_t direction) {
  auto* hallway = dynamic_cast<FCOWHallway*>(&link);
  if (!hallway) return;
  const HallwayGeometry& geometry = *hallway->GetGeometry();
  const ChamberGeometry& room = *chamber.GetGeometry();
  const Axes axes{IsAlongZ(direction)};
  const bool forward = LeavesForward(direction);
  const Vec3 o = link.GetOrigin();
  Vec3 p = o;
  p.y = forward ? o.y + geometry.Rise() : o.y;
  axes.Across(p) = axes.Across(o) + room.doorWidth / 2.0f;
  axes.Along(p) = forward ? axes.Along(o) + geometry.Length() + room.doorDistance : axes.Along(o) - room.doorDistance;
  chamber.SetPosition(p);
  chamber.ComputeBounds();
}

void FCOWWorld::PlaceFieldAtLink(FCOWField& field, FCOWLink& link, int32_t direction) {
  auto* hallway = dynamic_cast<FCOWHallway*>(&link);
  if (!hallway) return;
  const HallwayGeometry& geometry = *hallway->GetGeometry();
  const Axes axes{IsAlongZ(direction)};
  const bool forward = LeavesForward(direction);
  const Vec3 o = link.GetOrigin();
  Vec3 p = o;
  p.y = forward ? o.y + geometry.Rise() : o.y;
  const float extentAlong = axes.alongZ ? field.ExtentZ() : field.ExtentX();
  axes.Across(p) = axes.Across(o) - FieldAcrossOffset(field, *hallway, direction);
  axes.Along(p) = forward ? axes.Along(o) + geometry.Length() : axes.Along(o) - extentAlong;
  field.SetPosition(p);
  field.ComputeBounds();
}

void FCOWWorld::ConnectRoom(FCOWRoom& room, FCOWLink& link, int32_t direction) {
  if (room.GetType() == FCOW_ROOM_CHAMBER) {
    PlaceChamberAtLink(static_cast<FCOWChamber&>(room), link, direction);
  } else {
    PlaceFieldAtLink(static_cast<FCOWField&>(room), link, direction);
  }
  room.neighbors[OppositeDir(direction)].Hold(&link);
  link.neighbors[direction].Hold(&room);
}
