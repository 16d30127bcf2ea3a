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

NATIVE_PACKAGES=(cmake ninja-build g++ python3 zlib1g-dev libfmt-dev libgtest-dev googletest clang-format clang-tidy python3-pil python3-fabio python3-tifffile locales pkgconf)
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix libz-mingw-w64-dev wine64 googletest libfmt-dev)
# Wine's 32-bit loader, and qemu-user to run it where the kernel refuses 32-bit programs.
WIN32_CLIENT_PACKAGES=(wine32:i386 libwine:i386 qemu-user)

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

# ensure_wine32: the i386 architecture and WIN32_CLIENT_PACKAGES.
ensure_wine32() {
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo dpkg --add-architecture i386
  fi
  ensure_packages "${WIN32_CLIENT_PACKAGES[@]}"
}

# wine32_prefix_ready DIR: a Wine prefix in DIR whose 32-bit side holds Wine's
# own 32-bit libraries.
wine32_prefix_ready() {
  export WINEPREFIX="$1"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    /usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1 || true
  fi
  local syswow64="$WINEPREFIX/drive_c/windows/syswow64" library
  mkdir -p "$syswow64"
  for library in $(dpkg -L libwine:i386 | grep '/i386-windows/[^/]*$'); do
    [ -e "$syswow64/$(basename "$library")" ] || ln -s "$library" "$syswow64/"
  done
}

# wine32_loader: the path of Wine's 32-bit loader.
wine32_loader() {
  dpkg -L wine32:i386 | grep '/wine/wine$' | head -n 1
}

# wine32_runs_natively: whether the kernel runs Wine's 32-bit loader itself.
wine32_runs_natively() {
  "$(wine32_loader)" --version >/dev/null 2>&1
}

# run_wine32 PROGRAM.exe [ARG...]: runs a 32-bit Windows program in $WINEPREFIX,
# directly where the kernel runs 32-bit programs, else under qemu-user.
run_wine32() {
  local loader
  loader="$(wine32_loader)"
  /usr/lib/wine/wine64 cmd /c exit # starts the Wine server
  if wine32_runs_natively; then
    "$loader" "$@"
  else
    WINELOADERNOEXEC=1 qemu-i386 "$loader" "$@"
  fi
}
