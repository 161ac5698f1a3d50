#!/bin/sh
# Builds the stream-decoder fuzzer with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) in its own build tree and runs it.
#   tests/game/boot/files/fuzz/run_decoder_fuzz.sh [seconds] [build dir]
set -eu
seconds=${1:-30}
root=$(cd "$(dirname "$0")/../../../../.." && pwd)
build=${2:-$root/build-fuzz}
"$root/tests/game/boot/files/fuzz/build_fuzzers.sh" "$build"
corpus="$build/tests/game/boot/files/fuzz_boot_decoders_corpus"
mkdir -p "$corpus"
exec "$build/tests/game/boot/files/fuzz_boot_decoders" "$corpus" "$root/tests/game/boot/files/fuzz/seeds" \
  -max_total_time="$seconds" -max_len=260 -len_control=0 -timeout=10 -rss_limit_mb=4096 -print_final_stats=1
