#pragma once

#include "Components/AbstractModule.h"
#include "core/Singleton.h"
#include "physics/PhysicsRoom.h"

#include <cstdint>
#include <map>
#include <vector>

class CNewtonian;

// The physics module (module 4, component type 3): the rooms of the current
// world by physics index, the active set of rooms that are simulated, the
// beat-pulse ramp and the bodies. Main thread only.
class PhysicsManager : public AbstractModule, public Singleton<PhysicsManager> {
 public:
  // Bodies found by a cone query, nearest first; equal distances keep the order found.
  using BodiesByDistance = std::multimap<float, CNewtonian*>;

  // Forgets every room (the rooms live on with their world).
  ~PhysicsManager() override;

  // Registers for type 3 and starts the pulse ramp; always true.
  bool Init();
  bool IsInitialized() const { return m_initialised; }
  void Shutdown();

  // ---- module slots ----
  // Moves the bodies of the active rooms by dt seconds of game time.
  void Update(float dt) override;
  // Type 3 only: the component manager makes the body from the record.
  Component* CreateComponent(ArgList* record) override;
  Component* CreateComponent(ComponentType, Composite*, const TiXmlElement*) override {
    return CreateComponentUnsupported();
  }
  Component* CreateComponent(ComponentType, Composite*, std::string) override { return CreateComponentUnsupported(); }
  // A body leaves every room that lists it, then goes to the component manager.
  void DestroyComponent(Component* component) override;
  // Once a beat, with the seconds to the next beat: the ramp restarts. A
  // value of 0 or below keeps the previous period.
  void Pulse(float seconds);

  void SetPulseMovement(bool on) { m_pulseMovement = on; }
  bool GetPulseMovement() const { return m_pulseMovement; }
  void SetCollisions(bool on) { m_collisions = on; }
  bool GetCollisions() const { return m_collisions; }
  float GetPulsePhase() const { return m_pulsePhase; }
  float GetPulsePeriod() const { return m_pulsePeriod; }

  // ---- rooms ----
  // The room of that physics index, or null when it names none.
  PhysicsRoom* GetRoom(int32_t index) const;
  size_t GetRoomCount() const { return m_rooms.size(); }
  // Empties the table and the active list; every body leaves the rooms.
  void ClearRooms();
  // The room's physics index; a room already in the table keeps its index,
  // null gives -1.
  int32_t AddRoom(PhysicsRoom* room);
  // The room first, then each distinct room its links lead to, in link
  // order. An index that names no room changes nothing.
  void SetActiveRoom(int32_t index);
  const std::vector<PhysicsRoom*>& GetActiveRooms() const { return m_active; }

  // Takes the body out of every room that lists it; its slots become -1.
  void DetachBody(CNewtonian& body);

  // The other bodies sharing a room with the body whose horizontal direction
  // lies between the directions a and b, nearest first.
  BodiesByDistance QueryBodiesInCone(const CNewtonian& body, const physics::Vec3& a, const physics::Vec3& b) const;

  // ---- records named by bodies ----
  RoomRecordRef MakeRef(const PhysicsRoom& room, size_t record) const;
  // The record a reference names while its room table lasts, else null.
  const PhysicsWall* FindWall(const RoomRecordRef& ref) const;
  const PhysicsLink* FindLink(const RoomRecordRef& ref) const;

  // The force table; no part of the game adds to it.
  std::map<int32_t, physics::Vec3>& Forces() { return m_forces; }

 private:
  friend class Singleton<PhysicsManager>;
  PhysicsManager();

  struct Crossing {
    CNewtonian* body;
    bool entering;
  };

  void AdvancePulse(float dt);
  void MoveBody(PhysicsRoom& room, CNewtonian& body, float dt, std::vector<Crossing>& crossings);
  void ApplyForces(CNewtonian& body, float dt) const;
  void Slide(CNewtonian& body, float dt);
  void TestWalls(const PhysicsRoom& room, CNewtonian& body, float dt) const;
  void TestLinks(const PhysicsRoom& room, CNewtonian& body, float dt, std::vector<Crossing>& crossings) const;
  void Cross(const Crossing& crossing, float dt);
  void TestBodyContacts(float dt) const;
  void CallBodyHooks(float dt) const;

  std::map<int32_t, physics::Vec3> m_forces;
  float m_pulsePhase = 1.0f;
  float m_pulsePeriod = 1.0f;
  bool m_pulseMovement = true;
  bool m_collisions = true;
  std::vector<PhysicsRoom*> m_rooms;
  std::vector<PhysicsRoom*> m_active;
  bool m_initialised = false;
  uint32_t m_tableGeneration = 0;  // changes whenever the table is cleared
  uint64_t m_updateCount = 0;
};
