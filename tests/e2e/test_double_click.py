"""Double clicks on the wizard's page-switching buttons: the first click switches the page, and
the second press, which lands on whatever the new page has under the pointer, does nothing."""
import unittest

import harness
from e2e_case import AGREEMENT_BOX, AGREEMENT_BUTTON, DETAIL_BUTTON, InstallerTestCase

BLUE_BUTTON = (0x41, 0x90, 0xE4)  # "backbtn" of the agreement page, normal and hot
AWAY = (600, 250)                  # a point over nothing that reacts to the pointer


def near(p, q, tolerance=24):
    return all(abs(a - b) <= tolerance for a, b in zip(p, q))


class DoubleClick(InstallerTestCase):
    def double_click(self, x, y):
        """Two real presses at client x, y, close enough in time to make a double click."""
        self.window._xdo("mousemove", "--window", self.window.id, x, y)
        self.window._xdo("click", "--repeat", "2", "--delay", "80", "1")

    def test_agreement_button_opens_the_agreement_and_stays_there(self):
        self.start_wizard()
        self.wait_prepared()
        self.double_click(*AGREEMENT_BUTTON)
        self.wait_pixel(380, 367, BLUE_BUTTON)
        first = self.shot().crop(234, 58, 380, 240).rows
        # Input is handled in order: the agreement scrolls under the wheel only if the second
        # press left the wizard on the agreement page ("backbtn" lies under the pointer there).
        self.window.wheel(*AGREEMENT_BOX, down=True, times=3)

        def scrolled_agreement():
            shot = self.shot()
            return near(shot.pixel(380, 367), BLUE_BUTTON) and shot.crop(234, 58, 380, 240).rows != first
        harness.wait_for(scrolled_agreement, 20, what="the agreement page, scrolled")

    def test_detail_button_opens_the_custom_page_and_stays_there(self):
        self.start_wizard()
        self.wait_prepared()
        self.double_click(*DETAIL_BUTTON)
        # The custom page puts "btn.install.quick" (220,400 to 312,415) where "btn.install.detail"
        # was; the pointer over it makes it hot (blue). Moving away, after the double click, shows
        # its normal grey look, whose pixels at x 250 and 252 differ from the detail button's.
        self.window.move_mouse(*AWAY)

        def quick_button_normal():
            shot = self.shot()
            return near(shot.pixel(250, 407), (0xA8, 0xA8, 0xA8)) and near(shot.pixel(252, 407), (255, 255, 255))
        harness.wait_for(quick_button_normal, 20, what="the custom page's quick button, not hot")
        self.assertTrue(self.installer.running())


if __name__ == "__main__":
    unittest.main()
