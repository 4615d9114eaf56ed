#!/usr/bin/env bash
# Installs the Debian package into a clean Debian 12 root (made with debootstrap, kept as a tarball
# outside the clone, in BARRAGE_CACHE_DIR or ~/.cache/barrage, for the next run and the next clone),
# runs the installed game there, removes it, and checks that nothing of the package is left behind.
# Needs root (debootstrap and chroot).
# Usage: scripts/test_package.sh [PACKAGE.deb]   (default: the one scripts/package.sh built)
set -euo pipefail
cd "$(dirname "$0")/.."
deb="${1:-$(ls build/release/barrage_*.deb 2>/dev/null | head -1)}"
[ -f "$deb" ] || { echo "no package: run scripts/package.sh first" >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "this test needs root (debootstrap, chroot)" >&2; exit 2; }
command -v debootstrap >/dev/null || {
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends debootstrap
}

# The archive this machine installs from.
mirror=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
mirror="${mirror:-http://deb.debian.org/debian}"
cache_dir="${BARRAGE_CACHE_DIR:-${XDG_CACHE_HOME:-${HOME:-/root}/.cache}/barrage}"
cache="$cache_dir/debian12-minbase.tar"
root=$(mktemp -d -t barrage-debian12.XXXXXX)
cleanup() {
  umount "$root/dev/pts" "$root/proc" 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT

if [ ! -f "$cache" ]; then
  echo "== making a clean Debian 12 root from $mirror"
  debootstrap --variant=minbase bookworm "$root" "$mirror" >/dev/null
  mkdir -p "$cache_dir"
  # Written aside and renamed, so a run cut short never leaves half a root for the next one.
  tar -C "$root" -cf "$cache.part" .
  mv "$cache.part" "$cache"
else
  tar -C "$root" -xf "$cache"
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"
# No services start in the root; apt wants a terminal device for its log.
printf '#!/bin/sh\nexit 101\n' > "$root/usr/sbin/policy-rc.d"
chmod +x "$root/usr/sbin/policy-rc.d"
mount -t proc proc "$root/proc"
mount -t devpts devpts "$root/dev/pts"
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin:/usr/games HOME=/root "$@"; }
snapshot() { in_root find / -xdev \( -path /proc -o -path /dev -o -path /tmp -o -path /root -o -path /var/cache -o -path /var/lib/apt \
  -o -path /var/log -o -path /var/lib/dpkg \) -prune -o -print | sort; }

cp "$deb" "$root/root/barrage.deb"
in_root apt-get update -qq
snapshot > "$root/root/before.txt"
echo "== installing $(basename "$deb")"
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends /root/barrage.deb >/dev/null
snapshot > "$root/root/with-deps.txt"

echo "== barrage --help"
in_root barrage --help | head -3
echo "== barrage check"
in_root barrage check
echo "== level 1's solution, headless, from the installed files"
in_root barrage --headless --scene 1 --input /usr/share/games/barrage/assets/scenes/level01.solution \
  --prefs /root/prefs.sqlite --dump /root/level01.dump
grep -q '"LevelPassed":1' "$root/root/level01.dump" || { echo "the solution did not win" >&2; exit 1; }
echo "won: LevelPassed 1"
echo "== a window run loads the installed window and sound module (SDL's dummy driver has no GL, so it goes on headless)"
in_root env SDL_VIDEODRIVER=dummy barrage --scene 1 --frames 1 --prefs /root/prefs.sqlite > "$root/root/window.txt" 2>&1 ||
  { cat "$root/root/window.txt"; echo "the window run failed" >&2; exit 1; }
cat "$root/root/window.txt"
grep -q "running headless" "$root/root/window.txt" && ! grep -q "cannot load" "$root/root/window.txt" ||
  { echo "the module did not load" >&2; exit 1; }

echo "== removing"
in_root env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq barrage >/dev/null
in_root env DEBIAN_FRONTEND=noninteractive apt-get autoremove --purge -y -qq >/dev/null
snapshot > "$root/root/after.txt"
left=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\.||; s|/$||' | while read -r f; do
  [ -n "$f" ] && [ -e "$root$f" ] && ! grep -qx "$f" "$root/root/before.txt" && echo "$f"; done || true)
if [ -n "$left" ]; then echo "left behind:"; echo "$left"; exit 1; fi
if ! diff -u "$root/root/before.txt" "$root/root/after.txt"; then echo "the root differs after removal" >&2; exit 1; fi
echo "removed: nothing of the package remains, and the root is as it was before the install"
