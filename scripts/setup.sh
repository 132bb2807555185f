#!/usr/bin/env bash
# Installs what the build and the tests need, from Debian's packages, and fetches the minizip
# sources for the Windows build. Quick when everything is already there.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

PACKAGES=(
  cmake make g++ python3 dpkg-dev locales
  g++-mingw-w64-i686-posix binutils-mingw-w64-i686 libz-mingw-w64-dev
  zlib1g-dev libminizip-dev libstb-dev googletest
  clang libclang-rt-14-dev
  wine wine32:i386 xvfb xdotool imagemagick fonts-wqy-microhei
  zip p7zip-full libarchive-tools
)

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

missing=()
for p in "${PACKAGES[@]}"; do installed "$p" || missing+=("$p"); done

SRC_LIST=/etc/apt/sources.list.d/quor-rds-deb-src.sources
MINIZIP_DIR="$ROOT/third_party/minizip"

if [ ${#missing[@]} -gt 0 ] || [ ! -f "$SRC_LIST" ]; then
  echo "setup: installing ${missing[*]:-nothing (adding source entries)}" >&2
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
  fi
  if [ ! -f "$SRC_LIST" ]; then
    $SUDO tee "$SRC_LIST" >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  fi
  $SUDO apt-get update -qq
  if [ ${#missing[@]} -gt 0 ]; then
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
fi

# Wine takes the ANSI code page from the locale, which must exist: the tests run in a Chinese and
# in an English one.
for loc in zh_CN en_US; do
  if ! locale -a 2>/dev/null | grep -qix "$loc.utf8"; then
    $SUDO localedef -i "$loc" -f UTF-8 "$loc.UTF-8"
  fi
done

# minizip's unzip interface for the Windows build, from Debian's zlib source package.
if [ ! -f "$MINIZIP_DIR/minizip/unzip.c" ]; then
  work=$(mktemp -d)
  (cd "$work" && apt-get source -qq zlib >/dev/null 2>&1)
  src=$(ls -d "$work"/zlib-*/contrib/minizip | head -n 1)
  mkdir -p "$MINIZIP_DIR/minizip"
  cp "$src"/{unzip.c,unzip.h,ioapi.c,ioapi.h,crypt.h} "$MINIZIP_DIR/minizip/"
  rm -rf "$work"
fi
