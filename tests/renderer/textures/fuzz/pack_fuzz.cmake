# The replacement-pack readers' libFuzzer targets (pack database and low-mip
# cache) as tests, built with clang (QvFuzz).
include(QvFuzz)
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
endif()
qv_fuzz_set_up(TexturePackFuzzersBuild fuzz-clang-textures texture_pack_fuzzers fuzz_replacement_database
               fuzz_low_mip_cache)
qv_fuzz_test(ReplacementDatabaseFuzz fuzz_replacement_database database 4096 fuzz-clang-textures texture_pack_fuzzers)
qv_fuzz_test(LowMipCacheFuzz fuzz_low_mip_cache low_mip_cache 4096 fuzz-clang-textures texture_pack_fuzzers)
