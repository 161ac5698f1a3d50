# Compiler settings shared by every target.
#
# Floating point must be exact: the game's arithmetic is reproduced operation by
# operation, so no contraction into fused multiply-adds and no fast-math.
add_library(qv_flags INTERFACE)
target_compile_options(qv_flags INTERFACE
  $<$<CXX_COMPILER_ID:GNU,Clang>:-ffp-contract=off -fno-fast-math -fno-strict-aliasing -Wall -Wextra -Wno-unused-parameter>
  $<$<CXX_COMPILER_ID:MSVC>:/fp:precise /W3>)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64")
  # SSE2 arithmetic only: no x87 excess precision.
  target_compile_options(qv_flags INTERFACE $<$<CXX_COMPILER_ID:GNU,Clang>:-msse2 -mfpmath=sse>)
endif()
# -O2 keeps build times reasonable on small machines; -O3 buys little here.
# Test code (targets with QV_TEST_CODE set: the tests' own sources, never the
# code they test) takes -O1, which compiles GoogleTest's expansions far faster.
target_compile_options(qv_flags INTERFACE
  $<$<AND:$<CONFIG:Release>,$<CXX_COMPILER_ID:GNU,Clang>>:$<IF:$<BOOL:$<TARGET_PROPERTY:QV_TEST_CODE>>,-O1,-O2>>)
target_compile_features(qv_flags INTERFACE cxx_std_20)

# Sanitizer builds of the runtime's tests (scripts/sanitize.sh), each in a build
# folder of its own: QV_SANITIZE is a -fsanitize list such as address,undefined
# or thread. A report ends the test that made it.
set(QV_SANITIZE "" CACHE STRING "Sanitizers for every target (-fsanitize list), empty for none")
if(QV_SANITIZE)
  target_compile_options(qv_flags INTERFACE -fsanitize=${QV_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer -g1)
  target_link_options(qv_flags INTERFACE -fsanitize=${QV_SANITIZE})
endif()
