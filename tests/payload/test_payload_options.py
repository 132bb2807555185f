#!/usr/bin/env python3
"""The build's payload options: a ready archive is taken byte for byte, a folder is packed whole.

Configures and builds options_project (the same CMake rules the installer's build uses) in a
throwaway folder; the CMake program and generator come from the environment (QUOR_CMAKE,
QUOR_CMAKE_GENERATOR).
"""
import os
import subprocess
import sys
import tempfile
import unittest
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import zipscan  # noqa: E402

PROJECT = os.path.join(HERE, "options_project")
CMAKE = os.environ.get("QUOR_CMAKE", "cmake")
GENERATOR = os.environ.get("QUOR_CMAKE_GENERATOR", "Unix Makefiles")


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(data)


def read(path):
    with open(path, "rb") as source:
        return source.read()


class PayloadOptionsTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory()
        self.build = os.path.join(self.work.name, "build")
        self.output = os.path.join(self.build, "quor-payload.zip")

    def tearDown(self):
        self.work.cleanup()

    def configure(self, *options, build=None):
        return subprocess.run([CMAKE, "-S", PROJECT, "-B", build or self.build, "-G", GENERATOR,
                               *options], capture_output=True, text=True)

    def build_payload(self):
        result = subprocess.run([CMAKE, "--build", self.build], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_a_ready_archive_is_taken_byte_for_byte(self):
        # Unlike anything the build would write itself: stored, Unix host, with a comment.
        given = os.path.join(self.work.name, "given.zip")
        with zipfile.ZipFile(given, "w", zipfile.ZIP_STORED) as archive:
            archive.comment = b"release 4.1.1"
            archive.writestr("quor_client.exe", b"MZ client")
            archive.writestr("docs/readme.txt", b"hello")
        self.assertEqual(self.configure("-DQUOR_PAYLOAD_ZIP=" + given).returncode, 0)
        self.build_payload()
        self.assertEqual(read(self.output), read(given))

        # A changed archive is taken again on the next build.
        with zipfile.ZipFile(given, "a") as archive:
            archive.writestr("uninst.exe", b"MZ uninst")
        self.build_payload()
        self.assertEqual(read(self.output), read(given))

    def test_a_folder_is_packed_whole_in_sorted_order(self):
        folder = os.path.join(self.work.name, "files")
        files = {"quor_server.exe": b"MZ server" * 100, "Zlib1.dll": b"MZ zlib",
                 "a.cfg": b"[Tunnel]\r\n", "sub/icon.ico": b"\0\0\1\0"}
        for name, data in files.items():
            write(os.path.join(folder, *name.split("/")), data)
        self.assertEqual(self.configure("-DQUOR_PAYLOAD_DIR=" + folder).returncode, 0)
        self.build_payload()
        records = list(zipscan.records(read(self.output)))
        self.assertEqual([r.name for r in records], sorted(files))
        for r in records:
            self.assertEqual((r.method, r.host, r.external_attr, r.local_extra_length),
                             (8, 0, 0x20, 0))
        with zipfile.ZipFile(self.output) as archive:
            for name, data in files.items():
                self.assertEqual(archive.read(name), data)

        # A file added to the folder is packed on the next build.
        write(os.path.join(folder, "msvcp140.dll"), b"MZ msvcp")
        self.build_payload()
        with zipfile.ZipFile(self.output) as archive:
            self.assertIn("msvcp140.dll", archive.namelist())

    def test_unusable_options_stop_the_configuration_with_a_message(self):
        empty = os.path.join(self.work.name, "empty")
        os.makedirs(empty)
        some_zip = os.path.join(self.work.name, "some.zip")
        with zipfile.ZipFile(some_zip, "w") as archive:
            archive.writestr("x", b"x")
        missing = os.path.join(self.work.name, "missing.zip")
        cases = {
            "both": (["-DQUOR_PAYLOAD_ZIP=" + some_zip, "-DQUOR_PAYLOAD_DIR=" + empty],
                     "not both"),
            "missing archive": (["-DQUOR_PAYLOAD_ZIP=" + missing], "no such file"),
            "missing folder": (["-DQUOR_PAYLOAD_DIR=" + missing], "no such folder"),
            "empty folder": (["-DQUOR_PAYLOAD_DIR=" + empty], "holds no files"),
        }
        for what, (options, message) in cases.items():
            with self.subTest(what):
                result = self.configure(*options, build=os.path.join(self.work.name, what))
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(message, result.stderr)

    def test_a_file_that_is_no_archive_stops_the_build(self):
        given = os.path.join(self.work.name, "payload.zip")
        write(given, b"this is not a zip archive")
        self.assertEqual(self.configure("-DQUOR_PAYLOAD_ZIP=" + given).returncode, 0)
        result = subprocess.run([CMAKE, "--build", self.build], capture_output=True, text=True)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("not a readable ZIP archive", result.stdout + result.stderr)
        self.assertFalse(os.path.exists(self.output))

    def test_a_payload_refused_later_leaves_no_installer_made_from_the_one_before(self):
        given = os.path.join(self.work.name, "payload.zip")
        with zipfile.ZipFile(given, "w") as archive:
            archive.writestr("uninst.exe", b"MZ uninst")
        self.assertEqual(self.configure("-DQUOR_PAYLOAD_ZIP=" + given).returncode, 0)
        self.build_payload()
        installer = os.path.join(self.build, "installer.exe")
        write(installer, b"MZ the installer made from the good payload")

        write(given, b"this is not a zip archive")
        result = subprocess.run([CMAKE, "--build", self.build], capture_output=True, text=True)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("not a readable ZIP archive", result.stdout + result.stderr)
        self.assertFalse(os.path.exists(installer), "no installer with the old payload under the release name")


if __name__ == "__main__":
    unittest.main()
