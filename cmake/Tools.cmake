# Asset generators: every tools/*.cpp is one executable, run by hand to
# rebuild the binary assets it makes (each says how at its top).
file(GLOB TOOL_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/*.cpp)
foreach(src IN LISTS TOOL_SOURCES)
  get_filename_component(name "${src}" NAME_WE)
  add_executable(${name} ${src})
  target_link_libraries(${name} PRIVATE qorvane_engine)
endforeach()
