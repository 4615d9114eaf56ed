#!/usr/bin/env bash
# Solves every level of the scene list with `barrage solve` and prints a table: level, name, solved?,
# the solution's length in game time, the solver's time and the size of its search.
# Usage: scripts/solve_levels.sh [--budget-frames N] [--budget SECONDS] [--bin BARRAGE] [--assets DIR] [--out DIR] [LEVEL...]
#   --budget-frames  frames simulated per level before giving up (default 2000000)
#   --budget  outer limit in seconds per level (default 600)
#   --bin     the barrage executable (default: build/release/barrage, else build/debug/barrage)
#   --assets  the assets folder (default: the one beside the executable)
#   --out     keep each level's script there as levelNN.solution (default: a temporary folder)
# Exits 1 when a level is not solved.
set -euo pipefail
cd "$(dirname "$0")/.."

budget=600 frames_budget=2000000 bin="" assets="" out="" levels=()
while (($#)); do
    case "$1" in
        --budget) budget="$2"; shift 2 ;;
        --budget-frames) frames_budget="$2"; shift 2 ;;
        --bin) bin="$2"; shift 2 ;;
        --assets) assets="$2"; shift 2 ;;
        --out) out="$2"; shift 2 ;;
        -h|--help) sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        -*) echo "solve_levels.sh: unknown option $1" >&2; exit 2 ;;
        *) levels+=("$1"); shift ;;
    esac
done
if [[ -z "$bin" ]]; then
    for candidate in build/release/barrage build/debug/barrage; do
        [[ -x "$candidate" ]] && { bin="$candidate"; break; }
    done
fi
[[ -n "$bin" && -x "$bin" ]] || { echo "solve_levels.sh: no barrage executable; build first or give --bin" >&2; exit 2; }
[[ -n "$assets" ]] || assets="$(dirname "$bin")/assets"
[[ -f "$assets/scenes/scenes.json" ]] || { echo "solve_levels.sh: no scene list in $assets/scenes" >&2; exit 2; }
if [[ -z "$out" ]]; then
    out="$(mktemp -d)"
    trap 'rm -rf "$out"' EXIT
fi
mkdir -p "$out"

# "index<TAB>name" for each level of the list (build index 0, the main menu, left out).
names="$(python3 - "$assets/scenes" <<'PY'
import json, os, sys
folder = sys.argv[1]
scenes = json.load(open(os.path.join(folder, "scenes.json")))["scenes"]
for index, file in enumerate(scenes[1:], start=1):
    try:
        name = json.load(open(os.path.join(folder, file))).get("name", file)
    except (OSError, ValueError):
        name = file + " (unreadable)"
    print(f"{index}\t{name}")
PY
)"
if ((${#levels[@]} == 0)); then
    mapfile -t levels < <(cut -f1 <<<"$names")
fi

printf '%-5s  %-34s  %-7s  %11s  %10s  %12s  %7s\n' level name solved "solution s" "solver s" frames runs
failed=0
for level in "${levels[@]}"; do
    name="$(awk -F'\t' -v n="$level" '$1 == n { print $2 }' <<<"$names")"
    script="$(printf '%s/level%02d.solution' "$out" "$level")"
    set +e
    report="$("$bin" solve "$level" --budget-frames "$frames_budget" --budget "$budget" --assets "$assets" --out "$script" 2>&1 >/dev/null | tail -n 1)"
    code=$?
    set -e
    solved=no length="-"
    if [[ "$report" == *": solved in "* ]]; then
        solved=yes
        length="$(sed -n 's/.*solution \([0-9.]*\) s of game time.*/\1/p' <<<"$report")"
    else
        failed=1
    fi
    seconds="$(sed -n 's/.*solved in \([0-9.]*\) s.*/\1/p' <<<"$report")"
    frames="$(sed -n 's/.* \([0-9]*\) frames simulated.*/\1/p' <<<"$report")"
    runs="$(sed -n 's/.* in \([0-9]*\) runs.*/\1/p' <<<"$report")"
    printf '%-5s  %-34s  %-7s  %11s  %10s  %12s  %7s\n' "$level" "${name:0:34}" "$solved" "$length" \
        "${seconds:--}" "${frames:--}" "${runs:--}"
    [[ "$solved" == yes || -n "$seconds" ]] || echo "       $report" >&2
done
exit "$failed"
