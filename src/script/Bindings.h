#pragma once

#include "Components/Component.h"
#include "Components/Composite.h"
#include "Factory/ComponentManager.h"
#include "platform/math/Types.h"

#include <lua5.1/lua.hpp>

#include <cstdint>
#include <string>
#include <type_traits>

// The kit every script binding is written with. Bindings read their
// arguments by position without type or count checks and never raise a Lua
// error: a missing argument reads like nil, a value of the wrong kind reads
// as 0, "", false or null. Results are pushed as separate values.
//
// Engine objects travel as light user data whose value is an opaque handle,
// an id and a generation, never the object's address. One object has one
// handle for its life, so the values for it are equal; a handle is never a
// null value, so it is true in Lua; "no object" is pushed as nil. A value
// coming back from a script is mapped to the live object of the expected
// type, or to nothing: the handle of a freed object matches no later object,
// even one made at the same address.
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
platform::math::Vec3 ArgVec3(lua_State* L, int index);  // three numbers from index on

// The text of the string or number at index into out; false for other values.
bool ValueText(lua_State* L, int index, std::string& out);

// ---- components ----

// The component handle a value holds; the empty handle for any value that
// is not light user data.
ComponentHandle ArgComponentHandle(lua_State* L, int index);

// The live component the handle names, if it is of the given type and class;
// otherwise null (freed, never made, or of another type).
template <typename T = Component>
T* LiveComponent(ComponentHandle handle, ComponentType type) {
  ComponentManager* components = ComponentManager::GetInstance();
  Component* component = components ? components->Find(handle) : nullptr;
  if (!component || component->GetType() != type) return nullptr;
  return dynamic_cast<T*>(component);
}

template <typename T = Component>
T* ArgComponent(lua_State* L, int index, ComponentType type) {
  return LiveComponent<T>(ArgComponentHandle(L, index), type);
}

inline Composite* ArgComposite(lua_State* L, int index) { return ArgComponent<Composite>(L, index, CT_COMPOSITE); }

// As ArgComponent, but not once its destruction was requested: a destroyed
// component stays in memory until the next flush, but is no longer the
// script's to use.
template <typename T = Component>
T* ArgActiveComponent(lua_State* L, int index, ComponentType type) {
  T* component = ArgComponent<T>(L, index, type);
  ComponentManager* components = ComponentManager::GetInstance();
  if (!component || !components || components->FindComponent(component->GetID()) != component) return nullptr;
  return component;
}

// The live Composite held in a Lua global (such as "Player"), or null.
Composite* GlobalComposite(lua_State* L, const char* name);

// The component's handle; nil for null or for a component the component
// manager never took.
void PushComponent(lua_State* L, Component* component);

// The empty handle: a value that is not nil yet names no object, which a
// global keeps once its object is gone when the script must clear it itself.
void PushEmptyHandle(lua_State* L);

// ---- other engine objects ----

// Base of every engine object other than a component that scripts may hold.
// Made, it takes a generation from the component manager's sequence and
// enters the kit's table; freed, it leaves it. Its handle is valid exactly as
// long as it lives.
class ScriptObject {
 public:
  ScriptObject();
  virtual ~ScriptObject();
  ScriptObject(const ScriptObject&) = delete;
  ScriptObject& operator=(const ScriptObject&) = delete;
  uint32_t GetGeneration() const { return m_generation; }

 private:
  uint32_t m_generation;
};

// The live script object a value names, or null.
ScriptObject* ArgScriptObject(lua_State* L, int index);

template <typename T>
T* ArgObject(lua_State* L, int index) {
  return dynamic_cast<T*>(ArgScriptObject(L, index));
}

// The object's handle; nil for null.
void PushObject(lua_State* L, ScriptObject* object);

// ---- results ----
void PushNumber(lua_State* L, double value);
void PushBool(lua_State* L, bool value);
void PushString(lua_State* L, const std::string& text);
void PushVec3(lua_State* L, const platform::math::Vec3& v);  // three numbers x, y, z

// ---- registering and calling ----

// Sets the functions (ended by a null pair) into the table on top of the
// stack, each behind one guard: a C++ exception that leaves a binding is
// caught there and gives no values and the console line
// "Error in <module>.<name> - <what>", so it never unwinds through Lua.
// Raises Lua errors (out of memory): call it in protected mode.
void SetGuardedFunctions(lua_State* L, const char* module, const luaL_Reg* functions);

namespace detail {
using ProtectedBody = void (*)(lua_State* L, void* context);
bool RunProtected(lua_State* L, ProtectedBody body, void* context, std::string& error);
}  // namespace detail

// Runs body(L) in protected mode (lua_cpcall), on a fresh stack frame that
// is dropped afterwards, so results leave it through the body's captures or
// the registry. A Lua error raised inside (out of memory, or an error of a
// __gc metamethod that a collection step ran) or a C++ exception ends the
// body, and the result is false with the reason in `error`. A Lua error
// jumps out of the body without unwinding it, so the body must hold no
// object with a destructor across a Lua API call.
template <typename Body>
bool RunProtected(lua_State* L, Body&& body, std::string& error) {
  using Fn = std::remove_reference_t<Body>;
  auto invoke = [](lua_State* state, void* context) { (*static_cast<Fn*>(context))(state); };
  return detail::RunProtected(L, invoke, const_cast<void*>(static_cast<const void*>(&body)), error);
}

}  // namespace script
