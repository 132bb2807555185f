#!/usr/bin/env python3
"""tools/mkzip.py: the archive's exact shape, determinism, and clean refusals."""
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import zipscan  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
MKZIP = os.path.join(ROOT, "tools", "mkzip.py")


def run_mkzip(*args, cwd=None):
    return subprocess.run([sys.executable, MKZIP, *args], cwd=cwd, capture_output=True, text=True)


class MkzipTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory()
        self.dir = self.work.name
        self.base = os.path.join(self.dir, "base")
        os.makedirs(os.path.join(self.base, "images", "x2"))
        self.files = {
            "b.txt": b"second line\r\n" * 50,
            "a.bin": os.urandom(20000),
            "images/x2/logo.png": b"\x89PNG" + bytes(3000),
            "empty.dat": b"",
        }
        for name, data in self.files.items():
            with open(os.path.join(self.base, *name.split("/")), "wb") as out:
                out.write(data)
        self.order = ["b.txt", "a.bin", "images/x2/logo.png", "empty.dat"]

    def tearDown(self):
        self.work.cleanup()

    def pack(self, output, *options):
        paths = [os.path.join(self.base, *name.split("/")) for name in self.order]
        result = run_mkzip("--output", output, "--base", self.base, *options, *paths)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(output, "rb") as archive:
            return archive.read()

    def test_identical_input_gives_identical_bytes_whatever_the_file_times(self):
        first = self.pack(os.path.join(self.dir, "1.zip"), "--ntfs-extra")
        os.utime(os.path.join(self.base, "b.txt"), (1_000_000_000, 1_000_000_000))
        second = self.pack(os.path.join(self.dir, "2.zip"), "--ntfs-extra")
        self.assertEqual(first, second)

    def test_entries_in_the_given_order_named_relative_to_the_base(self):
        data = self.pack(os.path.join(self.dir, "o.zip"))
        self.assertEqual([r.name for r in zipscan.records(data)], self.order)
        with zipfile.ZipFile(os.path.join(self.dir, "o.zip")) as archive:
            self.assertIsNone(archive.testzip())
            for name, content in self.files.items():
                self.assertEqual(archive.read(name), content)

    def test_without_base_entries_take_the_bare_file_name(self):
        output = os.path.join(self.dir, "o.zip")
        result = run_mkzip("--output", output, os.path.join(self.base, "images", "x2", "logo.png"))
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(output, "rb") as archive:
            self.assertEqual([r.name for r in zipscan.records(archive.read())], ["logo.png"])

    def test_manifest_lists_names_relative_to_the_base(self):
        manifest = os.path.join(self.dir, "names.txt")
        with open(manifest, "w", newline="\n") as out:
            out.write("images/x2/logo.png\n\nempty.dat\n")
        output = os.path.join(self.dir, "o.zip")
        result = run_mkzip("--output", output, "--base", self.base, "--list", manifest)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(output, "rb") as archive:
            names = [r.name for r in zipscan.records(archive.read())]
        self.assertEqual(names, ["images/x2/logo.png", "empty.dat"])

    def test_every_record_carries_the_given_fields(self):
        cases = [
            ([], 8, 0, 0x20),
            (["--method", "store", "--host", "3", "--external-attr", "0x81A40000"], 0, 3,
             0x81A40000),
        ]
        for options, method, host, attributes in cases:
            with self.subTest(options=options):
                data = self.pack(os.path.join(self.dir, "o.zip"), *options,
                                 "--dos-time", "2023-12-31 23:59:58")
                for r in zipscan.records(data):
                    self.assertEqual((r.method, r.host, r.external_attr), (method, host, attributes))
                    self.assertEqual(r.flags, 0)
                    self.assertEqual(r.dos_date, (43 << 9) | (12 << 5) | 31)
                    self.assertEqual(r.dos_time, (23 << 11) | (59 << 5) | 29)
                    self.assertEqual(r.local_extra_length, 0)
                    self.assertEqual(r.local_name, r.raw_name)
                    self.assertEqual(r.local_sizes, (r.crc, r.compressed_size, r.size))
                self.assertEqual(zipscan.end_record(data)[4], 0, "no archive comment")

    def test_ntfs_times_go_into_the_central_directory_only(self):
        data = self.pack(os.path.join(self.dir, "o.zip"), "--ntfs-extra",
                         "--dos-time", "2024-05-20 10:30:00")
        # 2024-05-20 10:30:00 as a FILETIME: (Unix seconds + 11644473600) * 10^7.
        filetime = (1716201000 + 11644473600) * 10_000_000
        for r in zipscan.records(data):
            ntfs = zipscan.extra_blocks(r.central_extra)[0x000A]
            self.assertEqual(ntfs, struct.pack("<IHHQQQ", 0, 1, 24, filetime, filetime, filetime))
            self.assertEqual(r.local_extra_length, 0)

    def test_unusable_input_fails_with_a_message_and_leaves_no_archive(self):
        outside = os.path.join(self.dir, "outside.txt")
        odd = os.path.join(self.base, "caf\u00e9.txt")
        for path in (outside, odd):
            with open(path, "wb") as out:
                out.write(b"x")
        a = os.path.join(self.base, "a.bin")
        cases = {
            "outside the base": ["--base", self.base, outside],
            "non-ASCII name": ["--base", self.base, odd],
            "name given twice": ["--base", self.base, a, a],
            "missing file": ["--base", self.base, os.path.join(self.base, "nothing")],
            "year before 1980": ["--dos-time", "1979-12-31 00:00:00", a],
            "malformed time": ["--dos-time", "yesterday", a],
            "missing manifest": ["--list", os.path.join(self.dir, "none.txt")],
        }
        for what, args in cases.items():
            with self.subTest(what):
                output = os.path.join(self.dir, "bad.zip")
                result = run_mkzip("--output", output, *args)
                self.assertEqual(result.returncode, 1)
                self.assertIn("mkzip:", result.stderr)
                self.assertEqual(sorted(f for f in os.listdir(self.dir) if "bad" in f), [])


if __name__ == "__main__":
    unittest.main()
