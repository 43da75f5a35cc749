/*
 * Keeps the table of physics rooms, its active subset and the beat ramp, and passes bodies on to
 * the component manager. A room's index is its position in the table, which only grows until
 * ClearRooms empties it, so no index shifts in between. Bodies name walls and links by references
 * stamped with the table's generation; clearing the table raises it, and older references then
 * resolve to null. The rooms themselves belong to others.
 */
#include "physics/PhysicsManager.h"

#include "Factory/ComponentManager.h"
#include "physics/CNewtonian.h"

#include <algorithm>
#include <cmath>

namespace {

// The angle between two horizontal directions, in double precision so that
// the cone's 1e-8 tolerance means what it says. The cosine is clamped, as
// rounding can take it just past 1.
double HorizontalAngle(const physics::Vec3& a, const physics::Vec3& b) {
  const double ax = a.x, az = a.z, bx = b.x, bz = b.z;
  const double lengths = std::sqrt(ax * ax + az * az) * std::sqrt(bx * bx + bz * bz);
  // A zero direction has no angle; cosine 0 makes it 90 degrees and avoids a division by zero.
  const double cosine = lengths > 0.0 ? (ax * bx + az * bz) / lengths : 0.0;
  return std::acos(std::clamp(cosine, -1.0, 1.0));
}

}  // namespace

PhysicsManager::PhysicsManager() : AbstractModule(MODULE_PHYSICS) {}

PhysicsManager::~PhysicsManager() {
  ClearRooms();
  m_forces.clear();
}

bool PhysicsManager::Init() {
  RegisterModuleTypes(this);
  m_pulsePhase = 1.0f;
  m_pulsePeriod = 1.0f;
  m_pulseMovement = true;
  m_initialised = true;
  return true;
}

void PhysicsManager::Shutdown() {
  UnregisterModuleTypes(this);
  m_initialised = false;
}

Component* PhysicsManager::CreateComponent(ArgList* record) {
  if (!record || record->GetType() != CT_NEWTONIAN) return nullptr;
  return CreateRegistered(record);
}

void PhysicsManager::DestroyComponent(Component* component) {
  if (!component || component->GetType() != CT_NEWTONIAN) return;
  // Rooms hold plain pointers to bodies, so the body must leave their lists before it is
  // destroyed.
  if (auto* body = dynamic_cast<CNewtonian*>(component)) DetachBody(*body);
  if (ComponentManager* components = ComponentManager::GetInstance()) components->DestroyComponent(component);
}

void PhysicsManager::Pulse(float seconds) {
  m_pulsePhase = 0.0f;
  if (seconds > 0.0f) m_pulsePeriod = seconds;
}

PhysicsRoom* PhysicsManager::GetRoom(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= m_rooms.size()) return nullptr;
  return m_rooms[static_cast<size_t>(index)];
}

void PhysicsManager::ClearRooms() {
  std::vector<PhysicsRoom*> rooms = std::move(m_rooms);
  m_rooms.clear();
  m_active.clear();
  ++m_tableGeneration;
  for (PhysicsRoom* room : rooms) {
    // DetachBodies passes the room's index to its bodies, so the index is reset only afterwards.
    room->DetachBodies();
    room->SetIndex(-1);
  }
}

int32_t PhysicsManager::AddRoom(PhysicsRoom* room) {
  if (!room) return -1;
  if (GetRoom(room->GetIndex()) == room) return room->GetIndex();
  const auto index = static_cast<int32_t>(m_rooms.size());
  m_rooms.push_back(room);
  room->SetIndex(index);
  return index;
}

void PhysicsManager::SetActiveRoom(int32_t index) {
  PhysicsRoom* room = GetRoom(index);
  if (!room) return;
  m_active.clear();
  m_active.push_back(room);
  // A neighbour listed twice would move its bodies twice; one outside the
  // table may be freed with no notice to this list.
  for (const PhysicsLink& link : room->GetLinks()) {
    PhysicsRoom* other = link.roomA == room ? link.roomB : link.roomA;
    if (!other || GetRoom(other->GetIndex()) != other) continue;
    // With links to rooms 4, 7 and 4 the list becomes this room, 4, 7.
    if (std::find(m_active.begin(), m_active.end(), other) == m_active.end()) m_active.push_back(other);
  }
}

void PhysicsManager::DetachBody(CNewtonian& body) {
  for (PhysicsRoom* room : m_rooms) {
    if (room->ContainsBody(&body)) {
      room->RemoveBody(&body, false);
    }
  }
  body.ForgetRooms();
}

PhysicsManager::BodiesByDistance PhysicsManager::QueryBodiesInCone(const CNewtonian& body, const physics::Vec3& a,
                                                                   const physics::Vec3& b) const {
  BodiesByDistance found;
  const double limit = HorizontalAngle(a, b) + 1e-8;
  const physics::Vec3& position = body.GetPosition();
  for (const PhysicsRoom* room : m_rooms) {
    if (!room->ContainsBody(&body)) continue;
    for (CNewtonian* other : room->GetBodies()) {
      if (other == &body) continue;
      const physics::Vec3 d = physics::Horizontal(other->GetPosition() - position);
      // A direction between a and b splits their angle, so its two parts add up to the whole;
      // outside, the sum is larger. With a and b 60 degrees apart, 20 + 40 passes and 80 + 20
      // fails. A body at the same spot counts as 90 + 90, so it needs a and b to point opposite
      // ways.
      if (HorizontalAngle(a, d) + HorizontalAngle(b, d) <= limit) {
        found.emplace(std::sqrt(d.x * d.x + d.z * d.z), other);
      }
    }
  }
  return found;
}

RoomRecordRef PhysicsManager::MakeRef(const PhysicsRoom& room, size_t record) const {
  return {m_tableGeneration, room.GetIndex(), static_cast<int32_t>(record)};
}

const PhysicsWall* PhysicsManager::FindWall(const RoomRecordRef& ref) const {
  // An unset reference can share generation 0 with the first table, but its room -1 still gives
  // null. The pointer returned leads into the room's own list and lasts only until that list
  // changes.
  const PhysicsRoom* room = ref.generation == m_tableGeneration ? GetRoom(ref.room) : nullptr;
  if (!room || ref.record < 0 || static_cast<size_t>(ref.record) >= room->GetWalls().size()) return nullptr;
  return &room->GetWalls()[static_cast<size_t>(ref.record)];
}

const PhysicsLink* PhysicsManager::FindLink(const RoomRecordRef& ref) const {
  const PhysicsRoom* room = ref.generation == m_tableGeneration ? GetRoom(ref.room) : nullptr;
  if (!room || ref.record < 0 || static_cast<size_t>(ref.record) >= room->GetLinks().size()) return nullptr;
  return &room->GetLinks()[static_cast<size_t>(ref.record)];
}
