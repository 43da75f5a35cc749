# Benchmarks report figures; nothing asserts a time. Each bench/*.cpp is one executable.
find_package(benchmark QUIET)
if(NOT benchmark_FOUND)
  return()
endif()
file(GLOB BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
foreach(src IN LISTS BENCH_SOURCES)
  get_filename_component(name "${src}" NAME_WE)
  add_executable(bench_${name} ${src})
  target_link_libraries(bench_${name} PRIVATE qorvane_engine benchmark::benchmark)
  # Benchmarks that time the game itself run this binary,
  # and by default in its asset folder.
  target_compile_definitions(bench_${name} PRIVATE QOR_GAME_BINARY="$<TARGET_FILE:qorvane>" QOR_GAME_DIR="${QOR_GAME_DIR}")
  add_dependencies(bench_${name} qorvane)
endforeach()
