#pragma once

#include <lua5.1/lua.hpp>

#include <string>

enum class ChunkLoad { Loaded, Missing, Failed };

// Loads a script file (a luac5.1 chunk or Lua source text) onto the stack of
// L as a function. The name goes through the asset resolver. On failure
// nothing is left on the stack and `error` holds the reason.
ChunkLoad LoadChunk(lua_State* L, const std::string& path, std::string& error);

// The text of an error value at `index`: strings and numbers as they are,
// any other value named by its type.
std::string ErrorText(lua_State* L, int index);
