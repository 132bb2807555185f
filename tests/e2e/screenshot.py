"""Starts the installer on a private display, saves a screenshot of the wizard and ends it.

Used by scripts/run.sh where no display is set. The prefix is $WINEPREFIX (run.sh's own).
"""
import argparse
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("args", nargs="*")
    options = parser.parse_args()

    display = harness.Display()
    env = dict(os.environ, DISPLAY=display.name)
    proc = subprocess.Popen(["wine", options.exe] + options.args, env=env)
    try:
        title_zh, title_en = "澜岫穿透安装程序", "QUOR-RDS Installer"
        window = harness.wait_for(lambda: harness.find_window(display, title_zh)
                                  or harness.find_window(display, title_en)
                                  or proc.poll() is not None, 300, what="the wizard")
        if window is True:  # ended without showing a window, as a silent run does
            print("the installer ended with exit code %d" % proc.returncode)
            return
        time.sleep(1.5)  # let the first frames settle; this is a picture for people, not a test
        image_path = options.out
        x, y, w, h = window.geometry()
        subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (w, h, x, y),
                        "+repage", image_path], env=env, check=True)
        print("screenshot: %s" % image_path)
    finally:
        subprocess.run(["wineserver", "-k"], env=env)
        proc.wait()
        display.close()


if __name__ == "__main__":
    main()
