#!/usr/bin/env bash
# Installs what the build and the tests need, from Debian's packages, and fetches the minizip,
# libdeflate and libunibreak sources for the Windows build. Quick when everything is already there.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

PACKAGES=(
  cmake make g++ python3 dpkg-dev locales
  g++-mingw-w64-i686-posix binutils-mingw-w64-i686 libz-mingw-w64-dev
  zlib1g-dev libminizip-dev libstb-dev libunibreak-dev googletest
  clang libclang-rt-14-dev
  wine wine32:i386 xvfb xdotool x11-utils imagemagick fonts-wqy-microhei
  zip p7zip-full libarchive-tools
  osslsigncode openssl acl
  liblnk-utils python3-yaml
)
# `setup.sh bench`: also what the benchmarks compare against (an NSIS installer of the payload).
if [ "${1:-}" = bench ]; then PACKAGES+=(nsis); fi

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

missing=()
for p in "${PACKAGES[@]}"; do installed "$p" || missing+=("$p"); done

MINIZIP_DIR="$ROOT/third_party/minizip"
LIBDEFLATE_DIR="$ROOT/third_party/libdeflate"
LIBUNIBREAK_DIR="$ROOT/third_party/libunibreak"

# minizip comes from Debian's zlib source package, which needs deb-src entries. They are derived
# from the machine's own Debian sources (same mirror, same suites), never written by hand here.
SRC_NAME=quor-rds-deb-src.sources
SRC_LIST=/etc/apt/sources.list.d/$SRC_NAME

# Brings the derived entries file up to date; true when it changed.
update_source_entries() {
  local wanted
  wanted=$(IGNORE=$SRC_NAME "$ROOT/scripts/deb-src-entries.sh")
  if [ -z "$wanted" ]; then
    [ -f "$SRC_LIST" ] || return 1
    $SUDO rm -f "$SRC_LIST"
    return 0
  fi
  wanted="# Made by QUOR-RDS's scripts/setup.sh from this machine's Debian sources.
$wanted"
  [ -f "$SRC_LIST" ] && [ "$(cat "$SRC_LIST")" = "$wanted" ] && return 1
  printf '%s\n' "$wanted" | $SUDO tee "$SRC_LIST" >/dev/null
}

sources_changed=false
update_source_entries && sources_changed=true

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}" >&2
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
  fi
  $SUDO apt-get update -qq
  sources_changed=false
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Wine takes the ANSI code page from the locale, which must exist: the tests run in a Chinese and
# in an English one.
for loc in zh_CN en_US; do
  if ! locale -a 2>/dev/null | grep -qix "$loc.utf8"; then
    $SUDO localedef -i "$loc" -f UTF-8 "$loc.UTF-8"
  fi
done

# The ordinary user the tests run Wine as when they are started as root (see scripts/wine-lib.sh).
if [ "$(id -u)" -eq 0 ]; then
  source "$ROOT/scripts/wine-lib.sh"
  if ! id -u "$QUOR_TEST_USER" >/dev/null 2>&1; then
    echo "setup: adding the user $QUOR_TEST_USER, whom the tests run Wine as" >&2
    useradd -m -s /bin/sh "$QUOR_TEST_USER"
  fi
fi

