#include "script/LuaChunks.h"

#include "platform/sys/AssetPath.h"

#include <cstdio>

namespace {

// A first line starting with '#' ("#!/usr/bin/lua") is skipped, as Lua's
// file loader skips it: source text keeps its newline so line numbers stay,
// a precompiled chunk starts right after it.
void SkipExecutableLine(std::string& bytes) {
  if (bytes.empty() || bytes[0] != '#') return;
  size_t newline = bytes.find('\n');
  if (newline == std::string::npos) newline = bytes.size();
  const bool precompiled = newline + 1 < bytes.size() && bytes[newline + 1] == LUA_SIGNATURE[0];
  bytes.erase(0, precompiled ? newline + 1 : newline);
  if (bytes.empty()) bytes = "\n";
}

}  // namespace

ChunkLoad LoadChunk(lua_State* L, const std::string& path, std::string& error) {
  std::string bytes;
  if (platform::sys::FileRead read = platform::sys::ReadAssetFile(path, bytes); !read) {
    // Worded as Lua's own file loader words it.
    error = "cannot open " + path + ": " + read.reason;
    return ChunkLoad::Missing;
  }
  SkipExecutableLine(bytes);
  // lua_load tells a precompiled chunk from source text by its first byte.
  const std::string chunkName = "@" + path;
  if (luaL_loadbuffer(L, bytes.data(), bytes.size(), chunkName.c_str()) != 0) {
    error = ErrorText(L, -1);
    lua_pop(L, 1);
    return ChunkLoad::Failed;
  }
  error.clear();
  return ChunkLoad::Loaded;
}

// Reads without a Lua allocation (a number is formatted here, not converted
// by Lua), so it is safe outside protected mode, right after an error.
std::string ErrorText(lua_State* L, int index) {
  const int type = lua_type(L, index);
  if (type == LUA_TSTRING) {
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    return std::string(text, length);
  }
  if (type == LUA_TNUMBER) {
    char text[LUAI_MAXNUMBER2STR];
    std::snprintf(text, sizeof(text), LUA_NUMBER_FMT, lua_tonumber(L, index));
    return text;
  }
  return std::string("(error object is a ") + lua_typename(L, type) + " value)";
}
