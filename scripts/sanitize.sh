#!/usr/bin/env bash
# Builds the runtime's tests with sanitizers, in a build folder of their own,
# and runs them. Any report fails the run.
#   scripts/sanitize.sh address   AddressSanitizer and UndefinedBehaviorSanitizer:
#                                 hostos, libdirura, the port's start-up and crash tests
#   scripts/sanitize.sh thread    ThreadSanitizer: guest threads, messages, events,
#                                 timers and the VI; the renderer's frame rings
# The folders are build-asan and build-tsan (QV_SANITIZE_BUILD_DIR overrides).
set -euo pipefail
cd "$(dirname "$0")/.."

kind=${1:?usage: scripts/sanitize.sh address|thread}
case "$kind" in
  address)
    dir=${QV_SANITIZE_BUILD_DIR:-build-asan}
    sanitizers=address,undefined
    targets=(test_hostos test_hostos_timer_thread test_hostos_yield_strict test_hostos_vi_switches
             test_hostos_fault_stacks test_libdirura test_startup test_runtime_start test_static_init
             test_crash_reports test_mods_files test_mods_manifest test_mods_loading test_mods_mips)
    tests="^($(IFS='|'; echo "${targets[*]}"))\\."
    ;;
  thread)
    dir=${QV_SANITIZE_BUILD_DIR:-build-tsan}
    sanitizers=thread
    targets=(test_hostos test_hostos_timer_thread test_hostos_vi_switches test_hostos_yield_strict
             test_renderer_app_queues)
    tests='^test_hostos\.(Threads|Messages|Events|Timers|Vi)|^test_hostos_(timer_thread|vi_switches|yield_strict)\.|^test_renderer_app_queues\.'
    ;;
  *)
    echo "sanitize: unknown kind $kind (address or thread)" >&2
    exit 2
    ;;
esac

if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_STRICT_SOURCES=ON -DQV_BUILD_BENCHMARKS=OFF \
    -DQV_SANITIZE="$sanitizers"
fi
cmake --build "$dir" --target "${targets[@]}"

# Reports end the process with a failure; leaks are reports too. Allocations
# keep full stacks (not just the frame-pointer chain), so that a leak inside a
# system library still shows which library made it.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:fast_unwind_on_malloc=0:strict_string_checks=1:detect_stack_use_after_return=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan_suppressions.txt:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
ctest --test-dir "$dir" -R "$tests" --output-on-failure -j "${QV_JOBS:-$(nproc)}" --no-tests=error
