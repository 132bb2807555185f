"""The wizard and the popup with the keyboard only: a whole installation, the focus cue, the popup's
OK button, and Alt+F4."""
import os
import subprocess
import tempfile
import unittest

import a11y
import harness
from e2e_case import APP_PATHS, DEFAULT_DIR, InstallerTestCase

BLUE = (0x41, 0x90, 0xE4)
CUE_COLOUR = (0, 0, 0)  # the wizard's text colour
POPUP_HOST = os.environ.get("QUOR_POPUP_HOST_EXE")


def near(p, q, tolerance=24):
    return all(abs(a - b) <= tolerance for a, b in zip(p, q))


class KeyboardOnly(InstallerTestCase):
    def focused(self, window_class="UIMainFrame"):
        return a11y.focused(self.prefix, self.display, window_class)

    def tab_to(self, name, window, limit=12):
        """Presses Tab until the control of that name has the focus, one press at a time."""
        here = self.focused()
        for _ in range(limit):
            window.key("Tab")
            before = here
            here = harness.wait_for(lambda: (lambda f: f if f and f != before else None)(self.focused()), 10,
                                    what="Tab to move the focus on from %s" % before)
            if here == name:
                return
        self.fail("Tab never reached %s (last: %s)" % (name, here))

    def test_a_whole_installation_with_the_keyboard_only(self):
        window = self.start_wizard()
        self.wait_prepared()
        a11y.give_keyboard(window)
        # The wizard opens with the focus on its first option; a round of Tab comes back to it.
        harness.wait_for(lambda: self.focused() == "安装服务端", 10, what="the first option focused")
        window.key("Tab")
        harness.wait_for(lambda: self.focused() == "安装客户端", 10, what="Tab to move on")
        self.tab_to("安装服务端", window)
        window.key("space")
        self.wait_pixel(366, 332, BLUE)  # "立即安装" enabled by the choice
        self.tab_to("立即安装", window)
        window.key("Return")
        self.assertEqual(self.wait_exit(), 0)
        self.assertTrue(self.exists(DEFAULT_DIR + r"\quor_server.exe"))
        self.assertFalse(self.exists(DEFAULT_DIR + r"\quor_client.exe"))
        with open(self.file(DEFAULT_DIR + r"\version.txt"), "rb") as f:
            self.assertEqual(f.read(), b"411")
        self.assertEqual(self.reg(APP_PATHS + r"\quor_server.exe"), DEFAULT_DIR + r"\quor_server.exe")
        self.assertIn("QUOR-RDS=Server", self.settings_file())

    def test_arrows_choose_the_other_edition(self):
        window = self.start_wizard()
        self.wait_prepared()
        a11y.give_keyboard(window)
        harness.wait_for(lambda: self.focused() == "安装服务端", 10, what="the first option focused")
        window.key("Down")
        harness.wait_for(lambda: self.focused() == "安装客户端", 10, what="the arrow to move")
        elements = harness.wait_for(lambda: a11y.tree(self.prefix, self.display, "UIMainFrame"), 20, what="the tree")
        self.assertTrue(a11y.named(elements, "安装客户端").state & a11y.STATE_CHECKED)
        self.assertFalse(a11y.named(elements, "安装服务端").state & a11y.STATE_CHECKED)
        window.key("Up")
        harness.wait_for(lambda: self.focused() == "安装服务端", 10, what="the arrow back")
        elements = a11y.tree(self.prefix, self.display, "UIMainFrame")
        self.assertTrue(a11y.named(elements, "安装服务端").state & a11y.STATE_CHECKED)
        self.assertFalse(a11y.named(elements, "安装客户端").state & a11y.STATE_CHECKED)

    def test_the_focus_cue_shows_only_after_a_key(self):
        window = self.start_wizard()
        self.wait_prepared()
        # "checkbox.install.server" is at 256,130-356,154; its cue is a two-pixel frame one pixel
        # outside.
        edges = [(253, 142), (254, 142)]
        for edge in edges:
            self.assertFalse(near(self.pixel(*edge), CUE_COLOUR), "no cue before any key")
        a11y.give_keyboard(window)
        window.key("shift+Tab")  # to "关闭", and back
        harness.wait_for(lambda: self.focused() == "关闭", 10, what="Shift+Tab")
        window.key("Tab")
        harness.wait_for(lambda: self.focused() == "安装服务端", 10, what="Tab back")
        for edge in edges:
            self.wait_pixel(*edge, CUE_COLOUR, tolerance=8)
        self.assertFalse(near(self.pixel(255, 142), CUE_COLOUR), "a gap between the cue and the control")

    def test_the_existing_installation_page_opens_on_continue_and_enter_on_the_link_quits(self):
        folder = self.prepare_existing_installation()
        window = self.start_wizard()
        self.wait_pixel(366, 332, BLUE)  # page 2: "继续安装"
        a11y.give_keyboard(window)
        harness.wait_for(lambda: self.focused() == "继续安装", 10, what="the page's first control focused")
        self.tab_to("退出安装", window)
        window.key("Return")
        self.assertEqual(self.wait_exit(60), 1602)
        self.assertTrue(self.exists(folder), "quitting leaves an existing installation alone")

    def test_alt_f4_reaches_the_close_handling(self):
        window = self.start_wizard()
        self.wait_prepared()
        a11y.give_keyboard(window)
        window.key("alt+F4")
        self.assertEqual(self.wait_exit(60), 1602)


