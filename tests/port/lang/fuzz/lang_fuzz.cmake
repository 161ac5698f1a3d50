# The language file reader's libFuzzer target as a test, built with clang
# (QvFuzz).
include(QvFuzz)

if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_executable(fuzz_lang_file ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/lang_file_fuzz.cpp
                                ${PROJECT_SOURCE_DIR}/port/src/lang/lang_file.cpp)
  target_include_directories(fuzz_lang_file PRIVATE ${PROJECT_SOURCE_DIR}/port/include)
  target_compile_options(fuzz_lang_file PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all)
  target_link_options(fuzz_lang_file PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(fuzz_lang_file PRIVATE qv_flags)
endif()
qv_fuzz_set_up(LangFileFuzzersBuild fuzz-clang-lang lang_file_fuzzers fuzz_lang_file)
qv_fuzz_test(LangFileFuzz fuzz_lang_file lang 4096 fuzz-clang-lang lang_file_fuzzers)
