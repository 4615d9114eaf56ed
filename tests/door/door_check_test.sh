#!/usr/bin/env bash
# Self-test of the door check: it must refuse every wrong include of the fixture (and nothing
# else there), exit 1 on it, and pass on a folder that keeps to the door.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
check="$root/scripts/check_door.sh"
fixture="$root/tests/fixtures/door"
fail() { echo "FAIL: $*"; exit 1; }

cd "$fixture" || fail "no fixture folder"
out="$("$check" game)"
code=$?
[ "$code" -eq 1 ] || fail "the check exited $code on the fixture, expected 1"$'\n'"$out"
got="$(grep -v '^check_door:' <<<"$out")"
want="$(cat expected.txt)"
[ "$got" == "$want" ] || fail $'the check reported\n'"$got"$'\nexpected\n'"$want"

good="$(mktemp -d)"
trap 'rm -rf "$good"' EXIT
mkdir -p "$good/game"
cp game/flow/sneaky.h "$good/game/"
"$check" "$good/game" >/dev/null || fail "the check refused a header that keeps to the door"
echo "the door check refuses the fixture's wrong includes and accepts good ones"
