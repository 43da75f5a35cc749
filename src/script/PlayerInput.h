#pragma once

#include <lua5.1/lua.hpp>

namespace inputSystem {
class InputMap;
}

namespace script {

// The action map of the Composite held in the Lua global "Player"; null
// without a player, or when the player has none.
inputSystem::InputMap* PlayerInputMap(lua_State* L);

}  // namespace script
