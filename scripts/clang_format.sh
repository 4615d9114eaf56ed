# Sourced by format.sh and check_format.sh: the clang-format they use (installed when missing) and the
# files it formats: every C++ source the repository tracks.
clang_format=clang-format-14
if ! command -v "$clang_format" >/dev/null; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=900 update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=900 install -y \
    --no-install-recommends clang-format-14
fi
# Test fixtures are data (their line numbers are checked), not the project's code.
mapfile -t sources < <(git ls-files -- '*.cpp' '*.h' ':!:tests/fixtures/*')
