#!/usr/bin/env python3
"""Payloads packed by common archivers install the very files the project's packer would.

For each installer variant the build made (see CMakeLists.txt: QUOR_TOOL_SETUP_<tool> holds the
installer, its payload archive and the folder of files packed into it), the build's payload
check must find every file the installer names, and a silent installation under Wine, in a
fresh prefix, must end with 0 and leave each of those files byte for byte.
"""
import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import harness  # noqa: E402

CHECK = os.path.join(ROOT, "payload", "check_payload.py")
INSTALLED = r"C:\Program Files\QUOR-RDS"
# A silent installation installs the Server edition: the client's files go, a marker comes, and
# the started stand-in logs its start beside itself.
CLIENT_FILES = {"quor_client.exe", "quor_client_lib.dll", "quor_client_VokraGUI.dll",
                "quor_client_resources.dll", "quorClientTunnel.cfg"}
ADDED_FILES = {"version.txt", "quor_server.exe.log"}


def variants():
    prefix = "QUOR_TOOL_SETUP_"
    found = {}
    for name, value in os.environ.items():
        if name.startswith(prefix):
            found[name[len(prefix):]] = value.split("|")
    return sorted(found.items())


def files_below(folder):
    names = set()
    for parent, _, files in os.walk(folder):
        for name in files:
            names.add(os.path.relpath(os.path.join(parent, name), folder).replace(os.sep, "/"))
    return names


def read(path):
    with open(path, "rb") as f:
        return f.read()


class ToolArchiveTest(unittest.TestCase):
    def setUp(self):
        if not variants():
            self.skipTest("run by ctest, which names the installer variants")
        self.display = harness.Display()
        self.addCleanup(self.display.close)

    def test_each_archive_installs_every_file_byte_for_byte(self):
        for tool, (setup, archive, tree) in variants():
            with self.subTest(tool):
                check = subprocess.run([sys.executable, CHECK, archive], capture_output=True, text=True)
                self.assertEqual((check.returncode, check.stderr), (0, ""))
                prefix = harness.Prefix()
                try:
                    installer = harness.Installer(prefix, self.display, ["/S"], "zh", setup)
                    self.addCleanup(installer.kill)
                    self.assertEqual(installer.wait_exit(180), 0)
                    folder = prefix.unix_path(INSTALLED)
                    expected = files_below(tree) - CLIENT_FILES
                    self.assertEqual(files_below(folder) - ADDED_FILES, expected)
                    for name in sorted(expected):
                        self.assertTrue(read(os.path.join(folder, name)) == read(os.path.join(tree, name)), name)
                finally:
                    prefix.close()


if __name__ == "__main__":
    unittest.main()
