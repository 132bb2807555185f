"""/?: the switches and the exit codes in a message box; the installer then ends with 0 and does
nothing else, whatever else the command line asks for."""
import os
import subprocess
import unittest

import harness
from e2e_case import DEFAULT_DIR, TITLES, UNINSTALL_KEY, InstallerTestCase

MESSAGE_BOX = "#32770"


class Help(InstallerTestCase):
    def help_texts(self, locale):
        """The texts of the message box's controls once it shows the help."""
        def texts():
            result = self.prefix.run([harness.PROBE_EXE, "texts", MESSAGE_BOX], locale=locale,
                                     display=self.display)
            text = result.stdout.decode("utf-8", "replace")
            return text if result.returncode == 0 and "/D=" in text else None
        return harness.wait_for(texts, 60, what="the help message box")

    def wait_box_shown(self, locale):
        """The box's window once it is on the screen: the probe finds it before it is mapped, and
        only a mapped window gets the keys."""
        return harness.wait_for(lambda: harness.find_window(self.display, TITLES[locale]), 30,
                                what="the help box %r on the screen" % TITLES[locale])

    def close_with_enter(self, locale):
        """Presses Return until the installer has ended: a key pressed before Wine has given the
        new box the keyboard focus goes nowhere, so one press would wait for luck."""
        self.wait_box_shown(locale)

        def pressed_and_ended():
            harness.key_screen(self.display, "Return")
            try:
                self.installer.wait_exit(1)
                return True
            except subprocess.TimeoutExpired:
                return False
        harness.wait_for(pressed_and_ended, 30, what="the message box to close on Return")

    def test_help_in_chinese_lists_switches_and_exit_codes(self):
        self.start("/S", "/?", locale="zh")
        text = self.help_texts("zh")
        for item in ("/S", "/D=", "/?", "退出代码", "\n0\t", "\n1\t"):
            self.assertIn(item, text.replace("\\n", "\n"))
        self.assertEqual(TITLES["zh"], "澜岫穿透安装程序")
        self.wait_box_shown("zh")  # titled like the wizard
        self.close_with_enter("zh")
        self.assertEqual(self.wait_exit(60), 0)
        self.assertFalse(self.exists(DEFAULT_DIR), "nothing prepared or installed")
        self.assertIsNone(self.reg(UNINSTALL_KEY, "DisplayName"), "nothing registered")

    def test_help_in_english(self):
        self.start("/?", locale="en")
        text = self.help_texts("en").replace("\\n", "\n")
        self.assertIn("Exit codes", text)
        self.assertIn("/D=", text)
        self.close_with_enter("en")
        self.assertEqual(self.wait_exit(60), 0)


if __name__ == "__main__":
    unittest.main()
