"""The finished installer as a file: a 32-bit GUI program that needs no DLL beside it (it imports
only libraries every Windows has), with its manifest, icon, payload and skin resources."""
import os
import struct
import sys
import unittest

EXE = os.environ.get("QUOR_SETUP_EXE")
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll", "shell32.dll",
               "shlwapi.dll", "ole32.dll", "oleaut32.dll", "comctl32.dll", "msvcrt.dll",
               "msimg32.dll", "imm32.dll", "uxtheme.dll", "version.dll"}


class Pe:
    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = f.read()
        self.pe = struct.unpack_from("<I", self.data, 0x3C)[0]
        assert self.data[self.pe:self.pe + 4] == b"PE\0\0"
        self.machine, self.sections_count = struct.unpack_from("<HH", self.data, self.pe + 4)
        optional_size = struct.unpack_from("<H", self.data, self.pe + 20)[0]
        self.opt = self.pe + 24
        self.magic = struct.unpack_from("<H", self.data, self.opt)[0]
        self.subsystem = struct.unpack_from("<H", self.data, self.opt + 68)[0]
        self.dirs = self.opt + 96
        self.sections = []
        base = self.opt + optional_size
        for i in range(self.sections_count):
            name, vsize, va, rsize, raw = struct.unpack_from("<8sIIII", self.data, base + 40 * i)
            self.sections.append((va, max(vsize, rsize), raw))

    def offset(self, rva):
        for va, size, raw in self.sections:
            if va <= rva < va + size:
                return raw + rva - va
        raise ValueError(rva)

    def directory(self, index):
        return struct.unpack_from("<II", self.data, self.dirs + 8 * index)

    def string(self, offset):
        return self.data[offset:self.data.index(b"\0", offset)].decode("ascii")

    def imports(self):
        rva, _ = self.directory(1)
        names, pos = [], self.offset(rva)
        while True:
            fields = struct.unpack_from("<IIIII", self.data, pos)
            if not any(fields):
                return names
            names.append(self.string(self.offset(fields[3])).lower())
            pos += 20

    def resources(self):
        """{(type, id): [languages]} of the resource tree's three levels."""
        rva, _ = self.directory(2)
        root = self.offset(rva)

        def entries(table):
            named, ids = struct.unpack_from("<HH", self.data, table + 12)
            for i in range(named + ids):
                key, target = struct.unpack_from("<II", self.data, table + 16 + 8 * i)
                if key & 0x80000000:
                    at = root + (key & 0x7FFFFFFF)
                    length = struct.unpack_from("<H", self.data, at)[0]
                    key = self.data[at + 2:at + 2 + 2 * length].decode("utf-16-le")
                yield key, target

        found = {}
        for kind, t in entries(root):
            for ident, n in entries(root + (t & 0x7FFFFFFF)):
                langs = [lang for lang, _ in entries(root + (n & 0x7FFFFFFF))]
                found[(kind, ident)] = langs
        return found


@unittest.skipUnless(EXE and os.path.exists(EXE), "needs the built installer")
class Installer(unittest.TestCase):
    def setUp(self):
        self.pe = Pe(EXE)

    def test_is_a_32_bit_gui_program(self):
        self.assertEqual(self.pe.machine, 0x14C)   # i386
        self.assertEqual(self.pe.magic, 0x10B)     # PE32
        self.assertEqual(self.pe.subsystem, 2)     # Windows GUI

    def test_needs_no_dll_beside_it(self):
        self.assertLessEqual(set(self.pe.imports()), SYSTEM_DLLS)

    def test_carries_its_resources(self):
        resources = self.pe.resources()
        self.assertIn((24, 1), resources)           # the manifest
        self.assertIn((14, 101), resources)         # icon 101 (its group)
        self.assertIn(("ZIP", 104), resources)
        self.assertEqual(resources[("ZIPRES", 105)], [2052])

    def test_manifest_asks_for_administrator_rights_and_common_controls_6(self):
        text = self.pe.data.decode("latin-1")
        self.assertIn('level="requireAdministrator" uiAccess="false"', text)
        self.assertIn('name="Microsoft.Windows.Common-Controls" version="6.0.0.0"', text)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
