// Feeds arbitrary bytes to the enemy colour table's key rule. A key it takes
// must stay one key: a table constructor with it compiles and, run where
// every name reads as a number and nothing can be called, makes a table of
// exactly one entry.
#include "script/EnemyColorTable.h"

#include <lua5.1/lua.hpp>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Names read as 7; the environment holds nothing else.
constexpr const char* kSandbox = "return setmetatable({}, {__index = function() return 7 end})";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string key(reinterpret_cast<const char*>(data), size);
  if (!IsColorTableKey(key)) return 0;
  static lua_State* lua = [] {
    lua_State* state = luaL_newstate();
    luaL_openlibs(state);
    return state;
  }();
  const std::string chunk = "return {[" + key + "] = true}";
  if (luaL_loadbuffer(lua, chunk.data(), chunk.size(), "key") != 0) {
    std::fprintf(stderr, "an accepted key does not compile: %s\n", lua_tostring(lua, -1));
    std::abort();
  }
  luaL_dostring(lua, kSandbox);
  lua_setfenv(lua, -2);
  if (lua_pcall(lua, 0, 1, 0) != 0) {
    std::fprintf(stderr, "an accepted key fails: %s\n", lua_tostring(lua, -1));
    std::abort();
  }
  int entries = 0;
  lua_pushnil(lua);
  while (lua_next(lua, -2) != 0) {
    ++entries;
    lua_pop(lua, 1);
  }
  lua_settop(lua, 0);
  if (entries != 1) std::abort();
  return 0;
}
