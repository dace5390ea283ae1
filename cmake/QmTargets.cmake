# qm_area_library(NAME DIR [DEPS ...] [FOLDERS ...] [EXCLUDE FOLDERS...])
# A static library made of every .cpp/.c under DIR, or only under its FOLDERS where they are given
# (a library of some of an area's folders), but those in the EXCLUDE folders (relative to DIR:
# programs of their own). Include paths are rooted at the source tree, so code includes
# "Engine/ilib/DynArray.h", "Platform/win32/Win32File.h".
function(qm_area_library name dir)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE;FOLDERS" ${ARGN})
  if(ARG_FOLDERS)
    set(patterns)
    foreach(folder ${ARG_FOLDERS})
      list(APPEND patterns ${dir}/${folder}/*.cpp ${dir}/${folder}/*.c)
    endforeach()
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${patterns})
  else()
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  endif()
  foreach(folder ${ARG_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "^${dir}/${folder}/")
  endforeach()
  if(NOT srcs)
    # An area with no code yet still gives its dependents a target to name.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    if(ARG_DEPS)
      target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    endif()
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  if(QM_UNITY)
    # Files of a batch share one anonymous namespace: two helpers of one name clash there, so a
    # helper that several files need lives in their folder's header.
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  endif()
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

# qm_hot_sources(FILES...)
# Sources that every test runs over the whole demo data (each texture's pixels, each screen's
# characters, each glyph's placing; each model's meshes and bones, each map sector's mesh, each
# scenario's fields; the null device's recording of each call): a sanitized debug tree compiles
# them optimised, as they took a quarter of its tests' time unoptimised. The sanitizers check them
# all the same. A file given its own options leaves its batch (QM_UNITY), which moves the files
# after it into other batches: a file-local name that two files of a new batch share then clashes.
# Call it from the directory that makes their library.
function(qm_hot_sources)
  if(QM_SANITIZE AND CMAKE_BUILD_TYPE STREQUAL "Debug")
    set_source_files_properties(${ARGN} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} PROPERTIES COMPILE_OPTIONS -O2)
  endif()
endfunction()

# qm_batched_tests(TARGET [HEADERS...])
# Test and benchmark sources keep their helpers and fixtures in `namespace QM_FILE_LOCAL`. Compiled
# alone it is anonymous; in a batch of files (QM_UNITY) it is a namespace of the file's own, so that
# the same helper name in two files of a batch does not clash. The tests took three quarters of the
# sanitized tree's compile time file by file, the benchmarks five seconds a file: a batch reads
# gtest's, the benchmark library's and the game's headers once. A batch of 32 files compiles each
# inline function of the game's headers that its files call once where two batches of 16 did it
# twice: the game's tests took a fifth less time than in batches of 16 (64 cut a tenth more, with
# a compiler of 2 GB).
# HEADERS: the test framework's and the standard library's headers that most of its files read,
# compiled once for the program (a precompiled header) instead of once a batch, where they took
# a sixth of each batch's time. Like the batches it hides a file's missing include of one of them:
# a tree with -DQM_UNITY=OFF has neither and still shows it.
function(qm_batched_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "HEADERS")
  if(QM_UNITY AND QM_UNITY_TESTS)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 32
                                               UNITY_BUILD_UNIQUE_ID QM_FILE_LOCAL)
    if(arg_HEADERS)
      target_precompile_headers(${target} PRIVATE ${arg_HEADERS})
    endif()
  else()
    target_compile_definitions(${target} PRIVATE QM_FILE_LOCAL=)
  endif()
endfunction()

# qm_area_tests(NAME DIR LIBS...)
# One GoogleTest executable for every test source under DIR. CTest runs it as QM_TEST_SHARDS
# shards (GoogleTest's own sharding) rather than a process per test: starting a sanitized
# binary costs far more than most tests do.
set(QM_TEST_SHARDS 8 CACHE STRING "Shards each test executable is split into")
# The test programs whose own code goes without the undefined-behaviour checks (see below).
set(QM_TESTS_WITHOUT_UB_CHECKS game_tests)
# The plays (suites named "...Plays") are left out where QM_PLAYS_ELSEWHERE is set.
function(qm_area_tests name dir)
  set(libs ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  qm_batched_tests(${name} HEADERS <gtest/gtest.h> <string> <vector> <cstring> <cstdlib> <cstdio> <cstdint> <cmath>
                                   <algorithm> <memory> <functional> <fstream> <sstream> <map> <set>)
  if(QM_SANITIZE AND name IN_LIST QM_TESTS_WITHOUT_UB_CHECKS)
    # The game's code runs under both sanitizers, and so does the code of the smaller test programs
    # (with the game's inline functions and templates that they instantiate). The game's own tests
    # keep AddressSanitizer, which checks the buffers they fill and read, and go without the
    # undefined-behaviour checks: a batch of them took half as long again to compile with them
    # (over a minute more of a cold build on two cores for its eleven batches, where the other
    # programs' eight batches together take some 45 seconds more).
    target_compile_options(${name} PRIVATE -fno-sanitize=undefined,float-cast-overflow)
  endif()
  if(QM_SANITIZE AND QM_FUZZ)
    # The tree's libraries carry the fuzzer's coverage hooks; the tests' own code needs none.
    target_compile_options(${name} PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${libs} GTest::gtest GTest::gmock GTest::gtest_main)
  set(environment QM_SOURCE_DIR=${CMAKE_SOURCE_DIR} QM_FIXTURES=${CMAKE_SOURCE_DIR}/tests/fixtures)
  set(filter)
  if(QM_PLAYS_ELSEWHERE)
    set(filter --gtest_filter=-*Plays.*)
  endif()
  math(EXPR last "${QM_TEST_SHARDS} - 1")
  foreach(shard RANGE ${last})
    add_test(NAME ${name}.shard${shard} COMMAND ${name} --gtest_brief=1 ${filter}
             WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${name}.shard${shard} PROPERTIES
      ENVIRONMENT "${environment};GTEST_TOTAL_SHARDS=${QM_TEST_SHARDS};GTEST_SHARD_INDEX=${shard}")
  endforeach()
endfunction()

# qm_build_folders(TARGET NAMES...)
# Gives TARGET's sources the build's folders as the macros NAMES (QM_GAME_DIR, QM_DATA_DIR,
# QM_DEMO_GAME_DATA, QM_TEST_PLUGIN_DIR), each an expression for its path found at run time
# (tests/BuildFolders.h): paths on the compile line would keep a fresh clone from reusing another
# clone's objects in the compiler cache. Only the one generated source holds this build's paths.
function(qm_build_folders target)
  if(NOT TARGET qm_build_folders)
    set(QM_BUILD_GAME_FOLDER ${CMAKE_BINARY_DIR}/game)
    set(QM_BUILD_SOURCE_FOLDER ${CMAKE_SOURCE_DIR})
    set(QM_BUILD_TEST_PLUGIN_FOLDER ${CMAKE_BINARY_DIR}/tests/test-plugins)
    configure_file(${CMAKE_SOURCE_DIR}/tests/BuildFolders.cpp.in ${CMAKE_BINARY_DIR}/build-folders/BuildFolders.cpp
                   @ONLY)
    add_library(qm_build_folders STATIC ${CMAKE_BINARY_DIR}/build-folders/BuildFolders.cpp)
    target_include_directories(qm_build_folders PUBLIC ${CMAKE_SOURCE_DIR}/tests)
  endif()
  target_link_libraries(${target} PRIVATE qm_build_folders)
  target_compile_options(${target} PRIVATE "SHELL:-include ${CMAKE_SOURCE_DIR}/tests/BuildFolders.h")
  set(QM_GAME_DIR_folder GameFolder)
  set(QM_DATA_DIR_folder DataFolder)
  set(QM_DEMO_GAME_DATA_folder DemoGameData)
  set(QM_TEST_PLUGIN_DIR_folder TestPluginFolder)
  foreach(name IN LISTS ARGN)
    if(NOT ${name}_folder)
      message(FATAL_ERROR "qm_build_folders: no folder named ${name}")
    endif()
    target_compile_definitions(${target} PRIVATE "${name}=qm_build_folders::${${name}_folder}()")
  endforeach()
endfunction()
