#pragma once

#include "Components/ArgList.h"
#include "Components/Component.h"
#include "physics/PhysicsRoom.h"
#include "physics/Sweeps.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// The record of a physics body.
class CNewtonianArgList : public ArgList {
 public:
  ComponentType GetType() const override { return CT_NEWTONIAN; }

  physics::Vec3 position{0.0f};
  physics::Vec3 velocity{0.0f};       // units per second
  physics::Vec3 acceleration{0.0f};   // replaced by the first update's force step
  float verticalOffset = 0.0f;        // height above the ground the body is held at
  float mass = 1.0f;
  physics::Vec3 sphereOffset{0.0f};   // from the position to the collision sphere's centre
  float radius = 1.0f;                // the sphere's radius against other bodies
  bool collisions = true;             // takes part in wall, post, link and body tests
  bool extraFlag1 = false;            // copied into the body; nothing reads them
  bool extraFlag2 = false;
  bool useY = false;                  // the height follows the velocity, not the ground
  int32_t room = -1;                  // physics index of the start room, -1 for none
  bool pulse = false;                 // moves with the beat pulse
};

// Room slot values of SetRooms.
constexpr int32_t kNoRoom = -1;
constexpr int32_t kKeepRoom = -2;

// The physics body of a game object: position and velocity, a collision
// sphere, this frame's contact state and its place in the rooms of the
// world. The physics manager creates, moves and destroys it.
//
// A body is listed in exactly the rooms its two slots name: slot 0 is the
// room it is in, slot 1 the room beyond the portal it is crossing.
class CNewtonian : public Component {
 public:
  explicit CNewtonian(const ArgList* record);
  // Leaves every room that lists it.
  ~CNewtonian() override;

  int Init(const ArgList* record) override { return InitFromArgs(record); }
  ComponentType GetType() const override { return CT_NEWTONIAN; }
  // After all movement: the portal being crossed becomes the last portal.
  void Update(float dt) override;
  void OnBeat(float) override {}

  int InitFromArgs(const ArgList* record);

  // Each argument is a physics index, kNoRoom or kKeepRoom (that slot stays).
  // An index that names no room counts as kNoRoom.
  void SetRooms(int32_t first, int32_t second);
  // The room of that index left the table: the slots naming it become -1.
  void ForgetRoom(int32_t index);
  // Both slots become -1, with no room list touched.
  void ForgetRooms();

  // The contact tests; each records its contact when it is the earliest so
  // far and returns its time, else -1. Walls and posts are tested with a
  // sphere of radius 1, other bodies with the body's own radius.
  float TestWall(const physics::Segment& segment, float dt, bool oneSided);
  float TestPost(const physics::Sphere& post, float dt, bool oneSided);
  float TestBody(CNewtonian& other, float dt);

  // The other body of the last body contact while it is alive, else null.
  CNewtonian* GetCollidedBody() const;

  // ---- motion ----
  const physics::Vec3& GetPosition() const { return m_position; }
  void SetPosition(const physics::Vec3& p) { m_position = p; }
  const physics::Vec3& GetVelocity() const { return m_velocity; }
  void SetVelocity(const physics::Vec3& v) { m_velocity = v; }
  const physics::Vec3& GetMovedVelocity() const { return m_movedVelocity; }
  void SetMovedVelocity(const physics::Vec3& v) { m_movedVelocity = v; }
  const physics::Vec3& GetAcceleration() const { return m_acceleration; }
  void SetAcceleration(const physics::Vec3& a) { m_acceleration = a; }
  float GetVerticalOffset() const { return m_verticalOffset; }
  void SetVerticalOffset(float offset) { m_verticalOffset = offset; }
  float GetMass() const { return m_mass; }
  const std::vector<int32_t>& GetForceIds() const { return m_forceIds; }
  const physics::Vec3& GetSphereOffset() const { return m_sphereOffset; }
  float GetRadius() const { return m_radius; }
  void SetRadius(float radius) { m_radius = radius; }
  const physics::Vec3& GetSphereCenter() const { return m_sphereCenter; }
  void RefreshSphereCenter() { m_sphereCenter = m_position + m_sphereOffset; }

