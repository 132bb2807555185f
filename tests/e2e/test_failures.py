"""The installer's failure paths: an installation whose files do not all land is a failure that
writes nothing and leaves nothing of its own behind, a folder the installer did not make is never
deleted, and a close request takes the close button's way."""
import os
import shutil
import subprocess
import unittest

import a11y
import harness
from e2e_case import (APP_PATHS, CLOSE_BUTTON, DEFAULT_DIR, DETAIL_BUTTON, INSTALL_BUTTON, PATH_EDIT,
                      SERVER_OPTION, SMALL_INSTALL_BUTTON, UNINSTALL_KEY, InstallerTestCase, payload_entries)

START_MENU = r"C:\ProgramData\Microsoft\Windows\Start Menu\Programs\澜岫穿透"
BLUE = (0x41, 0x90, 0xE4)
LOG = r"C:\setup.log"


class FailureCase(InstallerTestCase):
    def desktop_link(self):
        return r"C:\users\%s\Desktop\澜岫穿透服务端.lnk" % os.environ.get("USER", "root")

    def assert_nothing_installed(self, what):
        self.assertIsNone(self.reg(APP_PATHS + r"\quor_server.exe"), what)
        self.assertIsNone(self.reg(UNINSTALL_KEY, "DisplayName"), what)
        self.assertFalse(self.exists(START_MENU), what)
        self.assertFalse(self.exists(self.desktop_link()), what)

    def log(self):
        path = self.file(LOG)
        if not os.path.exists(path):
            return ""
        with open(path, encoding="utf-8") as f:
            return f.read()

    def wait_log(self, text, timeout=60):
        try:
            harness.wait_for(lambda: text in self.log(), timeout, what="%r in the log" % text)
        except harness.TimeoutError_ as e:
            raise AssertionError("%s; the log:\n%s" % (e, self.log())) from None

    def confirm_popup(self):
        popup = lambda: harness.probe(self.prefix, "rect", "VELDGUIFoundation", self.display)
        harness.wait_for(popup, 60, what="the failure popup", interval=1.0)

        def clicked_away():
            # Asked again each time: the popup is sized and centred by its layout after it appears.
            rect = popup()
            if rect:
                harness.click_screen(self.display, int(rect[0]) + 165, int(rect[1]) + 120)  # "确 定"
            return not rect
        harness.wait_for(clicked_away, 60, what="the popup to close", interval=1.0)

    def type_folder(self, window, folder):
        window.click(*DETAIL_BUTTON)
        window.click(*PATH_EDIT)
        window.key("ctrl+a")
        window.type(folder)

    def block_an_entry(self, folder):
        """A folder where the payload's "uninst.exe" must go: that entry cannot be written."""
        os.makedirs(self.file(folder + r"\uninst.exe"))
        with open(self.file(folder + r"\notes.txt"), "w") as f:
            f.write("the user's own")

    def reset(self):
        if self.installer:
            self.installer.kill()  # the next case needs the single-installer lock
        for folder in (DEFAULT_DIR, r"C:\QUOR"):
            shutil.rmtree(self.file(folder), ignore_errors=True)
        if os.path.exists(self.file(LOG)):
            os.remove(self.file(LOG))


class SilentFailures(FailureCase):
    def test_a_silent_installation_into_no_usable_folder_ends_with_1_and_leaves_nothing(self):
        with open(self.file(r"C:\blocker"), "w") as f:
            f.write("a file where a folder should go")
        long_folder = "C:\\" + "x" * 240  # used to crash in the type-library step
        for switch, left_alone in (("/D=C:\\blocker", r"C:\blocker\QUOR-RDS"),
                                   ("/D=QUOR", None),
                                   ("/D=Q:\\Apps", None),  # no such drive
                                   ("/D=" + long_folder, long_folder)):
            with self.subTest(switch=switch[:20]):
                self.start("/S", switch)
                self.assertEqual(self.wait_exit(), 1)
                self.assert_nothing_installed(switch)
                self.assertFalse(self.exists(DEFAULT_DIR))
                if left_alone:
                    self.assertFalse(self.exists(left_alone), "no folder left")
        self.assertTrue(os.path.isfile(self.file(r"C:\blocker")))

    def test_a_silent_installation_with_an_entry_that_fails_writes_nothing(self):
        for case in ("a fresh installation", "an update in place"):
            with self.subTest(case):
                if case == "an update in place":
                    self.reset()
                    folder = self.prepare_existing_installation()
                else:
                    folder = DEFAULT_DIR
                self.block_an_entry(folder)
                self.start("/S")
                self.assertEqual(self.wait_exit(), 1)
                self.assertIsNone(self.reg(UNINSTALL_KEY, "DisplayName"), case)
                self.assertFalse(self.exists(START_MENU), case)
                self.assertFalse(self.exists(folder + r"\version.txt"), case)
                self.assertTrue(self.exists(folder + r"\notes.txt"), "a folder that was there stays")


