#!/usr/bin/env bash
# The web build and its checks: every shipped solution under node against the native release
# build, dump for dump, then the page played by touch in headless Chromium as a phone held upright
# and sideways (screenshots of each step in build/web/shots/), then the site's size as sent gzipped.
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

echo "== the page in headless Chromium"
rm -rf build/web/shots
for orientation in portrait landscape; do
  node tests/web/browser_test.js build/web/site build/web/shots "$orientation"
done

echo "== the site as sent"
scripts/web_size.sh build/web/site
