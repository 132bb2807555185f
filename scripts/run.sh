#!/usr/bin/env bash
# Builds the installer and starts it under Wine, in the prefix build/wine-run (or $WINEPREFIX).
# Without a display it runs on a private Xvfb, saves a screenshot of the wizard as
# dist/wizard.png and ends the installer again.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$ROOT/scripts/build.sh"
source "$ROOT/scripts/wine-lib.sh"
export WINEPREFIX=${WINEPREFIX:-$ROOT/build/wine-run}
[ -d "$WINEPREFIX/drive_c" ] || quor_boot_prefix "$WINEPREFIX"
EXE="$ROOT/dist/quor-rds-setup.exe"

if [ -n "${DISPLAY:-}" ]; then
  exec wine "$EXE" "$@"
fi

python3 "$ROOT/tests/e2e/screenshot.py" --exe "$EXE" --out "$ROOT/dist/wizard.png" -- "$@"
