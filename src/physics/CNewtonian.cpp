/*
 * Keeps a physics body's motion data, the one or two rooms it is in, and the contact found for it
 * in a step. The record fills the body and places it in its room, and SetRooms then moves it
 * between rooms while keeping the rooms' own lists in step. The Test methods sweep the body along
 * m_movedVelocity over dt and record a hit only if it is earlier than the one held, so the contact
 * state has to be cleared before a new round of tests.
 */
#include "physics/CNewtonian.h"

#include "Factory/ComponentManager.h"
#include "core/Assert.h"
#include "physics/PhysicsManager.h"
#include "platform/math/Vector.h"

namespace {

constexpr ComponentType NEWTONIAN = CT_NEWTONIAN;

// Checks the type tag and then the actual class. The result refers to the caller's record, so it
// must not outlive it.
const CNewtonianArgList& CheckedArgs(const ArgList* cArgs) {
  QOR_CHECK(cArgs != NULL && cArgs->GetType() == NEWTONIAN);
  const auto* args = dynamic_cast<const CNewtonianArgList*>(cArgs);
  QOR_CHECK(args != NULL);
  return *args;
}

PhysicsRoom* RoomOf(int32_t index) {
  PhysicsManager* manager = PhysicsManager::GetInstance();
  return manager ? manager->GetRoom(index) : nullptr;
}

// kKeepRoom stays; anything that names no room of the table is kNoRoom.
int32_t ValidRoomOrNone(int32_t index) {
  if (index == kKeepRoom) return index;
  return RoomOf(index) ? index : kNoRoom;
}

}  // namespace

CNewtonian::CNewtonian(const ArgList* record) : CNewtonian(CheckedArgs(record)) {}

CNewtonian::CNewtonian(const CNewtonianArgList& record) : Component(record.owner, record.id) {
  InitFromArgs(&record);
}

CNewtonian::~CNewtonian() {
  m_forceIds.clear();
  // The manager may already be gone at shutdown, in which case there is nothing to detach from.
  if (PhysicsManager* manager = PhysicsManager::GetInstance()) manager->DetachBody(*this);
}

int CNewtonian::InitFromArgs(const ArgList* record) {
  const CNewtonianArgList& args = CheckedArgs(record);
  m_position = args.position;
  m_velocity = args.velocity;
  m_movedVelocity = args.velocity;
  m_acceleration = args.acceleration;
  m_verticalOffset = args.verticalOffset;
  m_mass = args.mass;
  m_sphereOffset = args.sphereOffset;
  m_sphereCenter = args.sphereOffset;
  m_radius = args.radius;
  m_collisions = args.collisions;
  m_extraFlag1 = args.extraFlag1;
  m_extraFlag2 = args.extraFlag2;
  m_useY = args.useY;
  // Comes after the motion and sphere fields, so the body is already filled when the room's
  // AddBody receives it.
  SetRooms(args.room, kNoRoom);
  m_pulse = args.pulse;
  return 0;
}

void CNewtonian::Update(float) {
  // A cleared portal is not copied, so m_lastPortal keeps the last one that was set.
  if (m_portal.IsSet() && m_portal != m_lastPortal) m_lastPortal = m_portal;
}

void CNewtonian::SetRooms(int32_t first, int32_t second) {
  first = ValidRoomOrNone(first);
  second = ValidRoomOrNone(second);
  // One room can't fill both slots.
  if (first >= 0 && second == first) second = kNoRoom;

  // kKeepRoom means that the slot needs no change. A room already held in either slot stays there,
  // so the body isn't taken out and added again. From {3, 5}, SetRooms(5, kNoRoom) finds 5 in slot
  // 1 and empties only slot 0.
  int32_t new0 = kKeepRoom;
  int32_t new1 = kKeepRoom;
  if (m_roomSlots[0] == first) {
    if (m_roomSlots[1] == second) return;
    new1 = second;
  } else if (m_roomSlots[1] == first) {
    if (m_roomSlots[0] == second) return;
    new0 = second;
  } else {
    new0 = first;
    if (m_roomSlots[1] != second) new1 = second;
  }
  if (new0 == kKeepRoom && new1 == kKeepRoom) return;

  if (new0 != kKeepRoom) ChangeSlot(0, new0);
  if (new1 != kKeepRoom) ChangeSlot(1, new1);
  // Keeps the rule that a body with one room has it in slot 0: {kNoRoom, 5} becomes {5, kNoRoom}.
  // Only the slots move, since room 5 already lists the body.
  if (m_roomSlots[0] == kNoRoom && m_roomSlots[1] != kNoRoom) {
    m_roomSlots[0] = m_roomSlots[1];
    m_roomSlots[1] = kNoRoom;
  }
  if (m_roomSlots[1] == kNoRoom) m_roomChanged = true;
  m_currentRoom = m_roomSlots[0];
}

