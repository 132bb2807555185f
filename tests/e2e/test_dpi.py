"""The wizard and the failure popup at display scales 1.25, 1.5 and 2 (LogPixels 120, 144, 192):
both windows take their scaled sizes, page 1 is drawn at its scaled places, text grows with the
scale, and real clicks at the scaled places reach the controls."""
import os
import subprocess
import tempfile
import unittest

import harness
from e2e_case import ACCEPT_BOX, CLOSE_BUTTON, InstallerTestCase, SERVER_OPTION, TITLES

POPUP_HOST = os.environ.get("QUOR_POPUP_HOST_EXE")
DISPLAY_KEYS = (r"HKCU\Control Panel\Desktop",
                r"HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts")
MAIN_SIZES = {96: (670, 420), 120: (838, 525), 144: (1005, 630), 192: (1340, 840)}
POPUP_SIZES = {120: (413, 188), 144: (495, 225), 192: (660, 300)}
POPUP_OK = (165, 120)
DISABLED_GREY = (0xDD, 0xDD, 0xDD)
SELECTED_BLUE = (0x19, 0x66, 0xFE)
# "澜岫穿透软件安装": 16-pixel type from 236, 60 to 365, 90 at 96 DPI.
TITLE_AREA = (236, 60, 365, 90)


def near(p, q, tolerance=24):
    return all(abs(a - b) <= tolerance for a, b in zip(p, q))


