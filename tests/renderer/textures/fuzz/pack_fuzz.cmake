# The replacement-pack readers' libFuzzer targets as tests. A clang build
# builds them here; any other build, when clang is installed, has them built
# with clang in the tree fuzz-clang-textures by the set-up test
# TexturePackFuzzersBuild (build_fuzzers.sh).
find_program(QV_FUZZ_CLANG clang)
find_program(QV_FUZZ_CLANGXX clang++)
set(QV_TEXTURES_DIR ${PROJECT_SOURCE_DIR}/renderer/textures)

if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  foreach(reader replacement_database low_mip_cache)
    set(target fuzz_${reader})
    add_executable(${target} ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/${reader}_fuzz.cpp
                   ${QV_TEXTURES_DIR}/src/replacement_database.cpp ${QV_TEXTURES_DIR}/src/low_mip_cache.cpp
                   ${QV_TEXTURES_DIR}/src/file_system.cpp)
    target_include_directories(${target} PRIVATE ${QV_TEXTURES_DIR}/include)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${target} PRIVATE qv_flags nlohmann_json::nlohmann_json PkgConfig::LIBZIP PkgConfig::ZSTD)
  endforeach()
elseif(QV_FUZZ_CLANG AND QV_FUZZ_CLANGXX)
  add_test(NAME TexturePackFuzzersBuild
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/build_fuzzers.sh ${CMAKE_BINARY_DIR}/fuzz-clang-textures
                   ${QV_FUZZ_CLANG} ${QV_FUZZ_CLANGXX})
  set_tests_properties(TexturePackFuzzersBuild PROPERTIES TIMEOUT 1200 LABELS fuzz FIXTURES_SETUP texture_pack_fuzzers)
endif()

# qv_texture_pack_fuzz_test(<test> <target> <seed folder> <longest input>)
# A 30-second run from the seeds, with a fixed random seed so that a run can
# be repeated; new inputs are kept in the build tree.
function(qv_texture_pack_fuzz_test name target seeds max_len)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set(program $<TARGET_FILE:${target}>)
  elseif(QV_FUZZ_CLANG AND QV_FUZZ_CLANGXX)
    file(RELATIVE_PATH folder ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR})
    set(program ${CMAKE_COMMAND} -E env ${CMAKE_BINARY_DIR}/fuzz-clang-textures/${folder}/${target})
  else()
    return()
  endif()
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${target}_corpus)
  add_test(NAME ${name}
           COMMAND sh -c "mkdir -p \"$0\" && exec \"$@\"" ${corpus} ${program} ${corpus}
                   ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/seeds/${seeds} -max_total_time=30 -max_len=${max_len}
                   -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 -seed=1)
  set_tests_properties(${name} PROPERTIES TIMEOUT 120 LABELS fuzz FIXTURES_REQUIRED texture_pack_fuzzers)
endfunction()

qv_texture_pack_fuzz_test(ReplacementDatabaseFuzz fuzz_replacement_database database 4096)
qv_texture_pack_fuzz_test(LowMipCacheFuzz fuzz_low_mip_cache low_mip_cache 4096)
