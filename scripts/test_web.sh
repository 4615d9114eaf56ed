#!/usr/bin/env bash
# The web build and its check: every shipped solution under node against the native release build,
# dump for dump.
# Usage: scripts/test_web.sh
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${WEB_JOBS:-2}"
export WEB_JOBS="$jobs" WEB_DEPS_JOBS="${WEB_DEPS_JOBS:-$jobs}"
scripts/web.sh

# The native side of the comparison: only the game itself, in release.
cmake --preset release >/dev/null
cmake --build --preset release -j"$jobs" --target barrage

echo "== node against native, every shipped solution"
tests/web/node_dumps_test.sh build/release/barrage build/web/node/barrage.js assets "$jobs"
