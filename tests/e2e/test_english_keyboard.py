"""The wizard in English and with the keyboard habits of Windows, read through the MSAA probe:
a whole installation with keys only, Enter and Escape on the pages (the installing page too), the
names and the pictures of page 1, the newer-version message, and folders the installer refuses
(a missing drive, a folder the user may not write into, ...) told on their page and corrected
there."""
import os
import re
import time

import a11y
import harness
from e2e_case import APP_PATHS, DEFAULT_DIR, UNINSTALL_KEY, InstallerTestCase, payload_entries
from test_install import CLIENT_FILES

CJK = re.compile("[\u2e80-\u9fff\u3000-\u303f\uff00-\uffef]")
SKIN_IMAGES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "skin", "images")
# "btn.install.detail" at 96 DPI: its caption is drawn into its image, one image per language.
DETAIL_SWITCH = (220, 400, 92, 15)


def differing_pixels(shot, image, tolerance=8):
    """How many pixels of the image's first cell the window does not show at the switch's place."""
    x0, y0, width, height = DETAIL_SWITCH
    return sum(1 for y in range(height) for x in range(width)
               if any(abs(a - b) > tolerance for a, b in zip(shot.pixel(x0 + x, y0 + y), image.pixel(x, y))))


class EnglishWizard(InstallerTestCase):
    locale = "en"

    def focused(self, window_class="UIMainFrame"):
        return a11y.focused(self.prefix, self.display, window_class)

    def wait_focus(self, name, what):
        return harness.wait_for(lambda: self.focused() == name, 20, what=what)

    def tab_to(self, name, window, limit=14, key="Tab"):
        here = self.focused()
        for _ in range(limit):
            window.key(key)
            before = here
            here = harness.wait_for(lambda: (lambda f: f if f and f != before else None)(self.focused()), 10,
                                    what="%s to move the focus on from %s" % (key, before))
            if here == name:
                return
        self.fail("%s never reached %s (last: %s)" % (key, name, here))

    def tree(self, window_class="UIMainFrame"):
        return harness.wait_for(lambda: a11y.tree(self.prefix, self.display, window_class), 30,
                                what="the accessible tree")

    def open_wizard(self, *args):
        window = self.start_wizard(*args)
        self.wait_prepared()
        a11y.give_keyboard(window)
        self.wait_focus("Server", "the first option focused")
        return window

    def test_a_whole_installation_in_english_with_the_keyboard_only(self):
        window = self.open_wizard()
        elements = self.tree()
        names = [e.name for e in elements]
        print("page 1 names:", names)
        self.assertEqual(elements[0].name, "QUOR-RDS Installer")
        for expected in ("Minimize", "Close", "Install QUOR-RDS", "Server", "Client", "Install now", "I accept",
                         "the User Agreement", "Custom installation"):
            self.assertIn(expected, names)
        self.assertEqual([n for n in names if CJK.search(n)], [], "no Chinese name on page 1")
        # Nor does page 1 show Chinese words: the switch shows the English image's caption.
        english = harness.read_png(os.path.join(SKIN_IMAGES, "en", "btn.install.detail.png"))
        chinese = harness.read_png(os.path.join(SKIN_IMAGES, "btn.install.detail.png"))
        harness.wait_for(lambda: differing_pixels(window.screenshot(), english) == 0, 20,
                         what="the switch painted with its English caption")
        self.assertGreater(differing_pixels(window.screenshot(), chinese), 100)

        # Enter with no edition chosen: the default button is off, nothing happens.
        window.key("Return")
        self.assertTrue(self.installer.running())
        # Space on the option does what a click does: it chooses it; Enter does not un-choose it.
        window.key("space")
        harness.wait_for(lambda: a11y.named(self.tree(), "Server").state & a11y.STATE_CHECKED, 20,
                         what="Space to choose Server")
        watch = a11y.EventWatch(self.prefix, self.display, "UIMainFrame", 60, focus_events=1)
        window.key("Return")  # the focus is on the option: Enter presses "Install now"
        self.assertEqual(self.wait_exit(), 0)
        events = watch.events()
        focus = [(e.name, e.role) for kind, e in events if kind == "focus" and e]
        print("focus while installing:", focus)
        self.assertEqual(len(focus), 1, "one control gets the focus while installing")
        # The probe reads the element after the event, from another process, one property at a
        # time. The sample installation can end and close the window between those reads; then
        # nothing later can be read either, and what was not read yet comes back empty.
        window_gone = all(e is None for kind, e in events[[k for k, _ in events].index("focus") + 1:])
        name, role = focus[0]
        if not (window_gone and role == 0):
            self.assertEqual(role, a11y.ROLE_PROGRESS_BAR, "the focus goes to the progress bar")
        if not (window_gone and name == ""):
            self.assertEqual(name, "Installation progress")
        self.assertTrue(self.exists(DEFAULT_DIR + r"\quor_server.exe"))
        self.assertEqual(self.reg(APP_PATHS + r"\quor_server.exe"), DEFAULT_DIR + r"\quor_server.exe")
        self.assertIn("Language=en", self.settings_file())

    def test_lang_switch_overrides_the_locale_and_is_remembered(self):
        self.start("/LANG=zh_cn")
        self.window = self.installer.wait_window("澜岫穿透安装程序")
        self.wait_prepared()
        names = [e.name for e in self.tree()]
        self.assertIn("安装服务端", names)
        self.assertIn("Language=zh_cn", self.settings_file())

    def test_enter_and_escape_on_the_agreement_page(self):
        window = self.open_wizard()
        self.tab_to("the User Agreement", window)
        window.key("Return")  # a link-like button takes Enter itself
        self.wait_focus("User Agreement and Privacy Policy", "the agreement page")
        agreement = a11y.named(self.tree(), "User Agreement and Privacy Policy")
        self.assertTrue(agreement.value.strip().startswith("User Service Agreement and Privacy Policy"),
                        agreement.value[:60])
        window.key("Return")  # the default button there: "Back"
        harness.wait_for(lambda: a11y.named(self.tree(), "Install QUOR-RDS"), 20, what="Back to the start page")
        window.key("Escape")  # as the close button: the wizard ends, its prepared folder goes
        self.assertEqual(self.wait_exit(60), 1602)
        self.assertFalse(self.exists(DEFAULT_DIR))

    def test_enter_continues_and_escape_quits_on_the_existing_installation_page(self):
        folder = self.prepare_existing_installation()
        window = self.start_wizard()
        harness.wait_for(lambda: self.focused() == "Continue", 60, what="the existing installation page")
        self.assertIsNotNone(a11y.named(self.tree(), "QUOR-RDS is installed. Click 'Continue' to install it again."))
        a11y.give_keyboard(window)
        self.tab_to("Quit", window)
        window.key("Escape")
        self.assertEqual(self.wait_exit(60), 1602)
        self.assertTrue(self.exists(folder), "quitting leaves an existing installation alone")

        self.start_wizard()
        harness.wait_for(lambda: self.focused() == "Continue", 60, what="the existing installation page again")
        a11y.give_keyboard(self.window)
        self.window.key("Return")
        self.assertEqual(self.wait_exit(), 0)
        self.assertTrue(self.exists(folder + r"\quor_server.exe"), "Enter pressed 'Continue'")

    def open_custom_panel(self):
        window = self.open_wizard()
        window.key("space")  # Server
        self.tab_to("Custom installation", window)
        window.key("Return")
        self.wait_focus("Install to", "the folder's edit focused on the custom panel")
        return window

    def refuse_and_correct(self, window, folder, reason, corrected=r"C:\Apps\QUOR-RDS"):
        """Enter with the folder typed: the popup tells the reason, nothing moves; after its OK the
        edit has the focus with its text selected, so that what is typed replaces it; the
        corrected folder installs."""
        window.key("ctrl+a")
        window.type(folder)
        harness.wait_for(lambda: a11y.named(self.tree(), "Install to").value == folder, 10, what="the folder typed")
        window.key("Return")  # Enter in the edit: "Install now"
        message = harness.wait_for(
            lambda: a11y.named(a11y.tree(self.prefix, self.display, "VELDGUIFoundation") or [],
                               "Cannot use this folder: " + reason), 30, what="the refusal of " + folder)
        print("popup message:", message.name)
        popup = harness.wait_for(lambda: harness.find_window(self.display, name="Notice"), 20, what="the popup window")
        self.assertTrue(self.installer.running())
        self.assertTrue(self.holds_payload(DEFAULT_DIR), "nothing was moved")
        a11y.give_keyboard(popup)
        popup.key("Return")
        self.wait_focus("Install to", "the folder's edit focused again")
        a11y.give_keyboard(window)
        window.type(corrected)
        harness.wait_for(lambda: a11y.named(self.tree(), "Install to").value == corrected, 10,
                         what="the corrected folder replacing the selected text")
        window.key("Return")
        self.assertEqual(self.wait_exit(), 0)
        self.assertTrue(self.exists(corrected + r"\quor_server.exe"))
        self.assertFalse(self.exists(DEFAULT_DIR), "the prepared files were moved to the corrected folder")

    def test_a_refused_folder_is_told_on_its_page_and_corrected_there(self):
        window = self.open_custom_panel()
        # Reached by Tab (away and back, several times), typing always lands in the edit.
        for round_ in range(3):
            self.tab_to("Browse...", window)
            self.tab_to("Install to", window, key="shift+Tab")
            window.type("x")
            harness.wait_for(lambda: a11y.named(self.tree(), "Install to").value == "x", 10,
                             what="round %d: the typed text in the edit" % round_)
        self.refuse_and_correct(window, r"Q:\nowhere", "the drive does not exist.")

    def test_a_folder_that_cannot_be_written_to_is_refused_on_its_page(self):
        if os.geteuid() == 0:
            self.skipTest("Wine run as root writes into any folder: run through scripts/test.sh")
        locked = self.file(r"C:\Locked")
        os.makedirs(locked)
        os.chmod(locked, 0o555)  # the test user's own folder, which it may not write into
        self.addCleanup(os.chmod, locked, 0o755)
        window = self.open_custom_panel()
        self.refuse_and_correct(window, r"C:\Locked\QUOR-RDS", "it cannot be written to.")
        self.assertEqual(os.listdir(locked), [], "nothing was made in the refused folder")

    def test_enter_and_escape_do_nothing_while_installing(self):
        # The installing page lasts well under a second: the keys go in one burst with the Enter
        # that starts the installation, which shows that page before it reads the next key (the
        # log tells that an Escape came then). The large payload is still being prepared then,
        # which the installation waits for.
        large = payload_entries(harness.required_file("QUOR_PAYLOAD_LARGE_ZIP"))
        window = self.start_wizard(exe=harness.required_file("QUOR_SETUP_LARGE_EXE"))
        a11y.give_keyboard(window)
        self.wait_focus("Server", "the first option focused")
        window.key("space")
        harness.wait_for(lambda: a11y.named(self.tree(), "Server").state & a11y.STATE_CHECKED, 20,
                         what="Space to choose Server")
        pressed = time.monotonic()
        window.key("Return", "Escape", "Return", "Escape")
        self.assertEqual(self.wait_exit(300), 0, "the installation went on to its end, not cancelled")
        print("the installation ended %.2f s after the keys" % (time.monotonic() - pressed))
        with open(self.file(self.log_file), encoding="utf-8", errors="replace") as f:
            refused = f.read().count("close request ignored while the installer is writing")
        # The installation may end before the last keys come; the first Escape comes right after
        # the Enter that started it.
        print("Escapes refused while installing: %d of 2" % refused)
        self.assertGreaterEqual(refused, 1, "an Escape came while installing, and was refused")
        self.assertTrue(self.holds_payload(DEFAULT_DIR, [e for e in large if e.filename not in CLIENT_FILES]))
        self.assertEqual(self.reg(APP_PATHS + r"\quor_server.exe"), DEFAULT_DIR + r"\quor_server.exe")

    def test_a_newer_version_installed_is_told_in_english(self):
        self.reg_add(UNINSTALL_KEY, "DisplayVersion", "9.0.0")
        self.start_wizard()
        names = [e.name for e in harness.wait_for(
            lambda: a11y.tree(self.prefix, self.display, "VELDGUIFoundation"), 60, what="the popup", interval=1.0)]
        print("popup names:", names)
        self.assertIn("A newer version (9.0.0) is installed. This installer (4.1.1) leaves it unchanged.", names)
        self.assertEqual([n for n in names if CJK.search(n)], [], "no Chinese in the popup")
        popup = harness.wait_for(lambda: harness.find_window(self.display, name="Notice"), 20, what="the popup window")
        a11y.give_keyboard(popup)
        popup.key("Return")  # OK
        self.assertEqual(self.wait_exit(), 1638)
        self.assertFalse(self.exists(DEFAULT_DIR), "nothing prepared")

    def test_relative_folders_and_folders_below_a_file_are_refused_too(self):
        with open(self.file(r"C:\a-file.txt"), "w") as f:
            f.write("x")
        window = self.open_custom_panel()
        for folder, reason in ((r"Apps\QUOR-RDS", "it is not a full path."),
                               (r"C:\a-file.txt\QUOR-RDS", "a part of the path is a file.")):
            window.key("ctrl+a")
            window.type(folder)
            harness.wait_for(lambda: a11y.named(self.tree(), "Install to").value == folder, 10, what="typed")
            window.key("Return")
            harness.wait_for(
                lambda: a11y.named(a11y.tree(self.prefix, self.display, "VELDGUIFoundation") or [],
                                   "Cannot use this folder: " + reason), 30, what="the refusal of " + folder)
            popup = harness.wait_for(lambda: harness.find_window(self.display, name="Notice"), 20, what="popup")
            a11y.give_keyboard(popup)
            popup.key("Escape")  # Escape is the popup's OK
            self.wait_focus("Install to", "the edit again after " + folder)
            a11y.give_keyboard(window)
        self.assertTrue(self.holds_payload(DEFAULT_DIR))
        window.key("Escape")
        self.assertEqual(self.wait_exit(60), 1602)
