"""The wizard as a screen reader reads it from another process: roles, names and states of its
controls, a default action that chooses an edition, and the events that come while Tab is pressed
and while the installation runs."""
import unittest

import a11y
import harness
from e2e_case import InstallerTestCase


class ScreenReader(InstallerTestCase):
    def read(self):
        return harness.wait_for(lambda: a11y.tree(self.prefix, self.display, "UIMainFrame"), 30,
                                what="the accessible tree", interval=0.5)

    def test_the_edition_option_is_a_radio_button_and_choosing_it_makes_install_available(self):
        self.start_wizard()
        self.wait_prepared()
        elements = self.read()
        self.assertEqual(elements[0].name, "澜岫穿透安装程序")
        server = a11y.named(elements, "安装服务端")
        self.assertEqual(server.role, a11y.ROLE_RADIO_BUTTON)
        self.assertEqual(server.action, "click")
        self.assertEqual(a11y.named(elements, "安装客户端").role, a11y.ROLE_RADIO_BUTTON)
        self.assertEqual(a11y.named(elements, "阅读并同意").role, a11y.ROLE_CHECK_BOX)
        install = a11y.named(elements, "立即安装")
        self.assertEqual(install.role, a11y.ROLE_PUSH_BUTTON)
        self.assertTrue(install.state & a11y.STATE_UNAVAILABLE)
        for name in ("最小化", "关闭", "自定义安装", "《用户协议与隐私政策》"):
            self.assertEqual(a11y.named(elements, name).role, a11y.ROLE_PUSH_BUTTON, name)
        # Screen places: the option lies where the wizard draws it (256,130-356,154 in the window).
        x, y, _, _ = self.window.geometry()
        self.assertEqual(server.place, (x + 256, y + 130, 100, 24))

        self.assertTrue(a11y.do_default_action(self.prefix, self.display, "UIMainFrame", "安装服务端"))
        harness.wait_for(lambda: not a11y.named(self.read(), "立即安装").state & a11y.STATE_UNAVAILABLE, 20,
                         what="the install button to become available")
        elements = self.read()
        self.assertTrue(a11y.named(elements, "安装服务端").state & a11y.STATE_CHECKED)
        self.assertTrue(a11y.named(elements, "安装服务端").state & a11y.STATE_FOCUSED)

    def test_focus_events_arrive_while_tab_is_pressed(self):
        window = self.start_wizard()
        self.wait_prepared()
        a11y.give_keyboard(window)
        watch = a11y.EventWatch(self.prefix, self.display, "UIMainFrame", 120, focus_events=3)
        for _ in range(3):
            window.key("Tab")
        # The window's own focus (its client area) may come too; the controls' order is what counts.
        focus = [e.name for kind, e in watch.events() if kind == "focus" and e and e.role != a11y.ROLE_CLIENT]
        # "立即安装" is still unavailable and is passed over.
        self.assertEqual(focus[:3], ["安装客户端", "阅读并同意", "《用户协议与隐私政策》"])

    def test_the_progress_is_announced_while_installing(self):
        window = self.start_wizard()
        self.wait_prepared()
        watch = a11y.EventWatch(self.prefix, self.display, "UIMainFrame", 170)  # ends with the window
        self.assertTrue(a11y.do_default_action(self.prefix, self.display, "UIMainFrame", "安装客户端"))
        harness.wait_for(lambda: not a11y.named(self.read(), "立即安装").state & a11y.STATE_UNAVAILABLE, 20,
                         what="the install button to become available")
        self.assertTrue(a11y.do_default_action(self.prefix, self.display, "UIMainFrame", "立即安装"))
        self.assertEqual(self.wait_exit(), 0)
        events = watch.events()
        kinds = {kind for kind, _ in events}
        self.assertIn("value", kinds)
        self.assertIn("state", kinds)
        self.assertTrue(self.exists(r"C:\Program Files\QUOR-RDS\quor_client.exe"))


if __name__ == "__main__":
    unittest.main()
