#!/usr/bin/env python3
"""The build's payload check reads entry names as the installer does."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(os.path.dirname(os.path.dirname(HERE)), "payload", "check_payload.py")
sys.path.insert(0, os.path.dirname(CHECK))
from check_payload import NAMED_FILES  # noqa: E402

UNIX_FOLDER = (0o40755 << 16)  # drwxr-xr-x, no MS-DOS bit: the Unix file type alone says folder


def entry(name, external=0x20, host=0):
    info = zipfile.ZipInfo(name)
    info.create_system, info.external_attr = host, external
    return info


class CheckPayloadTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory()
        self.addCleanup(self.work.cleanup)

    def check(self, path):
        result = subprocess.run([sys.executable, CHECK, path], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stderr

    def check_entries(self, entries):
        path = os.path.join(self.work.name, "payload.zip")
        with zipfile.ZipFile(path, "w") as archive:
            for info in entries:
                archive.writestr(info, b"")
        return self.check(path)

    def test_names_count_as_the_installer_reads_them(self):
        every = [entry(n) for n in NAMED_FILES]
        without_uninst = [e for e in every if e.filename != "uninst.exe"]
        cases = {
            "plain": (every, []),
            "from '.'": ([entry("./", UNIX_FOLDER, 3)] + [entry("./" + n) for n in NAMED_FILES], []),
            "other letter case": ([entry(n.upper()) for n in NAMED_FILES], []),
            "drive and separators": (without_uninst + [entry("C:\\\\uninst.exe")], []),
            "in a subfolder": (without_uninst + [entry("sub/uninst.exe")], ["no uninst.exe"]),
            "a folder of that name": (without_uninst + [entry("uninst.exe/", 0x10)], ["no uninst.exe"]),
            "refused names": (every + [entry("../evil.dll"), entry("CON"), entry("./..")],
                              ["'../evil.dll'", "'CON'", "'./..'"]),
        }
        for what, (entries, expected) in cases.items():
            with self.subTest(what):
                warnings = self.check_entries(entries).splitlines()
                self.assertEqual(len(warnings), len(expected), warnings)
                for text, warning in zip(expected, warnings):
                    self.assertIn(text, warning)

    @unittest.skipUnless(shutil.which("bsdtar"), "needs bsdtar")
    def test_an_archive_bsdtar_made_from_dot_has_every_file(self):
        folder = os.path.join(self.work.name, "files")
        os.makedirs(folder)
        for name in NAMED_FILES:
            with open(os.path.join(folder, name), "wb") as f:
                f.write(b"MZ")
        path = os.path.join(self.work.name, "bsdtar.zip")
        subprocess.run(["bsdtar", "-a", "-cf", path, "."], cwd=folder, check=True)
        with zipfile.ZipFile(path) as archive:
            self.assertIn("./uninst.exe", archive.namelist())
        self.assertEqual(self.check(path), "")


if __name__ == "__main__":
    unittest.main()
