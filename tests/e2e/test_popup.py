"""The failure popup, opened on a worker thread over a real main window (popup_host.exe), and
closed with real input: its close codes, Escape as its OK, and the owner enabled again afterwards."""
import os
import subprocess
import tempfile
import unittest

import harness
from e2e_case import InstallerTestCase

POPUP_HOST = os.environ.get("QUOR_POPUP_HOST_EXE")
OK_BUTTON = (165, 120)     # "btnok" at 130,107-200,134
CLOSE_BUTTON = (314, 16)   # "btnclose" at 305,7-324,26
TITLE_BAND = (60, 16)
TITLE_BAND_RIGHT = (200, 16)  # far enough from TITLE_BAND that a press there is no double-click


class FailurePopup(InstallerTestCase):
    def open_popup(self):
        self.host_output = tempfile.TemporaryFile()
        self.addCleanup(self.host_output.close)
        self.host = subprocess.Popen(["wine", POPUP_HOST], env=self.prefix.env("zh", self.display),
                                     stdout=self.host_output, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: self.host.poll() is None and self.host.kill())
        rect = harness.wait_for(lambda: harness.probe(self.prefix, "rect", "VELDGUIFoundation", self.display), 60,
                                what="the popup", interval=1.0)
        left, top, right, bottom = (int(v) for v in rect)
        self.assertEqual((right - left, bottom - top), (330, 150))
        self.origin = (left, top)
        self.popup = harness.wait_for(lambda: self.popup_window(), 20, what="the popup on screen")
        return self.popup

    def popup_window(self):
        for window in harness.visible_windows(self.display):
            if window.geometry()[2:] == (330, 150):
                return window
        return None

    def outcome(self):
        self.host.wait(60)
        self.host_output.seek(0)
        return dict(item.split("=") for item in self.host_output.read().decode().split())

    def test_ok_gives_1_and_a_second_call_gives_2(self):
        popup = self.open_popup()
        def painted():
            shot = popup.screenshot()
            r, g, b = shot.pixel(200, 16)
            return shot if b > r + 60 else None  # the blue title bar
        shot = harness.wait_for(painted, 20, what="the popup's first frame")
        self.assertTrue(any(max(shot.pixel(x, y)) < 150 for x in range(40, 290) for y in range(60, 80)),
                        "the message is drawn")
        popup.click(*OK_BUTTON)
        self.assertEqual(self.outcome(), {"result": "1", "second": "2", "owner_enabled": "1"})

    def test_close_button_gives_2(self):
        self.open_popup().click(*CLOSE_BUTTON)
        self.assertEqual(self.outcome()["result"], "2")

    def test_escape_gives_1(self):
        # Escape is the message's OK, as in every Windows message box.
        popup = self.open_popup()
        popup.click(*TITLE_BAND)
        popup.key("Escape")
        result = self.outcome()
        self.assertEqual(result["result"], "1")
        self.assertEqual(result["owner_enabled"], "1")

    def test_system_close_after_a_drag_gives_0(self):
        popup = self.open_popup()
        x0, y0, _, _ = popup.geometry()
        popup.drag(*TITLE_BAND_RIGHT, 20, 20, until=lambda: popup.geometry()[:2] != (x0, y0))
        popup.key("alt+F4")
        result = self.outcome()
        self.assertEqual(result["result"], "0")
        self.assertEqual(result["owner_enabled"], "1")

    def test_title_band_drags_the_popup(self):
        popup = self.open_popup()
        x0, y0, _, _ = popup.geometry()
        popup.drag(*TITLE_BAND, 50, 30, until=lambda: popup.geometry()[:2] == (x0 + 50, y0 + 30))
        popup.click(*OK_BUTTON)
        self.assertEqual(self.outcome()["result"], "1")


if __name__ == "__main__":
    unittest.main()
