#!/bin/sh
# Builds the boot segment's libFuzzer targets (stream decoders and picture
# decoder) with clang in a build tree of their own.
#   tests/game/boot/files/fuzz/build_fuzzers.sh <build dir> [clang] [clang++]
set -eu
build=$1
cc=${2:-clang}
cxx=${3:-clang++}
root=$(cd "$(dirname "$0")/../../../../.." && pwd)
CC=$cc CXX=$cxx cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target fuzz_boot_decoders fuzz_picture_decoder
