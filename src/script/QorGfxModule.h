#pragma once

#include "Components/Composite.h"
#include "script/Bindings.h"
#include "script/GraphicsBindings.h"

#include <lua5.1/lua.hpp>

// The two halves of QorGfx: the objects (sprites, texts, meshes, render
// targets, named graphics components) in QorGfxObjects.cpp, and the screen
// (camera, fades, screen-wide effects, display modes) in QorGfxScreen.cpp.
// Each table is ended by a null pair; QorGfxFunctions joins them.
const luaL_Reg* QorGfxObjectFunctions();
const luaL_Reg* QorGfxScreenFunctions();

namespace qorgfx {

// The part of that type of a Composite the script holds; null for nil, for a
// Composite already destroyed and for one without the part.
template <typename T>
T* PartOf(lua_State* L, int index, ComponentType type) {
  auto* composite = script::ArgActiveComponent<Composite>(L, index, CT_COMPOSITE);
  return composite ? dynamic_cast<T*>(composite->GetComponent(type)) : nullptr;
}

}  // namespace qorgfx
