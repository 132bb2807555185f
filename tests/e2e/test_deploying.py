"""What deployment tools rely on: the edition chosen by switch, the passive mode, the exit codes
(read whole through the probe: Unix keeps only their low 8 bits), an edition switch that leaves
nothing of the old edition registered, and links as Windows users expect them, read back with
lnkinfo, a shell-link reader that is no part of Windows or Wine."""
import os
import shutil
import subprocess
import unittest

import a11y
import harness
from e2e_case import APP_PATHS, DEFAULT_DIR, INSTALL_BUTTON, UNINSTALL_KEY, InstallerTestCase, payload_entries

START_MENU = r"C:\ProgramData\Microsoft\Windows\Start Menu\Programs\澜岫穿透"
BLUE = (0x41, 0x90, 0xE4)
EDITIONS = {
    "server": {"program": "quor_server.exe", "link": "澜岫穿透服务端.lnk", "uninstall": "卸载澜岫穿透服务端.lnk",
               "uninstall_text": "卸载澜岫穿透服务端",
               "files": ["quor_server.exe", "quor_server_lib.dll", "quor_server_VokraGUI.dll",
                         "quor_server_resources.dll", "quorServerTunnel.cfg"]},
    "client": {"program": "quor_client.exe", "link": "澜岫穿透客户端.lnk", "uninstall": "卸载澜岫穿透客户端.lnk",
               "uninstall_text": "卸载澜岫穿透客户端",
               "files": ["quor_client.exe", "quor_client_lib.dll", "quor_client_VokraGUI.dll",
                         "quor_client_resources.dll", "quorClientTunnel.cfg"]},
}
OTHER = {"server": "client", "client": "server"}


def link_fields(path):
    """The fields lnkinfo shows of a shortcut file, by its own names ("Local path", ...)."""
    out = subprocess.run(["lnkinfo", path], capture_output=True, timeout=60).stdout.decode("utf-8", "replace")
    fields = {}
    for line in out.splitlines():
        if line.startswith("\t") and not line.startswith("\t\t") and ":" in line:
            key, value = line.strip().split(":", 1)
            fields[key.strip()] = value.strip()
    return fields


