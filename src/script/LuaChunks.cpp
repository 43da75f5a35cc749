#include "script/LuaChunks.h"

#include "platform/sys/AssetPath.h"
#include "script/Bindings.h"

#include <cerrno>
#include <cstring>

ChunkLoad LoadChunk(lua_State* L, const std::string& path, std::string& error) {
  std::string bytes;
  errno = 0;
  if (!platform::sys::ReadAssetFile(path, bytes)) {
    // Worded as Lua's own file loader words it.
    const int reason = errno;
    error = "cannot open " + path;
    if (reason != 0) error += std::string(": ") + std::strerror(reason);
    return ChunkLoad::Missing;
  }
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

std::string ErrorText(lua_State* L, int index) {
  std::string text;
  if (script::ValueText(L, index, text)) return text;
  return std::string("(error object is a ") + luaL_typename(L, index) + " value)";
}
