#!/usr/bin/env python3
"""Silent installation next to an NSIS installer of the same payload, under one Wine prefix.

Builds an NSIS 3 installer (zlib, not solid: NSIS's default) of the files of the installer's own
payload with Debian's makensis, then runs both silently in turns in a throwaway prefix, on a
private Xvfb, with Wine's desktop process held up by a hidden window so that neither pays its
start (with --cold, only Wine's server is held, so that each run starts the desktop again if it
needs one). Before each run the previous installation is taken away (folder, registry entries, the
started program), so that every run installs afresh. Prints the medians, their ratio (target
<= 0.5 with the desktop held, <= 0.6 cold), the spread, and both programs' peak resident memory
(target: ours at most NSIS's + 8 MiB).

    bench/app/run_nsis_bench.py [--runs N] [--large | --many] [--cold] [--update] [--setup EXE] [--versus EXE]

--large takes the installer with the 60 MB payload; --many the one with 5,000 small files in 50
folders besides the sample's (about 61 MB, built here on first use); --setup measures another
build of ours, and --versus compares with another build of ours instead of NSIS (to measure one
change). --update (with --versus) keeps the installation between runs, so that every run after the
first updates the one the run before left (both builds find it through App Paths). Needs a build
(scripts/build.sh).
"""
import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
import zipfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
BUILD = ROOT / "build" / "win"

NSIS_SCRIPT = r"""Unicode true
SetCompressor zlib
Name "QUOR-RDS"
OutFile "{out}"
InstallDir "$PROGRAMFILES\QUOR-RDS"
RequestExecutionLevel admin
Page directory
Page instfiles
Section
  SetOutPath "$INSTDIR"
  File /r "{files}\*"
SectionEnd
"""


def shell_lib(command):
    """Runs a command with scripts/wine-lib.sh sourced and returns its output."""
    script = f'source "{ROOT}/scripts/wine-lib.sh"; {command}'
    return subprocess.run(["bash", "-c", script], check=True, capture_output=True, text=True).stdout.strip()


def build_nsis_installer(payload_zip, work):
    files = work / "files"
    with zipfile.ZipFile(payload_zip) as archive:
        archive.extractall(files)
    out = work / "nsis-setup.exe"
    script = work / "payload.nsi"
    script.write_text(NSIS_SCRIPT.format(out=out, files=files))
    subprocess.run(["makensis", "-V1", str(script)], check=True)
    shutil.rmtree(files)
    return out


def free_display():
    for n in range(150, 200):
        if not Path(f"/tmp/.X11-unix/X{n}").exists() and not Path(f"/tmp/.X{n}-lock").exists():
            return f":{n}"
    sys.exit("no free display number")


