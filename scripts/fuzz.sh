#!/usr/bin/env bash
# Runs one of the project's fuzzers for N seconds under ASan + UBSan, from seeds taken from the
# test fixtures, the shipped scenes and solutions, a valid store and fuzz/seeds. Builds the `fuzz`
# preset first (installing clang when it is missing). Findings go to build/fuzz/findings/TARGET.
# Targets: scene (scene files loaded, built and run), script (input scripts parsed), run (input
# scripts played in a short headless run of the shipped game), store (the store file and its -wal
# and -journal beside it).
# Usage: scripts/fuzz.sh scene|script|run|store SECONDS
set -euo pipefail
cd "$(dirname "$0")/.."
target="${1:?usage: scripts/fuzz.sh scene|script|run|store SECONDS}"
seconds="${2:?usage: scripts/fuzz.sh scene|script|run|store SECONDS}"
case "$target" in
  scene|script|run|store) ;;
  *) echo "fuzz: no target \"$target\" (scene, script, run or store)" >&2; exit 2 ;;
esac
[[ "$seconds" =~ ^[1-9][0-9]*$ ]] || { echo "fuzz: SECONDS must be a whole number above 0" >&2; exit 2; }

if ! dpkg-query -W -f='${Status}' clang 2>/dev/null | grep -q "install ok installed"; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends clang
fi
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

build=build/fuzz
seeds="$build/seeds/$target"
rm -rf "$seeds"
mkdir -p "$seeds" "$build/corpus/$target" "$build/findings/$target"
case "$target" in
  scene) find tests/fixtures -name '*.json' -exec cp -t "$seeds" --backup=numbered {} +
         cp assets/scenes/*.json "$seeds" ;;
  script) find tests/fixtures -name '*.script' -exec cp -t "$seeds" --backup=numbered {} +
          cp assets/scenes/*.solution "$seeds" ;;
  # A run's first line "# scene N" starts it in that build index: each solution on its own level.
  run) cp fuzz/seeds/run/* "$seeds"
       mapfile -t scenes < <(grep -o '"[^"]*\.json"' assets/scenes/scenes.json | tr -d '"')
       for ((i = 0; i < ${#scenes[@]}; i++)); do
         solution="assets/scenes/${scenes[i]%.json}.solution"
         if [ -f "$solution" ]; then { echo "# scene $i"; cat "$solution"; } > "$seeds/$(basename "$solution")"; fi
       done
       { echo "# scene 1"; cat tests/fixtures/ads/watch_ad.script; } > "$seeds/watch_ad.script" ;;
  store) cp fuzz/seeds/store/* "$seeds" ;;
esac
# The corpus grows across runs in build/fuzz/corpus; the seeds are read, never written.
status=0
# The store's every write is synced: on a memory file system the fuzzer spends its time on inputs.
[ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR=/dev/shm
"$build/${target}_fuzzer" "$build/corpus/$target" "$seeds" -max_total_time="$seconds" -timeout=10 \
  -rss_limit_mb=2048 -max_len=65536 -artifact_prefix="$build/findings/$target/" -print_final_stats=1 \
  >"$build/findings/$target.log" 2>&1 || status=$?
grep -E "^(#[0-9]+[[:space:]]+(DONE|INITED)|stat::(number_of_executed_units|average_exec_per_sec)|==[0-9]+==ERROR|SUMMARY)" \
  "$build/findings/$target.log" || true
if ((status != 0)); then
  echo "fuzz: $target found a fault (exit $status); see $build/findings/$target.log" >&2
  exit 1
fi
