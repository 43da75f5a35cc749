# Every Lua source under Assets/Scripts/ and tests/ is compiled with luac5.1
# into a chunk with the same name and the extension ".o", beside its source,
# since the game loads its scripts from the asset folder.
find_program(LUAC luac5.1 REQUIRED)
file(GLOB_RECURSE LUA_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/Assets/Scripts/*.lua ${CMAKE_SOURCE_DIR}/tests/*.lua)
# The enemy colour table is written by the game and read as source text.
list(FILTER LUA_SOURCES EXCLUDE REGEX ".*/Enemy_Colors\\.lua$")
set(LUA_CHUNKS "")
foreach(src IN LISTS LUA_SOURCES)
  string(REGEX REPLACE "\\.lua$" ".o" chunk "${src}")
  add_custom_command(OUTPUT "${chunk}"
    COMMAND ${LUAC} -o "${chunk}" "${src}"
    DEPENDS "${src}" VERBATIM)
  list(APPEND LUA_CHUNKS "${chunk}")
endforeach()
add_custom_target(lua_chunks ALL DEPENDS ${LUA_CHUNKS})
add_dependencies(qorvane lua_chunks)
