#!/usr/bin/env bash
# Runs the start-up benchmark under Wine on a private Xvfb, in a throwaway prefix.
# VERSUS=<another build's quor-rds-setup.exe> compares this build's first frame with that one's
# instead, at 96 and at 192 DPI: the way to measure one change.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD=${1:-$ROOT/build/win}
source "$ROOT/scripts/wine-lib.sh"
prefix=$(quor_new_prefix)
display=:$((200 + RANDOM % 100))
# Large enough for the wizard at 2x (1340 x 840).
Xvfb "$display" -screen 0 1920x1200x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb; quor_drop_prefix "$prefix"' EXIT
sleep 1
# One warm-up start so that both programs are measured with Wine's own files in the page cache.
DISPLAY=$display WINEPREFIX=$prefix wine "$BUILD/bench/app/startup_bench.exe" \
  "$ROOT/dist/quor-rds-setup.exe" "$BUILD/bench/app/minimal_window.exe" 1 >/dev/null
set_dpi() {
  for key in 'HKCU\Control Panel\Desktop' 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts'; do
    WINEPREFIX=$prefix wine reg add "$key" /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  done
  WINEPREFIX=$prefix wineserver -k || true
}
if [ -n "${VERSUS:-}" ]; then
  for dpi in 96 192; do
    set_dpi "$dpi"
    DISPLAY=$display WINEPREFIX=$prefix wine "$BUILD/bench/app/startup_bench.exe" --versus "$VERSUS" \
      "$ROOT/dist/quor-rds-setup.exe" 1 >/dev/null
    echo "at $dpi DPI, this build against $VERSUS:"
    DISPLAY=$display WINEPREFIX=$prefix wine "$BUILD/bench/app/startup_bench.exe" --versus "$VERSUS" \
      "$ROOT/dist/quor-rds-setup.exe" "${RUNS:-5}" | head -n 1
  done
  exit 0
fi
echo "at 96 DPI, against a minimal window (target <= 1.10):"
DISPLAY=$display WINEPREFIX=$prefix wine "$BUILD/bench/app/startup_bench.exe" \
  "$ROOT/dist/quor-rds-setup.exe" "$BUILD/bench/app/minimal_window.exe" "${RUNS:-5}"
# Start-up must not grow with the program's size: the same with the 60 MB payload.
LARGE=$BUILD/tests/e2e/quor-rds-setup-large.exe
if [ -f "$LARGE" ]; then
  echo "at 96 DPI, the installer with the large payload, against a minimal window (target <= 1.10):"
  DISPLAY=$display WINEPREFIX=$prefix wine "$BUILD/bench/app/startup_bench.exe" \
    "$LARGE" "$BUILD/bench/app/minimal_window.exe" "${RUNS:-5}" | head -n 1
fi
echo "at 96 DPI, against a minimal window with the installer's manifest:"
DISPLAY=$display WINEPREFIX=$prefix wine "$BUILD/bench/app/startup_bench.exe" \
  "$ROOT/dist/quor-rds-setup.exe" "$BUILD/bench/app/minimal_window_manifest.exe" "${RUNS:-5}" | head -n 1

# The same at 192 DPI (a 2x display): Wine reads LogPixels when its server starts.
set_dpi 192
DISPLAY=$display WINEPREFIX=$prefix wine "$BUILD/bench/app/startup_bench.exe" \
  "$ROOT/dist/quor-rds-setup.exe" "$BUILD/bench/app/minimal_window.exe" 1 >/dev/null
echo "at 192 DPI, against a minimal window (which is not DPI aware; target <= 1.20):"
DISPLAY=$display WINEPREFIX=$prefix wine "$BUILD/bench/app/startup_bench.exe" \
  "$ROOT/dist/quor-rds-setup.exe" "$BUILD/bench/app/minimal_window.exe" "${RUNS:-5}" | head -n 1
if [ -f "$LARGE" ]; then
  echo "at 192 DPI, the installer with the large payload, against a minimal window (target <= 1.20):"
  DISPLAY=$display WINEPREFIX=$prefix wine "$BUILD/bench/app/startup_bench.exe" \
    "$LARGE" "$BUILD/bench/app/minimal_window.exe" "${RUNS:-5}" | head -n 1
fi
