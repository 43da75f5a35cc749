# The game reads its assets from its working directory and loads its scripts
# as chunks (".o") compiled with luac5.1. The build only reads the source
# tree: it assembles each runnable asset folder in the build tree, a copy of
# the folder's Assets/ in which every Lua script is also compiled beside its
# copy. A chunk the source folder already holds (compiled or source text) is
# copied like any asset, unless the build compiles one of that name from a
# script. The enemy colour table is read as source text, so it is only copied.
find_program(LUAC luac5.1 REQUIRED)

function(qor_is_script file result)
  if(file MATCHES "\\.lua$" AND NOT file MATCHES "(^|/)Enemy_Colors\\.lua$")
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

# qor_asset_folder(<target> <source folder> <build folder>): the target that
# assembles <build folder>/Assets from <source folder>/Assets.
function(qor_asset_folder target source dest)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE "${source}" "${source}/Assets/*")
  set(chunks "")
  foreach(file IN LISTS files)
    qor_is_script("${file}" is_script)
    if(is_script)
      string(REGEX REPLACE "\\.lua$" ".o" chunk "${file}")
      get_filename_component(dir "${dest}/${chunk}" DIRECTORY)
      add_custom_command(OUTPUT "${dest}/${chunk}"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}"
        COMMAND ${LUAC} -o "${dest}/${chunk}" "${source}/${file}"
        DEPENDS "${source}/${file}" VERBATIM)
      list(APPEND chunks "${chunk}")
    endif()
  endforeach()
  set(outputs "")
  foreach(file IN LISTS files)
    if(NOT file IN_LIST chunks)
      add_custom_command(OUTPUT "${dest}/${file}"
        COMMAND ${CMAKE_COMMAND} -E copy "${source}/${file}" "${dest}/${file}"
        DEPENDS "${source}/${file}" VERBATIM)
      list(APPEND outputs "${dest}/${file}")
    endif()
  endforeach()
  list(TRANSFORM chunks PREPEND "${dest}/")
  add_custom_target(${target} ALL DEPENDS ${outputs} ${chunks})
endfunction()

# The game's own folder: run the game in it (tools/play.sh does).
set(QOR_GAME_DIR ${CMAKE_BINARY_DIR}/game)
qor_asset_folder(game_assets ${CMAKE_SOURCE_DIR} ${QOR_GAME_DIR})
add_dependencies(qorvane game_assets)
