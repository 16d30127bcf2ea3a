# Shared by the scripts: the project root and installing missing Debian packages.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
export WINEDEBUG=-all

# ensure_packages PKG...: installs those that are missing (apt-get, as root or through sudo).
ensure_packages() {
  local missing=()
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

NATIVE_PACKAGES=(cmake ninja-build g++ python3 zlib1g-dev libfmt-dev libgtest-dev googletest clang-format python3-pil python3-fabio python3-tifffile locales)
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix libz-mingw-w64-dev wine64 googletest libfmt-dev)

# build_preset NAME: configures and builds build/NAME.
build_preset() {
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j "$(nproc)"
}

# wine_prefix_ready: a Wine prefix of the build's own, made once.
wine_prefix_ready() {
  export WINEPREFIX="$ROOT/build/windows/wineprefix"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    /usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1 || true
  fi
}

# check_format: every C and C++ source of ours is laid out as .clang-format says.
check_format() {
  local files
  files=$(cd "$ROOT" && git ls-files -co --exclude-standard -- '*.cpp' '*.h' '*.c')
  (cd "$ROOT" && clang-format --dry-run -Werror $files)
  echo "Source layout checked"
}
