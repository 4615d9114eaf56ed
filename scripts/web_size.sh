#!/usr/bin/env bash
# The web site's bytes as a server sends them gzipped (gzip -9, each file on its own), file by file
# and in all.
# Usage: scripts/web_size.sh [SITE_DIR]   (default: build/web/site)
set -euo pipefail
site="${1:-build/web/site}"
[ -f "$site/index.html" ] || { echo "web_size: no site at $site (scripts/web.sh builds it)" >&2; exit 2; }
total=0 raw=0
while IFS= read -r f; do
  n=$(gzip -9 -c "$f" | wc -c)
  r=$(wc -c <"$f")
  total=$((total + n)) raw=$((raw + r))
  printf '%10d %10d  %s\n' "$r" "$n" "${f#"$site"/}"
done < <(find "$site" -type f | sort)
printf '%10d %10d  in all (bytes: as built, gzipped)\n' "$raw" "$total"
awk -v t="$total" 'BEGIN { printf "gzipped: %.2f MB\n", t / 1000000 }'
