#pragma once

#include "Components/Component.h"
#include "Components/Composite.h"
#include "Factory/ComponentManager.h"
#include "platform/math/Types.h"

#include <lua5.1/lua.hpp>

#include <cstdint>
#include <string>

// The kit every script binding is written with. Bindings read their
// arguments by position without type or count checks and never raise a Lua
// error: a missing argument reads like nil, a value of the wrong kind reads
// as 0, "", false or null. Results are pushed as separate values. Engine
// objects travel as light user data holding the Component* address, and a
// value coming back from a script is checked against the component manager's
// live set before it is used.
namespace script {

// Truncates toward zero into the int32 range; NaN gives 0 (a plain cast of an
// out-of-range double is undefined behaviour).
int32_t TruncateToInt(double value);

// Arguments (1-based positions).
double ArgNumber(lua_State* L, int index);  // Lua's number conversion; otherwise 0
float ArgFloat(lua_State* L, int index);    // ArgNumber; beyond the float range: an infinity
int32_t ArgInt(lua_State* L, int index);    // ArgNumber truncated toward zero
std::string ArgString(lua_State* L, int index);  // strings and numbers as text; otherwise ""
bool ArgBool(lua_State* L, int index);      // Lua truth: all but nil and false
void* ArgPointer(lua_State* L, int index);  // light user data; otherwise null
platform::math::Vec3 ArgVec3(lua_State* L, int index);  // three numbers from index on

// The text of the string or number at index into out; false for other values.
bool ValueText(lua_State* L, int index, std::string& out);

// A pointer from a script, as a live component of the given type: null when it
// is not a component the manager holds (freed, never made, or some other
// engine object), or is of another type or class.
template <typename T = Component>
T* LiveComponent(const void* pointer, ComponentType type) {
  if (!pointer || !ComponentManager::GetInstance()->IsAlive(pointer)) return nullptr;
  Component* component = static_cast<Component*>(const_cast<void*>(pointer));
  if (component->GetType() != type) return nullptr;
  return dynamic_cast<T*>(component);
}

template <typename T = Component>
T* ArgComponent(lua_State* L, int index, ComponentType type) {
  return LiveComponent<T>(ArgPointer(L, index), type);
}

inline Composite* ArgComposite(lua_State* L, int index) { return ArgComponent<Composite>(L, index, CT_COMPOSITE); }

// The live Composite held in a Lua global (such as "Player"), or null.
Composite* GlobalComposite(lua_State* L, const char* name);

// Results.
void PushNumber(lua_State* L, double value);
void PushBool(lua_State* L, bool value);
void PushString(lua_State* L, const std::string& text);
void PushVec3(lua_State* L, const platform::math::Vec3& v);  // three numbers x, y, z
// The component as light user data (its Component* address); nil for null.
void PushComponent(lua_State* L, Component* component);

}  // namespace script
