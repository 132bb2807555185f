"""Builds the installer in a Windows build tree of its own, as a release build would."""
import os
import subprocess

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TOOLCHAIN = os.path.join(ROOT, "cmake", "mingw-i686.cmake")
# Each tree builds with a few jobs: the rest of the test run goes on beside it.
JOBS = "4"


def installer(tree):
    return os.path.join(tree, "dist", "quor-rds-setup.exe")


def configure(tree, *options):
    return subprocess.run(["cmake", "-S", ROOT, "-B", tree, "-DCMAKE_TOOLCHAIN_FILE=" + TOOLCHAIN,
                           "-DQUOR_DIST_DIR=" + os.path.join(tree, "dist")] + list(options),
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)


def start_build(tree):
    """Builds the installer target; a Popen whose output is the build's log."""
    return subprocess.Popen(["cmake", "--build", tree, "-j", JOBS, "--target", "quor_setup"],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)


def build(tree, *options):
    """Configures (with the options) and builds; (exit code, log)."""
    configured = configure(tree, *options)
    if configured.returncode != 0:
        return configured.returncode, configured.stdout
    proc = start_build(tree)
    log, _ = proc.communicate()
    return proc.returncode, log
