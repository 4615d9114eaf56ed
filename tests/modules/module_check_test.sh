#!/usr/bin/env bash
# Self-test of the module check: on a small engine folder whose modules include each other in a
# ring it must name the ring and exit 1; with the ring broken it must list the includes and pass.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
check="$root/scripts/module_graph.sh"
fail() { echo "FAIL: $*"; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
engine="$work/engine"
mkdir -p "$engine"/{base,core,ui,draw}
printf '#pragma once\n#include <string>\n' >"$engine/base/base.h"
printf '#include "engine/base/base.h"\n#include "engine/ui/ui.h"\n#include "engine/core/core.h"\n' >"$engine/core/core.cpp"
printf '#pragma once\n#include "engine/base/base.h"\n' >"$engine/core/core.h"
printf '#pragma once\n#include "engine/draw/draw.h"\n' >"$engine/ui/ui.h"
printf '#pragma once\n  #  include "engine/core/core.h"  // the ring closes here\n' >"$engine/draw/draw.h"

out="$("$check" --check "$engine")"
code=$?
[ "$code" -eq 1 ] || fail "the check exited $code on a ring, expected 1"$'\n'"$out"
grep -qx 'module_graph: cycle core -> ui -> draw -> core' <<<"$out" ||
  fail $'the check did not name the ring core -> ui -> draw -> core:\n'"$out"

printf '#pragma once\n#include "engine/base/base.h"\n' >"$engine/draw/draw.h"
out="$("$check" --check "$engine")" || fail $'the check refused modules without a ring:\n'"$out"
want='base -> (none)
core -> base (2), ui (1)
draw -> base (1)
ui -> draw (1)'
[ "$(grep -v '^module_graph:' <<<"$out")" == "$want" ] || fail $'the check listed\n'"$out"$'\nexpected\n'"$want"
echo "the module check names a ring of includes and lists the modules of a folder without one"
