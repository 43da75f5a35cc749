#include "Components/Composite.h"
#include "FieldGenerator/ChamberGenerator.h"
#include "physics/CNewtonian.h"
#include "physics/PhysicsManager.h"
#include "script/Bindings.h"
#include "script/ScriptModules.h"
#include "script/WorldRooms.h"
#include "world/FCOWRoom.h"

// QorPhysics: the active room, rooms by physics index, bodies, and the
// pulse and collision switches. An index that names no room gives no values.
namespace {

PhysicsManager* Physics() { return PhysicsManager::GetInstance(); }

int SetActiveRoom(lua_State* L) {
  Physics()->SetActiveRoom(script::ArgInt(L, 1));
  return 0;
}

// Acts only with a player: the table empties and the player's body is in no room.
int ClearRooms(lua_State* L) {
  Composite* player = script::GlobalComposite(L, "Player");
  if (!player) return 0;
  Physics()->ClearRooms();
  if (auto* body = dynamic_cast<CNewtonian*>(player->GetComponent(CT_NEWTONIAN))) body->ForgetRooms();
  return 0;
}

// A body of mass 100 and radius 1 with collisions, standing still at the
// position in the room; an index that names no room leaves it in none.
int AddPhysicsComponent(lua_State* L) {
  Composite* composite = script::ArgComposite(L, 1);
  if (!composite) return 0;
  CNewtonianArgList record;
  record.owner = composite;
  record.room = script::ArgInt(L, 2);
  record.position = script::ArgVec3(L, 3);
  record.mass = 100.0f;
  record.radius = 1.0f;
  record.collisions = true;
  if (Component* body = Physics()->CreateComponent(&record)) composite->AddComponent(body);
  return 0;
}

int DestroyPhysicsComponent(lua_State* L) {
  Composite* composite = script::ArgComposite(L, 1);
  if (!composite) return 0;
  if (Component* body = composite->GetComponent(CT_NEWTONIAN)) Physics()->DestroyComponent(body);
  return 0;
}

int TogglePulseMovement(lua_State* L) {
  Physics()->SetPulseMovement(script::ArgBool(L, 1));
  return 0;
}

int ToggleCollisions(lua_State* L) {
  Physics()->SetCollisions(script::ArgBool(L, 1));
  return 0;
}

int GetRoomType(lua_State* L) {
  PhysicsRoom* room = ArgPhysicsRoom(L, 1);
  if (!room) return 0;
  if (const FCOWRoom* owner = room->GetOwnerRoom()) {
    script::PushString(L, owner->GetType() == FCOW_ROOM_CHAMBER ? "CHAMBER" : "FIELD");
  } else {
    script::PushString(L, room->GetOwnerLink() ? "HALLWAY" : "UNDEFINED");
  }
  return 1;
}

int GetRoomCenter(lua_State* L) {
  PhysicsRoom* room = ArgPhysicsRoom(L, 1);
  if (!room) return 0;
  script::PushNumber(L, room->GetCenterOffset().z);
  return 1;
}

int GetRoomOffset(lua_State* L) {
  PhysicsRoom* room = ArgPhysicsRoom(L, 1);
  if (!room) return 0;
  script::PushVec3(L, {room->GetOriginX(), room->GetBaseHeight(), room->GetOriginZ()});
  return 3;
}

// x min, x max, z min, z max: a chamber's square around its circle, any
// other room's origin to twice its centre offset; nothing for a link.
int GetRoomBounds(lua_State* L) {
  PhysicsRoom* room = ArgPhysicsRoom(L, 1);
  if (!room || room->GetKind() == ROOM_KIND_LINK) return 0;
  const float x = room->GetOriginX();
  const float z = room->GetOriginZ();
  const auto* chamber = dynamic_cast<const FCOWChamber*>(room->GetOwnerRoom());
  if (chamber && chamber->GetGeometry()) {
    const float r = chamber->GetGeometry()->radius;
    for (float bound : {x - r, x + r, z - r, z + r}) script::PushNumber(L, bound);
  } else {
    const physics::Vec3& half = room->GetCenterOffset();
    for (float bound : {x, x + 2.0f * half.x, z, z + 2.0f * half.z}) script::PushNumber(L, bound);
  }
  return 4;
}

// Every binding needs the physics manager; without it, none acts.
template <lua_CFunction Binding>
int WhilePhysicsRuns(lua_State* L) {
  return Physics() ? Binding(L) : 0;
}

const luaL_Reg kFunctions[] = {
    {"setActiveRoom", WhilePhysicsRuns<SetActiveRoom>},
    {"clearRooms", WhilePhysicsRuns<ClearRooms>},
    {"addPhysicsComponent", WhilePhysicsRuns<AddPhysicsComponent>},
    {"destroyPhysicsComponent", WhilePhysicsRuns<DestroyPhysicsComponent>},
    {"togglePulseMovement", WhilePhysicsRuns<TogglePulseMovement>},
    {"toggleCollisions", WhilePhysicsRuns<ToggleCollisions>},
    {"getRoomType", WhilePhysicsRuns<GetRoomType>},
    {"getRoomCenter", WhilePhysicsRuns<GetRoomCenter>},
    {"getRoomOffset", WhilePhysicsRuns<GetRoomOffset>},
    {"getRoomBounds", WhilePhysicsRuns<GetRoomBounds>},
    {nullptr, nullptr},
};

}  // namespace

const luaL_Reg* QorPhysicsFunctions() { return kFunctions; }
