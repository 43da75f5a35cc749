// The per-frame movement of the bodies of the active rooms.

#include "physics/CNewtonian.h"
#include "physics/PhysicsManager.h"
#include "platform/math/Vector.h"

#include <algorithm>

namespace {

using physics::Vec3;

// Part of the frame's motion kept short of a contact.
constexpr float kContactMargin = 0.01f;

int32_t IndexOf(const PhysicsRoom* room) { return room ? room->GetIndex() : kNoRoom; }

Vec3 AlongSegment(const Vec3& v, const physics::Segment& segment) {
  const Vec3 u = physics::SegmentDirection(segment);
  return u * platform::math::Vec3Dot(v, u);
}

// Stops just short of the earliest contact, if any.
void Advance(CNewtonian& body, float dt) {
  // Times are in seconds: with dt 0.02 and a contact at 0.015 the body moves for 0.0148. A contact
  // at 0 gives -0.0002, a tiny step back.
  const float time = body.HasContact() ? body.GetContactTime() - kContactMargin * dt : dt;
  body.SetPosition(body.GetPosition() + body.GetMovedVelocity() * time);
}

void FollowGround(const PhysicsRoom& room, CNewtonian& body) {
  if (body.UsesY()) return;
  Vec3 p = body.GetPosition();
  p.y = room.GetHeight(p.x, p.z) + body.GetVerticalOffset();
  body.SetPosition(p);
}

}  // namespace

void PhysicsManager::Update(float dt) {
  AdvancePulse(dt);
  ++m_updateCount;
  // Room changes wait in this list because they edit the body lists that the loop below walks.
  // Body contacts and hooks follow once the crossing bodies have moved too.
  std::vector<Crossing> crossings;
  for (PhysicsRoom* room : m_active) {
    for (CNewtonian* body : room->GetBodies()) MoveBody(*room, *body, dt, crossings);
  }
  for (const Crossing& crossing : crossings) Cross(crossing, dt);
  TestBodyContacts(dt);
  CallBodyHooks(dt);
}

// The factor climbs from 0 at a beat to 2 at the next and averages 1, so over a full beat a pulsed
// body covers about the distance its plain velocity would. With a period of 0.5 and dt 0.1 it
// rises by 0.4 an update.
void PhysicsManager::AdvancePulse(float dt) { m_pulsePhase = std::min(m_pulsePhase + 2.0f * dt / m_pulsePeriod, 2.0f); }

void PhysicsManager::MoveBody(PhysicsRoom& room, CNewtonian& body, float dt, std::vector<Crossing>& crossings) {
  // A body listed in two active rooms is met twice; the update count turns the second visit away.
  // The count is raised before the loop, so a new body's 0 does not match it.
  if (body.IsCrossing() || body.GetLastMovedUpdate() == m_updateCount) return;
  body.SetLastMovedUpdate(m_updateCount);
  if (!body.UsesY()) body.SetPosition({body.GetPosition().x, 0.0f, body.GetPosition().z});
  ApplyForces(body, dt);
  const bool pulsed = body.HasPulse() && m_pulseMovement;
  // Pulse and slide change only this copy, so the velocity itself carries over to the next update.
  body.SetMovedVelocity(pulsed ? body.GetVelocity() * m_pulsePhase : body.GetVelocity());
  body.SetRoomChanged(false);
  body.SetCrossing(false);

  if (!body.HasCollisions() || !m_collisions) {
    // Body contacts are still tested, from where the body is now.
    body.RefreshSphereCenter();
    body.ClearContacts();
    Advance(body, dt);
    FollowGround(room, body);
    return;
  }
  body.RefreshSphereCenter();
  body.ClearContactTime();
  Slide(body, dt);
  // Slide's own test records a contact. Without this reset a wall would have to be hit earlier
  // than that to count, and Advance could stop at the old contact.
  body.ResetContacts();
  TestWalls(room, body, dt);
  TestLinks(room, body, dt, crossings);
  if (body.GetPortal().IsSet()) return;  // the crossing pass moves it
  Advance(body, dt);
  FollowGround(room, body);
}

void PhysicsManager::ApplyForces(CNewtonian& body, float dt) const {
  Vec3 sum(0.0f);
  for (int32_t id : body.GetForceIds()) {
    auto found = m_forces.find(id);
    if (found != m_forces.end()) sum += found->second;
  }
  // A body without mass takes no acceleration rather than NaN.
  const Vec3 acceleration = body.GetMass() > 0.0f ? sum * (1.0f / body.GetMass()) : Vec3(0.0f);
  body.SetAcceleration(acceleration);
  body.SetVelocity(body.GetVelocity() + acceleration * dt);
}