def scaled(dpi, *values):
    """96-DPI coordinates as the kit scales them: rounded, halves upwards."""
    return tuple((v * dpi + 48) // 96 for v in values)


def within_one_pixel(size, expected):
    return all(abs(a - b) <= 1 for a, b in zip(size, expected))


class DisplayScaleCase(InstallerTestCase):
    def setUp(self):
        super().setUp()
        # The wizard at 2x is 1340 pixels wide: a screen of the size such a display has.
        self.display.close()
        self.display = harness.Display(1920, 1200)
        self.addCleanup(self.display.close)

    def end_wine(self):
        """Ends every program of the prefix and waits until its server is gone, so that the next
        program starts a server of its own."""
        for option in ("-k", "-w"):
            subprocess.run(["wineserver", option], env=self.prefix.env(), stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=60)

    def set_dpi(self, dpi):
        """The display's scale for every program started from now on: Wine reads LogPixels when
        its server starts."""
        self.end_wine()
        for key in DISPLAY_KEYS:
            self.prefix.reg_add(key, "LogPixels", str(dpi), "REG_DWORD")
        self.end_wine()

    def start_scaled_wizard(self, dpi):
        self.set_dpi(dpi)
        self.start()
        # Each start boots a Wine server of its own, which takes long on a busy machine.
        self.window = self.installer.wait_window(TITLES[self.locale], timeout=120)
        harness.wait_for(lambda: within_one_pixel(self.window.geometry()[2:], MAIN_SIZES[dpi]), 30,
                         what="the %dx%d wizard" % MAIN_SIZES[dpi])
        return self.window

    def title_ink_rows(self, dpi):
        """Rows of the page title that hold dark glyph pixels, once the page is painted."""
        left, top, right, bottom = scaled(dpi, *TITLE_AREA)

        def painted():
            shot = self.shot()
            white = scaled(dpi, 640, 300)
            if not near(shot.pixel(*white), (255, 255, 255), 4):
                return None
            rows = sum(1 for y in range(top, bottom)
                       if any(max(shot.pixel(x, y)) < 120 for x in range(left, right)))
            return rows or None
        return harness.wait_for(painted, 20, what="the page title at %d DPI" % dpi)

    def page_one_drawn(self, dpi):
        shot = self.shot()
        return shot if near(shot.pixel(*scaled(dpi, 366, 332)), DISABLED_GREY) else None


class ScaledWizard(DisplayScaleCase):
    def test_wizard_takes_its_scaled_size_and_draws_page_one_at_the_scaled_places(self):
        ink = {}
        for dpi in (96, 120, 144, 192):
            with self.subTest(dpi=dpi):
                window = self.start_scaled_wizard(dpi)
                self.assertTrue(within_one_pixel(window.geometry()[2:], MAIN_SIZES[dpi]), window.geometry())
                ink[dpi] = self.title_ink_rows(dpi)
                if dpi == 96:
                    self.installer.kill()
                    continue
                shot = harness.wait_for(lambda: self.page_one_drawn(dpi), 20, what="page 1 at %d DPI" % dpi)
                r, g, b = shot.pixel(*scaled(dpi, 100, 300))
                self.assertGreater(b, r + 40, "the brand column is blue")
                self.assertTrue(near(shot.pixel(*scaled(dpi, 366, 332)), DISABLED_GREY), "the install button is disabled")
                r, g, b = shot.pixel(*scaled(dpi, *ACCEPT_BOX))
                self.assertGreater(b, r + 30, "the accept box is selected")
                self.installer.kill()
        # A 16-pixel title is about 14 rows of ink at 1x; at each scale the glyphs grow with it.
        self.assertGreater(ink[120], ink[96])
        self.assertGreater(ink[144], ink[120])
        self.assertGreater(ink[192], ink[144])
        self.assertGreaterEqual(ink[192], 2 * ink[96] - 2)

    def test_a_click_at_the_scaled_place_of_the_server_option_selects_it(self):
        dpi = 144
        window = self.start_scaled_wizard(dpi)
        self.wait_prepared()
        harness.wait_for(lambda: self.page_one_drawn(dpi), 20, what="page 1")
        ring = scaled(dpi, 264, 142)
        self.assertFalse(near(self.pixel(*ring), SELECTED_BLUE, 40), "not selected yet")
        window.click(*scaled(dpi, *SERVER_OPTION))
        self.wait_pixel(*ring, SELECTED_BLUE, tolerance=40)
        # With an edition chosen the install button turns blue.
        self.wait_pixel(*scaled(dpi, 366, 332), (0x41, 0x90, 0xE4))


    def test_the_scaled_caption_band_drags_and_the_region_covers_the_scaled_window(self):
        dpi = 144
        window = self.start_scaled_wizard(dpi)
        self.wait_prepared()
        answer = harness.wait_for(lambda: harness.probe(self.prefix, "region", "UIMainFrame", self.display), 20,
                                  what="the probe", interval=1.0)
        self.assertIn(answer[0], ("SIMPLEREGION", "COMPLEXREGION"))
        self.assertEqual([int(v) for v in answer[1:]], [0, 0, 1005, 630])
        # y 50 lies in the 40-pixel band only once it is scaled (60 pixels).
        x0, y0, _, _ = window.geometry()
        window.drag(600, 50, 120, 60)
        harness.wait_for(lambda: window.geometry()[:2] == (x0 + 120, y0 + 60), 10, what="the move")
        x1, y1, _, _ = window.geometry()
        window.drag(*scaled(dpi, *CLOSE_BUTTON), -80, 40)
        self.assertEqual(window.geometry()[:2], (x1, y1), "the close button is no caption")
        self.assertTrue(self.installer.running())


class ScaledPopup(DisplayScaleCase):
    def test_popup_takes_its_owners_scale_and_its_button_its_scaled_place(self):
        for dpi in (120, 144, 192):
            with self.subTest(dpi=dpi):
                self.set_dpi(dpi)
                output = tempfile.TemporaryFile()
                self.addCleanup(output.close)
                host = subprocess.Popen(["wine", POPUP_HOST], env=self.prefix.env("zh", self.display),
                                        stdout=output, stderr=subprocess.DEVNULL)
                self.addCleanup(lambda: host.poll() is None and host.kill())
                rect = harness.wait_for(
                    lambda: harness.probe(self.prefix, "rect", "VELDGUIFoundation", self.display), 60,
                    what="the popup", interval=1.0)
                left, top, right, bottom = (int(v) for v in rect)
                self.assertTrue(within_one_pixel((right - left, bottom - top), POPUP_SIZES[dpi]), rect)
                popup = harness.wait_for(lambda: self.popup_on_screen(POPUP_SIZES[dpi]), 20,
                                         what="the popup on screen")

                def painted():
                    r, g, b = popup.screenshot().pixel(*scaled(dpi, 200, 16))
                    return b > r + 60  # the blue title bar
                harness.wait_for(painted, 20, what="the popup's first frame")
                popup.click(*scaled(dpi, *POPUP_OK))
                host.wait(60)
                output.seek(0)
                self.assertIn("result=1", output.read().decode())

    def popup_on_screen(self, size):
        for window in harness.visible_windows(self.display):
            try:
                geometry = window.geometry()
            except KeyError:  # the window went away between the search and the question
                continue
            if within_one_pixel(geometry[2:], size):
                return window
        return None


if __name__ == "__main__":
    unittest.main()
