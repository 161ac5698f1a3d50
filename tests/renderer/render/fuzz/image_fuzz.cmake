# The replacement-image readers' libFuzzer targets (DDS and PNG readers) as
# tests, built with clang (QvFuzz).
include(QvFuzz)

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
  # stb_image copies an empty IDAT chunk with memcpy(NULL, src, 0) before any
  # data buffer exists: formally a null argument, harmless, and inside the
  # packaged decoder. The PNG target leaves that one check out; every other
  # check stays on, and the DDS target keeps them all.
  target_compile_options(fuzz_png_reader PRIVATE -fno-sanitize=nonnull-attribute)
endif()
qv_fuzz_set_up(ReplacementImageFuzzersBuild fuzz-clang-images replacement_image_fuzzers fuzz_dds_reader fuzz_png_reader)
qv_fuzz_test(DDSReaderFuzz fuzz_dds_reader dds 4096 fuzz-clang-images replacement_image_fuzzers)
qv_fuzz_test(PNGReaderFuzz fuzz_png_reader png 4096 fuzz-clang-images replacement_image_fuzzers)
