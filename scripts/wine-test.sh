#!/usr/bin/env bash
# Runs one Windows program under Wine in a fresh, throwaway prefix and returns its exit code.
# The prefix is copied from $QUOR_WINE_TEMPLATE (a booted prefix made by scripts/test.sh), or booted
# here when no template is given. Every process of the prefix is ended on the way out.
set -u
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$ROOT/scripts/wine-lib.sh"
prefix=$(quor_new_prefix) || { echo "wine-test.sh: no Wine prefix could be made" >&2; exit 1; }
trap 'quor_drop_prefix "$prefix"' EXIT
WINEPREFIX="$prefix" wine "$@"
