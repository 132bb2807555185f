# Shared shell helpers for Wine prefixes; sourced, not run.
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono/Gecko installers, and no menu entries written into the real home folder.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}

# Boots a new prefix in the given folder (about 10 s).
quor_boot_prefix() {
  mkdir -p "$1"
  WINEPREFIX="$1" wineboot -i >/dev/null 2>&1
  WINEPREFIX="$1" wineserver -w
  # Wine links the user's Desktop, Documents, ... to the real home folder; a throwaway prefix
  # gets folders of its own, so that nothing a test makes lands outside it.
  local link
  for link in "$1"/drive_c/users/*/*; do
    if [ -L "$link" ]; then
      rm "$link"
      mkdir -p "$link"
    fi
  done
}

# Prints the path of a fresh prefix: a copy of $QUOR_WINE_TEMPLATE when set, else a new boot.
quor_new_prefix() {
  local p
  p=$(mktemp -d "${TMPDIR:-/tmp}/quor-wine.XXXXXX")
  if [ -n "${QUOR_WINE_TEMPLATE:-}" ] && [ -d "$QUOR_WINE_TEMPLATE" ]; then
    cp -a "$QUOR_WINE_TEMPLATE/." "$p/"
  else
    quor_boot_prefix "$p"
  fi
  printf '%s\n' "$p"
}

# Ends every process of the prefix and deletes it.
quor_drop_prefix() {
  WINEPREFIX="$1" wineserver -k >/dev/null 2>&1 || true
  rm -rf "$1"
}
