# libFuzzer targets run as tests. A clang build builds the targets in its own
# tree; any other build, when clang is installed, has them built with clang in
# a tree of their own by a set-up test (qv_fuzz_set_up), once, before their
# runs (qv_fuzz_test).
find_program(QV_FUZZ_CLANG clang)
find_program(QV_FUZZ_CLANGXX clang++)

# qv_fuzz_set_up(<set-up test> <tree> <fixture> <target>...)
# In a build by another compiler: the test that builds the targets with clang
# in ${CMAKE_BINARY_DIR}/<tree>, set up as <fixture>.
function(qv_fuzz_set_up test tree fixture)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND QV_FUZZ_CLANG AND QV_FUZZ_CLANGXX)
    add_test(NAME ${test}
             COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/qv_build_fuzzers.sh ${CMAKE_BINARY_DIR}/${tree} ${QV_FUZZ_CLANG}
                     ${QV_FUZZ_CLANGXX} ${ARGN})
    set_tests_properties(${test} PROPERTIES TIMEOUT 1200 LABELS fuzz FIXTURES_SETUP ${fixture})
  endif()
endfunction()

# qv_fuzz_test(<test> <target> <seed folder> <longest input> <tree> <fixture>)
# A 30-second run of the target from the seeds in fuzz/seeds/<seed folder> of
# the current source folder, with a fixed random seed so that a run can be
# repeated; new inputs are kept in the build tree.
function(qv_fuzz_test name target seeds max_len tree fixture)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set(program $<TARGET_FILE:${target}>)
  elseif(QV_FUZZ_CLANG AND QV_FUZZ_CLANGXX)
    file(RELATIVE_PATH folder ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR})
    # Started through cmake -E env: the program exists only once the set-up ran.
    set(program ${CMAKE_COMMAND} -E env ${CMAKE_BINARY_DIR}/${tree}/${folder}/${target})
  else()
    return()
  endif()
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${target}_corpus)
  # libFuzzer refuses a corpus folder that is missing: make it on every run.
  add_test(NAME ${name}
           COMMAND sh -c "mkdir -p \"$0\" && exec \"$@\"" ${corpus} ${program} ${corpus}
                   ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/seeds/${seeds} -max_total_time=30 -max_len=${max_len}
                   -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 -seed=1)
  set_tests_properties(${name} PROPERTIES TIMEOUT 120 LABELS fuzz FIXTURES_REQUIRED ${fixture})
endfunction()
