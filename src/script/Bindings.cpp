#include "script/Bindings.h"

#include "core/DebugConsole.h"
#include "script/LuaChunks.h"

#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <unordered_map>

namespace script {

namespace {

// A handle travels as the value of a light user data: the generation in the
// high half, the id in the low half. Generations are never 0, so neither is
// the value.
static_assert(sizeof(void*) >= sizeof(uint64_t), "a handle needs a 64-bit pointer");

void PushHandle(lua_State* L, uint32_t id, uint32_t generation) {
  const uint64_t bits = (static_cast<uint64_t>(generation) << 32) | id;
  lua_pushlightuserdata(L, reinterpret_cast<void*>(static_cast<uintptr_t>(bits)));
}

// The empty handle (generation 0) for any value that is not light user data.
ComponentHandle ArgHandle(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TLIGHTUSERDATA) return {};
  const auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(lua_touserdata(L, index)));
  return {static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32)};
}

// Script objects carry this id, which tells their handles from a
// component's at a glance; the generation alone names the object.
constexpr uint32_t kScriptObjectId = 0xFFFFFFFFu;

std::unordered_map<uint32_t, ScriptObject*>& LiveScriptObjects() {
  static std::unordered_map<uint32_t, ScriptObject*> objects;
  return objects;
}

}  // namespace

int32_t TruncateToInt(double value) {
  if (std::isnan(value)) return 0;
  constexpr double kMax = std::numeric_limits<int32_t>::max();
  constexpr double kMin = std::numeric_limits<int32_t>::min();
  if (value >= kMax) return std::numeric_limits<int32_t>::max();
  if (value <= kMin) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);  // in range: truncates toward zero
}

double ArgNumber(lua_State* L, int index) { return lua_tonumber(L, index); }

float ArgFloat(lua_State* L, int index) {
  // Beyond the float range the value becomes an infinity of its sign rather
  // than an out-of-range conversion.
  double value = ArgNumber(L, index);
  constexpr double kMax = std::numeric_limits<float>::max();
  if (value > kMax) return std::numeric_limits<float>::infinity();
  if (value < -kMax) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

int32_t ArgInt(lua_State* L, int index) { return TruncateToInt(ArgNumber(L, index)); }

bool ValueText(lua_State* L, int index, std::string& out) {
  int type = lua_type(L, index);
  if (type != LUA_TSTRING && type != LUA_TNUMBER) return false;
  // Converting a copy leaves a number argument a number.
  lua_pushvalue(L, index);
  size_t length = 0;
  const char* text = lua_tolstring(L, -1, &length);
  out.assign(text, length);
  lua_pop(L, 1);
  return true;
}

std::string ArgString(lua_State* L, int index) {
  std::string text;
  ValueText(L, index, text);
  return text;
}

bool ArgBool(lua_State* L, int index) { return lua_toboolean(L, index) != 0; }

platform::math::Vec3 ArgVec3(lua_State* L, int index) {
  return {ArgFloat(L, index), ArgFloat(L, index + 1), ArgFloat(L, index + 2)};
}

void PushNumber(lua_State* L, double value) { lua_pushnumber(L, value); }

void PushBool(lua_State* L, bool value) { lua_pushboolean(L, value ? 1 : 0); }

void PushString(lua_State* L, const std::string& text) { lua_pushlstring(L, text.data(), text.size()); }

void PushVec3(lua_State* L, const platform::math::Vec3& v) {
  lua_pushnumber(L, v.x);
  lua_pushnumber(L, v.y);
  lua_pushnumber(L, v.z);
}

ComponentHandle ArgComponentHandle(lua_State* L, int index) { return ArgHandle(L, index); }

Composite* GlobalComposite(lua_State* L, const char* name) {
  lua_getglobal(L, name);
  Composite* composite = ArgComposite(L, -1);
  lua_pop(L, 1);
  return composite;
}

void PushComponent(lua_State* L, Component* component) {
  if (component && component->GetGeneration() != 0) {
    PushHandle(L, component->GetID(), component->GetGeneration());
  } else {
    lua_pushnil(L);
  }
}

void PushEmptyHandle(lua_State* L) { PushHandle(L, 0, 0); }

ScriptObject::ScriptObject() : m_generation(ComponentManager::NewGeneration()) {
  LiveScriptObjects().emplace(m_generation, this);
}

ScriptObject::~ScriptObject() { LiveScriptObjects().erase(m_generation); }

ScriptObject* ArgScriptObject(lua_State* L, int index) {
  const ComponentHandle handle = ArgHandle(L, index);
  if (handle.id != kScriptObjectId) return nullptr;
  const auto& objects = LiveScriptObjects();
  auto found = objects.find(handle.generation);
  return found == objects.end() ? nullptr : found->second;
}

void PushObject(lua_State* L, ScriptObject* object) {
  if (object) {
    PushHandle(L, kScriptObjectId, object->GetGeneration());
  } else {
    lua_pushnil(L);
  }
}

namespace {

void ReportBindingException(lua_State* L, const char* what) {
  // Printing needs memory too; when even that fails the line is lost, but
  // nothing leaves the guard.
  try {
    const char* name = lua_tostring(L, lua_upvalueindex(2));
    ConsolePrint(std::string("Error in ") + (name ? name : "?") + " - " + what);
  } catch (...) {
  }
}

// The one boundary between Lua and every binding: upvalue 1 holds the
// binding, upvalue 2 its name. A binding that yields returns lua_yield's
// value through here unchanged.
int GuardedCall(lua_State* L) {
  lua_CFunction binding = nullptr;
  std::memcpy(&binding, lua_touserdata(L, lua_upvalueindex(1)), sizeof(binding));
  try {
    return binding(L);
  } catch (const std::exception& e) {
    ReportBindingException(L, e.what());
  } catch (...) {
    ReportBindingException(L, "unknown exception");
  }
  return 0;
}

}  // namespace

void SetGuardedFunctions(lua_State* L, const char* module, const luaL_Reg* functions) {
  for (const luaL_Reg* entry = functions; entry && entry->name; ++entry) {
    void* slot = lua_newuserdata(L, sizeof(lua_CFunction));
    std::memcpy(slot, &entry->func, sizeof(lua_CFunction));
    lua_pushfstring(L, "%s.%s", module, entry->name);
    lua_pushcclosure(L, GuardedCall, 2);
    lua_setfield(L, -2, entry->name);
  }
}

namespace detail {

namespace {

struct ProtectedCall {
  ProtectedBody body;
  void* context;
  bool threw = false;
  std::string exception;
};

int RunProtectedBody(lua_State* L) {
  auto* call = static_cast<ProtectedCall*>(lua_touserdata(L, 1));
  lua_settop(L, 0);  // the body starts on an empty frame
  try {
    call->body(L, call->context);
  } catch (const std::exception& e) {
    call->threw = true;
    try {
      call->exception = e.what();
    } catch (...) {
    }
  } catch (...) {
    call->threw = true;
  }
  return 0;
}

}  // namespace

bool RunProtected(lua_State* L, ProtectedBody body, void* context, std::string& error) {
  const int top = lua_gettop(L);
  ProtectedCall call{body, context, false, {}};
  const int status = lua_cpcall(L, RunProtectedBody, &call);
  if (status != 0) {
    error = ErrorText(L, -1);
  } else if (call.threw) {
    error = call.exception.empty() ? "unknown exception" : call.exception;
  }
  lua_settop(L, top);
  return status == 0 && !call.threw;
}

}  // namespace detail

}  // namespace script
