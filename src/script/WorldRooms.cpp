/*
 * Turns a room index passed from Lua into its physics room, and that into the world object owning
 * it; a null at either step is passed on.
 */
#include "script/WorldRooms.h"

#include "physics/PhysicsManager.h"
#include "script/Bindings.h"
#include "world/FCOWRoom.h"

PhysicsRoom* ArgPhysicsRoom(lua_State* L, int index) {
  PhysicsManager* physics = PhysicsManager::GetInstance();
  return physics ? physics->GetRoom(script::ArgInt(L, index)) : nullptr;
}

FCOWObject* WorldObjectOf(const PhysicsRoom& room) {
  // The owner link is consulted only when no room owns it.
  if (FCOWRoom* owner = room.GetOwnerRoom()) return owner;
  return room.GetOwnerLink();
}

FCOWObject* ArgWorldObject(lua_State* L, int index) {
  PhysicsRoom* room = ArgPhysicsRoom(L, index);
  return room ? WorldObjectOf(*room) : nullptr;
}
