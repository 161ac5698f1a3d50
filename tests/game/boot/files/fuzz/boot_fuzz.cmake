# The boot segment's libFuzzer targets as tests. A clang build builds them in
# their own folders; any other build, when clang is installed, has them built
# with clang in the tree fuzz-clang by the set-up test BootFuzzersBuild
# (../CMakeLists.txt, fuzz/build_fuzzers.sh).
find_program(QV_FUZZ_CLANG clang)
find_program(QV_FUZZ_CLANGXX clang++)

# qv_boot_fuzz_test(<test> <target> <longest input> [further libFuzzer options])
# A 30-second run of the folder's target from the seeds in its fuzz/seeds, with a
# fixed random seed so that a run can be repeated;
# new inputs are kept in the build tree.
function(qv_boot_fuzz_test name target max_len)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set(program $<TARGET_FILE:${target}>)
  elseif(QV_FUZZ_CLANG AND QV_FUZZ_CLANGXX)
    file(RELATIVE_PATH folder ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR})
    # Started through cmake -E env: the program exists only once the set-up ran.
    set(program ${CMAKE_COMMAND} -E env ${CMAKE_BINARY_DIR}/fuzz-clang/${folder}/${target})
  else()
    return()
  endif()
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${target}_corpus)
  # libFuzzer refuses a corpus folder that is missing: make it on every run.
  add_test(NAME ${name}
           COMMAND sh -c "mkdir -p \"$0\" && exec \"$@\"" ${corpus} ${program} ${corpus} ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/seeds -max_total_time=30 -max_len=${max_len}
                   -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 -seed=1 ${ARGN})
  set_tests_properties(${name} PROPERTIES TIMEOUT 120 LABELS fuzz FIXTURES_REQUIRED boot_fuzzers)
endfunction()
