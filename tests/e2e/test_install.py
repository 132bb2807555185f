"""Installing with real clicks: the acceptance of the whole product."""
import os
import subprocess
import unittest
import zipfile

import a11y
import harness
from e2e_case import (ACCEPT_BOX, APP_PATHS, CLIENT_OPTION, CLOSE_BUTTON, DEFAULT_DIR, DETAIL_BUTTON,
                      GOTO_INSTALL_BUTTON, INSTALL_BUTTON, PATH_EDIT, QUIT_LINK, SERVER_OPTION,
                      SMALL_INSTALL_BUTTON, UNINSTALL_KEY, InstallerTestCase, payload_entries)

CLIENT_FILES = ["quor_client.exe", "quor_client_lib.dll", "quor_client_VokraGUI.dll",
                "quor_client_resources.dll", "quorClientTunnel.cfg"]
SERVER_FILES = ["quor_server.exe", "quor_server_lib.dll", "quor_server_VokraGUI.dll",
                "quor_server_resources.dll", "quorServerTunnel.cfg"]
START_MENU = r"C:\ProgramData\Microsoft\Windows\Start Menu\Programs\澜岫穿透"
DISABLED_GREY = (0xDD, 0xDD, 0xDD)
BLUE = (0x41, 0x90, 0xE4)


def near(p, q, tolerance=24):
    return all(abs(a - b) <= tolerance for a, b in zip(p, q))