class PopupKeyboard(InstallerTestCase):
    def test_the_popup_opens_with_ok_focused_and_enter_closes_it(self):
        output = tempfile.TemporaryFile()
        self.addCleanup(output.close)
        host = subprocess.Popen(["wine", POPUP_HOST], env=self.prefix.env("zh", self.display), stdout=output,
                                stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: host.poll() is None and host.kill())
        name = harness.wait_for(lambda: a11y.focused(self.prefix, self.display, "VELDGUIFoundation"), 60,
                                what="the popup's focus", interval=1.0)
        self.assertEqual(name, "确 定")
        elements = a11y.tree(self.prefix, self.display, "VELDGUIFoundation")
        self.assertEqual(elements[0].name, "温馨提示")
        self.assertIsNotNone(a11y.named(elements, "安装失败，拷贝文件错误!"))
        popup = harness.wait_for(lambda: next((w for w in harness.visible_windows(self.display)
                                               if w.geometry()[2:] == (330, 150)), None), 20, what="the popup")
        a11y.give_keyboard(popup)
        popup.key("Return")
        host.wait(60)
        output.seek(0)
        self.assertIn("result=1", output.read().decode())

    def test_escape_on_the_popup_is_its_ok_and_the_popup_is_a_dialog_named_by_its_title(self):
        output = tempfile.TemporaryFile()
        self.addCleanup(output.close)
        host = subprocess.Popen(["wine", POPUP_HOST, "en"], env=self.prefix.env("en", self.display), stdout=output,
                                stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: host.poll() is None and host.kill())
        name = harness.wait_for(lambda: a11y.focused(self.prefix, self.display, "VELDGUIFoundation"), 60,
                                what="the popup's focus", interval=1.0)
        self.assertEqual(name, "OK")
        elements = a11y.tree(self.prefix, self.display, "VELDGUIFoundation")
        self.assertEqual((elements[0].name, elements[0].role), ("Notice", a11y.ROLE_DIALOG))
        self.assertIsNotNone(a11y.named(elements, "Installation failed: the files could not be copied."))
        popup = harness.wait_for(lambda: harness.find_window(self.display, name="Notice"), 20,
                                 what="the popup's window text")
        a11y.give_keyboard(popup)
        popup.key("Escape")
        host.wait(60)
        output.seek(0)
        self.assertIn("result=1", output.read().decode())


if __name__ == "__main__":
    unittest.main()
