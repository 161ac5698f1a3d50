#!/bin/sh
# Builds libFuzzer targets with clang in a build tree of their own.
#   cmake/qv_build_fuzzers.sh <build dir> <clang> <clang++> <target>...
set -eu
build=$1
cc=$2
cxx=$3
shift 3
root=$(cd "$(dirname "$0")/.." && pwd)
CC=$cc CXX=$cxx cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target "$@"
