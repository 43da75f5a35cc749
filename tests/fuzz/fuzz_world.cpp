// Feeds arbitrary bytes to QorWorld.generateWorld as its arguments: world
// type, room count, seed, special end rooms and boss kind, on the null
// device with the physics, graphics and world managers running, then
// destroys the world again.
//
// Bytes: type (int8), room count (int8, divided by 8: -16 to 15), seed (4
// bytes), special (bit 0), boss kind (int8). Missing bytes read 0. The count
// is kept small so that a run stays short under the sanitizers; the
// builder's cut of large counts has its unit test.
//
// A build of a few rooms takes tens of milliseconds under the sanitizers, so
// CI runs fewer inputs than the other targets.
// fuzz-runs: 3000
#include "Factory/ComponentManager.h"
#include "Factory/StandardComponentFactory.h"
#include "graphics/GraphicsManager.h"
#include "physics/PhysicsManager.h"
#include "platform/gfx/null/NullDevice.h"
#include "script/ScriptManager.h"
#include "script/ScriptModules.h"
#include "world/FCOWManager.h"

#include <lua5.1/lua.hpp>

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

struct Arguments {
  int8_t type = 0;
  int8_t rooms = 0;
  uint32_t seed = 0;
  uint8_t special = 0;
  int8_t bossKind = 0;
};

Arguments Read(const uint8_t* data, size_t size) {
  uint8_t bytes[8] = {};
  std::memcpy(bytes, data, size < sizeof(bytes) ? size : sizeof(bytes));
  Arguments args;
  args.type = static_cast<int8_t>(bytes[0]);
  args.rooms = static_cast<int8_t>(static_cast<int8_t>(bytes[1]) / 8);
  std::memcpy(&args.seed, bytes + 2, 4);
  args.special = bytes[6] & 1;
  args.bossKind = static_cast<int8_t>(bytes[7]);
  return args;
}

lua_State* Setup() {
  static platform::gfx::NullDevice device;
  ComponentManager* components = ComponentManager::CreateInstance();
  if (!components->IsInitialized()) components->Init(std::make_unique<StandardComponentFactory>());
  if (!PhysicsManager::GetInstance()) PhysicsManager::CreateInstance()->Init();
  if (!GraphicsManager::GetInstance()) {
    GraphicsManager* graphics = GraphicsManager::CreateInstance(device);
    graphics->OnResetDevice();
    graphics->DrawLists().CreateDefaultDrawLists();
  }
  if (!FCOWManager::GetInstance()) FCOWManager::CreateInstance()->Init(&device);
  ScriptManager* scripts = ScriptManager::CreateInstance();
  if (!scripts->IsInitialized() && scripts->Init() == 0) RegisterScriptModules();
  return scripts->GetLuaState();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lua_State* L = Setup();
  if (!L) return 0;
  const Arguments args = Read(data, size);
  lua_getglobal(L, "QorWorld");
  lua_getfield(L, -1, "generateWorld");
  lua_pushnumber(L, args.rooms);
  lua_pushnumber(L, args.type);
  lua_pushnumber(L, args.seed);
  lua_pushboolean(L, args.special);
  lua_pushnumber(L, args.bossKind);
  lua_pcall(L, 5, 0, 0);
  lua_settop(L, 0);
  FCOWManager* worlds = FCOWManager::GetInstance();
  if (FCOWWorld* world = worlds->GetCurrentWorld()) {
    // Every room and link is registered, the rooms first.
    if (PhysicsManager::GetInstance()->GetRoomCount() != world->GetRooms().size() + world->GetLinks().size()) {
      __builtin_trap();
    }
  }
  while (worlds->GetCurrentWorld()) worlds->DestroyWorld();
  ComponentManager::GetInstance()->FlushPendingDeletes();
  return 0;
}
