#!/usr/bin/env bash
# The checks too long for a two-core CI run, run before a release and with any change to the levels,
# packaging or the ARM64 build: the difficulty curve judged on the full level report (200 random
# players a level), the game cross-built for ARM64 with its suites and every level's replay under
# qemu, then the Debian package built and installed in a clean Debian 12 root. About 45 minutes on
# two cores.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/test.sh debug --targets barrage_scenes_tests -R "^LevelReport\.TheLevelsGetHarderWorldByWorld$"
scripts/arm64.sh
scripts/package.sh
scripts/test_package.sh
