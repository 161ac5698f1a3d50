#!/usr/bin/env bash
# Measures a cold build and test run as a new contributor's machine or CI with
# two cores would see it: a fresh clone of the committed tree, no compiler
# cache, everything pinned to two cores with two jobs. Runs the whole test
# command (scripts/test.sh) there and prints each stage's time.
#   scripts/measure_build.sh [--projection [FACTOR]] [--keep]
#     --projection  adds synthetic game code first (scripts/gen_synthetic_game.py),
#                   FACTOR times today's game code in all (default 10)
#     --keep        keeps the temporary folder
# QV_MEASURE_CORES picks the cores (default 0,1).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

factor=""
keep=0
while [ $# -gt 0 ]; do
  case "$1" in
    --projection)
      factor=10
      if [ $# -gt 1 ] && [[ $2 =~ ^[0-9.]+$ ]]; then
        factor=$2
        shift
      fi
      ;;
    --keep) keep=1 ;;
    *)
      echo "usage: scripts/measure_build.sh [--projection [FACTOR]] [--keep]" >&2
      exit 2
      ;;
  esac
  shift
done

cores=${QV_MEASURE_CORES:-0,1}
jobs=$(($(tr ',' '\n' <<<"$cores" | wc -l)))
work=$(mktemp -d "${TMPDIR:-/tmp}/qv-measure.XXXXXX")
if [ "$keep" -eq 0 ]; then trap 'rm -rf "$work"' EXIT; fi

git clone -q "$root" "$work/src"
echo "measure: $(git -C "$work/src" log --oneline -1) in $work/src"
if [ -n "$factor" ]; then
  python3 "$root/scripts/gen_synthetic_game.py" "$work/src" --factor "$factor"
fi
lines=$(find "$work/src/game" \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 cat | wc -l)
echo "measure: $lines lines of game code; cores $cores, $jobs jobs, no compiler cache"
echo "measure: load before: $(cut -d' ' -f1-3 /proc/loadavg)"

start=${EPOCHREALTIME/./}
status=0
(
  cd "$work/src"
  CCACHE_DISABLE=1 QV_JOBS=$jobs CMAKE_BUILD_PARALLEL_LEVEL=$jobs taskset -c "$cores" scripts/test.sh
) >"$work/run.log" 2>&1 || status=$?
end=${EPOCHREALTIME/./}

echo "measure: load after: $(cut -d' ' -f1-3 /proc/loadavg)"
sed -n '/^=== stage times/,$p' "$work/run.log"
total=$(((end - start) / 1000000))
printf 'measure: total %d min %02d s, exit status %d (log: %s)\n' $((total / 60)) $((total % 60)) "$status" \
  "$([ "$keep" -eq 1 ] && echo "$work/run.log" || echo "removed; --keep keeps it")"
if [ "$status" -ne 0 ]; then
  tail -n 40 "$work/run.log" | cut -c1-300
fi
exit "$status"
