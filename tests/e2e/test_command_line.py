"""The command line as an administrator uses it: the /D= folder as written, switches only as
whole arguments, the installation log, and one installer at a time."""
import glob
import os
import unittest

import harness
from e2e_case import APP_PATHS, CLOSE_BUTTON, DEFAULT_DIR, TITLES, InstallerTestCase

BLUE = (0x41, 0x90, 0xE4)
SETUP = harness.windows_path(harness.SETUP_EXE)


class CommandLine(InstallerTestCase):
    def fresh_prefix(self):
        self.prefix = harness.Prefix()
        self.addCleanup(self.prefix.close)

    def read_log(self, windows_path):
        with open(self.file(windows_path), encoding="utf-8") as f:
            return f.read()

    def test_the_d_folder_is_taken_as_written(self):
        # (arguments exactly as the caller writes them, the installation folder, locale)
        cases = [('/S /D="C:\\My Apps"', r"C:\My Apps\QUOR-RDS", "zh"),
                 ('/S "/D=C:\\Whole Argument"', r"C:\Whole Argument\QUOR-RDS", "zh"),
                 ("/S /D=C:\\Программы 安装", r"C:\Программы 安装\QUOR-RDS", "en")]  # outside code page 1252
        for arguments, folder, locale in cases:
            with self.subTest(arguments):
                self.fresh_prefix()
                code = harness.run_exactly(self.prefix, '"%s" %s' % (SETUP, arguments), self.display, locale)
                self.assertEqual(code, 0)
                self.assertTrue(self.exists(folder + r"\quor_server.exe"), folder)
                self.assertTrue(self.exists(folder + r"\version.txt"), folder)

    def test_switches_inside_other_words_start_the_wizard(self):
        for argument in ("/Something", "/D=C:/Sales", "x/S"):
            with self.subTest(argument):
                self.start_wizard(argument)
                self.assertFalse(self.exists(r"C:\Sales"))
                self.installer.kill()
                self.prefix.end_processes()

    def test_the_log_of_a_success_and_of_a_failure(self):
        self.start("/S", r"/LOG=C:\ok.log")
        self.assertEqual(self.wait_exit(), 0)
        log = self.read_log(r"C:\ok.log")
        for line in ("existing installation: none", "installing the Server edition into " + DEFAULT_DIR,
                     "entries: ", " tried, 0 failed", "step: writing the App Paths entry",
                     "the installation completed"):
            self.assertIn(line, log)
        self.assertTrue(log.rstrip().endswith("exit code 0"), log[-200:])

        self.fresh_prefix()
        os.makedirs(self.file(DEFAULT_DIR + r"\uninst.exe"))  # that entry cannot be written
        self.start("/S", "/LOG")  # a file of its own in the temporary folder
        self.assertEqual(self.wait_exit(), 1)
        logs = glob.glob(self.prefix.drive_c("users", "*", "Temp", "quor-rds-setup-*.log"))
        self.assertEqual(len(logs), 1, logs)
        with open(logs[0], encoding="utf-8") as f:
            log = f.read()
        self.assertIn("failed entry: uninst.exe (a folder stands where the file goes)", log)
        self.assertIn("the installation failed", log)
        self.assertNotIn("step: writing the App Paths entry", log)
        self.assertTrue(log.rstrip().endswith("exit code 1"), log[-200:])

        self.fresh_prefix()
        self.start("/S", r"/LOG=C:\no such folder\x.log")  # an unwritable log changes nothing
        self.assertEqual(self.wait_exit(), 0)
        self.assertEqual(self.reg(APP_PATHS + r"\quor_server.exe"), DEFAULT_DIR + r"\quor_server.exe")

    def test_a_second_installer_ends_at_once(self):
        first = self.start_wizard()
        self.wait_prepared()
        running = self.installer
        for arguments, what in (((), "a second wizard"), (("/S",), "a silent one")):
            with self.subTest(what):
                self.start(*arguments)
                self.assertEqual(self.wait_exit(), 1618)
        self.assertTrue(running.running())
        self.assertIsNone(self.reg(APP_PATHS + r"\quor_server.exe"), "the silent one installed nothing")
        first.click(*CLOSE_BUTTON)
        self.assertEqual(running.wait_exit(), 1602)
        self.assertFalse(self.exists(DEFAULT_DIR))


class EditionLookup(InstallerTestCase):
    """With no edition remembered the wizard still finds an installation, and a silent one
    remembers what it installed: no wizard extracts over an installed product and then deletes it."""

    def test_the_wizard_finds_an_installation_it_was_not_told_of(self):
        for case in ("after a silent installation", "a Client installation, nothing remembered"):
            with self.subTest(case):
                if case.startswith("after"):
                    self.start("/S")
                    self.assertEqual(self.wait_exit(), 0)
                    folder = DEFAULT_DIR
                    self.assertIn("QUOR-RDS=Server", self.settings_file())
                else:
                    self.prefix.close()
                    self.prefix = harness.Prefix()
                    self.addCleanup(self.prefix.close)
                    folder = r"C:\Client\QUOR-RDS"
                    os.makedirs(self.file(folder))
                    with open(self.file(folder + r"\quor_client.exe"), "w") as f:
                        f.write("installed")
                    self.reg_add(APP_PATHS + r"\quor_client.exe", None, folder + r"\quor_client.exe")
                window = self.start_wizard()
                self.wait_pixel(366, 332, BLUE)  # page 2: "继续安装"
                if folder != DEFAULT_DIR:
                    self.assertFalse(self.exists(DEFAULT_DIR), "nothing extracted")
                window.click(*CLOSE_BUTTON)
                self.assertEqual(self.wait_exit(), 1602)
                self.assertTrue(self.exists(folder + r"\quor_%s.exe" % ("server" if folder == DEFAULT_DIR else "client")))
                self.prefix.end_processes()


if __name__ == "__main__":
    unittest.main()