class WizardFailures(FailureCase):
    def test_an_installation_whose_files_do_not_all_land_shows_the_popup(self):
        corrupt = harness.required_file("QUOR_SETUP_CORRUPT_EXE")
        # (what, program, set-up, folder typed or None, folder that must be gone, folder that stays)
        cases = [
            ("an entry that cannot be written", harness.SETUP_EXE, lambda: self.block_an_entry(DEFAULT_DIR),
             None, None, DEFAULT_DIR + r"\notes.txt"),
            ("a preparation that failed", corrupt, None, None, DEFAULT_DIR, None),
        ]
        for what, exe, set_up, typed, gone, stays in cases:
            with self.subTest(what):
                self.reset()
                if set_up:
                    set_up()
                window = self.start_wizard("/LOG=" + LOG, exe=exe)
                self.wait_log("proposed folder")
                window.click(*SERVER_OPTION)
                if typed:
                    self.type_folder(window, typed)
                    window.click(*SMALL_INSTALL_BUTTON)
                else:
                    self.wait_pixel(366, 332, BLUE)
                    window.click(*INSTALL_BUTTON)
                self.confirm_popup()
                self.assertEqual(self.wait_exit(), 1)
                self.assert_nothing_installed(what)
                if gone:
                    self.assertFalse(self.exists(gone), "a retry starts clean")
                if stays:
                    self.assertTrue(self.exists(stays), "what was there before stays")
                self.assertIn("the installation failed", self.log())


    def test_a_folder_the_installer_refuses_is_told_and_the_wizard_stays_on_its_page(self):
        cases = [("a relative folder typed", "QUOR", "这不是完整的路径。"),
                 ("a drive root typed", "C:\\", "不能直接安装到磁盘或共享的根目录。")]
        for what, typed, reason in cases:
            with self.subTest(what):
                self.reset()
                window = self.start_wizard("/LOG=" + LOG)
                self.wait_log("proposed folder")
                window.click(*SERVER_OPTION)
                self.type_folder(window, typed)
                window.click(*SMALL_INSTALL_BUTTON)
                harness.wait_for(lambda: a11y.named(a11y.tree(self.prefix, self.display, "VELDGUIFoundation") or [],
                                                    "无法使用该安装目录：" + reason), 60, what="the reason shown")
                self.confirm_popup()
                self.wait_log("is refused: ")
                self.assertIn("the folder " + typed + " is refused", self.log())
                self.assertTrue(self.installer.running(), "the wizard stays")
                self.assert_nothing_installed(what)
                self.assertTrue(self.holds_payload(DEFAULT_DIR), "nothing was moved or lost")
                self.assertNotIn("the installation failed", self.log())
                window.click(*CLOSE_BUTTON)
                self.assertEqual(self.wait_exit(), 1602)


class FoldersNotOurs(FailureCase):
    def test_a_default_folder_that_exists_is_left_as_it_is(self):
        for action in ("quit", "install"):
            with self.subTest(action):
                self.reset()
                os.makedirs(self.file(DEFAULT_DIR))
                with open(self.file(DEFAULT_DIR + r"\notes.txt"), "w") as f:
                    f.write("the user's own")
                window = self.start_wizard("/LOG=" + LOG)
                self.wait_log("proposed folder")
                self.assertFalse(self.exists(DEFAULT_DIR + r"\uninst.exe"), "nothing extracted beforehand")
                if action == "quit":
                    window.click(*CLOSE_BUTTON)
                else:
                    window.click(*SERVER_OPTION)
                    self.wait_pixel(366, 332, BLUE)
                    window.click(*INSTALL_BUTTON)
                self.assertEqual(self.wait_exit(), 1602 if action == "quit" else 0)
                self.assertTrue(self.exists(DEFAULT_DIR + r"\notes.txt"), action)
                self.assertEqual(self.exists(DEFAULT_DIR + r"\uninst.exe"), action == "install")
                if action == "install":
                    self.assertEqual(self.reg(APP_PATHS + r"\quor_server.exe"), DEFAULT_DIR + r"\quor_server.exe")


class ClosingFromOutside(FailureCase):
    """Alt+F4 and a WM_CLOSE from another program: refused while the preparation extracts,
    afterwards the close button's quit, which removes the prepared folder."""

    def press_alt_f4(self, window):
        window.click(640, 300)  # a blank spot of page 1: the keys go to the window clicked last
        window.key("alt+F4")

    def when_the_folder_appears(self, *request):
        """A close request within milliseconds of the extraction starting: the probe waits for the
        folder inside the prefix, then types Alt+F4 or posts WM_CLOSE."""
        closer = subprocess.Popen(["wine", harness.PROBE_EXE] + list(request) + [DEFAULT_DIR],
                                  env=self.prefix.env("zh", self.display), stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        self.addCleanup(closer.wait, 60)

    def test_a_close_request_during_the_extraction_is_refused_and_after_it_quits(self):
        large_exe = harness.required_file("QUOR_SETUP_LARGE_EXE")
        large = payload_entries(harness.required_file("QUOR_PAYLOAD_LARGE_ZIP"))
        for how, during in (("alt+F4", ["alt-f4-when"]), ("WM_CLOSE", ["close-when", "UIMainFrame"])):
            with self.subTest(how):
                self.reset()
                self.when_the_folder_appears(*during)
                window = self.start_wizard("/LOG=" + LOG, exe=large_exe)
                self.wait_log("close request ignored")
                self.assertNotIn("entries:", self.log().split("close request ignored")[0],
                                 "the request came during the extraction")
                self.wait_log("proposed folder", 120)
                self.assertTrue(self.installer.running())
                self.assertTrue(self.holds_payload(DEFAULT_DIR, large))
                if how == "alt+F4":
                    self.press_alt_f4(window)  # real keys from the X server this time
                else:
                    harness.probe(self.prefix, "close", "UIMainFrame", self.display)
                self.assertEqual(self.wait_exit(), 1602, self.log())
                self.assertFalse(self.exists(DEFAULT_DIR), "the prepared folder is removed")


if __name__ == "__main__":
    unittest.main()
