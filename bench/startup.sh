#!/usr/bin/env bash
# Start-up cost of whole processes in CPU time (user and system, from the kernel's account of each
# child, which a busy machine disturbs far less than the clock): level 1 headless up to its first
# frame against an empty program linked to the game's shared libraries (empty_program, beside the
# first binary), and `barrage check` of the shipped assets. Each figure is the median of RUNS runs
# with the min–max; the runs of all cases interleave.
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

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# One whole process, its CPU time in microseconds on stdout; a failed run stops the benchmark.
time_run() {
    if ! python3 -c '
import os, sys
pid = os.fork()
if pid == 0:
    out = os.open(sys.argv[1], os.O_WRONLY | os.O_CREAT | os.O_TRUNC)
    os.dup2(out, 1)
    os.dup2(out, 2)
    os.execv(sys.argv[2], sys.argv[2:])
_, status, usage = os.wait4(pid, 0)
print(round((usage.ru_utime + usage.ru_stime) * 1e6))
sys.exit(1 if status else 0)' "$scratch/out" "$@"; then
        echo "startup.sh: '$*' failed:" >&2
        cat "$scratch/out" >&2
        exit 1
    fi
}

median() {
    sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# "median [min–max]" in milliseconds of the microsecond figures on stdin.
summary() {
    sort -n | awk '{ v[NR] = $1 }
        END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
              printf "%.2f ms [%.2f–%.2f]", m / 1000, v[1] / 1000, v[NR] / 1000 }'
}

empty=$(dirname "${binaries[0]}")/empty_program
[ -x "$empty" ] || { echo "startup.sh: $empty is not an executable (build the release preset first)" >&2; exit 2; }

# One round runs each case once, the empty program among them, so every figure and the ratios
# between them come from the same stretch of the machine's load.
: >"$scratch/empty"
for b in "${!binaries[@]}"; do : >"$scratch/level1.$b"; : >"$scratch/check.$b"; done
for ((i = 0; i < runs; ++i)); do
    time_run "$empty" >>"$scratch/empty"
    for b in "${!binaries[@]}"; do
        rm -f "$scratch/p.db"*
        time_run "${binaries[$b]}" --headless --scene 1 --frames 1 --prefs "$scratch/p.db" >>"$scratch/level1.$b"
        time_run "${binaries[$b]}" check >>"$scratch/check.$b"
    done
done

echo "median [min–max] CPU time of $runs whole-process runs; load before: $load_before, after: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-34s %s\n' "empty program, same libraries" "$(summary <"$scratch/empty")"
for b in "${!binaries[@]}"; do
    printf '%-34s %s  %s\n' "level 1 headless, first frame" "$(summary <"$scratch/level1.$b")" "${binaries[$b]}"
    printf '%-34s %s  %s\n' "barrage check (shipped assets)" "$(summary <"$scratch/check.$b")" "${binaries[$b]}"
    printf '%-34s %.2fx  %s\n' "level 1 / empty program" \
        "$(echo "$(median <"$scratch/level1.$b") $(median <"$scratch/empty")" | awk '{ print $1 / $2 }')" "${binaries[$b]}"
done
