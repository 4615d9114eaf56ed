#!/usr/bin/env bash
# Builds the Debian package (build/release/barrage_<version>_<arch>.deb) and checks it with lintian,
# appstreamcli and desktop-file-validate.
# Usage: scripts/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
# What the package holds, without the release build's tests and benchmarks.
scripts/setup.sh release barrage barrage_packaging_files

tools=(dpkg-dev lintian appstream desktop-file-utils)
missing=()
for p in "${tools[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

rm -f build/release/barrage_*.deb
(cd build/release && cpack -G DEB >/dev/null)
deb=$(ls build/release/barrage_*.deb)
echo "== $deb"
dpkg-deb --field "$deb"
echo "== lintian"
# Lintian warns when run as root; the package is what it judges, not the user.
lintian --info --pedantic "$deb" 2>&1 | grep -v "running with root privileges" || true
echo "== appstreamcli validate"
appstreamcli validate --no-net --pedantic packaging/org.barrage.Barrage.metainfo.xml
echo "== desktop-file-validate"
desktop-file-validate packaging/org.barrage.Barrage.desktop && echo "valid"
