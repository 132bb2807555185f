"""The finished installer as a file: a 32-bit GUI program that needs no DLL beside it (it imports
only libraries every Windows has), with its manifest, icon, version, payload and skin resources.

The version is the build's QUOR_VERSION ($QUOR_VERSION, 4.1.1 by default); other tests use the
reading helpers here on installers of their own."""
import os
import re
import struct
import sys
import unittest
from xml.etree import ElementTree

EXE = os.environ.get("QUOR_SETUP_EXE")
VERSION = os.environ.get("QUOR_VERSION", "4.1.1")
LAYOUTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "skin", "layouts")
with open(os.path.join(LAYOUTS, "en", "install.xml"), encoding="utf-8") as english:
    ENGLISH_STRINGS = english.read()
with open(os.path.join(LAYOUTS, "en", "agreement.txt"), encoding="utf-8") as english:
    ENGLISH_AGREEMENT = english.read()
ASM = "{urn:schemas-microsoft-com:asm.v1}"
COMPATIBILITY = "{urn:schemas-microsoft-com:compatibility.v1}"
SUPPORTED_OS = {
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}": "Windows Vista",
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11",
}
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
                found[(kind, ident)] = {}
                for lang, leaf in entries(root + (n & 0x7FFFFFFF)):
                    data_rva, size = struct.unpack_from("<II", self.data, root + leaf)
                    found[(kind, ident)][lang] = self.data[self.offset(data_rva):self.offset(data_rva) + size]
        return found

    def manifest(self):
        return next(iter(self.resources()[(24, 1)].values())).decode("utf-8")


def align4(n):
    return (n + 3) & ~3


def version_node(data, at=0):
    """One node of a version resource: (key, value, {child key: child node})."""
    length, value_length, kind = struct.unpack_from("<HHH", data, at)
    end_of_key = at + 6
    while data[end_of_key:end_of_key + 2] != b"\0\0":
        end_of_key += 2
    key = data[at + 6:end_of_key].decode("utf-16-le")
    pos = align4(end_of_key + 2)
    size = value_length * 2 if kind == 1 else value_length
    value = data[pos:pos + size]
    if kind == 1:
        value = value.decode("utf-16-le").rstrip("\0")
    children, child = {}, align4(pos + size)
    while child < at + length:
        node = version_node(data, child)
        children[node[0]] = node
        child = align4(child + struct.unpack_from("<H", data, child)[0])
    return key, value, children


def version_info(pe):
    """{language: (fixed file version, fixed product version, {string name: text}, translation)}
    of the version resource."""
    found = {}
    for lang, data in pe.resources()[(16, 1)].items():
        key, fixed, children = version_node(data)
        assert key == "VS_VERSION_INFO", key
        signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", fixed)
        assert signature == 0xFEEF04BD
        quad = lambda ms, ls: "%d.%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
        tables = children["StringFileInfo"][2]
        strings = {table: {name: node[1] for name, node in nodes[2].items()} for table, nodes in tables.items()}
        pairs = children["VarFileInfo"][2]["Translation"][1]
        translation = [struct.unpack_from("<HH", pairs, at) for at in range(0, len(pairs), 4)]
        found[lang] = (quad(file_ms, file_ls), quad(product_ms, product_ls), strings, translation)
    return found


@unittest.skipUnless(EXE, "QUOR_SETUP_EXE names no installer: run through ctest")
class Installer(unittest.TestCase):
    def setUp(self):
        self.assertTrue(os.path.isfile(EXE), "the installer is missing: %s" % EXE)
        self.pe = Pe(EXE)

    def test_is_a_32_bit_gui_program(self):
        self.assertEqual(self.pe.machine, 0x14C)   # i386
        self.assertEqual(self.pe.magic, 0x10B)     # PE32
        self.assertEqual(self.pe.subsystem, 2)     # Windows GUI

    def test_needs_no_dll_beside_it(self):
        self.assertLessEqual(set(self.pe.imports()), SYSTEM_DLLS)

    def test_window_system_is_bound_at_first_use(self):
        # Any one of these in the import table loads user32, and with it the connection to the
        # window system, at every start: a silent run would pay for it before its first line.
        loaded_at_start = {"user32.dll", "gdi32.dll", "shell32.dll", "shlwapi.dll", "ole32.dll",
                           "oleaut32.dll", "comctl32.dll", "imm32.dll", "uxtheme.dll", "msimg32.dll"}
        self.assertEqual(set(self.pe.imports()) & loaded_at_start, set())

    def test_carries_its_resources(self):
        resources = self.pe.resources()
        self.assertIn((24, 1), resources)           # the manifest
        self.assertIn((14, 101), resources)         # icon 101 (its group)
        self.assertIn(("ZIP", 104), resources)
        self.assertEqual(list(resources[("ZIPRES", 105)]), [2052])

    def test_manifest_asks_for_administrator_rights_and_common_controls_6(self):
        text = self.pe.data.decode("latin-1")
        self.assertIn('level="requireAdministrator" uiAccess="false"', text)
        self.assertIn('name="Microsoft.Windows.Common-Controls" version="6.0.0.0"', text)

    def test_manifest_carries_the_version_and_every_supported_windows(self):
        manifest = ElementTree.fromstring(self.pe.manifest())
        identity = manifest.find(ASM + "assemblyIdentity")
        self.assertEqual(identity.get("version"), VERSION + ".0")
        listed = [e.get("Id") for e in manifest.iter(COMPATIBILITY + "supportedOS")]
        self.assertEqual(sorted(listed), sorted(SUPPORTED_OS))

    def test_version_resource_says_what_the_file_is(self):
        info = version_info(self.pe)
        self.assertEqual(list(info), [2052])
        file_version, product_version, tables, translation = info[2052]
        self.assertEqual((file_version, product_version), (VERSION + ".0", VERSION + ".0"))
        self.assertEqual(list(tables), ["080404B0", "040904B0"])
        self.assertEqual(translation, [(0x0804, 1200), (0x0409, 1200)])
        # Each block in the wizard's words in that language: its title, the brand, the agreement's party.
        english_brand = re.search(r'id="brand" content="([^"]*)"', ENGLISH_STRINGS).group(1)
        for table, company, product, description in (
                ("080404B0", "澜岫科技", "澜岫穿透", "澜岫穿透安装程序"),
                ("040904B0", "Lanxiu Technology", english_brand, "QUOR-RDS Installer")):
            strings = tables[table]
            self.assertEqual(strings["FileVersion"], VERSION + ".0")
            self.assertEqual(strings["ProductVersion"], VERSION + ".0")
            self.assertEqual(strings["CompanyName"], company)
            self.assertEqual(strings["ProductName"], product)
            self.assertEqual(strings["FileDescription"], description)
            self.assertEqual(strings["OriginalFilename"], "quor-rds-setup.exe")
            self.assertIn(company, strings["LegalCopyright"])
        self.assertIn("Lanxiu Technology", ENGLISH_AGREEMENT)
        english = tables["040904B0"]
        self.assertEqual(set(english), set(tables["080404B0"]), "the same names in both languages")
        for name, text in english.items():
            self.assertTrue(text.isascii() or name == "LegalCopyright", (name, text))

    def test_header_carries_no_link_time(self):
        self.assertEqual(struct.unpack_from("<I", self.pe.data, self.pe.pe + 8)[0], 0)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