class Installation(InstallerTestCase):
    def desktop(self):
        return r"C:\users\%s\Desktop" % os.environ.get("USER", "root")

    def stub_log(self, folder, program):
        path = self.file(folder + "\\" + program + ".log")
        if not os.path.exists(path):
            return ""
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def system_folder(self, name):
        """A file of the 32-bit system folder: SysWOW64 in a 64-bit prefix, else System32."""
        wow = self.prefix.drive_c("windows", "syswow64")
        return os.path.join(wow if os.path.isdir(wow) else self.prefix.drive_c("windows", "system32"), name)

    def assert_registered(self, folder, program_name):
        program = folder + "\\" + program_name
        key = APP_PATHS + "\\" + program_name
        self.assertEqual(self.reg(key), program)
        self.assertEqual(self.reg(key, "Path"), folder)
        self.assertEqual(self.reg(key, "Version"), "4.1.1")
        self.assertEqual(self.reg(UNINSTALL_KEY, "DisplayName"), "澜岫穿透")
        uninstaller = folder + "\\uninst.exe"
        self.assertEqual(self.reg(UNINSTALL_KEY, "UninstallString"),
                         '"%s"' % uninstaller if " " in uninstaller else uninstaller)
        self.assertEqual(self.reg(UNINSTALL_KEY, "DisplayIcon"), program)
        self.assertEqual(self.reg(UNINSTALL_KEY, "DisplayVersion"), "4.1.1")
        self.assertIsNone(self.reg(UNINSTALL_KEY, "URLInfoAbout"), "no address set: no value")
        self.assertEqual(self.reg(UNINSTALL_KEY, "Publisher"), "澜岫科技")

    def assert_installed_files(self, folder, kept, deleted):
        names = {e.filename for e in payload_entries()} - set(deleted)
        for name in names:
            self.assertTrue(self.exists(folder + "\\" + name), name)
        for name in deleted:
            self.assertFalse(self.exists(folder + "\\" + name), name)
        with open(self.file(folder + r"\version.txt"), "rb") as f:
            self.assertEqual(f.read(), b"411")

    def install_by_clicks(self, option):
        window = self.start_wizard()
        self.wait_prepared()
        window.click(*option)
        self.wait_pixel(366, 332, BLUE)
        window.click(*INSTALL_BUTTON)
        return window

    def test_fresh_server_installation_into_the_default_folder(self):
        # One runtime library is missing from the system folder, the other is there already.
        os.remove(self.system_folder("msvcp140.dll")) if os.path.exists(self.system_folder("msvcp140.dll")) else None
        with open(self.system_folder("vcruntime140.dll"), "wb") as f:
            f.write(b"already here")
        self.install_by_clicks(SERVER_OPTION)
        self.assertEqual(self.wait_exit(), 0)

        self.assert_installed_files(DEFAULT_DIR, SERVER_FILES, CLIENT_FILES)
        self.assert_registered(DEFAULT_DIR, "quor_server.exe")
        program = DEFAULT_DIR + r"\quor_server.exe"
        links = {START_MENU + r"\澜岫穿透服务端.lnk": program,
                 START_MENU + r"\卸载澜岫穿透服务端.lnk": DEFAULT_DIR + r"\uninst.exe",
                 self.desktop() + r"\澜岫穿透服务端.lnk": program}
        for link, target in links.items():
            described = harness.describe_link(self.prefix, link)
            self.assertIsNotNone(described, link)
            self.assertEqual(described["target"].lower(), target.lower(), link)
        self.assertEqual(harness.describe_link(self.prefix, self.desktop() + r"\澜岫穿透服务端.lnk")["description"],
                         "澜岫穿透")
        log = harness.wait_for(lambda: self.stub_log(DEFAULT_DIR, "quor_server.exe"), 30, what="the launch")
        self.assertIn("args=-i", log)
        self.assertIn("cwd=" + DEFAULT_DIR, log)
        with open(self.system_folder("msvcp140.dll"), "rb") as copied, \
                open(self.file(DEFAULT_DIR + r"\msvcp140.dll"), "rb") as source:
            self.assertEqual(copied.read(), source.read(), "made where absent")
        with open(self.system_folder("vcruntime140.dll"), "rb") as f:
            self.assertEqual(f.read(), b"already here", "left alone where present")
        self.assertIn("QUOR-RDS=Server", self.settings_file())

    def test_client_installation_into_a_typed_folder(self):
        window = self.start_wizard()
        self.wait_prepared()
        window.click(*CLIENT_OPTION)
        window.click(*DETAIL_BUTTON)
        window.click(*PATH_EDIT)  # a click selects all of the folder text
        window.key("ctrl+a")
        window.type("C:\\Custom\\QUOR-RDS")
        window.click(*SMALL_INSTALL_BUTTON)
        self.assertEqual(self.wait_exit(), 0)
        folder = r"C:\Custom\QUOR-RDS"
        self.assert_installed_files(folder, CLIENT_FILES, SERVER_FILES)
        self.assert_registered(folder, "quor_client.exe")
        self.assertFalse(self.exists(DEFAULT_DIR), "the prepared folder is moved away")
        self.assertIn("QUOR-RDS=Client", self.settings_file())

    def test_existing_installation_is_reinstalled_in_place(self):
        folder = self.prepare_existing_installation()
        # The installed program is running: copy a real stub there and start it.
        with zipfile.ZipFile(os.environ["QUOR_PAYLOAD_ZIP"]) as archive:
            with open(self.file(folder + r"\quor_server.exe"), "wb") as f:
                f.write(archive.read("quor_server.exe"))
        running = subprocess.Popen(["wine", self.file(folder + r"\quor_server.exe")],
                                   env=self.prefix.env("zh", self.display), stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        harness.wait_for(lambda: self.stub_log(folder, "quor_server.exe"), 30, what="the running stub")
        window = self.start_wizard()
        self.wait_pixel(366, 332, BLUE)  # page 2: "继续安装"
        self.assertFalse(self.exists(DEFAULT_DIR), "nothing is extracted for an existing installation")
        window.click(*GOTO_INSTALL_BUTTON)
        self.assertEqual(self.wait_exit(), 0)
        running.wait(30)  # the running stub was ended before its files were replaced
        self.assert_installed_files(folder, SERVER_FILES, CLIENT_FILES)
        self.assertTrue(self.holds_payload(folder, [e for e in payload_entries() if e.filename not in CLIENT_FILES]))

    def test_quitting_removes_only_a_freshly_prepared_folder(self):
        window = self.start_wizard()
        self.wait_prepared()
        window.click(*CLOSE_BUTTON)
        self.assertEqual(self.wait_exit(), 1602)
        self.assertFalse(self.exists(DEFAULT_DIR))

    def test_quit_link_on_the_existing_installation_page_removes_nothing(self):
        folder = self.prepare_existing_installation()
        with open(self.file(folder + r"\keep.txt"), "w") as f:
            f.write("installed")
        window = self.start_wizard()
        self.wait_pixel(366, 332, BLUE)
        window.click(*QUIT_LINK)
        self.assertEqual(self.wait_exit(), 1602)
        self.assertTrue(self.exists(folder + r"\keep.txt"))

    def test_a_folder_below_a_file_is_refused_on_its_page_and_nothing_is_written(self):
        with open(self.file(r"C:\blocker"), "w") as f:
            f.write("a file where the folder should go")
        window = self.start_wizard()
        self.wait_prepared()
        window.click(*SERVER_OPTION)
        window.click(*DETAIL_BUTTON)
        window.click(*PATH_EDIT)
        window.key("ctrl+a")
        window.type("C:\\blocker\\QUOR-RDS")
        window.click(*SMALL_INSTALL_BUTTON)
        rect = harness.wait_for(lambda: harness.probe(self.prefix, "rect", "VELDGUIFoundation", self.display), 60,
                                what="the failure popup", interval=1.0)
        harness.wait_for(lambda: harness.probe(self.prefix, "enabled", "UIMainFrame", self.display) == ["0"], 30,
                         what="the wizard disabled under the popup")
        elements = a11y.tree(self.prefix, self.display, "VELDGUIFoundation")
        self.assertIsNotNone(a11y.named(elements, "无法使用该安装目录：路径中有一部分是文件。"), [e.name for e in elements])
        left, top = int(rect[0]), int(rect[1])
        harness.click_screen(self.display, left + 165, top + 120)  # "确 定"
        # The wizard stays on its page with nothing written; closing it then is an ordinary quit.
        harness.wait_for(lambda: harness.probe(self.prefix, "enabled", "UIMainFrame", self.display) == ["1"], 30,
                         what="the wizard enabled again")
        self.assertTrue(self.installer.running())
        self.assertTrue(self.holds_payload(DEFAULT_DIR), "the prepared files stay")
        self.assertIsNone(self.reg(APP_PATHS + r"\quor_server.exe"))
        self.assertIsNone(self.reg(UNINSTALL_KEY, "DisplayName"))
        self.assertFalse(os.path.exists(self.file(START_MENU)))
        window.click(*CLOSE_BUTTON)
        self.assertEqual(self.wait_exit(), 1602)
        self.assertFalse(self.exists(DEFAULT_DIR), "quitting takes the prepared folder away")

    def test_edition_and_agreement_rules(self):
        window = self.start_wizard()
        self.wait_prepared()
        grey = lambda: self.wait_pixel(366, 332, DISABLED_GREY)
        blue = lambda: self.wait_pixel(366, 332, BLUE)
        grey()
        window.click(*SERVER_OPTION); blue()
        window.click(*SERVER_OPTION); grey()           # clicking the selected edition clears it
        window.click(*SERVER_OPTION); blue()
        window.click(*CLIENT_OPTION); blue()           # the other one takes over
        window.click(*ACCEPT_BOX); grey()              # declining the agreement
        self.wait_pixel(DETAIL_BUTTON[0] - 40, DETAIL_BUTTON[1], (255, 255, 255), 8)
        window.click(*ACCEPT_BOX); blue()
        window.click(*CLIENT_OPTION); grey()
        window.click(*ACCEPT_BOX); window.click(*ACCEPT_BOX); blue()  # ticking enables with no edition
        self.assertTrue(self.installer.running())


class SilentInstallation(InstallerTestCase):
    def test_silent_installation_into_the_default_folder(self):
        self.start("/S")
        self.assertEqual(self.wait_exit(), 0)
        self.assert_done(DEFAULT_DIR)

    def test_silent_installation_under_the_d_folder(self):
        self.start("/S", "/D=C:\\Deploy")
        self.assertEqual(self.wait_exit(), 0)
        self.assert_done(r"C:\Deploy\QUOR-RDS")

    def test_silent_update_whose_files_cannot_be_put_in_place_ends_with_1(self):
        # An existing installation is updated in place from a payload that cannot be read.
        corrupt = harness.required_file("QUOR_SETUP_CORRUPT_EXE")
        self.prepare_existing_installation()
        self.start("/S", exe=corrupt)
        self.assertEqual(self.wait_exit(), 1)
        self.assertIsNone(self.reg(UNINSTALL_KEY, "DisplayName"), "nothing registered")

    def test_a_silent_run_needs_no_display(self):
        # (what, set-up, exit code): no window is made, so Wine needs no X server either way.
        cases = [("installed", None, 0),
                 ("an entry that cannot be written", lambda: os.makedirs(self.file(DEFAULT_DIR + r"\uninst.exe")), 1)]
        for what, set_up, code in cases:
            with self.subTest(what):
                self.prefix.close()
                self.prefix = harness.Prefix()
                self.addCleanup(self.prefix.close)
                if set_up:
                    set_up()
                result = self.prefix.run([harness.SETUP_EXE, "/S"], display=None, timeout=120)
                self.assertEqual(result.returncode, code, result.stderr.decode("utf-8", "replace")[-500:])
                if code == 0:
                    self.assert_done(DEFAULT_DIR)
                else:
                    self.assertIsNone(self.reg(APP_PATHS + r"\quor_server.exe"), "nothing registered")
                    self.assertFalse(self.exists(DEFAULT_DIR + r"\version.txt"))

    def assert_done(self, folder):
        for name in {e.filename for e in payload_entries()} - set(CLIENT_FILES):
            self.assertTrue(self.exists(folder + "\\" + name), name)
        self.assertEqual(self.reg(APP_PATHS + r"\quor_server.exe"), folder + r"\quor_server.exe")
        self.assertIsNone(harness.find_window(self.display, "澜岫穿透安装程序"), "no window in silent mode")


class EarlyInstallation(InstallerTestCase):
    """The user clicks install as soon as the wizard shows, while a large payload is still being
    prepared. (That the procedure waits for the report is shown deterministically by
    tests/app/install_order_test.cpp; here the whole program must simply end up right.)"""

    def test_installation_started_right_away_completes(self):
        large = payload_entries(harness.required_file("QUOR_PAYLOAD_LARGE_ZIP"))
        window = self.start_wizard(exe=harness.required_file("QUOR_SETUP_LARGE_EXE"))
        window.click(*SERVER_OPTION)
        window.click(*INSTALL_BUTTON)
        self.assertEqual(self.wait_exit(300), 0)
        self.assertTrue(self.holds_payload(DEFAULT_DIR, [e for e in large if e.filename not in CLIENT_FILES]))
        self.assertEqual(self.reg(APP_PATHS + r"\quor_server.exe"), DEFAULT_DIR + r"\quor_server.exe")


if __name__ == "__main__":
    unittest.main()
