#!/usr/bin/env python3
"""The stand-in programs under Wine: each start is logged beside the program, the product
programs stay running until ended, the uninstaller ends at once with exit code 0.

Needs the stand-ins' folder in QUOR_STUB_DIR. Runs in a throwaway Wine prefix (a copy of
QUOR_WINE_TEMPLATE when set), which is ended and deleted afterwards.
"""
import os
import shutil
import subprocess
import tempfile
import time
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
STUB_DIR = os.environ.get("QUOR_STUB_DIR", "")
TIMEOUT = 30


def wait_for(condition, what, timeout=TIMEOUT):
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.1)


class StubProgramsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="quor-stubs.")
        cls.prefix = os.path.join(cls.work, "prefix")
        template = os.environ.get("QUOR_WINE_TEMPLATE")
        cls.env = dict(os.environ, WINEPREFIX=cls.prefix, WINEDEBUG="-all",
                       WINEDLLOVERRIDES="mscoree,mshtml=")
        if template and os.path.isdir(template):
            shutil.copytree(template, cls.prefix, symlinks=True)
        else:
            subprocess.run(["wineboot", "-i"], env=cls.env, capture_output=True, check=True)
            subprocess.run(["wineserver", "-w"], env=cls.env, check=True)
        # The installation folder has a blank in it, as "Program Files" does.
        cls.install = os.path.join(cls.work, "inst dir")
        os.makedirs(cls.install)
        for name in ("quor_client.exe", "quor_server.exe", "uninst.exe"):
            shutil.copy(os.path.join(STUB_DIR, name), cls.install)
        cls.cwd = os.path.join(cls.work, "cwd")
        os.makedirs(cls.cwd)

    @classmethod
    def tearDownClass(cls):
        subprocess.run(["wineserver", "-k"], env=cls.env, capture_output=True)
        shutil.rmtree(cls.work, ignore_errors=True)

    def start(self, name, *args):
        return subprocess.Popen(["wine", os.path.join(self.install, name), *args], cwd=self.cwd,
                                env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def log_lines(self, name):
        path = os.path.join(self.install, name + ".log")
        if not os.path.exists(path):
            return []
        with open(path, "rb") as log:
            return log.read().decode("utf-8").splitlines()

    def taskkill(self, *args):
        return subprocess.run(["wine", "taskkill", *args], env=self.env, capture_output=True)

    def check_last_record(self, name, arguments):
        line = self.log_lines(name)[-1]
        self.assertTrue(line.startswith("args=%s cwd=" % arguments), line)
        self.assertTrue(line.lower().endswith("\\cwd"), line)

    def test_client_stays_running_until_forced_to_end(self):
        process = self.start("quor_client.exe", "-i")
        try:
            wait_for(lambda: self.log_lines("quor_client.exe"), "the start record")
            self.check_last_record("quor_client.exe", "-i")
            self.assertIsNone(process.poll(), "the program stays running")
            self.assertEqual(self.taskkill("/f", "/im", "quor_client.exe").returncode, 0)
            process.wait(TIMEOUT)
        finally:
            process.kill()

    @unittest.skipUnless(os.environ.get("DISPLAY"), "a polite end needs a display for the window")
    def test_server_ends_cleanly_when_asked_to_close(self):
        process = self.start("quor_server.exe", "-i", "second")
        try:
            wait_for(lambda: self.log_lines("quor_server.exe"), "the start record")
            self.check_last_record("quor_server.exe", "-i second")
            self.assertEqual(self.taskkill("/im", "quor_server.exe").returncode, 0)
            self.assertEqual(process.wait(TIMEOUT), 0)
        finally:
            process.kill()

    def test_every_start_adds_one_record(self):
        for arguments in (["/S"], ["/S", "_?=C:\\x"]):
            before = len(self.log_lines("uninst.exe"))
            result = subprocess.run(["wine", os.path.join(self.install, "uninst.exe"), *arguments],
                                    cwd=self.cwd, env=self.env, capture_output=True,
                                    timeout=TIMEOUT)
            self.assertEqual(result.returncode, 0)
            self.assertEqual(len(self.log_lines("uninst.exe")), before + 1)
            self.check_last_record("uninst.exe", " ".join(arguments))


if __name__ == "__main__":
    unittest.main()
