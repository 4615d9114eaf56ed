#!/usr/bin/env bash
# Fails, naming the files, when a C++ source differs from what scripts/format.sh would make of it.
# Usage: scripts/check_format.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/clang_format.sh
report=$("$clang_format" --style=file --dry-run -Werror "${sources[@]}" 2>&1) && status=0 || status=$?
if ((status != 0)); then
  files=$(grep -oE '^[^:]+:[0-9]+:[0-9]+: error: code should be clang-formatted' <<<"$report" | cut -d: -f1 | sort -u)
  [ -n "$files" ] || { echo "$report" >&2; exit 1; }
  echo "not formatted (scripts/format.sh formats them):" >&2
  echo "$files" >&2
  exit 1
fi
echo "all ${#sources[@]} C++ sources are formatted"
