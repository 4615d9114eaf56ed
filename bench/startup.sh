#!/usr/bin/env bash
# Start-up cost of whole processes: level 1 headless up to its first frame, and `barrage check` of
# the shipped assets. Each figure is the median of RUNS runs with the min–max.
#
#   bench/startup.sh [BINARY...]     (default build/release/barrage; RUNS=20 by default)
#
# Given several binaries (say a build before and after a change) the runs interleave, one of each
# in turn, so a busy machine weighs on all of them alike.
set -euo pipefail

runs=${RUNS:-20}
root=$(cd "$(dirname "$0")/.." && pwd)
binaries=("$@")
[ ${#binaries[@]} -gt 0 ] || binaries=("$root/build/release/barrage")
for bin in "${binaries[@]}"; do
    [ -x "$bin" ] || { echo "startup.sh: $bin is not an executable (build the release preset first)" >&2; exit 2; }
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# One whole process, its wall time in microseconds on stdout; a failed run stops the benchmark.
time_run() {
    local start end
    start=$EPOCHREALTIME
    if ! "$@" >"$scratch/out" 2>&1; then
        echo "startup.sh: '$*' failed:" >&2
        cat "$scratch/out" >&2
        exit 1
    fi
    end=$EPOCHREALTIME
    echo $(( (${end/./} - ${start/./}) ))
}

# "median [min–max]" in milliseconds of the microsecond figures on stdin.
summary() {
    sort -n | awk '{ v[NR] = $1 }
        END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
              printf "%.2f ms [%.2f–%.2f]", m / 1000, v[1] / 1000, v[NR] / 1000 }'
}

measure() {
    local label=$1
    shift
    local i b
    for b in "${!binaries[@]}"; do : >"$scratch/times.$b"; done
    for ((i = 0; i < runs; ++i)); do
        for b in "${!binaries[@]}"; do
            rm -f "$scratch/p.db"*
            time_run "${binaries[$b]}" "$@" >>"$scratch/times.$b"
        done
    done
    for b in "${!binaries[@]}"; do
        printf '%-34s %s  %s\n' "$label" "$(summary <"$scratch/times.$b")" "${binaries[$b]}"
    done
}

echo "median [min–max] of $runs whole-process runs"
measure "level 1 headless, first frame" --headless --scene 1 --frames 1 --prefs "$scratch/p.db"
measure "barrage check (shipped assets)" check
