"""Base class of the end-to-end tests: a fresh prefix and a private display per test."""
import os
import unittest
import zipfile

import harness

TITLES = {"zh": "澜岫穿透安装程序", "en": "QUOR-RDS Installer"}
DEFAULT_DIR = r"C:\Program Files\QUOR-RDS"
APP_PATHS = r"HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths"
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\澜岫穿透"

# Client coordinates of the wizard's controls (670 x 420 window).
SERVER_OPTION = (300, 142)
CLIENT_OPTION = (300, 218)
INSTALL_BUTTON = (435, 332)
ACCEPT_BOX = (335, 373)
AGREEMENT_BUTTON = (475, 373)
DETAIL_BUTTON = (266, 407)
CLOSE_BUTTON = (641, 19)
PATH_EDIT = (410, 325)
BROWSE_BUTTON = (596, 325)
SMALL_INSTALL_BUTTON = (435, 364)
GOTO_INSTALL_BUTTON = (435, 332)
QUIT_LINK = (530, 338)
BACK_BUTTON = (435, 367)
AGREEMENT_BOX = (430, 185)

# Every run logs, unless the test asks for a log of its own: the log tells when the preparation has
# reported, which the files alone do not (the last of them is complete a moment before).
E2E_LOG = r"C:\quor-e2e.log"


def payload_entries(path=None):
    """The entries of the payload archive the installer under test carries."""
    path = path or os.environ.get("QUOR_PAYLOAD_ZIP")
    with zipfile.ZipFile(path) as archive:
        return archive.infolist()


class InstallerTestCase(unittest.TestCase):
    locale = "zh"

    def setUp(self):
        self.prefix = harness.Prefix()
        self.addCleanup(self.prefix.close)
        self.display = harness.Display()
        self.addCleanup(self.display.close)
        self.prefix.hold_desktop(self.display, self.locale)
        self.installer = None

    # --- starting and waiting -------------------------------------------------------------

    def start(self, *args, locale=None, exe=harness.SETUP_EXE):
        logs = [a[len("/LOG="):] for a in args if a.startswith("/LOG=")]
        if not any(a.startswith("/LOG") for a in args):
            args, logs = ("/LOG=" + E2E_LOG,) + args, [E2E_LOG]
        self.log_file = logs[0] if logs else None
        # The test may have made a new prefix or display, or ended the prefix's programs.
        self.prefix.hold_desktop(self.display, locale or self.locale)
        self.installer = harness.Installer(self.prefix, self.display, args, locale or self.locale, exe)
        self.addCleanup(self.installer.kill)
        return self.installer

    def start_wizard(self, *args, locale=None, exe=harness.SETUP_EXE):
        """Starts the installer and waits until its window shows the given page's content."""
        self.start(*args, locale=locale, exe=exe)
        try:
            self.window = self.installer.wait_window(TITLES[locale or self.locale])
        except harness.TimeoutError_ as e:
            raise harness.TimeoutError_("%s; its log: %r" % (e, self.log_text())) from None
        harness.wait_for(lambda: self.window.geometry()[2:] == (670, 420), 30, what="the 670x420 wizard")
        return self.window

    def wait_prepared(self, folder=DEFAULT_DIR, timeout=120):
        """Waits until every payload file is in the folder with its full size and the preparation
        has reported (the close button is on again)."""
        harness.wait_for(lambda: self.holds_payload(folder) and self.reported(), timeout,
                         what="the prepared folder")

    def reported(self):
        if not self.log_file:
            return True
        path = self.file(self.log_file)
        if not os.path.exists(path):
            return False
        with open(path, encoding="utf-8", errors="replace") as f:
            return "proposed folder" in f.read()

    def log_text(self):
        """The installer's log so far, or None."""
        path = self.log_file and self.file(self.log_file)
        if not path or not os.path.exists(path):
            return None
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()[-3000:]

    def holds_payload(self, folder, entries=None):
        for entry in entries or payload_entries():
            path = self.file(folder + "\\" + entry.filename)
            if not os.path.exists(path) or os.path.getsize(path) != entry.file_size:
                return False
        return True

    # --- pixels ---------------------------------------------------------------------------

    def shot(self):
        return self.window.screenshot()

    def pixel(self, x, y):
        return self.shot().pixel(x, y)

    def pixel_is(self, x, y, predicate):
        return predicate(self.pixel(x, y))

    def wait_pixel(self, x, y, colour, tolerance=24, timeout=20):
        def near():
            p = self.pixel(x, y)
            return all(abs(a - b) <= tolerance for a, b in zip(p, colour))
        return harness.wait_for(near, timeout, what="pixel %d,%d to be %s" % (x, y, colour))

    # --- system state ---------------------------------------------------------------------

    def reg(self, key, value=None):
        # The installer is a 32-bit program: its values live in the 32-bit view.
        args = ["reg", "query", key, "/reg:32"] + (["/v", value] if value else ["/ve"])
        # reg.exe writes in the console code page: 936 under the Chinese locale, which holds every
        # character the installer writes.
        out = self.prefix.run(args, locale="zh").stdout.decode("gbk", "replace")
        for line in out.splitlines():
            fields = [f.strip() for f in line.strip().split("    ") if f.strip()]
            if len(fields) >= 2 and fields[1].startswith("REG_"):
                return fields[2] if len(fields) > 2 else ""
        return None

    def reg_add(self, key, value, data):
        args = ["reg", "add", key, "/reg:32", "/t", "REG_SZ", "/d", data, "/f"] + (["/v", value] if value else ["/ve"])
        self.prefix.run(args, locale="zh")

    def prepare_existing_installation(self, folder=r"C:\Tools\QUOR-RDS"):
        """A Server installation in the folder, registered and remembered as the product does."""
        os.makedirs(self.file(folder), exist_ok=True)
        self.reg_add(APP_PATHS + r"\quor_server.exe", None, folder + r"\quor_server.exe")
        appdata = self.prefix.drive_c("users", os.environ.get("USER", "root"), "AppData", "Roaming", "QUOR-RDS")
        os.makedirs(appdata, exist_ok=True)
        with open(os.path.join(appdata, "config.ini"), "w") as f:
            f.write("[Settings]\r\nQUOR-RDS=Server\r\n")
        return folder

    def file(self, windows_path):
        return self.prefix.unix_path(windows_path)

    def exists(self, windows_path):
        return os.path.exists(self.file(windows_path))

    def settings_file(self):
        """The settings file's text, or None when there is none."""
        path = self.prefix.drive_c("users", os.environ.get("USER", "root"), "AppData", "Roaming",
                                   "QUOR-RDS", "config.ini")
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def wait_exit(self, timeout=120):
        return self.installer.wait_exit(timeout)
