#!/bin/sh
# Builds the replacement-image libFuzzer targets (DDS and PNG readers) with
# clang in a build tree of their own.
#   tests/renderer/render/fuzz/build_fuzzers.sh <build dir> [clang] [clang++]
set -eu
build=$1
cc=${2:-clang}
cxx=${3:-clang++}
root=$(cd "$(dirname "$0")/../../../.." && pwd)
CC=$cc CXX=$cxx cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target fuzz_dds_reader fuzz_png_reader
