#include "script/Bindings.h"

#include <cmath>
#include <limits>

namespace script {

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

void* ArgPointer(lua_State* L, int index) {
  return lua_type(L, index) == LUA_TLIGHTUSERDATA ? lua_touserdata(L, index) : nullptr;
}

platform::math::Vec3 ArgVec3(lua_State* L, int index) {
  return {ArgFloat(L, index), ArgFloat(L, index + 1), ArgFloat(L, index + 2)};
}

Composite* GlobalComposite(lua_State* L, const char* name) {
  lua_getglobal(L, name);
  Composite* composite = ArgComposite(L, -1);
  lua_pop(L, 1);
  return composite;
}

void PushNumber(lua_State* L, double value) { lua_pushnumber(L, value); }

void PushBool(lua_State* L, bool value) { lua_pushboolean(L, value ? 1 : 0); }

void PushString(lua_State* L, const std::string& text) { lua_pushlstring(L, text.data(), text.size()); }

void PushVec3(lua_State* L, const platform::math::Vec3& v) {
  lua_pushnumber(L, v.x);
  lua_pushnumber(L, v.y);
  lua_pushnumber(L, v.z);
}

void PushComponent(lua_State* L, Component* component) {
  if (component) {
    lua_pushlightuserdata(L, component);
  } else {
    lua_pushnil(L);
  }
}

}  // namespace script