  // ---- flags ----
  bool HasCollisions() const { return m_collisions; }
  // Turning collisions off clears the contact state, which no test refreshes
  // while they are off.
  void SetCollisions(bool on);
  bool UsesY() const { return m_useY; }
  void SetUseY(bool on) { m_useY = on; }
  bool HasPulse() const { return m_pulse; }
  void SetPulse(bool on) { m_pulse = on; }

  // ---- contact state of the last update ----
  bool HasContact() const { return m_contact; }
  float GetContactTime() const { return m_contactTime; }
  // Contact time -1 and no contact.
  void ClearContactTime();
  // Also forgets the collided body and the post hit: the start of a frame's tests.
  void ResetContacts();
  // All contact state, slide wall and slide link included.
  void ClearContacts();
  const RoomRecordRef& GetSlideWall() const { return m_slideWall; }
  void SetSlideWall(const RoomRecordRef& wall) { m_slideWall = wall; }
  const RoomRecordRef& GetPostHit() const { return m_postHit; }
  void SetPostHit(const RoomRecordRef& post) { m_postHit = post; }
  const RoomRecordRef& GetSlideLink() const { return m_slideLink; }
  void SetSlideLink(const RoomRecordRef& link) { m_slideLink = link; }

  // ---- rooms and portals ----
  bool HasRoomChanged() const { return m_roomChanged; }
  void SetRoomChanged(bool changed) { m_roomChanged = changed; }
  bool IsCrossing() const { return m_crossing; }
  void SetCrossing(bool crossing) { m_crossing = crossing; }
  int32_t GetCurrentRoom() const { return m_currentRoom; }
  int32_t GetRoomSlot(int slot) const { return m_roomSlots[slot]; }
  const RoomRecordRef& GetPortal() const { return m_portal; }
  void SetPortal(const RoomRecordRef& portal) { m_portal = portal; }
  const RoomRecordRef& GetLastPortal() const { return m_lastPortal; }
  void SetLastPortal(const RoomRecordRef& portal) { m_lastPortal = portal; }

  // The physics update that last moved the body, so that a body listed in
  // two active rooms moves once.
  uint64_t GetLastMovedUpdate() const { return m_lastMovedUpdate; }
  void SetLastMovedUpdate(uint64_t update) { m_lastMovedUpdate = update; }

 private:
  explicit CNewtonian(const CNewtonianArgList& record);
  void RecordContact(float time, const CNewtonian* collided);
  bool IsEarlierContact(float time) const { return m_contactTime == physics::kNoContact || m_contactTime > time; }
  void ChangeSlot(int slot, int32_t room);

  physics::Vec3 m_position{0.0f};
  physics::Vec3 m_velocity{0.0f};
  physics::Vec3 m_movedVelocity{0.0f};
  physics::Vec3 m_acceleration{0.0f};
  float m_verticalOffset = 0.0f;
  float m_mass = 1.0f;
  std::vector<int32_t> m_forceIds;
  physics::Vec3 m_sphereOffset{0.0f};
  float m_radius = 1.0f;
  physics::Vec3 m_sphereCenter{0.0f};
  bool m_collisions = false;
  bool m_extraFlag1 = false;
  bool m_extraFlag2 = false;
  bool m_useY = false;
  bool m_contact = false;
  std::optional<uint32_t> m_collidedId;  // by id: the other body may be gone
  RoomRecordRef m_slideWall;
  RoomRecordRef m_postHit;
  RoomRecordRef m_slideLink;
  float m_contactTime = physics::kNoContact;
  bool m_roomChanged = false;
  bool m_crossing = false;
  int32_t m_currentRoom = kNoRoom;
  std::array<int32_t, 2> m_roomSlots{kNoRoom, kNoRoom};
  RoomRecordRef m_portal;
  RoomRecordRef m_lastPortal;
  bool m_pulse = false;
  uint64_t m_lastMovedUpdate = 0;
};
