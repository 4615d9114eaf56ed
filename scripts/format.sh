#!/usr/bin/env bash
# Formats every C++ source of the repository in place with .clang-format.
# Usage: scripts/format.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/clang_format.sh
"$clang_format" -i --style=file "${sources[@]}"
