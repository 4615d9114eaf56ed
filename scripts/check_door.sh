#!/usr/bin/env bash
# The door between the game and the engine: every file under the given folder (default: game/)
# may include only platform/, game/ and the standard library, and may not reach into the
# platform's detail namespace. Prints one line per breach and exits 1 when there is any.
# Usage: scripts/check_door.sh [FOLDER]
set -euo pipefail
folder="${1:-$(dirname "$0")/../game}"
if [ ! -d "$folder" ]; then
  echo "check_door: no folder $folder" >&2
  exit 2
fi

# The C++20 standard library, C compatibility headers in their <cname> form included.
std_headers=" algorithm any array atomic barrier bit bitset charconv chrono codecvt compare complex
  concepts condition_variable coroutine deque exception execution filesystem format forward_list
  fstream functional future initializer_list iomanip ios iosfwd iostream istream iterator latch limits
  list locale map memory memory_resource mutex new numbers numeric optional ostream queue random
  ranges ratio regex scoped_allocator semaphore set shared_mutex source_location span sstream stack
  stdexcept stop_token streambuf string string_view syncstream system_error thread tuple type_traits
  typeindex typeinfo unordered_map unordered_set utility valarray variant vector version
  cassert cctype cerrno cfenv cfloat cinttypes climits clocale cmath csetjmp csignal cstdarg cstddef
  cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype "
std_headers="$(echo $std_headers)"  # one space between names
std_headers=" $std_headers "

breaches=0
files=0
while IFS= read -r -d '' file; do
  files=$((files + 1))
  while IFS= read -r hit; do
    line="${hit%%:*}"
    text="${hit#*:}"
    target="$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*//; s/[[:space:]]*(\/\/.*)?$//' <<<"$text")"
    ok=0
    case "$target" in
      \"platform/*\" | \"game/*\")
        [[ "$target" == *..* ]] || ok=1 ;;
      \<*\>)
        name="${target:1:${#target}-2}"
        [[ "$std_headers" == *" $name "* ]] && ok=1 ;;
    esac
    if [ "$ok" -eq 0 ]; then
      echo "$file:$line: includes $target; game code may include only platform/, game/ and the standard library"
      breaches=$((breaches + 1))
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include' "$file" || true)
  while IFS= read -r hit; do
    echo "$file:${hit%%:*}: uses the platform's detail namespace, which is the engine's side of the door"
    breaches=$((breaches + 1))
  done < <(grep -nE '(^|[^[:alnum:]_])detail::' "$file" || true)
done < <(find "$folder" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' -o -name '*.inl' \) -print0 | sort -z)

if [ "$breaches" -gt 0 ]; then
  echo "check_door: $breaches breach(es) of the door in $folder"
  exit 1
fi
echo "check_door: $files files in $folder include only platform/, game/ and the standard library"
