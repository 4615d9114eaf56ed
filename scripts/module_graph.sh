#!/usr/bin/env bash
# The engine's modules (the folders under engine/) and which others each includes: one line per
# module, "core -> log (4), physics (5)", each with how many of its includes reach there. With
# --check it also looks for a cycle (a module that reaches itself through others), prints each one
# it finds and exits 1 when there is any: modules are layered, a lower one never sees a higher one.
# Usage: scripts/module_graph.sh [--check] [ENGINE_DIR]
set -euo pipefail
check=0
if [ "${1:-}" = --check ]; then
  check=1
  shift
fi
engine="${1:-$(cd "$(dirname "$0")/.." && pwd)/engine}"
if [ ! -d "$engine" ]; then
  echo "module_graph: no folder $engine" >&2
  exit 2
fi

# "from to" for every include of one module's file of another's, then the graph from those.
edges="$(
  while IFS= read -r -d '' file; do
    rel="${file#"$engine"/}"
    from="${rel%%/*}"
    { grep -hoE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"engine/[A-Za-z0-9_]+/' "$file" || true; } |
      sed -E 's/.*"engine\/([A-Za-z0-9_]+)\/.*/\1/' |
      while IFS= read -r to; do
        if [ "$to" != "$from" ]; then echo "$from $to"; fi
      done
  done < <(find "$engine" -mindepth 2 -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.inl' \) -print0 | sort -z)
)"
modules="$(find "$engine" -mindepth 1 -maxdepth 1 -type d -printf '%f\n' | sort)"

for m in $modules; do
  line="$(awk -v m="$m" '$1 == m { n[$2]++ } END { for (t in n) printf "%s (%d)\n", t, n[t] }' <<<"$edges" |
            sort | paste -sd, - | sed 's/,/, /g')"
  echo "$m -> ${line:-(none)}"
done

[ "$check" -eq 1 ] || exit 0

# A depth-first walk from every module; an edge back into the walk's path closes a cycle, printed
# from the module it starts at. Each cycle is printed once, from its smallest name.
cycles="$(sort -u <<<"$edges" | awk '
  NF == 2 { out[$1] = out[$1] " " $2; seen[$1] = 1; seen[$2] = 1 }
  function walk(m, depth,   n, list, i, j, t, cyc, low) {
    state[m] = 1; path[depth] = m
    n = split(out[m], list, " ")
    for (i = 1; i <= n; i++) {
      t = list[i]
      if (state[t] == 1) {
        for (j = depth; path[j] != t; j--) {}
        cyc = ""; low = j
        for (; j <= depth; j++) if (path[j] < path[low]) low = j
        for (j = low; j <= depth; j++) cyc = cyc path[j] " -> "
        for (j = depth; path[j] != t; j--) {}
        for (; j < low; j++) cyc = cyc path[j] " -> "
        print cyc path[low]
      } else if (state[t] == 0) {
        walk(t, depth + 1)
      }
    }
    state[m] = 2
  }
  END { for (m in seen) if (state[m] == 0) walk(m, 0) }' | sort -u)"

if [ -n "$cycles" ]; then
  while IFS= read -r c; do echo "module_graph: cycle $c"; done <<<"$cycles"
  echo "module_graph: $(wc -l <<<"$cycles") cycle(s) between the modules of $engine"
  exit 1
fi
echo "module_graph: no cycle between the $(wc -w <<<"$modules") modules of $engine"
