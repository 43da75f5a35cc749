#pragma once

#include <lua5.1/lua.hpp>

class FCOWObject;
class PhysicsRoom;

// Rooms as the QorPhysics and QorWorld bindings address them: by physics
// index, the position in the physics manager's room table.

// The room the argument's index names; null for an index that names none
// (and without a physics manager).
PhysicsRoom* ArgPhysicsRoom(lua_State* L, int index);
// The world room or link that owns the physics room, or null.
FCOWObject* WorldObjectOf(const PhysicsRoom& room);
// Both in one: the world object of the room the argument names, or null.
FCOWObject* ArgWorldObject(lua_State* L, int index);
