#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test: the suite, the
# bounded fuzz runs, and the runtime's tests under AddressSanitizer with
# UndefinedBehaviorSanitizer and under ThreadSanitizer (build-asan, build-tsan).
# Tests that need a display run under their own virtual X server. Prints the
# time each stage took. Arguments go to the suite's ctest run.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${QV_BUILD_DIR:-build}
JOBS=${QV_JOBS:-$(nproc)}
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$JOBS}
export VK_LOADER_DEBUG=${VK_LOADER_DEBUG:-}

stages=()
passed=0
failed=0
# Microseconds since the epoch, and a duration in seconds with one decimal.
now() { echo "${EPOCHREALTIME/./}"; }
seconds() { printf '%d.%d' $(($1 / 1000000)) $(($1 % 1000000 / 100000)); }
# stage <name> <command...>: runs a stage, notes its time.
stage() {
  local name=$1 start end
  shift
  echo "=== stage: $name"
  start=$(now)
  "$@"
  end=$(now)
  stages+=("$(printf '%-18s %8s s' "$name" "$(seconds $((end - start)))")")
  echo "=== stage: $name took $(seconds $((end - start))) s"
}
# counted <log> <command...>: runs a ctest command, keeps its output, and adds
# its counts to the totals.
counted() {
  local log=$1 status=0 line total bad
  shift
  "$@" 2>&1 | tee "$log" || status=$?
  line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1 || true)
  if [ -n "$line" ]; then
    bad=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
    total=$(sed -E 's/.* failed out of ([0-9]+).*/\1/' <<<"$line")
    passed=$((passed + total - bad))
    failed=$((failed + bad))
  fi
  return "$status"
}
summary() {
  echo "=== stage times"
  printf '%s\n' "${stages[@]}"
  echo "tests: $passed passed, $failed failed"
}
trap summary EXIT

configure() {
  if [ ! -f "$BUILD_DIR/build.ninja" ]; then
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_STRICT_SOURCES=${QV_STRICT_SOURCES:-ON}
  fi
}
# The virtual X server keeps running between window tests: by default it
# resets when its last client leaves, and a test that connects meanwhile is
# refused and gets no window.
suite() {
  counted "$BUILD_DIR/suite.log" xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
    ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" -LE fuzz --no-tests=error "$@"
}
fuzz() {
  counted "$BUILD_DIR/fuzz.log" ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" -L fuzz
}

stage set-up scripts/setup.sh
stage configure configure
stage build cmake --build "$BUILD_DIR" -j "$JOBS"
stage tests suite "$@"
stage fuzz-runs fuzz
stage asan-ubsan-build counted "$BUILD_DIR/asan.log" scripts/sanitize.sh address
stage tsan-build counted "$BUILD_DIR/tsan.log" scripts/sanitize.sh thread
