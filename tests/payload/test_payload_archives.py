#!/usr/bin/env python3
"""The payload archives of the Windows build: the installer's own and the two test variants.

Run with the build's paths in the environment (see CMakeLists.txt):
  QUOR_PAYLOAD_ZIP_FILE, QUOR_PAYLOAD_SMALL_ZIP_FILE, QUOR_PAYLOAD_LARGE_ZIP_FILE,
  QUOR_PAYLOAD_GIVEN_ZIP (set when the build takes a ready archive), QUOR_STUB_DIR.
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

ROOT = os.path.dirname(os.path.dirname(HERE))
MAKE_SAMPLE = os.path.join(ROOT, "payload", "make_sample_payload.py")

# The files the installer itself refers to by name.
NAMED_FILES = {
    "quor_client.exe", "quor_server.exe",
    "quor_client_lib.dll", "quor_client_VokraGUI.dll", "quor_client_resources.dll",
    "quor_server_lib.dll", "quor_server_VokraGUI.dll", "quor_server_resources.dll",
    "quorClientTunnel.cfg", "quorServerTunnel.cfg",
    "uninst.exe", "vcruntime140.dll", "msvcp140.dll",
}
# The stand-in programs the build makes; the archives carry them under the same names.
STUBS = ("quor_client.exe", "quor_server.exe", "uninst.exe")
MB = 1_000_000


def read(path):
    with open(path, "rb") as source:
        return source.read()


class PayloadShape:
    """Checks shared by every sample variant."""

    def check_shape(self, path):
        data = read(path)
        records = list(zipscan.records(data))
        self.assertEqual(len(records), 71)
        names = [r.name for r in records]
        self.assertEqual(len(set(names)), 71)
        self.assertEqual(NAMED_FILES - set(names), set())
        for r in records:
            with self.subTest(entry=r.name):
                self.assertTrue(r.raw_name.isascii())
                self.assertNotIn(b"/", r.raw_name)
                self.assertNotIn(b"\\", r.raw_name)
                self.assertEqual(r.method, 8)
                self.assertEqual(r.flags & 1, 0, "not encrypted")
                self.assertEqual(r.host, 0)
                self.assertEqual(r.external_attr, 0x20)
                self.assertIn(0x000A, zipscan.extra_blocks(r.central_extra))
                self.assertEqual(r.local_extra_length, 0)
        self.assertEqual(zipscan.end_record(data)[4], 0, "no archive comment")
        with zipfile.ZipFile(path) as archive:
            self.assertIsNone(archive.testzip())
            for name in STUBS:
                self.assertEqual(archive.read(name),
                                 read(os.path.join(os.environ["QUOR_STUB_DIR"], name)))
            for name in ("quorClientTunnel.cfg", "quorServerTunnel.cfg"):
                text = archive.read(name).decode("ascii")
                self.assertTrue(text.startswith("; QUOR-RDS") and "[Tunnel]" in text)
        return records


def compressed_total(records):
    return sum(r.compressed_size for r in records)


class SmallPayloadTest(PayloadShape, unittest.TestCase):
    def test_shape(self):
        records = self.check_shape(os.environ["QUOR_PAYLOAD_SMALL_ZIP_FILE"])
        fillers = [r for r in records if r.name not in STUBS and not r.name.endswith(".ico")]
        self.assertTrue(all(r.size < 1000 for r in fillers))

    def test_made_again_it_is_the_same_bytes(self):
        stub_dir = os.environ["QUOR_STUB_DIR"]
        with tempfile.TemporaryDirectory() as work:
            output = os.path.join(work, "again.zip")
            subprocess.run([sys.executable, MAKE_SAMPLE, "--variant", "small", "--output", output,
                            "--client", os.path.join(stub_dir, "quor_client.exe"),
                            "--server", os.path.join(stub_dir, "quor_server.exe"),
                            "--uninst", os.path.join(stub_dir, "uninst.exe")], check=True)
            self.assertEqual(read(output), read(os.environ["QUOR_PAYLOAD_SMALL_ZIP_FILE"]))


class LargePayloadTest(PayloadShape, unittest.TestCase):
    def test_shape_and_size(self):
        records = self.check_shape(os.environ["QUOR_PAYLOAD_LARGE_ZIP_FILE"])
        self.assertTrue(50 * MB <= compressed_total(records) <= 70 * MB)


class InstallerPayloadTest(PayloadShape, unittest.TestCase):
    def test_the_embedded_payload_is_the_one_configured(self):
        """A given archive is taken byte for byte; the sample looks like the product's payload."""
        given = os.environ.get("QUOR_PAYLOAD_GIVEN_ZIP")
        if given:
            self.assertEqual(read(os.environ["QUOR_PAYLOAD_ZIP_FILE"]), read(given))
            return
        if os.environ.get("QUOR_PAYLOAD_GIVEN"):
            self.skipTest("the build packs the release engineer's folder, whose files are not known here")
        records = self.check_shape(os.environ["QUOR_PAYLOAD_ZIP_FILE"])
        compressed = compressed_total(records)
        self.assertTrue(12 * MB <= compressed <= 16 * MB, compressed)
        ratio = compressed / sum(r.size for r in records)
        self.assertTrue(0.45 <= ratio <= 0.55, ratio)

if __name__ == "__main__":
    unittest.main()
