"""Builds the installer in a Windows build tree of its own, as a release build would."""
import os
import subprocess

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TOOLCHAIN = os.path.join(ROOT, "cmake", "mingw-i686.cmake")


def jobs(trees=1):
    """Build jobs for each of `trees` trees built at once: the machine's cores, at most 8 in all."""
    cores = len(os.sched_getaffinity(0))  # the cores this run may use (taskset), not the machine's
    return str(max(1, min(8, cores) // trees))


def installer(tree):
    return os.path.join(tree, "dist", "quor-rds-setup.exe")


def configure(tree, *options):
    return subprocess.run(["cmake", "-S", ROOT, "-B", tree, "-DCMAKE_TOOLCHAIN_FILE=" + TOOLCHAIN,
                           "-DQUOR_DIST_DIR=" + os.path.join(tree, "dist")] + list(options),
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)


def start_build(tree, trees_at_once=1):
    """Builds the installer target; a Popen whose output is the build's log."""
    return subprocess.Popen(["cmake", "--build", tree, "-j", jobs(trees_at_once), "--target", "quor_setup"],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)


def build(tree, *options):
    """Configures (with the options) and builds; (exit code, log)."""
    configured = configure(tree, *options)
    if configured.returncode != 0:
        return configured.returncode, configured.stdout
    proc = start_build(tree)
    log, _ = proc.communicate()
    return proc.returncode, log
