#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test. Tests that need a
# display run under their own virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
cd "${QV_BUILD_DIR:-build}"
export VK_LOADER_DEBUG=${VK_LOADER_DEBUG:-}
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$(nproc)" "$@"
