# Game code is built per guest segment or overlay family as an OBJECT library,
# so that the linker never drops a file's function registrations. Families are
# collected in a global property and linked into the program as a whole.
#
#   qv_game_family(boot SOURCES a.cpp b.cpp [DEPENDS game_other])
#
# creates the target game_boot. Sources are compiled in unity batches of up to
# 16 files: a family is one or a few translation units, which read the kit's
# headers once each, not once per file.
function(qv_game_family name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  set(target game_${name})
  qv_existing_sources(ARG_SOURCES ${ARG_SOURCES})
  if(NOT ARG_SOURCES)
    # A family whose sources are not written yet still configures.
    set(placeholder ${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp)
    file(WRITE ${placeholder} "// no sources yet\n")
    set(ARG_SOURCES ${placeholder})
  endif()
  add_library(${target} OBJECT ${ARG_SOURCES})
  target_link_libraries(${target} PUBLIC game_kit ${ARG_DEPENDS})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  set_property(GLOBAL APPEND PROPERTY QV_GAME_FAMILIES ${target})
endfunction()

# Adds every immediate sub-folder of the current folder that has a CMakeLists.txt.
function(qv_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# Keeps the listed sources that exist. Several people work in one tree, so a
# list may name a file that is still being written: outside strict builds
# (CI builds strictly) that is a warning, not a broken configure for everyone.
option(QV_STRICT_SOURCES "Fail on a listed test source that does not exist" OFF)
function(qv_existing_sources out)
  set(kept)
  foreach(src ${ARGN})
    if(IS_ABSOLUTE ${src})
      set(path ${src})
    else()
      set(path ${CMAKE_CURRENT_SOURCE_DIR}/${src})
    endif()
    if(EXISTS ${path})
      list(APPEND kept ${src})
    elseif(QV_STRICT_SOURCES)
      message(FATAL_ERROR "missing source ${path}")
    else()
      message(WARNING "skipping missing source ${path}")
    endif()
  endforeach()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

# A GoogleTest executable registered with CTest.
#   qv_test(name SOURCES ... LIBS ... [LABELS ...] [TIMEOUT s] [RESOURCE_LOCK r])
# Each test suite of the executable is one CTest entry, name.Suite, that runs
# the suite's tests in one process (a failure's output names the test).
set(QV_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/QvTestSuites.cmake)
function(qv_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT;RESOURCE_LOCK" "SOURCES;LIBS;LABELS" ${ARGN})
  qv_existing_sources(ARG_SOURCES ${ARG_SOURCES})
  if(NOT ARG_SOURCES)
    message(WARNING "test ${name} has no sources yet")
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE qv_testkit ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_precompile_headers(${name} REUSE_FROM qv_test_pch)
  set_target_properties(${name} PROPERTIES QV_TEST_CODE ON)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  # The suites are listed when CTest starts, once per build of the executable.
  # Tests sharing a resource (the one virtual X server's screen, where
  # windows overlap) take a lock and never run side by side.
  # Tests never write into the user's own data folders: the game's and the
  # renderer's data folders of a test run live in the build tree.
  set(props "TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT [==[XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-data-home]==]")
  if(ARG_LABELS)
    string(APPEND props " LABELS [==[${ARG_LABELS}]==]")
  endif()
  if(ARG_RESOURCE_LOCK)
    string(APPEND props " RESOURCE_LOCK [==[${ARG_RESOURCE_LOCK}]==]")
  endif()
  set(dir ${CMAKE_CURRENT_BINARY_DIR})
  set(entries ${dir}/${name}_suites.cmake)
  set(include_file ${dir}/${name}_include.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT "set(QV_EXE [==[$<TARGET_FILE:${name}>]==])
if(EXISTS \"\${QV_EXE}\")
  set(QV_OUT [==[${entries}]==])
  if(NOT EXISTS \"\${QV_OUT}\" OR \"\${QV_EXE}\" IS_NEWER_THAN \"\${QV_OUT}\"
     OR \"\${CMAKE_CURRENT_LIST_FILE}\" IS_NEWER_THAN \"\${QV_OUT}\"
     OR [==[${QV_TEST_SUITES_SCRIPT}]==] IS_NEWER_THAN \"\${QV_OUT}\")
    set(QV_NAME [==[${name}]==])
    set(QV_DIR [==[${dir}]==])
    set(QV_PROPS [=[${props}]=])
    include([==[${QV_TEST_SUITES_SCRIPT}]==])
    qv_write_suite_entries()
  endif()
  include(\"\${QV_OUT}\")
else()
  add_test([==[${name}_NOT_BUILT]==] [==[${name}_NOT_BUILT]==])
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# A Google Benchmark executable (run by scripts/bench.sh, not by CTest).
function(qv_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  qv_existing_sources(ARG_SOURCES ${ARG_SOURCES})
  if(NOT ARG_SOURCES)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
