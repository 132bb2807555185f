"""The wizard on screen: its first page, dragging, the round region, the icon, the title by locale, the
settings written at start, the folder dialog, and the agreement page."""
import os
import struct
import subprocess
import unittest

import harness
from e2e_case import (ACCEPT_BOX, AGREEMENT_BOX, AGREEMENT_BUTTON, BACK_BUTTON, BROWSE_BUTTON, CLOSE_BUTTON,
                      DETAIL_BUTTON, INSTALL_BUTTON, InstallerTestCase, TITLES)

BLUE_BUTTON = (0x41, 0x90, 0xE4)
DISABLED_GREY = (0xDD, 0xDD, 0xDD)


def near(p, q, tolerance=24):
    return all(abs(a - b) <= tolerance for a, b in zip(p, q))


def window_icons(display, window):
    """{width: [ARGB, ...]} of the square images in the window's _NET_WM_ICON, or None."""
    out = subprocess.run(["xprop", "-notype", "-id", window.id, "32c", "_NET_WM_ICON"], capture_output=True,
                         text=True, env=dict(os.environ, DISPLAY=display.name)).stdout
    if "=" not in out:
        return None
    values = [int(v) for v in out.split("=", 1)[1].replace(",", " ").split()]
    images = {}
    while len(values) >= 2:
        w, h = values[0], values[1]
        if w == h:
            images[w] = values[2:2 + w * h]
        values = values[2 + w * h:]
    return images


def icon_file_images(path):
    """{width: [ARGB, ...]} of the 32-bit images of an .ico file, top row first."""
    with open(path, "rb") as f:
        data = f.read()
    images = {}
    for i in range(struct.unpack_from("<H", data, 4)[0]):
        width, _, _, _, _, bits, _, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        width = width or 256
        if bits != 32 or data[offset:offset + 4] != b"\x28\x00\x00\x00":
            continue
        rows = [data[offset + 40 + y * width * 4:offset + 40 + (y + 1) * width * 4] for y in range(width)]
        images[width] = [struct.unpack_from("<I", row, x * 4)[0] for row in reversed(rows) for x in range(width)]
    return images


def glyph_cells(image, x, y, size, count):
    """The pixel blocks of `count` characters of `size` pixels drawn from x, y."""
    return [tuple(tuple(image.pixel(x + i * size + dx, y + dy)) for dy in range(size) for dx in range(size))
            for i in range(count)]


class FirstPage(InstallerTestCase):
    def test_page_one_is_drawn_where_the_layout_puts_it(self):
        self.start_wizard()
        self.wait_prepared()
        shot = self.shot()
        # The brand column: blue artwork on the left 200 pixels, white to the right of it.
        r, g, b = shot.pixel(100, 300)
        self.assertGreater(b, r + 40, "the brand column is blue")
        self.assertTrue(near(shot.pixel(640, 300), (255, 255, 255)), "the right part is white")
        # "installbtn" (360,310)-(510,354) is disabled until an edition is chosen.
        self.assertTrue(near(shot.pixel(366, 332), DISABLED_GREY), shot.pixel(366, 332))
        # The two edition options show their unselected radio ring: grey, white inside.
        for y in (142, 218):
            self.assertTrue(near(shot.pixel(264, y), (255, 255, 255), 40) or near(shot.pixel(264, y), (0xF5, 0xF6, 0xF7), 40))
            ring = [shot.pixel(x, y) for x in range(256, 272)]
            self.assertTrue(any(max(p) < 235 for p in ring), "a grey ring is drawn")
        # "checkbox.accept" is drawn 16 x 16 at 329,365, selected: blue.
        r, g, b = shot.pixel(*ACCEPT_BOX)
        self.assertGreater(b, r + 30, shot.pixel(*ACCEPT_BOX))

    def test_chinese_text_is_drawn_as_glyphs(self):
        self.start_wizard()
        # The page title "澜岫穿透软件安装" in 16-pixel type at 236, 60..90, once painted.
        def title_drawn():
            # Painted: the white page around the title (an unpainted window shows black), and
            # dark title pixels.
            shot = self.shot()
            if not near(shot.pixel(640, 300), (255, 255, 255), 4) or not near(shot.pixel(230, 62), (255, 255, 255), 4):
                return None
            area = [shot.pixel(x, y) for x in range(236, 236 + 128) for y in range(62, 88)]
            return shot if any(max(p) < 120 for p in area) else None
        shot = harness.wait_for(title_drawn, 20, what="the page title")
        cells = glyph_cells(shot, 236, 66, 16, 8)
        self.assertEqual(len(set(cells)), 8, "eight different glyphs, not eight equal boxes")

    def test_title_follows_the_locale_and_settings_are_seeded(self):
        for locale, language in (("zh", "zh_cn"), ("en", "en")):
            with self.subTest(locale=locale):
                self.start_wizard(locale=locale)
                self.assertIsNotNone(harness.find_window(self.display, TITLES[locale]))
                # Both are written while the window is created, the language first.
                settings = harness.wait_for(lambda: (s := self.settings_file()) and "PeerForward=" in s and s,
                                            10, what="the settings file")
                self.assertIn("Language=%s" % language, settings)
                self.assertIn("PeerForward=on", settings)
                self.installer.kill()
                self.prefix.run(["wineserver", "-k"])  # a clean start for the next locale

    def test_peer_forward_off_is_left_alone(self):
        folder = self.prefix.drive_c("users", os.environ.get("USER", "root"), "AppData", "Roaming", "QUOR-RDS")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "config.ini"), "w") as f:
            f.write("[Settings]\r\nPeerForward=off\r\n")
        window = self.start_wizard()
        # The window is created (and the peer setting looked at) before its icons are set.
        harness.wait_for(lambda: window_icons(self.display, window), 20, what="the window's icons")
        self.assertIn("Language=", self.settings_file())
        self.assertIn("PeerForward=off", self.settings_file())
        self.assertNotIn("PeerForward=on", self.settings_file())


