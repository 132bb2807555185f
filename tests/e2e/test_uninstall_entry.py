"""What Windows' program list reads beside the nine values: the folder, the installed size, and
no "Change" or "Repair" button."""
import os
import unittest

from e2e_case import DEFAULT_DIR, UNINSTALL_KEY, InstallerTestCase, payload_entries

CLIENT_FILES = {"quor_client.exe", "quor_client_lib.dll", "quor_client_VokraGUI.dll",
                "quor_client_resources.dll", "quorClientTunnel.cfg"}


def kb(size):
    return (size + 1023) // 1024


class UninstallEntry(InstallerTestCase):
    def value(self, name):
        """(type, data) of a value of the uninstall key, or None."""
        args = ["reg", "query", UNINSTALL_KEY, "/reg:32", "/v", name]
        out = self.prefix.run(args, locale="zh").stdout.decode("gbk", "replace")
        for line in out.splitlines():
            fields = [f.strip() for f in line.strip().split("    ") if f.strip()]
            if len(fields) >= 2 and fields[1].startswith("REG_"):
                return fields[1], fields[2] if len(fields) > 2 else ""
        return None

    def assert_details(self, folder, size):
        self.assertEqual(self.value("InstallLocation"), ("REG_SZ", folder))
        self.assertEqual(self.value("EstimatedSize"), ("REG_DWORD", "0x%x" % kb(size)))
        self.assertEqual(self.value("NoModify"), ("REG_DWORD", "0x1"))
        self.assertEqual(self.value("NoRepair"), ("REG_DWORD", "0x1"))

    def server_files_size(self):
        return sum(e.file_size for e in payload_entries() if e.filename not in CLIENT_FILES)

    def test_fresh_installation_counts_the_edition_s_files_only(self):
        # The other edition's files are still in the folder when the entry is written; they are
        # deleted at the end and must not count.
        self.start("/S")
        self.assertEqual(self.wait_exit(), 0)
        self.assert_details(DEFAULT_DIR, self.server_files_size())

    def test_update_in_place_counts_what_else_the_folder_holds_in_sub_folders(self):
        folder = self.prepare_existing_installation()
        os.makedirs(self.file(folder + r"\logs\old"))
        with open(self.file(folder + r"\logs\old\run.log"), "wb") as f:
            f.write(b"x" * 5000)
        self.start("/S")
        self.assertEqual(self.wait_exit(), 0)
        self.assert_details(folder, self.server_files_size() + 5000)


if __name__ == "__main__":
    unittest.main()
