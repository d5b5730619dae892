# The warnings of every target built from this project's sources, tests included.
set(ZT_WARNINGS -Wall -Wextra)
# Tests describe fixtures and table rows with designated initializers that leave the other
# members to their defaults; GCC 12 reports each such member under -Wextra.
set(ZT_TEST_WARNINGS ${ZT_WARNINGS} -Wno-missing-field-initializers)

# Unity builds: each target compiles its sources in batches, one translation unit per batch, so the
# precompiled header is loaded and the shared templates are instantiated once per batch instead of
# once per file. A change rebuilds its batch (a dozen files at most). -DZT_UNITY_BUILD=OFF builds
# file by file.
option(ZT_UNITY_BUILD "Compile each target's sources in batches" ON)
set(ZT_UNITY_BATCH_LAYER 12)
set(ZT_UNITY_BATCH_TESTS 8)

function(zt_unity target batch)
  if(ZT_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
    # A batch includes its sources as headers, and GCC then reports every type of an anonymous
    # namespace used by a type of the file's own namespace (coroutine frames among them).
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
endfunction()

# Sources below a folder, less those below the EXCLUDE sub-folders.
function(zt_glob_sources out dir)
  cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h")
  foreach(sub ${ARG_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${sub}/")
  endforeach()
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

# One static library per layer; its sources are every .cpp/.h below its folder (less the
# EXCLUDE sub-folders, which build libraries of their own).
function(zt_add_layer name dir)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  zt_glob_sources(srcs ${dir} EXCLUDE ${ARG_EXCLUDE})
  set(cpps ${srcs})
  list(FILTER cpps INCLUDE REGEX "\\.cpp$")
  if(NOT cpps)
    # A layer with no code yet still carries its include path and dependencies.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${CMAKE_SOURCE_DIR}/src")
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  target_compile_options(${name} PRIVATE ${ZT_WARNINGS})
  zt_precompile(${name})
  zt_unity(${name} ${ZT_UNITY_BATCH_LAYER})
endfunction()

# The headers nearly every source of the target parses, compiled once per target. TESTS: the
# target holds tests (each of its sources parses the test framework).
function(zt_precompile target)
  cmake_parse_arguments(ARG "TESTS" "" "" ${ARGN})
  set(headers <QtCore/QString> <QtCore/QObject> <QtCore/QDateTime> <nlohmann/json.hpp>
    <string> <vector> <memory> <optional> <functional>)
  if(ARG_TESTS)
    list(APPEND headers <gtest/gtest.h>)
    set(kind TESTS)
  else()
    set(kind LAYERS)
  endif()
  # The layers share one compiled header, and so do the tests (their compile options are alike):
  # the first target of each kind builds it, the others reuse it.
  get_property(owner GLOBAL PROPERTY ZT_PCH_OWNER_${kind})
  if(owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  else()
    target_precompile_headers(${target} PRIVATE ${headers})
    set_property(GLOBAL PROPERTY ZT_PCH_OWNER_${kind} ${target})
  endif()
endfunction()

# Test code is compiled at -O1: its sources take 15-40% less processor time than at -O2, and
# the code under test keeps the libraries' optimisation. Instrumented builds set their own level.
if(ZT_SANITIZE OR ZT_FUZZ)
  set(ZT_TEST_OPTIMIZATION)
else()
  set(ZT_TEST_OPTIMIZATION $<$<CONFIG:RelWithDebInfo,Release>:-O1>)
endif()

# A test executable per layer; each test case is its own CTest test so they run in parallel.
# OWN_MAIN: the folder holds its own main() instead of the common test main.
# TEST_PROPERTIES: more CTest properties for each of its tests.
function(zt_add_layer_tests name dir)
  cmake_parse_arguments(ARG "OWN_MAIN" "" "DEPS;EXCLUDE;TEST_PROPERTIES" ${ARGN})
  zt_glob_sources(srcs ${dir} EXCLUDE ${ARG_EXCLUDE})
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  if(NOT ARG_OWN_MAIN)
    target_link_libraries(${name} PRIVATE zt_test_main)
  endif()
  target_link_libraries(${name} PRIVATE zt_test_support ${ARG_DEPS})
  target_compile_options(${name} PRIVATE ${ZT_TEST_WARNINGS} ${ZT_TEST_OPTIMIZATION})
  zt_precompile(${name} TESTS)
  zt_unity(${name} ${ZT_UNITY_BATCH_TESTS})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES TIMEOUT 120 ${ARG_TEST_PROPERTIES})
endfunction()