// Reads the old room from the slot, so the slot must be written last. With kNoRoom the body only
// leaves.
void CNewtonian::ChangeSlot(int slot, int32_t room) {
  if (PhysicsRoom* left = RoomOf(m_roomSlots[slot])) left->RemoveBody(this, false);
  if (PhysicsRoom* entered = RoomOf(room)) entered->AddBody(this);
  m_roomSlots[slot] = room;
}

// Clears the body's side only and doesn't call the room. If slot 0 falls empty, the other room
// moves up: {3, 5} without 3 becomes {5, kNoRoom}.
void CNewtonian::ForgetRoom(int32_t index) {
  if (index < 0) return;
  for (int32_t& slot : m_roomSlots) {
    if (slot == index) slot = kNoRoom;
  }
  if (m_roomSlots[0] == kNoRoom) std::swap(m_roomSlots[0], m_roomSlots[1]);
  m_currentRoom = m_roomSlots[0];
}

void CNewtonian::ForgetRooms() {
  m_roomSlots = {kNoRoom, kNoRoom};
  m_currentRoom = kNoRoom;
}

float CNewtonian::TestWall(const physics::Segment& segment, float dt, bool oneSided) {
  if (!m_collisions) return physics::kNoContact;
  // Walls and posts are tested with a fixed radius of 1; m_radius counts only between bodies.
  const physics::Sphere probe{m_sphereCenter, 1.0f};
  const float t = physics::SweepSphereSegment(probe, m_movedVelocity, segment, dt).time;
  // Against dt, not a fixed second: a long frame must not carry a body through.
  if (t < 0.0f || t > dt || !IsEarlierContact(t)) return physics::kNoContact;
  // A one-sided wall stops only movement against its normal. With normal (1, 0, 0), velocity (-2,
  // 0, 0) gives -2 and can hit, while (2, 0, 0) passes.
  if (oneSided && platform::math::Vec3Dot(m_movedVelocity, physics::SegmentNormal(segment)) >= 0.0f) {
    return physics::kNoContact;
  }
  RecordContact(t, nullptr);
  return t;
}

float CNewtonian::TestPost(const physics::Sphere& post, float dt, bool oneSided) {
  if (!m_collisions) return physics::kNoContact;
  const physics::Sphere probe{m_sphereCenter, 1.0f};
  const float t = physics::SweepSpheres(probe, m_movedVelocity, post, physics::Vec3(0.0f), dt);
  if (t < 0.0f || t > dt || !IsEarlierContact(t)) return physics::kNoContact;
  // Points from the post to the body, with height left out. A product of 0 or more below means the
  // body isn't approaching, so a one-sided post lets it leave.
  const physics::Vec3 fromPost = physics::Horizontal(m_position - post.center);
  if (oneSided && platform::math::Vec3Dot(physics::Horizontal(m_movedVelocity), fromPost) >= 0.0f) {
    return physics::kNoContact;
  }
  RecordContact(t, nullptr);
  return t;
}

float CNewtonian::TestBody(CNewtonian& other, float dt) {
  if (!m_collisions || !other.m_collisions) return physics::kNoContact;
  const float t = physics::SweepSpheres({m_sphereCenter, m_radius}, m_movedVelocity,
                                        {other.m_sphereCenter, other.m_radius}, other.m_movedVelocity, dt);
  if (t < 0.0f || t > dt) return physics::kNoContact;
  // The other body is updated first and on its own terms, so it can receive this contact even when
  // this body holds an earlier one and returns kNoContact.
  if (other.IsEarlierContact(t)) other.RecordContact(t, this);
  if (!IsEarlierContact(t)) return physics::kNoContact;
  RecordContact(t, &other);
  return t;
}

// The hit body is kept by id and looked up on each call, so no pointer to it is held between
// calls. The result can be null even after a contact with a body.
CNewtonian* CNewtonian::GetCollidedBody() const {
  ComponentManager* components = ComponentManager::GetInstance();
  if (!m_collidedId || !components) return nullptr;
  return dynamic_cast<CNewtonian*>(components->FindComponent(*m_collidedId));
}

void CNewtonian::SetCollisions(bool on) {
  if (m_collisions && !on) ClearContacts();
  m_collisions = on;
}

// The lightest of three nested clears: the id of the hit body stays. ResetContacts also drops that
// id and the post hit, and ClearContacts the slide wall and link as well.
void CNewtonian::ClearContactTime() {
  m_contactTime = physics::kNoContact;
  m_contact = false;
}

void CNewtonian::ResetContacts() {
  ClearContactTime();
  m_collidedId.reset();
  m_postHit = {};
}

void CNewtonian::ClearContacts() {
  ResetContacts();
  m_slideWall = {};
  m_slideLink = {};
}

void CNewtonian::RecordContact(float time, const CNewtonian* collided) {
  m_contactTime = time;
  if (collided) {
    m_collidedId = collided->GetID();
  } else {
    // A wall or post has no id. Dropping the old one keeps GetCollidedBody from naming a body
    // whose later contact has just been replaced.
    m_collidedId.reset();
  }
  m_contact = true;
}
