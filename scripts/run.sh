#!/usr/bin/env bash
# Sets up the machine, builds the program and starts it. Put your cartridge
# image (.z64) next to the program (build/port/) or in its rom/ folder.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
exec build/port/quorvale "$@"
