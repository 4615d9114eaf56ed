#!/usr/bin/env bash
# The delivery checks, run before a release and whenever packaging or the ARM64 build changes: the
# game cross-built for ARM64 and its suites and every level's replay under qemu, then the Debian
# package built and installed in a clean Debian 12 root. About half an hour on two cores, which is
# why they are not part of .ci/run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/arm64.sh
scripts/package.sh
scripts/test_package.sh
