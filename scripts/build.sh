#!/usr/bin/env bash
# Configures and builds the project in build/ (Ninja, ccache).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${QV_BUILD_DIR:-build}
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_STRICT_SOURCES=${QV_STRICT_SOURCES:-ON} "$@"
fi
cmake --build "$BUILD_DIR"
