#pragma once

#include "graphics/GraphicsManager.h"

#include <lua5.1/lua.hpp>

// What the bindings of the rendering side (QorGfx, QorPretties) share.
namespace script {

inline GraphicsManager* Graphics() { return GraphicsManager::GetInstance(); }

// The bindings act only while the graphics manager exists (from the first
// device reset until the game loop's shut-down); otherwise they return no
// values.
template <lua_CFunction Binding>
int WhileGraphicsRuns(lua_State* L) {
  return Graphics() ? Binding(L) : 0;
}

}  // namespace script
