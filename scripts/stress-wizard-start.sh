#!/usr/bin/env bash
# Wizards started and closed in a row, each run in a prefix of its own, while the machine is busy:
# every start must show the wizard's window. A wizard that is ended leaves its prefix without a
# program with a window, and Wine's desktop process of the prefix ends about a second later; the
# next start comes 0.5 to 1.5 s after the last end, so that it often meets that desktop going.
# Prints every start that showed no window (with the end of its log) and the counts; exits 1 when
# any start failed.
# Usage: scripts/stress-wizard-start.sh [--runs R] [--starts N] [--load L] [--no-hold] [--cases] [--no-build]
#   --runs R     runs at once, each with its own prefix and display (default 4)
#   --starts N   wizards started one after another in each run (default 40)
#   --load L     busy processes beside them (default: the machine's cores)
#   --no-hold    the prefix's desktop is not held by a hidden window, as before the end-to-end
#                tests held it
#   --cases      every start in a fresh prefix, which is closed after it, as test cases do; tells
#                how many prefixes had the inode (and so the server folder's name) of one before
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
RUNS=4 STARTS=40 LOAD=$(nproc) BUILD=1 HOLD=1 CASES=0
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) RUNS=$2; shift 2 ;;
    --starts) STARTS=$2; shift 2 ;;
    --load) LOAD=$2; shift 2 ;;
    --no-hold) HOLD=0; shift ;;
    --cases) CASES=1; shift ;;
    --no-build) BUILD=0; shift ;;
    *) echo "usage: $0 [--runs R] [--starts N] [--load L] [--no-hold] [--cases] [--no-build]" >&2; exit 2 ;;
  esac
done
[ $BUILD -eq 1 ] && "$ROOT/scripts/build.sh" >/dev/null
source "$ROOT/scripts/wine-lib.sh"
E2E=$ROOT/build/win/tests/e2e
for f in quor-rds-setup-small.exe quor_probe.exe; do
  [ -f "$E2E/$f" ] || { echo "stress: $E2E/$f is missing: run scripts/build.sh" >&2; exit 2; }
done
quor_let_test_user_reach "$E2E/quor_probe.exe"

WORK=$(mktemp -d "${TMPDIR:-/tmp}/quor-stress.XXXXXX")
chmod 755 "$WORK"
LOADERS=()
cleanup() {
  local pid
  for pid in "${LOADERS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${LOADERS[@]}"; do wait "$pid" 2>/dev/null || true; done
  [ -d "$WORK/template" ] && WINEPREFIX="$WORK/template" quor_as_test_user wineserver -k >/dev/null 2>&1 || true
  rm -rf "$WORK"
}
trap cleanup EXIT

echo "== booting the template prefix"
quor_user_folder "$WORK/template"
quor_user_folder "$WORK/tmp"
export TMPDIR="$WORK/tmp"
quor_as_test_user bash -c 'source "$1/scripts/wine-lib.sh" && quor_boot_prefix "$2"' _ "$ROOT" "$WORK/template"

echo "== $LOAD busy processes beside the wizards"
for _ in $(seq 1 "$LOAD"); do
  ( end=$((SECONDS + 7200)); while [ $SECONDS -lt $end ]; do :; done ) &
  LOADERS+=($!)
done

echo "== $RUNS runs of $STARTS wizard starts each$([ $HOLD -eq 1 ] || echo ", the desktop not held")"
quor_as_test_user env QUOR_WINE_TEMPLATE="$WORK/template" QUOR_PROBE_EXE="$E2E/quor_probe.exe" \
  QUOR_SETUP_EXE="$E2E/quor-rds-setup-small.exe" PYTHONPATH="$ROOT/tests/e2e" \
  python3 - "$RUNS" "$STARTS" "$HOLD" "$CASES" <<'PY'
import os, random, sys, threading, time
import harness

RUNS, STARTS, HOLD, CASES = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3] == "1", sys.argv[4] == "1"
LOG = r"C:\wizard-start.log"
results, lock = [], threading.Lock()


def shown_or_ended(installer):
    return harness.find_window(installer.display, "澜岫穿透安装程序") or not installer.running()


def new_prefix(display):
    prefix = harness.Prefix()
    with lock:
        inode = os.stat(prefix.path).st_ino
        if inode in inodes:
            reused.append(inode)
        inodes.add(inode)
    if HOLD:
        prefix.hold_desktop(display)
    return prefix


def start_one(prefix, display, run, start):
    began = time.monotonic()
    desktops_before = prefix.processes_named("explorer.exe")
    installer = harness.Installer(prefix, display, ["/LOG=" + LOG])
    try:
        harness.wait_for(lambda: shown_or_ended(installer), 90, what="the window or the end")
        outcome = "shown" if installer.running() else "ended"
    except harness.TimeoutError_:
        outcome = "not shown in 90 s"
    seconds = time.monotonic() - began
    desktops_after = prefix.processes_named("explorer.exe")
    installer.kill()
    try:
        with open(prefix.unix_path(LOG), encoding="utf-8", errors="replace") as f:
            log = f.read()
        os.remove(prefix.unix_path(LOG))
    except OSError:
        log = ""
    with lock:
        results.append((run, start, outcome, seconds))
        if outcome != "shown":
            print("run %d start %d: %s after %.1f s; desktop processes at the start %s, at the end %s; log %r"
                  % (run, start, outcome, seconds, desktops_before, desktops_after, log[-300:]), flush=True)


def one_run(run):
    display = harness.Display()
    prefix = None
    try:
        for start in range(STARTS):
            prefix = prefix or new_prefix(display)
            start_one(prefix, display, run, start)
            if CASES:
                prefix.close()
                prefix = None
            time.sleep(random.uniform(0.5, 1.5))  # the gap is the point: it lands while the desktop ends
    finally:
        if prefix:
            prefix.close()
        display.close()


inodes, reused = set(), []
threads = [threading.Thread(target=one_run, args=(r,)) for r in range(RUNS)]
began = time.monotonic()
for t in threads:
    t.start()
for t in threads:
    t.join()
failed = [r for r in results if r[2] != "shown"]
times = sorted(r[3] for r in results if r[2] == "shown")
print("prefixes %d, of which had the inode of a prefix deleted before: %d" % (len(inodes) + len(reused), len(reused)))
print("starts %d, shown %d, failed %d; wall time %.0f s; window shown after median %.2f s, max %.2f s"
      % (len(results), len(results) - len(failed), len(failed), time.monotonic() - began,
         times[len(times) // 2] if times else 0, times[-1] if times else 0))
sys.exit(1 if failed or len(results) != RUNS * STARTS else 0)
PY
