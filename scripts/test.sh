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
  [ -d "$WORK/template" ] && WINEPREFIX="$WORK/template" wineserver -k >/dev/null 2>&1 || true
  rm -rf "$WORK"
}
trap cleanup EXIT

echo "== booting a throwaway Wine prefix"
quor_boot_prefix "$WORK/template"
export QUOR_WINE_TEMPLATE="$WORK/template"

# A private display for the Windows-side tests that open windows; the end-to-end tests start
# one of their own per test.
for n in $(seq 91 140); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
  Xvfb ":$n" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
  XVFB_PID=$!
  export DISPLAY=":$n"
  break
done

JOBS=$(nproc)
status=0
echo "== native tests"
ctest --test-dir "$ROOT/build/native" --output-on-failure -j "$JOBS" -LE fuzz || status=1
if [ $QUICK -eq 1 ]; then
  echo "== Windows tests under Wine (quick: no end-to-end tests)"
  ctest --test-dir "$ROOT/build/win" --output-on-failure -j "$JOBS" -LE e2e || status=1
  exit $status
fi
echo "== Windows tests under Wine, end-to-end tests"
ctest --test-dir "$ROOT/build/win" --output-on-failure -j "$JOBS" || status=1
echo "== fuzzing"
ctest --test-dir "$ROOT/build/native" --output-on-failure -L fuzz || status=1
exit $status
