# Test layout:
#   tests/<folder>/...Test.cpp   one GoogleTest executable per folder holding tests
#   tests/support/*.cpp          shared fixtures, linked into every test executable
#   tests/**/*ThreadTest.cpp     also built into thread_tests, the ThreadSanitizer run
#   tests/fuzz/fuzz_*.cpp        libFuzzer targets (QOR_FUZZ), run briefly on their corpus
#   tests/**/Assets/             the folder above it is a test asset folder: the build
#                                assembles it under <build>/tests/ with its scripts compiled
find_package(GTest REQUIRED)
include(GoogleTest)

set(QOR_TEST_ENV "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;QOR_SOURCE_DIR=${CMAKE_SOURCE_DIR}")

# Test asset folders, assembled like the game's own (cmake/Assets.cmake).
file(GLOB_RECURSE TEST_TREE LIST_DIRECTORIES true CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/tests
  ${CMAKE_SOURCE_DIR}/tests/*)
list(FILTER TEST_TREE INCLUDE REGEX "(^|/)Assets$")
add_custom_target(test_assets)
foreach(assets IN LISTS TEST_TREE)
  get_filename_component(folder "${assets}" DIRECTORY)
  string(MAKE_C_IDENTIFIER "test_assets_${folder}" target)
  qor_asset_folder(${target} ${CMAKE_SOURCE_DIR}/tests/${folder} ${CMAKE_BINARY_DIR}/tests/${folder})
  add_dependencies(test_assets ${target})
endforeach()

file(GLOB SUPPORT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
add_library(qor_test_support STATIC ${SUPPORT_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/TestPaths.h)
set_target_properties(qor_test_support PROPERTIES LINKER_LANGUAGE CXX)
target_include_directories(qor_test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(qor_test_support PUBLIC qorvane_engine GTest::gtest GTest::gmock)
target_compile_definitions(qor_test_support PUBLIC
  QOR_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  QOR_GAME_DIR="${QOR_GAME_DIR}"
  QOR_TEST_ASSETS_DIR="${CMAKE_BINARY_DIR}/tests"
  QOR_GAME_BINARY="$<TARGET_FILE:qorvane>")

function(qor_add_test_exe name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE qor_test_support GTest::gtest_main)
  add_dependencies(${name} qorvane test_assets)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    PROPERTIES ENVIRONMENT "${QOR_TEST_ENV}")
endfunction()

file(GLOB_RECURSE ALL_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*Test.cpp)
list(FILTER ALL_TEST_SOURCES EXCLUDE REGEX ".*/tests/(fuzz|support)/.*")

if(QOR_TSAN)
  set(THREAD_SOURCES ${ALL_TEST_SOURCES})
  list(FILTER THREAD_SOURCES INCLUDE REGEX ".*ThreadTest\\.cpp$")
  if(THREAD_SOURCES)
    qor_add_test_exe(thread_tests ${THREAD_SOURCES})
  endif()
  return()
endif()

set(TEST_DIRS "")
foreach(src IN LISTS ALL_TEST_SOURCES)
  get_filename_component(dir "${src}" DIRECTORY)
  list(APPEND TEST_DIRS "${dir}")
endforeach()
list(REMOVE_DUPLICATES TEST_DIRS)
foreach(dir IN LISTS TEST_DIRS)
  file(GLOB dir_sources CONFIGURE_DEPENDS ${dir}/*Test.cpp)
  file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}/tests" "${dir}")
  string(REPLACE "/" "_" exe "test_${rel}")
  qor_add_test_exe(${exe} ${dir_sources})
endforeach()

if(QOR_FUZZ)
  file(GLOB FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/fuzz_*.cpp)
  foreach(src IN LISTS FUZZ_SOURCES)
    get_filename_component(name "${src}" NAME_WE)
    add_executable(${name} ${src})
    target_link_libraries(${name} PRIVATE qorvane_engine)
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set(corpus ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus/${name})
    # New inputs go to a scratch folder, never into the seed corpus in the tree.
    set(scratch ${CMAKE_BINARY_DIR}/fuzz-scratch/${name})
    file(MAKE_DIRECTORY ${scratch})
    # A short, fixed run over the seed corpus plus fresh inputs; failures stop CI.
    # A target whose single run is slow names its own count in a line
    # "// fuzz-runs: N" of its source.
    set(runs 20000)
    file(STRINGS ${src} runs_line REGEX "^// fuzz-runs: [0-9]+$" LIMIT_COUNT 1)
    if(runs_line)
      string(REGEX REPLACE "^// fuzz-runs: " "" runs "${runs_line}")
    endif()
    add_test(NAME ${name}
      COMMAND ${name} -runs=${runs} -max_len=4096 -seed=1 ${scratch} ${corpus}
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${QOR_TEST_ENV}" LABELS fuzz)
  endforeach()
endif()

# The audio generator makes the committed audio assets anew, byte for byte.
add_test(NAME gen_audio_assets_remakes_the_assets
  COMMAND ${CMAKE_COMMAND} -DGENERATOR=$<TARGET_FILE:gen_audio_assets> -DASSETS=${CMAKE_SOURCE_DIR}/Assets
          -DOUT=${CMAKE_BINARY_DIR}/generated/audio -P ${CMAKE_SOURCE_DIR}/cmake/CompareGenerated.cmake)

# Two minutes of the soak (tools/soak.sh): the game on random input under the
# sanitizers, then no leak and no report.
if(QOR_SANITIZE)
  add_test(NAME soak_two_minutes
    COMMAND bash ${CMAKE_SOURCE_DIR}/tools/soak.sh --seconds 120 --build ${CMAKE_BINARY_DIR})
  set_tests_properties(soak_two_minutes PROPERTIES TIMEOUT 600 LABELS soak ENVIRONMENT "${QOR_TEST_ENV}")
endif()
