"""A payload whose files are all marked read-only, under a Wine that enforces the mark as Windows
does (an ordinary user's; scripts/test.sh runs the tests as one): an update over such an
installation replaces its files, and a folder the installer made goes whole, after a quit and
after a failed installation alike."""
import os
import stat
import unittest

import harness
from e2e_case import CLOSE_BUTTON, DEFAULT_DIR, SERVER_OPTION, SMALL_INSTALL_BUTTON
from test_failures import LOG, FailureCase


class ReadOnlyPayload(FailureCase):
    def setUp(self):
        super().setUp()
        if os.geteuid() == 0:
            self.skipTest("Wine run as root writes and deletes read-only files: run through scripts/test.sh")
        self.exe = harness.required_file("QUOR_SETUP_READONLY_EXE")
        harness.required_file("QUOR_PAYLOAD_READONLY_ZIP")

    def assert_read_only(self, windows_path):
        self.assertFalse(os.stat(self.file(windows_path)).st_mode & stat.S_IWUSR, windows_path + " is read-only")

    def test_an_update_over_read_only_files_replaces_them(self):
        program = DEFAULT_DIR + r"\quor_server.exe"
        self.start("/S", exe=self.exe)
        self.assertEqual(self.wait_exit(), 0)
        self.assert_read_only(program)
        os.utime(self.file(program), (1000000000, 1000000000))  # a time the update must replace
        self.start("/S", exe=self.exe)
        self.assertEqual(self.wait_exit(), 0, "an update in place over read-only files")
        self.assertNotEqual(os.path.getmtime(self.file(program)), 1000000000, "the file was replaced")
        self.assert_read_only(program)

    def test_a_folder_the_installer_made_goes_whole(self):
        for how in ("quit", "failed installation"):
            with self.subTest(how):
                self.reset()
                window = self.start_wizard("/LOG=" + LOG, exe=self.exe)
                self.wait_prepared()
                self.assert_read_only(DEFAULT_DIR + r"\uninst.exe")
                if how == "quit":
                    window.click(*CLOSE_BUTTON)
                    self.assertEqual(self.wait_exit(), 1602)  # cancelled
                else:
                    # A folder of the user's with a folder where a payload file must go: the move of
                    # the prepared files fails, and the prepared folder goes.
                    os.makedirs(self.file(r"C:\Target\uninst.exe"), exist_ok=True)
                    window.click(*SERVER_OPTION)
                    self.type_folder(window, r"C:\Target")
                    window.click(*SMALL_INSTALL_BUTTON)
                    self.confirm_popup()
                    self.assertEqual(self.wait_exit(), 1)
                self.assertFalse(self.exists(DEFAULT_DIR), "%s: nothing of the prepared folder stays\n%s"
                                 % (how, self.log()))
                self.assertNotIn("could not be removed", self.log())


if __name__ == "__main__":
    unittest.main()
