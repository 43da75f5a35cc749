#pragma once

#include "Components/ComponentType.h"

#include <lua5.1/lua.hpp>

class CGraphics;
class CNewtonian;
class Component;
namespace inputSystem {
class InputMap;
}

// The parts of the player: the Composite held in the Lua global "Player",
// fetched on every call. Each is null without a player, or when the player
// has no part of that type.
namespace script {

Component* PlayerPart(lua_State* L, ComponentType type);

inline constexpr const char* kPlayerGlobal = "Player";

// The action map.
inputSystem::InputMap* PlayerInputMap(lua_State* L);
// The physics body.
CNewtonian* PlayerBody(lua_State* L);
// The graphics component.
CGraphics* PlayerGraphics(lua_State* L);

}  // namespace script
