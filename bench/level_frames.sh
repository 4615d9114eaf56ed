#!/usr/bin/env bash
# Frame times of a level played in a window by its shipped solution, from the window's own
# statistics (--frame-times): each run's median frame (start to start) as frames per second, its
# 99th percentile, and the share of frames over 33 ms; then the medians over RUNS runs. Needs a
# display (run it under xvfb-run on a machine without one).
#
#   bench/level_frames.sh LEVEL [BINARY]     (default build/release/barrage; RUNS=5 by default)
#
# LP_NUM_THREADS in the environment sets llvmpipe's rasteriser threads, as a phone's few cores would.
set -euo pipefail

[ $# -ge 1 ] || { echo "usage: $0 LEVEL [BINARY]" >&2; exit 2; }
runs=${RUNS:-5}
root=$(cd "$(dirname "$0")/.." && pwd)
level=$1
bin=${2:-$root/build/release/barrage}
[ -x "$bin" ] || { echo "level_frames.sh: $bin is not an executable (build the release preset first)" >&2; exit 2; }
assets=$(dirname "$bin")/assets
solution=$(printf '%s/scenes/level%02d.solution' "$assets" "$level")
[ -f "$solution" ] || { echo "level_frames.sh: no solution for level $level in $assets" >&2; exit 2; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# "fps p99_ms over33_percent frames cpu_ms" of one file of frame times.
summarise() {
    local cpu
    cpu=$(grep -v '^#' "$1" | awk '{ print $4 }' | sort -n | awk '{ v[NR] = $1 }
        END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
    grep -v '^#' "$1" | awk '{ print $2 }' | sort -n | awk -v cpu="$cpu" '
        { v[NR] = $1; if ($1 > 33) over++ }
        END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
              p = v[int(NR * 0.99 + 0.999)]
              printf "%.1f %.1f %.2f %d %.2f\n", 1000 / m, p, 100 * over / NR, NR, cpu }'
}

echo "level $level in a window (LP_NUM_THREADS=${LP_NUM_THREADS:-all}), $runs runs of its solution; load: $(cut -d' ' -f1-3 /proc/loadavg)"
: >"$scratch/all"
for ((i = 1; i <= runs; ++i)); do
    rm -f "$scratch/p.db"* "$scratch/times"
    if ! "$bin" --assets "$assets" --scene "$level" --input "$solution" --no-interactive --prefs "$scratch/p.db" \
        --frame-times "$scratch/times" >"$scratch/out" 2>&1; then
        echo "level_frames.sh: the run failed:" >&2
        cat "$scratch/out" >&2
        exit 1
    fi
    read -r fps p99 over frames cpu < <(summarise "$scratch/times")
    printf '  run %d: median %6.1f fps, p99 %6.1f ms, %5.2f %% of %d frames over 33 ms, median CPU %.2f ms a frame\n' \
        "$i" "$fps" "$p99" "$over" "$frames" "$cpu"
    echo "$fps $p99 $over $cpu" >>"$scratch/all"
done
med() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
printf '  median of runs: %.1f fps, p99 %.1f ms, %.2f %% of frames over 33 ms, CPU %.2f ms a frame; load after: %s\n' \
    "$(awk '{ print $1 }' "$scratch/all" | med)" "$(awk '{ print $2 }' "$scratch/all" | med)" \
    "$(awk '{ print $3 }' "$scratch/all" | med)" "$(awk '{ print $4 }' "$scratch/all" | med)" \
    "$(cut -d' ' -f1-3 /proc/loadavg)"
