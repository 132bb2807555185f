#!/usr/bin/env bash
# Runs every test: the native unit tests, the Windows-side unit tests under Wine, the fuzzers for
# a bounded time, and the end-to-end tests of the real installer under Wine and Xvfb.
# Every Wine test runs in a fresh, throwaway prefix copied from one booted here; nothing touches
# the user's own prefix. Everything started here is ended on the way out, also on failure.
# Usage: scripts/test.sh [--quick] [cmake settings...]
#   --quick  the native and Windows-side unit tests only: no end-to-end tests, no fuzzing.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
QUICK=0
if [ "${1:-}" = "--quick" ]; then QUICK=1; shift; fi
"$ROOT/scripts/build.sh" "$@"
source "$ROOT/scripts/wine-lib.sh"

WORK=$(mktemp -d "${TMPDIR:-/tmp}/quor-test.XXXXXX")
XVFB_PID=""
cleanup() {
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  [ -d "$WORK/template" ] && WINEPREFIX="$WORK/template" quor_as_test_user wineserver -k >/dev/null 2>&1 || true
  rm -rf "$WORK"
}
trap cleanup EXIT

# Run as root, every Windows-side and end-to-end test runs as the test user (see wine-lib.sh):
# it reads the build and writes only its own folders, this run's and CTest's records.
if [ "$(id -u)" -eq 0 ]; then
  quor_let_test_user_reach "$ROOT/build/win"
  quor_user_folder "$WORK"
  quor_user_folder "$ROOT/build/win/Testing"
  chown -R "$QUOR_TEST_USER:" "$ROOT/build/win/Testing"
fi
# Everything temporary of the run lands in its own folder and goes with it, Wine's server folders
# too (Wine leaves one behind for every prefix).
quor_user_folder "$WORK/tmp"
export TMPDIR="$WORK/tmp"

echo "== booting a throwaway Wine prefix${QUOR_TEST_USER:+ (Wine runs as $(quor_as_test_user id -un))}"
quor_as_test_user bash -c 'source "$1/scripts/wine-lib.sh" && quor_boot_prefix "$2"' _ "$ROOT" "$WORK/template"
export QUOR_WINE_TEMPLATE="$WORK/template"

# A private display for the Windows-side tests that open windows; the end-to-end tests start
# one of their own per test.
if quor_start_xvfb; then
  XVFB_PID=$QUOR_XVFB_PID
  export DISPLAY=$QUOR_XVFB_DISPLAY
fi

JOBS=$(nproc)
status=0
echo "== native tests"
ctest --test-dir "$ROOT/build/native" --output-on-failure -j "$JOBS" -LE fuzz || status=1
if [ $QUICK -eq 1 ]; then
  echo "== Windows tests under Wine (quick: no end-to-end tests)"
  quor_as_test_user ctest --test-dir "$ROOT/build/win" --output-on-failure -j "$JOBS" -LE e2e || status=1
  exit $status
fi
echo "== Windows tests under Wine, end-to-end tests"
quor_as_test_user ctest --test-dir "$ROOT/build/win" --output-on-failure -j "$JOBS" || status=1
echo "== fuzzing"
ctest --test-dir "$ROOT/build/native" --output-on-failure -L fuzz || status=1
exit $status
