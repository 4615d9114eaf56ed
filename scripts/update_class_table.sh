#!/usr/bin/env bash
# Writes the class table of docs/scenes.md (between its "class table" marks) from the registry, as
# `barrage classes --markdown` prints it. The engine suite fails while the two differ.
# Usage: scripts/update_class_table.sh [BARRAGE]   (default: build/debug/barrage)
set -euo pipefail
cd "$(dirname "$0")/.."
barrage=${1:-build/debug/barrage}
doc=docs/scenes.md
[ -x "$barrage" ] || { echo "$0: $barrage is not an executable" >&2; exit 2; }
grep -q '^<!-- class table: begin' "$doc" && grep -q '^<!-- class table: end' "$doc" ||
  { echo "$0: $doc has no class table marks" >&2; exit 2; }
table=$(mktemp)
trap 'rm -f "$table" "$doc.new"' EXIT
"$barrage" classes --markdown >"$table"
awk -v table="$table" '
  /^<!-- class table: end/ { skip = 0 }
  !skip { print }
  /^<!-- class table: begin/ { while ((getline line < table) > 0) print line; skip = 1 }
' "$doc" >"$doc.new"
mv "$doc.new" "$doc"
echo "$doc: class table written from $barrage"