// Last frame's wall or closed link, while still touched, turns the motion
// along it.
void PhysicsManager::Slide(CNewtonian& body, float dt) {
  if (body.GetSlideWall().IsSet()) {
    const PhysicsWall* wall = FindWall(body.GetSlideWall());
    body.SetSlideLink({});
    if (!wall || body.TestWall(wall->segment, dt, true) == physics::kNoContact) {
      body.SetSlideWall({});
      return;
    }
    body.SetMovedVelocity(AlongSegment(body.GetMovedVelocity(), wall->segment));
    return;
  }
  if (!body.GetSlideLink().IsSet()) return;
  const PhysicsLink* link = FindLink(body.GetSlideLink());
  if (!link || body.TestWall(link->segment, dt, true) == physics::kNoContact || link->open) {
    body.SetSlideLink({});
    return;
  }
  body.SetMovedVelocity(AlongSegment(body.GetMovedVelocity(), link->segment));
}

void PhysicsManager::TestWalls(const PhysicsRoom& room, CNewtonian& body, float dt) const {
  const std::vector<PhysicsWall>& walls = room.GetWalls();
  // A test succeeds only when it beats the earliest time so far, so the last success names the
  // nearest obstacle of its kind. For walls hit at 0.012, 0.008 and 0.010 the second replaces the
  // first and the third is ignored.
  for (size_t i = 0; i < walls.size(); ++i) {
    const PhysicsWall& wall = walls[i];
    if (wall.IsPost()) {
      if (body.TestPost(wall.post, dt, true) != physics::kNoContact) body.SetPostHit(MakeRef(room, i));
    } else if (body.TestWall(wall.segment, dt, true) != physics::kNoContact) {
      body.SetSlideWall(MakeRef(room, i));
    }
  }
}

// A closed link is a wall to slide along; the first open link touched is the
// portal the body crosses. A body that was in a portal and touches no open
// link any more leaves it.
void PhysicsManager::TestLinks(const PhysicsRoom& room, CNewtonian& body, float dt,
                               std::vector<Crossing>& crossings) const {
  const std::vector<PhysicsLink>& links = room.GetLinks();
  for (size_t i = 0; i < links.size(); ++i) {
    if (body.TestWall(links[i].segment, dt, true) == physics::kNoContact) continue;
    if (!links[i].open) {
      body.SetSlideLink(MakeRef(room, i));
      continue;
    }
    // The doorway itself must not stop the body. This also drops the wall contacts found so far,
    // which is why Cross tests the walls again.
    body.ClearContactTime();
    if (body.IsCrossing()) continue;
    body.SetPortal(MakeRef(room, i));
    body.SetCrossing(true);
    crossings.push_back({&body, true});
  }
  if (!body.IsCrossing() && body.GetPortal().IsSet()) {
    body.ClearContactTime();
    body.SetCrossing(true);
    crossings.push_back({&body, false});
  }
}

void PhysicsManager::Cross(const Crossing& crossing, float dt) {
  CNewtonian& body = *crossing.body;
  body.SetCrossing(false);
  const PhysicsLink* portal = FindLink(body.GetPortal());
  if (crossing.entering && portal) {
    body.SetRooms(IndexOf(portal->roomA), IndexOf(portal->roomB));
  } else if (!crossing.entering) {
    if (portal) {
      // The side of the portal line decides the room. With p0 at the origin and a normal of (0, 0,
      // 1), a body at (1, 0, 2) has a positive dot product and returns to room A; on or behind the
      // line it goes to room B.
      const Vec3 d = platform::math::Vec3Normalize(physics::Horizontal(body.GetPosition() - portal->segment.p0));
      const bool backInA = platform::math::Vec3Dot(d, physics::SegmentNormal(portal->segment)) > 0.0f;
      body.SetRooms(IndexOf(backInA ? portal->roomA : portal->roomB), kNoRoom);
    }
    body.SetPortal({});
  }

  const PhysicsRoom* lastTested = nullptr;
  for (int slot = 0; slot < 2; ++slot) {
    if (const PhysicsRoom* room = GetRoom(body.GetRoomSlot(slot))) {
      TestWalls(*room, body, dt);
      // Slot 1 is tested last, so a body between two rooms stands on the ground of the second one.
      lastTested = room;
    }
  }
  Advance(body, dt);
  if (lastTested) FollowGround(*lastTested, body);
}

void PhysicsManager::TestBodyContacts(float dt) const {
  for (const PhysicsRoom* room : m_active) {
    const std::vector<CNewtonian*>& bodies = room->GetBodies();
    for (size_t i = 0; i < bodies.size(); ++i) {
      // Starting at i + 1 takes a pair once per room, so 4 bodies need 6 tests. Movement is over
      // by now, so a contact found here shortens no step of this update.
      for (size_t j = i + 1; j < bodies.size(); ++j) bodies[i]->TestBody(*bodies[j], dt);
    }
  }
}

// A body listed in two active rooms gets two calls.
void PhysicsManager::CallBodyHooks(float dt) const {
  for (const PhysicsRoom* room : m_active) {
    // A hook must not add bodies to this room or remove them, as that would invalidate the loop.
    for (CNewtonian* body : room->GetBodies()) body->Update(dt);
  }
}
