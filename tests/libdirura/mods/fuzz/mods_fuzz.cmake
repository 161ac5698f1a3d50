# The mod manifest reader and the archive reader of mod files under libFuzzer
# (ASan and UBSan), built with clang (QvFuzz). The manifest target compiles the
# schema reading with it; the rest of the runtime comes from libdirura.
include(QvFuzz)

if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(QV_MODS_SRC ${PROJECT_SOURCE_DIR}/libdirura/src/mods)
  foreach(kind manifest zip)
    if(kind STREQUAL "manifest")
      set(sources ${QV_MODS_SRC}/manifest.cpp ${QV_MODS_SRC}/mod_config.cpp ${QV_MODS_SRC}/errors.cpp)
    else()
      set(sources ${QV_MODS_SRC}/file_handle.cpp ${QV_MODS_SRC}/errors.cpp)
    endif()
    add_executable(fuzz_mod_${kind} ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/x2_${kind}_fuzz.cpp ${sources})
    target_compile_options(fuzz_mod_${kind} PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all)
    target_link_options(fuzz_mod_${kind} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(fuzz_mod_${kind} PRIVATE qv_flags libdirura PkgConfig::LIBZIP nlohmann_json::nlohmann_json
                                                   qv_concurrentqueue)
  endforeach()
endif()
qv_fuzz_set_up(ModFuzzersBuild fuzz-clang-mods mod_fuzzers fuzz_mod_manifest fuzz_mod_zip)
qv_fuzz_test(ModManifestFuzz fuzz_mod_manifest manifest 8192 fuzz-clang-mods mod_fuzzers)
qv_fuzz_test(ModZipFuzz fuzz_mod_zip zip 16384 fuzz-clang-mods mod_fuzzers)
