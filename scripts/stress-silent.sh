#!/usr/bin/env bash
# Silent installations of the small-payload installer, many at once while the machine is busy:
# each one in a fresh prefix of its own, each one must end with exit code 0 and not by a signal.
# Prints the count, the failures, the runs ended by a signal and the times; exits 1 on any failure.
# A failed run's installation log and Wine output are kept in the folder it names.
# Usage: scripts/stress-silent.sh [--runs N] [--parallel P] [--load L] [--no-display] [--setup EXE] [--no-build]
#   --runs N      installations in all (default 500)
#   --parallel P  installations at once (default 20)
#   --load L      busy processes beside them for the whole run (default: the machine's cores)
#   --no-display  no X display (by default they share a private Xvfb, as the end-to-end tests'
#                 silent runs have one)
#   --setup EXE   another build of the installer (default: the small-payload one the tests use)
# They run in the Chinese locale the end-to-end tests use by default, as the test user when root.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
RUNS=500 PARALLEL=20 LOAD=$(nproc) BUILD=1 USE_DISPLAY=1 SETUP=""
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) RUNS=$2; shift 2 ;;
    --parallel) PARALLEL=$2; shift 2 ;;
    --load) LOAD=$2; shift 2 ;;
    --no-display) USE_DISPLAY=0; shift ;;
    --setup) SETUP=$(realpath "$2"); BUILD=0; shift 2 ;;
    --no-build) BUILD=0; shift ;;
    *) echo "usage: $0 [--runs N] [--parallel P] [--load L] [--no-display] [--no-build]" >&2; exit 2 ;;
  esac
done
[ $BUILD -eq 1 ] && "$ROOT/scripts/build.sh" >/dev/null
source "$ROOT/scripts/wine-lib.sh"
SETUP=${SETUP:-$ROOT/build/win/tests/e2e/quor-rds-setup-small.exe}
[ -f "$SETUP" ] || { echo "stress: $SETUP is missing: run scripts/build.sh" >&2; exit 2; }
quor_let_test_user_reach "$SETUP"

WORK=$(mktemp -d "${TMPDIR:-/tmp}/quor-stress.XXXXXX")
chmod 755 "$WORK"
LOADERS=()
XVFB_PID=""
cleanup() {
  local pid
  for pid in "${LOADERS[@]}" $XVFB_PID; do kill "$pid" 2>/dev/null || true; done
  for pid in "${LOADERS[@]}"; do wait "$pid" 2>/dev/null || true; done
  [ -d "$WORK/template" ] && WINEPREFIX="$WORK/template" quor_as_test_user wineserver -k >/dev/null 2>&1 || true
  rm -rf "$WORK"
}
trap cleanup EXIT

echo "== booting the template prefix"
quor_user_folder "$WORK/template"
quor_user_folder "$WORK/runs"
quor_user_folder "$WORK/left"
quor_user_folder "$WORK/tmp"
KEPT="${TMPDIR:-/tmp}/quor-stress-failures"
export TMPDIR="$WORK/tmp"  # Wine's server folders go with the run
quor_as_test_user bash -c 'source "$1/scripts/wine-lib.sh" && quor_boot_prefix "$2"' _ "$ROOT" "$WORK/template"
RUN_DISPLAY=""
if [ $USE_DISPLAY -eq 1 ]; then
  quor_start_xvfb || { echo "stress: no free X display" >&2; exit 2; }
  XVFB_PID=$QUOR_XVFB_PID RUN_DISPLAY=$QUOR_XVFB_DISPLAY
fi

# One installation: prints "<run> <exit code> <milliseconds>".
one_run() {
  local n=$1 prefix="$WORK/runs/$1" start end code=0
  start=$(date +%s%3N)
  mkdir "$prefix"
  quor_copy_prefix "$WORK/template" "$prefix"
  WINEPREFIX="$prefix" DISPLAY="$RUN_DISPLAY" LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8 timeout 300 wine "$SETUP" /S '/LOG=C:\stress.log' \
    >"$prefix/wine.out" 2>&1 || code=$?
  quor_end_prefix "$prefix" 2>>"$WORK/left/ended-by-id" || code=-2
  [ $code -eq 0 ] && [ ! -f "$prefix/drive_c/Program Files/QUOR-RDS/uninst.exe" ] && code=-1
  end=$(date +%s%3N)
  if [ $code -ne 0 ]; then
    mkdir -p "$KEPT/$n"
    cp "$prefix/wine.out" "$prefix/drive_c/stress.log" "$KEPT/$n/" 2>/dev/null || true
  fi
  quor_drop_prefix "$prefix"
  echo "$n $code $((end - start))"
}
export -f one_run
export WORK SETUP KEPT RUN_DISPLAY

echo "== $LOAD busy processes beside the installations"
for _ in $(seq 1 "$LOAD"); do
  ( end=$((SECONDS + 7200)); while [ $SECONDS -lt $end ]; do :; done ) &
  LOADERS+=($!)
done

echo "== $RUNS silent installations, $PARALLEL at a time${RUN_DISPLAY:+, on display $RUN_DISPLAY}"
began=$(date +%s)
seq 1 "$RUNS" | quor_as_test_user env WORK="$WORK" SETUP="$SETUP" KEPT="$KEPT" RUN_DISPLAY="$RUN_DISPLAY" \
  xargs -P "$PARALLEL" -I{} bash -c "source '$ROOT/scripts/wine-lib.sh'; $(declare -f one_run); one_run {}" \
  >"$WORK/results"
elapsed=$(( $(date +%s) - began ))
# What `wineserver -k` left running and was ended by its id (see quor_end_prefix).
cat "$WORK/left/ended-by-id" 2>/dev/null || true
echo "processes left after their server and ended by their ids: $(cat "$WORK/left/ended-by-id" 2>/dev/null | awk '/ended by its id/ { n++ } END { print n + 0 }')"

sort -k3,3n "$WORK/results" | awk -v elapsed="$elapsed" -v kept="$KEPT" '
  { n++; t[n] = $3 / 1000; if ($2 != 0) failed++; if ($2 > 128) signalled++; if ($2 == -1) missing++
    if ($2 == -2) stayed++
    if ($2 > 128) print "run " $1 ": ended by signal " $2 - 128
    else if ($2 == -1) print "run " $1 ": exit 0, but nothing installed"
    else if ($2 == -2) print "run " $1 ": processes of its prefix could not be ended"
    else if ($2 != 0) print "run " $1 ": exit " $2 }
  END {
    printf "runs %d, failed %d, ended by a signal %d, exit 0 without the files %d, processes left %d\n", n, failed,
           signalled, missing, stayed
    printf "wall time %d s; per installation median %.1f s, min %.1f s, max %.1f s\n", elapsed,
           (n % 2 ? t[(n + 1) / 2] : (t[n / 2] + t[n / 2 + 1]) / 2), t[1], t[n]
    if (failed) print "the failed runs'\'' logs and Wine output: " kept
    exit failed ? 1 : 0
  }'
