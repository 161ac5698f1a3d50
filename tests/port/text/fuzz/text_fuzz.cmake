# The trans.bin reader's libFuzzer target as a test, built with clang (QvFuzz).
include(QvFuzz)
set(QV_TEXT_DIR ${PROJECT_SOURCE_DIR}/port/src/text)

if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_executable(fuzz_trans_cache ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/trans_cache_fuzz.cpp ${QV_TEXT_DIR}/trans_cache.cpp
                                  ${PROJECT_SOURCE_DIR}/port/src/file_replace.cpp)
  target_include_directories(fuzz_trans_cache PRIVATE ${PROJECT_SOURCE_DIR}/port/include ${QV_TEXT_DIR})
  target_compile_options(fuzz_trans_cache PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all)
  target_link_options(fuzz_trans_cache PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(fuzz_trans_cache PRIVATE qv_flags libdirura)
endif()
qv_fuzz_set_up(TransCacheFuzzerBuild fuzz-clang-text trans_cache_fuzzer fuzz_trans_cache)
qv_fuzz_test(TransCacheFuzz fuzz_trans_cache trans_cache 65536 fuzz-clang-text trans_cache_fuzzer)
