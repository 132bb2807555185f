"""The installation's steps on the system, silently: the desktop shortcut on an English Windows
and an update over the running product, which holds its program file."""
import os
import subprocess
import unittest
import zipfile

import harness
from e2e_case import DEFAULT_DIR, InstallerTestCase, payload_entries

CLIENT_FILES = {"quor_client.exe", "quor_client_lib.dll", "quor_client_VokraGUI.dll",
                "quor_client_resources.dll", "quorClientTunnel.cfg"}


class SystemSteps(InstallerTestCase):
    @staticmethod
    def start_records(log):
        with open(log, "rb") as f:
            return f.read().count(b"\n")

    def desktop_link(self):
        return r"C:\users\%s\Desktop\澜岫穿透服务端.lnk" % os.environ.get("USER", "root")

    def test_desktop_shortcut_on_an_english_windows(self):
        # Code page 1252 lacks the Chinese characters of the shortcut's name.
        self.start("/S", locale="en")
        self.assertEqual(self.wait_exit(), 0)
        link = harness.describe_link(self.prefix, self.desktop_link())
        self.assertIsNotNone(link, "no desktop shortcut")
        self.assertEqual(link["target"], DEFAULT_DIR + r"\quor_server.exe")
        self.assertEqual(link["description"], "澜岫穿透")

    def test_update_over_the_running_program_waits_for_it_and_replaces_it(self):
        folder = self.prepare_existing_installation()
        program = folder + r"\quor_server.exe"
        with zipfile.ZipFile(os.environ["QUOR_PAYLOAD_ZIP"]) as archive:
            shipped = archive.read("quor_server.exe")
        with open(self.file(program), "wb") as f:
            f.write(shipped)
        os.utime(self.file(program), (1000000000, 1000000000))  # a time the update must replace
        running = subprocess.Popen(["wine", self.file(program)], env=self.prefix.env("zh", self.display),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: running.poll() is None and running.kill())
        log = self.file(program + ".log")
        harness.wait_for(lambda: os.path.exists(log), 30, what="the running program's start record")

        self.start("/S")
        self.assertEqual(self.wait_exit(), 0)
        harness.wait_for(lambda: running.poll() is not None, 10, what="the running program to be gone")
        self.assertNotEqual(os.path.getmtime(self.file(program)), 1000000000, "the program file was replaced")
        for entry in payload_entries():
            if entry.filename not in CLIENT_FILES:
                self.assertTrue(self.exists(folder + "\\" + entry.filename), entry.filename)
        # The updated program is started again: a second start record.
        harness.wait_for(lambda: self.start_records(log) == 2, 30, what="the second start")
        self.assertFalse(self.exists(DEFAULT_DIR), "the update stays in the installation's folder")


if __name__ == "__main__":
    unittest.main()
