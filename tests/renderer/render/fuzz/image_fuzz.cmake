# The replacement-image readers' libFuzzer targets as tests. A clang build
# builds them here; any other build, when clang is installed, has them built
# with clang in the tree fuzz-clang-images by the set-up test
# ReplacementImageFuzzersBuild (build_fuzzers.sh).
find_program(QV_FUZZ_CLANG clang)
find_program(QV_FUZZ_CLANGXX clang++)

if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  foreach(reader dds png)
    set(target fuzz_${reader}_reader)
    add_executable(${target} ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/${reader}_fuzz.cpp
                   ${PROJECT_SOURCE_DIR}/renderer/render/src/replacement_image.cpp
                   ${PROJECT_SOURCE_DIR}/renderer/prism/src/formats.cpp)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/renderer/render/include
                                                 ${PROJECT_SOURCE_DIR}/renderer/prism/include)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${target} PRIVATE qv_flags qv_stb)
  endforeach()
elseif(QV_FUZZ_CLANG AND QV_FUZZ_CLANGXX)
  add_test(NAME ReplacementImageFuzzersBuild
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/build_fuzzers.sh ${CMAKE_BINARY_DIR}/fuzz-clang-images
                   ${QV_FUZZ_CLANG} ${QV_FUZZ_CLANGXX})
  set_tests_properties(ReplacementImageFuzzersBuild PROPERTIES TIMEOUT 1200 LABELS fuzz
                       FIXTURES_SETUP replacement_image_fuzzers)
endif()

# qv_replacement_image_fuzz_test(<test> <target> <seed folder> <longest input>)
# A 30-second run from the seeds, with a fixed random seed so that a run can
# be repeated; new inputs are kept in the build tree.
function(qv_replacement_image_fuzz_test name target seeds max_len)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set(program $<TARGET_FILE:${target}>)
  elseif(QV_FUZZ_CLANG AND QV_FUZZ_CLANGXX)
    file(RELATIVE_PATH folder ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR})
    set(program ${CMAKE_COMMAND} -E env ${CMAKE_BINARY_DIR}/fuzz-clang-images/${folder}/${target})
  else()
    return()
  endif()
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${target}_corpus)
  add_test(NAME ${name}
           COMMAND sh -c "mkdir -p \"$0\" && exec \"$@\"" ${corpus} ${program} ${corpus}
                   ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/seeds/${seeds} -max_total_time=30 -max_len=${max_len}
                   -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 -seed=1)
  set_tests_properties(${name} PROPERTIES TIMEOUT 120 LABELS fuzz FIXTURES_REQUIRED replacement_image_fuzzers)
endfunction()

qv_replacement_image_fuzz_test(DDSReaderFuzz fuzz_dds_reader dds 4096)
qv_replacement_image_fuzz_test(PNGReaderFuzz fuzz_png_reader png 4096)