class WindowManagement(InstallerTestCase):
    def test_caption_band_drags_the_window_and_buttons_stay_buttons(self):
        window = self.start_wizard()
        self.wait_prepared()
        x0, y0, _, _ = window.geometry()
        window.drag(400, 20, 120, 60, until=lambda: window.geometry()[:2] == (x0 + 120, y0 + 60))
        # A press on "closebtn" is not a drag; released elsewhere it is no click either. Input is
        # handled in order: once a second caption drag has moved the window, the press on the
        # button has been handled, and the window is where that drag alone puts it.
        x1, y1, _, _ = window.geometry()
        window.drag(*CLOSE_BUTTON, -80, 40)
        window.drag(400, 20, 30, 30, until=lambda: window.geometry()[:2] != (x1, y1))
        harness.wait_for(lambda: window.geometry()[:2] == (x1 + 30, y1 + 30), 10,
                         what="the window moved by the caption drag only")
        self.assertTrue(self.installer.running())

    def test_round_region_is_set(self):
        self.start_wizard()
        answer = harness.wait_for(lambda: harness.probe(self.prefix, "region", "UIMainFrame", self.display), 20,
                                  what="the probe", interval=1.0)
        # Wine may reduce a 2 x 2 rounded rectangle to a plain one; what matters is that the window
        # has its own region, of the window's size.
        self.assertIn(answer[0], ("SIMPLEREGION", "COMPLEXREGION"))
        self.assertEqual([int(v) for v in answer[1:]], [0, 0, 670, 420])

    def test_window_shows_the_program_icon_at_both_sizes(self):
        # What the desktop shows: the window's icons as Wine hands them to the X server.
        window = self.start_wizard()
        shown = harness.wait_for(lambda: window_icons(self.display, window), 20, what="the window's icons")
        expected = icon_file_images(harness.required_file("QUOR_SETUP_ICON"))
        for size in (32, 16):
            self.assertIn(size, shown)
            self.assertEqual(shown[size], expected[size], "the %d-pixel icon is the program's" % size)

class FolderDialog(InstallerTestCase):
    def shown_ids(self):
        return {w.id for w in harness.visible_windows(self.display)}

    def test_change_folder_opens_the_shell_dialog_each_time(self):
        # The dialog needs a COM apartment on the wizard's thread, which the wizard only takes
        # when the dialog opens: the second opening shows the apartment was given back whole.
        window = self.start_wizard()
        self.wait_prepared()
        window.click(*DETAIL_BUTTON)
        before = self.shown_ids()
        for _ in range(2):
            window.click(*BROWSE_BUTTON)
            harness.wait_for(lambda: self.shown_ids() - before, 20, what="the folder dialog")
            harness.key_screen(self.display, "Escape")  # to the dialog, which has the focus
            harness.wait_for(lambda: not self.shown_ids() - before, 20, what="the dialog closed")
        self.assertTrue(self.installer.running())


class AgreementPage(InstallerTestCase):
    def test_agreement_scrolls_with_wheel_and_scroll_bar_and_back_returns(self):
        window = self.start_wizard()
        self.wait_prepared()
        window.click(*AGREEMENT_BUTTON)
        # The agreement box: 406 x 260 at 230,55; its 10-pixel scroll bar at the right edge.
        self.wait_pixel(380, 367, BLUE_BUTTON)  # "backbtn" of the agreement page
        first = self.shot().crop(234, 58, 380, 240).rows
        window.wheel(*AGREEMENT_BOX, down=True, times=3)
        harness.wait_for(lambda: self.shot().crop(234, 58, 380, 240).rows != first, 10, what="wheel scrolling")
        after_wheel = self.shot().crop(234, 58, 380, 240).rows
        window.drag(629, 80, 0, 120,  # the thumb, dragged down the track
                    until=lambda: self.shot().crop(234, 58, 380, 240).rows != after_wheel)
        window.click(*BACK_BUTTON)
        harness.wait_for(lambda: near(self.pixel(366, 332), DISABLED_GREY), 10, what="page 1 again")


if __name__ == "__main__":
    unittest.main()
