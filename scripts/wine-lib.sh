# Shared shell helpers for Wine prefixes; sourced, not run.
# Wine as root lets a program write and delete read-only files, which Windows never does: run as
# root, the tests run Wine as this ordinary user (scripts/setup.sh creates it), in folders it owns.
QUOR_TEST_USER=${QUOR_TEST_USER:-quor-test}
# The system's own programs only: a root-only folder on root's PATH (a pyenv) is none of the user's.
QUOR_TEST_PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/sbin:/usr/sbin:/sbin
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono/Gecko installers, and no menu entries written into the real home folder.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}

# Runs a command as the test user when this shell is root (with the same environment but the
# user's home and the system PATH), else as it is.
quor_as_test_user() {
  if [ "$(id -u)" -ne 0 ]; then
    "$@"
    return
  fi
  local home
  home=$(getent passwd "$QUOR_TEST_USER" | cut -d: -f6)
  runuser -u "$QUOR_TEST_USER" -- env HOME="$home" USER="$QUOR_TEST_USER" LOGNAME="$QUOR_TEST_USER" \
    PATH="$QUOR_TEST_PATH" "$@"
}

# Run as root: lets the test user reach the given file or folder through every folder above it, with
# search access for that user alone where it had none (a checkout below a private folder);
# stops the run when that cannot be given.
quor_let_test_user_reach() {
  [ "$(id -u)" -eq 0 ] || return 0
  local dir=$1
  quor_as_test_user test -r "$dir" && return 0
  local up=$dir parents=()
  while [ "$up" != / ]; do
    up=$(dirname "$up")
    parents=("$up" "${parents[@]}")
  done
  for up in "${parents[@]}"; do
    quor_as_test_user test -x "$up" && continue
    echo "tests: letting $QUOR_TEST_USER pass through $up (search access for that user only)" >&2
    if ! setfacl -m "u:$QUOR_TEST_USER:x" "$up" 2>/dev/null; then
      echo "tests: $QUOR_TEST_USER, whom the tests run Wine as, cannot reach $dir: give it search access to $up" >&2
      exit 1
    fi
  done
  if ! quor_as_test_user test -r "$dir"; then
    echo "tests: $QUOR_TEST_USER, whom the tests run Wine as, cannot read $dir" >&2
    exit 1
  fi
}

# Makes a folder (and its missing parents) that the test user owns when this shell is root.
quor_user_folder() {
  mkdir -p "$1"
  if [ "$(id -u)" -eq 0 ]; then chown "$QUOR_TEST_USER:" "$1"; fi
}

# Starts a private Xvfb on a free display number and sets QUOR_XVFB_PID and QUOR_XVFB_DISPLAY;
# false when none could be had. A number is ours only once our server holds its lock: another
# run may have started one on the same number at the same moment.
quor_start_xvfb() {
  local n i
  for n in $(seq 91 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
    QUOR_XVFB_PID=$!
    for i in $(seq 1 100); do
      if [ "$(tr -d ' ' 2>/dev/null <"/tmp/.X$n-lock")" = "$QUOR_XVFB_PID" ] && [ -e "/tmp/.X11-unix/X$n" ]; then
        QUOR_XVFB_DISPLAY=":$n"
        return 0
      fi
      kill -0 "$QUOR_XVFB_PID" 2>/dev/null || break
      sleep 0.1
    done
    kill "$QUOR_XVFB_PID" 2>/dev/null || true
    wait "$QUOR_XVFB_PID" 2>/dev/null || true
  done
  QUOR_XVFB_PID=""
  return 1
}

# Boots a new prefix in the given folder (about 10 s).
quor_boot_prefix() {
  mkdir -p "$1" || return 1
  WINEPREFIX="$1" wineboot -i >/dev/null 2>&1 || return 1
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

# Copies the template prefix into the (empty) folder. Debian's Wine names the parent of the
# prefix's server folder in the file "wineserver"; the server folder itself is named after the
# prefix folder's inode. A copy that shared the template's parent would, with an inode of a prefix
# deleted just before, meet the socket of a server still going away: each copy gets its own.
quor_copy_prefix() {
  cp -a "$1/." "$2/" && rm -f "$2/wineserver"
}

# Prints the path of a fresh prefix: a copy of $QUOR_WINE_TEMPLATE when set, else a new boot.
# False, with nothing left behind, when it cannot be made (a full disk).
quor_new_prefix() {
  local p
  p=$(mktemp -d "${TMPDIR:-/tmp}/quor-wine.XXXXXX")
  if [ -n "${QUOR_WINE_TEMPLATE:-}" ] && [ -d "$QUOR_WINE_TEMPLATE" ]; then
    quor_copy_prefix "$QUOR_WINE_TEMPLATE" "$p" || { rm -rf "$p"; return 1; }  # a copy cut short goes
  else
    quor_boot_prefix "$p" || { quor_drop_prefix "$p"; return 1; }
  fi
  printf '%s\n' "$p"
}

# The ids of the running processes of the prefix (by their WINEPREFIX).
quor_prefix_processes() {
  grep -l -s -z -x -F "WINEPREFIX=$1" /proc/[0-9]*/environ | cut -d/ -f3
}

# Ends every process of the prefix. `wineserver -k` ends the server and its clients; a program
# that was being started just then is no client yet and waits for the server's answer for ever
# (the desktop process, started for a program's first window): it is ended by its id.
quor_end_prefix() {
  local i
  WINEPREFIX="$1" wineserver -k >/dev/null 2>&1 || true
  for i in $(seq 1 50); do
    [ -z "$(quor_prefix_processes "$1")" ] && return 0
    sleep 0.1
  done
  local pid
  for pid in $(quor_prefix_processes "$1"); do
    echo "wine-lib: ended by its id after its server: $pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)" >&2
    kill -9 "$pid" 2>/dev/null || true
  done
  for i in $(seq 1 100); do
    [ -z "$(quor_prefix_processes "$1")" ] && return 0
    sleep 0.1
  done
  echo "wine-lib: processes of $1 are still running: $(quor_prefix_processes "$1" | tr '\n' ' ')" >&2
  return 1
}

# Ends every process of the prefix and deletes it, with its server folder's parent.
quor_drop_prefix() {
  local parent=""
  [ -f "$1/wineserver" ] && parent="${TMPDIR:-/tmp}/$(cat "$1/wineserver")"
  quor_end_prefix "$1" || true
  rm -rf "$1"
  case "$parent" in */wine-*) rm -rf "$parent" ;; esac
}