class Prefix:
    def __init__(self):
        self.path = Path(shell_lib("quor_new_prefix"))
        self.display = free_display()
        self.xvfb = subprocess.Popen(["Xvfb", self.display, "-screen", "0", "1280x900x24", "-nolisten", "tcp"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.env = dict(os.environ, WINEPREFIX=str(self.path), DISPLAY=self.display, WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
        deadline = time.monotonic() + 10
        while not Path(f"/tmp/.X11-unix/X{self.display[1:]}").exists():
            if time.monotonic() > deadline:
                sys.exit("Xvfb did not start")
            time.sleep(0.05)
        self.holder = None

    def wine(self, *args, **kwargs):
        return subprocess.run(["wine", *map(str, args)], env=self.env, **kwargs)

    def hold_desktop(self, helper):
        self.holder = subprocess.Popen(["wine", str(helper), "hold"], env=self.env)

    def hold_server(self):
        """Keeps Wine's server and services running between runs; the desktop process still ends
        with the last program."""
        subprocess.run(["wineserver", "-p"], env=self.env, check=True)

    def desktop_pids(self):
        pids = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                command = Path(f"/proc/{pid}/cmdline").read_bytes()
                environ = Path(f"/proc/{pid}/environ").read_bytes().split(b"\0")
            except OSError:
                continue
            if b"explorer.exe" in command and f"WINEPREFIX={self.path}".encode() in environ:
                pids.append(int(pid))
        return pids

    def await_no_desktop(self):
        """Waits for Wine's desktop process to end with the last program. A program that the
        installation started and the reset ended while it was still starting may have started
        the desktop with nobody left to close it: after a while it is ended here."""
        deadline = time.monotonic() + 5
        while pids := self.desktop_pids():
            if time.monotonic() > deadline:
                for pid in pids:
                    try:
                        os.kill(pid, signal.SIGTERM)
                    except ProcessLookupError:
                        pass
                deadline = time.monotonic() + 30
                while self.desktop_pids():
                    if time.monotonic() > deadline:
                        sys.exit("Wine's desktop process did not end")
                    time.sleep(0.05)
                return
            time.sleep(0.05)

    def close(self):
        subprocess.run(["wineserver", "-k"], env=self.env)
        if self.holder:
            self.holder.wait(timeout=30)
        self.xvfb.terminate()
        self.xvfb.wait(timeout=30)
        shutil.rmtree(self.path, ignore_errors=True)


def timed_run(prefix, program, folder):
    """Seconds until the program ends, its exit code, its peak resident memory in MiB and the
    system time it took."""
    start = time.perf_counter()
    process = subprocess.Popen(["wine", str(program), "/S", f"/D={folder}"], env=prefix.env)
    _, status, usage = os.wait4(process.pid, 0)
    seconds = time.perf_counter() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    return seconds, process.returncode, usage.ru_maxrss / 1024.0, usage.ru_stime


def summary(values):
    return statistics.median(values), min(values), max(values)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=9)
    payloads = parser.add_mutually_exclusive_group()
    payloads.add_argument("--large", action="store_true", help="the installer with the 60 MB payload")
    payloads.add_argument("--many", action="store_true", help="the installer with 5,000 files in 50 folders")
    parser.add_argument("--cold", action="store_true",
                        help="no desktop held: every run starts Wine's desktop process if it needs one")
    parser.add_argument("--setup", type=Path, help="another build of the installer to measure")
    parser.add_argument("--versus", type=Path, help="another build of ours to compare with, instead of NSIS")
    parser.add_argument("--update", action="store_true",
                        help="with --versus: each run updates the installation the one before left")
    args = parser.parse_args()
    if args.update and not args.versus:
        parser.error("--update compares two builds of ours: give --versus")

    subprocess.run([str(ROOT / "scripts" / "setup.sh"), "bench"], check=True)
    if args.large:
        setup = BUILD / "tests" / "e2e" / "quor-rds-setup-large.exe"
        payload = BUILD / "payload" / "quor-payload-large.zip"
    elif args.many:
        subprocess.run(["cmake", "--build", str(BUILD), "--target", "quor_setup_many"], check=True,
                       stdout=subprocess.DEVNULL)
        setup = BUILD / "bench" / "app" / "quor-rds-setup-many.exe"
        payload = BUILD / "payload" / "quor-payload-many.zip"
    else:
        setup = ROOT / "dist" / "quor-rds-setup.exe"
        payload = BUILD / "payload" / "quor-payload.zip"
    setup = args.setup or setup
    helper = BUILD / "bench" / "app" / "install_bench_helper.exe"
    for needed in (setup, payload, helper):
        if not needed.exists():
            sys.exit(f"missing {needed}: run scripts/build.sh")

    work = Path(tempfile.mkdtemp(prefix="quor-nsis-bench."))
    prefix = None
    try:
        other = "versus" if args.versus else "nsis"
        rival = args.versus or build_nsis_installer(payload, work)
        prefix = Prefix()
        if args.cold:
            prefix.hold_server()
        else:
            prefix.hold_desktop(helper)
        programs = {"ours": (setup, r"C:\bench\ours"), other: (rival, r"C:\bench\other")}
        installed = {"ours": prefix.path / "drive_c" / "bench" / "ours",
                     other: prefix.path / "drive_c" / "bench" / "other"}

        def run(name):
            prefix.wine(helper, "stop" if args.update else "reset", check=True)
            if not args.update:
                shutil.rmtree(installed[name], ignore_errors=True)
            if args.cold:
                prefix.await_no_desktop()
            program, folder = programs[name]
            seconds, code, peak, system = timed_run(prefix, program, folder)
            if code != 0:
                sys.exit(f"{name}: exit code {code}")
            return seconds, peak, system

        for name in programs:  # warm-up: Wine's files and both programs in the page cache
            run(name)
        times = {name: [] for name in programs}
        peaks = {name: [] for name in programs}
        systems = {name: [] for name in programs}
        for i in range(args.runs):
            for name in (("ours", other) if i % 2 == 0 else (other, "ours")):
                seconds, peak, system = run(name)
                times[name].append(seconds)
                peaks[name].append(peak)
                systems[name].append(system)

        folder = next(path for path in installed.values() if path.exists())
        files = sum(1 for _ in folder.rglob("*") if _.is_file())
        condition = "Wine's desktop started again by each run" if args.cold else "Wine's desktop held"
        kind = "update of the installation found" if args.update else "installation"
        payload = "large" if args.large else "many-file" if args.many else "sample"
        print(f"silent {kind}, {args.runs} alternating runs each, {condition}, "
              f"{files} files in the installed folder ({payload} payload)")
        print(f"{'':8} {'median ms':>10} {'min ms':>8} {'max ms':>8} {'sys ms':>7} {'peak RSS MiB':>13}")
        for name in programs:
            median, low, high = summary(times[name])
            print(f"{name:8} {median * 1e3:10.0f} {low * 1e3:8.0f} {high * 1e3:8.0f} "
                  f"{statistics.median(systems[name]) * 1e3:7.0f} {statistics.median(peaks[name]):13.1f}")
        ratio = statistics.median(times["ours"]) / statistics.median(times[other])
        pairs = sorted(a / b for a, b in zip(times["ours"], times[other]))
        target = 0.6 if args.cold else 0.5
        print(f"ratio of medians ours/{other}: {ratio:.2f} (target against NSIS <= {target:.2f}); "
              f"pairwise ratios {pairs[0]:.2f} to {pairs[-1]:.2f}")
        extra = statistics.median(peaks["ours"]) - statistics.median(peaks[other])
        print(f"peak memory: ours {extra:+.1f} MiB against {other} (target against NSIS <= +8)")
    finally:
        if prefix:
            prefix.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
