#!/usr/bin/env bash
# Sets everything up and runs the whole test suite (window tests under a virtual display).
# Usage: scripts/test.sh [debug|release|asan] [--targets "TARGET..."] [CTEST ARGUMENTS...]   (default: debug)
#   --targets builds only those targets (with what they need), for a run of their tests alone.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-debug}"
shift || true
targets=()
if [ "${1:-}" = --targets ]; then
  read -ra targets <<<"${2:?--targets needs a list of targets}"
  shift 2
fi
scripts/setup.sh "$preset" "${targets[@]}"
# Saves, screenshots and audio stay inside the build tree.
export XDG_DATA_HOME="$PWD/build/$preset/xdg-data"
export ALSOFT_DRIVERS=null
mkdir -p "$XDG_DATA_HOME"
xvfb-run -a -s "-screen 0 1280x720x24" ctest --preset "$preset" -j"$(nproc)" "$@"