# Unpacks source package $1 into the current folder: the newest version first, then each older
# one the lists know, since a suite's index may name files its pool no longer serves (seen with
# the security suite).
apt_source() {
  apt-get source -qq "$1" >/dev/null 2>&1 && return 0
  local version
  for version in $(apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -ruV); do
    rm -rf ./*
    apt-get source -qq "$1=$version" >/dev/null 2>&1 && return 0
  done
  return 1
}

# Unpacks Debian's source package $1 (wanted for $2) into a new folder and prints the folder.
fetch_source() {
  local work
  work=$(mktemp -d)
  $sources_changed && $SUDO apt-get update -qq
  if ! (cd "$work" && apt_source "$1"); then
    # The lists may predate the source entries: read them once more.
    $SUDO apt-get update -qq
    if ! (cd "$work" && apt_source "$1"); then
      rm -rf "$work"
      echo "setup: cannot fetch Debian's $1 source package (for $2): is a Debian package source configured?" >&2
      return 1
    fi
  fi
  printf '%s\n' "$work"
}

# The Debian release after release $1, or nothing.
next_release() {
  case "$1" in
    bullseye) echo bookworm ;;
    bookworm) echo trixie ;;
    trixie) echo forky ;;
  esac
}

# Unpacks source package $1 of the Debian release after the machine's own into a new folder and
# prints the folder. The source entries are those derived from the machine's Debian sources for
# its release, with the next release's suite; they, the lists they bring and apt's caches live in
# a private folder that goes afterwards, so that the machine's sources and lists stay as they are.
fetch_newer_source() {
  local codename newer state work
  codename=$(sed -n 's/^VERSION_CODENAME=["'\'']\{0,1\}\([^"'\'']*\).*/\1/p' /etc/os-release | head -n 1)
  newer=$(next_release "$codename")
  [ -n "$newer" ] || return 1
  state=$(mktemp -d)
  mkdir -p "$state/parts" "$state/lists/partial" "$state/cache/archives/partial"
  IGNORE=$SRC_NAME "$ROOT/scripts/deb-src-entries.sh" | awk -v release="$codename" -v newer="$newer" '
    BEGIN { RS = ""; ORS = "\n\n"; FS = "\n" }
    {
      out = ""; ours = 0
      for (i = 1; i <= NF; i++) {
        line = $i
        if (line ~ /^Suites:/) { if ((" " substr(line, 8) " ") ~ (" " release " ")) ours = 1; line = "Suites: " newer }
        out = out line "\n"
      }
      if (ours) print out
    }' > "$state/parts/next-release.sources"
  local apt_private=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$state/parts"
                     -o Dir::State::Lists="$state/lists" -o Dir::Cache="$state/cache")
  work=$(mktemp -d)
  if [ -s "$state/parts/next-release.sources" ] &&
     $SUDO apt-get "${apt_private[@]}" update -qq >/dev/null 2>&1 &&
     (cd "$work" && apt-get "${apt_private[@]}" source -qq "$1" >/dev/null 2>&1); then
    $SUDO rm -rf "$state"
    printf '%s\n' "$work"
    return 0
  fi
  $SUDO rm -rf "$state" "$work"
  return 1
}

# minizip's unzip interface for the Windows build, from Debian's zlib source package.
if [ ! -f "$MINIZIP_DIR/minizip/unzip.c" ]; then
  work=$(fetch_source zlib minizip)
  sources_changed=false
  src=$(ls -d "$work"/zlib-*/contrib/minizip | head -n 1)
  mkdir -p "$MINIZIP_DIR/minizip"
  cp "$src"/{unzip.c,unzip.h,ioapi.c,ioapi.h,crypt.h} "$MINIZIP_DIR/minizip/"
  rm -rf "$work"
fi

# libdeflate's decompressor and CRC-32 for the Windows build, from Debian's libdeflate source
# package (Debian packages it for Linux only).
if [ ! -f "$LIBDEFLATE_DIR/libdeflate.h" ]; then
  work=$(fetch_source libdeflate "the Windows build's inflate")
  src=$(ls -d "$work"/libdeflate-*/ | head -n 1)
  mkdir -p "$LIBDEFLATE_DIR"
  cp -r "$src"/{libdeflate.h,common_defs.h,lib,COPYING} "$LIBDEFLATE_DIR/"
  rm -rf "$work"
fi

# libunibreak's line breaking (the Unicode line-breaking rules) for the Windows build, from
# Debian's libunibreak source package (Debian packages it for Linux only); the native build uses
# Debian's libunibreak-dev. The machine's own release's pool may no longer serve the package's
# files (bookworm's 1.1 is gone from it while its index still names it); then the next Debian
# release's package is fetched from the same sources.
if [ ! -f "$LIBUNIBREAK_DIR/src/linebreak.h" ]; then
  if ! work=$(fetch_source libunibreak "the Windows build's line breaking"); then
    echo "setup: asking the next Debian release's sources for libunibreak instead" >&2
    work=$(fetch_newer_source libunibreak) || {
      echo "setup: cannot fetch Debian's libunibreak source package, from this release or the next" >&2
      exit 1
    }
  fi
  src=$(ls -d "$work"/libunibreak-*/ | head -n 1)
  mkdir -p "$LIBUNIBREAK_DIR"
  cp -r "$src"/{src,LICENCE} "$LIBUNIBREAK_DIR/"
  rm -rf "$work"
fi
# A mark left by earlier set-ups, when the Windows build could break lines without libunibreak.
rm -f "$LIBUNIBREAK_DIR.unavailable"