class Deploying(InstallerTestCase):
    def desktop(self):
        return r"C:\users\%s\Desktop" % os.environ.get("USER", "root")

    def links_of(self, edition):
        names = EDITIONS[edition]
        return [START_MENU + "\\" + names["link"], START_MENU + "\\" + names["uninstall"],
                self.desktop() + "\\" + names["link"]]

    def silent(self, *args, exe=harness.SETUP_EXE):
        """A silent run, its whole exit code."""
        self.start("/S", *args, exe=exe)
        return self.wait_exit()

    def read_log(self):
        with open(self.file(self.log_file), encoding="utf-8") as f:
            return f.read()

    def assert_installed(self, edition, folder=DEFAULT_DIR):
        names, other = EDITIONS[edition], EDITIONS[OTHER[edition]]
        program = folder + "\\" + names["program"]
        self.assertEqual(self.reg(APP_PATHS + "\\" + names["program"]), program)
        self.assertEqual(self.reg(APP_PATHS + "\\" + names["program"], "Version"), "4.1.1")
        self.assertIsNone(self.reg(APP_PATHS + "\\" + other["program"]), "the other edition's key is gone")
        self.assertEqual(self.reg(UNINSTALL_KEY, "DisplayIcon"), program)
        for name in {e.filename for e in payload_entries()} - set(other["files"]):
            self.assertTrue(self.exists(folder + "\\" + name), name)
        for name in other["files"]:
            self.assertFalse(self.exists(folder + "\\" + name), name)
        with open(self.file(folder + r"\version.txt"), "rb") as f:
            self.assertEqual(f.read(), b"411")
        self.assertIn("QUOR-RDS=" + edition.capitalize(), self.settings_file())
        for link in self.links_of(OTHER[edition]):
            self.assertFalse(self.exists(link), "the other edition's link is gone: " + link)
        # Every link starts its target in the installation folder, with the edition's icon.
        targets = [program, folder + r"\uninst.exe", program]
        descriptions = ["澜岫穿透", names["uninstall_text"], "澜岫穿透"]
        for link, target, description in zip(self.links_of(edition), targets, descriptions):
            fields = link_fields(self.file(link))
            self.assertEqual(fields.get("Local path"), target, link)
            self.assertEqual(fields.get("Working directory"), folder, link)
            self.assertEqual(fields.get("Icon location"), program, link)
            self.assertEqual(fields.get("Icon index"), "0", link)
            self.assertEqual(fields.get("Description"), description, link)

    def test_the_edition_by_switch_and_a_switch_of_edition_in_place(self):
        # (arguments, the edition installed afterwards); each run over the one before.
        for args, edition in ((("/EDITION=client",), "client"),
                              (("/EDITION=SERVER",), "server"),   # the value in any letter case
                              ((), "server"),                    # remembered: a repair of the same version
                              (("/EDITION=Client",), "client")):
            with self.subTest(args=args):
                self.assertEqual(self.silent(*args), 0, self.read_log())
                self.assert_installed(edition)
        self.assertIn("removed the other edition's key", self.read_log())

    def test_an_edition_switch_stops_the_other_edition_s_running_program(self):
        self.assertEqual(self.silent(), 0)
        program = self.file(DEFAULT_DIR + r"\quor_server.exe")
        harness.wait_for(lambda: self.prefix.processes_named("quor_server.exe"), 30, what="the started Server")
        self.assertEqual(self.silent("/EDITION=client"), 0, self.read_log())
        self.assertFalse(os.path.exists(program))
        self.assert_installed("client")

    def test_an_unknown_edition_is_refused_before_anything_is_written(self):
        for value in ("desktop", "", "server,client"):
            with self.subTest(value=value):
                self.assertEqual(self.silent("/EDITION=" + value), 1)
                self.assertIn("names no edition", self.read_log())
                self.assertFalse(self.exists(DEFAULT_DIR))
                self.assertIsNone(self.settings_file())
                self.assertIsNone(self.reg(UNINSTALL_KEY, "DisplayName"))

    def test_a_newer_version_installed_is_left_as_it_is(self):
        self.assertEqual(self.silent(), 0)
        marker = self.file(DEFAULT_DIR + r"\version.txt")
        os.remove(marker)  # a run that changed anything would write it again
        # (where the newer version stands, the text)
        for key, value in ((UNINSTALL_KEY, "DisplayVersion"), (APP_PATHS + r"\quor_client.exe", "Version")):
            with self.subTest(value):
                self.reg_add(key, value, "4.10.0")
                self.assertEqual(self.silent("/EDITION=client"), 1638)
                self.assertIn("installed version: 4.10.0", self.read_log())
                self.assertFalse(os.path.exists(marker), "nothing changed")
                self.assertTrue(self.exists(DEFAULT_DIR + r"\quor_server.exe"))
                self.assertEqual(self.reg(APP_PATHS + r"\quor_server.exe"), DEFAULT_DIR + r"\quor_server.exe")
                self.reg_add(key, value, "4.1.1")
        self.assertEqual(self.silent(), 0, "the same version installs again")
        self.assertTrue(os.path.exists(marker))

    def test_the_wizard_says_so_when_a_newer_version_is_installed(self):
        self.reg_add(UNINSTALL_KEY, "DisplayVersion", "9.0.0")
        self.start_wizard()
        popup = harness.wait_for(lambda: a11y.tree(self.prefix, self.display, "VELDGUIFoundation"), 60,
                                 what="the popup", interval=1.0)
        self.assertTrue(any("9.0.0" in e.name and "4.1.1" in e.name for e in popup), [e.name for e in popup])
        self.assertFalse(self.exists(DEFAULT_DIR), "nothing prepared")
        rect = harness.probe(self.prefix, "rect", "VELDGUIFoundation", self.display)
        harness.click_screen(self.display, int(rect[0]) + 165, int(rect[1]) + 120)  # "确 定"
        self.assertEqual(self.wait_exit(), 1638)
        self.assertIsNone(self.reg(APP_PATHS + r"\quor_server.exe"))
        self.assertNotIn("QUOR-RDS=", self.settings_file(), "no edition remembered")

    def test_a_passive_run_over_a_newer_version_tells_it_and_ends_by_itself(self):
        self.reg_add(UNINSTALL_KEY, "DisplayVersion", "9.0.0")
        watch = self.when_the_popup_shows("VELDGUIFoundation")
        self.start("/PASSIVE")
        self.assertEqual(self.wait_exit(60), 1638)  # no click
        popup = watch.elements()
        self.assertIsNotNone(popup, "the popup said so")
        self.assertTrue(any("9.0.0" in e.name for e in popup), [e.name for e in popup])
        self.assertFalse(self.exists(DEFAULT_DIR))

    def test_the_wizard_preselects_the_edition_asked_for(self):
        window = self.start_wizard("/EDITION=client")
        self.wait_prepared()
        self.wait_pixel(366, 332, BLUE)  # the install button is on with no click on an option
        client = a11y.named(a11y.tree(self.prefix, self.display, "UIMainFrame"), "安装客户端")
        self.assertTrue(client.state & a11y.STATE_CHECKED)
        window.click(*INSTALL_BUTTON)
        self.assertEqual(self.wait_exit(), 0)
        self.assert_installed("client")

    def test_escape_leaves_the_wizard_as_cancelled(self):
        window = self.start_wizard()
        self.wait_prepared()
        a11y.give_keyboard(window)
        window.key("Escape")
        self.assertEqual(self.wait_exit(60), 1602)
        self.assertFalse(self.exists(DEFAULT_DIR), "the prepared folder goes")

    def test_a_passive_installation_asks_nothing(self):
        self.start("/PASSIVE", "/EDITION=client", r"/D=C:\Deploy")
        self.assertEqual(self.wait_exit(), 0, self.read_log())
        self.assert_installed("client", r"C:\Deploy\QUOR-RDS")
        self.assertFalse(self.exists(DEFAULT_DIR), "nothing prepared beforehand")
        self.assertIn("passive", self.read_log())

    def when_the_popup_shows(self, window_class):
        """The tree of the window at the moment the popup appears (read from now on)."""
        watch = a11y.TreeWhen(self.prefix, self.display, window_class, "VELDGUIFoundation")
        self.addCleanup(watch.close)
        return watch

    def test_a_passive_failure_shows_the_installing_page_and_a_popup_which_closes_itself(self):
        corrupt = harness.required_file("QUOR_SETUP_CORRUPT_EXE")
        watch = self.when_the_popup_shows("UIMainFrame")
        self.start("/PASSIVE", exe=corrupt)
        self.assertEqual(self.wait_exit(60), 1)  # no click
        elements = watch.elements()
        self.assertIsNotNone(elements, "the failure popup was shown over the wizard")
        roles = {e.role for e in elements}
        # Behind it the wizard showed its installing page only: the progress, no choice.
        self.assertIn(a11y.ROLE_PROGRESS_BAR, roles, elements)
        self.assertNotIn(a11y.ROLE_RADIO_BUTTON, roles, "no edition to choose")
        self.assertIsNone(a11y.named(elements, "立即安装"))
        self.assertIn("the installation failed", self.read_log())
        self.assertIsNone(self.reg(UNINSTALL_KEY, "DisplayName"))

    def test_a_second_passive_run_ends_with_1618(self):
        self.start_wizard()
        self.wait_prepared()
        running = self.installer
        self.start("/PASSIVE")
        self.assertEqual(self.wait_exit(), 1618)
        self.assertTrue(running.running())
        running.kill()


if __name__ == "__main__":
    unittest.main()
