"""An installation is all or nothing: an update that fails (a file another program holds, a full
drive, a damaged installer, a registry entry or a shortcut that cannot be written) leaves the
installation folder, the registry and the shortcuts byte for byte as they were. Odd folders are
resolved as Windows resolves them. Killed runs are in test_killed_runs.py."""
import ntpath
import os
import shutil
import signal
import struct
import subprocess
import tempfile
import unittest

import a11y
import harness
from e2e_case import APP_PATHS, DEFAULT_DIR, GOTO_INSTALL_BUTTON, UNINSTALL_KEY, InstallerTestCase, payload_entries

START_MENU = r"C:\ProgramData\Microsoft\Windows\Start Menu\Programs\澜岫穿透"
LOG = r"C:\update.log"
STAGING, BACKUP = DEFAULT_DIR + ".quor-staging", DEFAULT_DIR + ".quor-backup"
JOURNAL = r"C:\ProgramData\QUOR-RDS.install-journal"
SETUP_NAME = os.path.basename(harness.SETUP_EXE)


def empty_folder(folder):
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        if os.path.isdir(path) and not os.path.islink(path):
            shutil.rmtree(path, ignore_errors=True)
        else:
            os.remove(path)


def unix_pids(prefix, image):
    """The Unix processes of the Windows program `image` in this prefix (the installer runs under
    the probe, whose own end would end it the Windows way)."""
    pids = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                command = f.read()
            with open("/proc/%s/environ" % pid, "rb") as f:
                environment = f.read().split(b"\0")
        except OSError:
            continue
        if image.encode() in command and ("WINEPREFIX=" + prefix.path).encode() in environment:
            pids.append(int(pid))
    return pids


def kill_9(prefix, image):
    """SIGKILL from Linux."""
    for pid in unix_pids(prefix, image):
        os.kill(pid, signal.SIGKILL)


def process_state(pid):
    """The state letter of /proc/PID/stat (T stopped, Z ended), or None when it is gone."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0]
    except OSError:
        return None


def signal_installer(prefix, installer, number):
    """Sends `number` to the installer's processes; their ids."""
    pids = unix_pids(prefix, installer.image)
    for pid in pids:
        try:
            os.kill(pid, number)
        except ProcessLookupError:
            pass
    return pids


class UpdateCase(InstallerTestCase):
    def desktop_link(self):
        return r"C:\users\%s\Desktop\澜岫穿透服务端.lnk" % os.environ.get("USER", "root")

    def file(self, windows_path):
        # Drive D:, where a test maps one, is a link in the prefix's dosdevices.
        if windows_path[:2].upper() == "D:":
            return os.path.join(self.prefix.path, "dosdevices", "d:", *[p for p in windows_path[3:].split("\\") if p])
        return super().file(windows_path)

    def read(self, windows_path):
        path = self.file(windows_path)
        if not os.path.exists(path):
            return ""
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def install_old_version(self, folder=DEFAULT_DIR):
        """An installation made by the installer, then marked so that every file, the version
        values and the shortcuts tell the old one from the new: the update's subject."""
        args = ["/S", "/LOG=" + LOG] + ([] if folder == DEFAULT_DIR else ["/D=" + folder.rsplit("\\", 1)[0]])
        self.assertEqual(self.prefix.run([harness.SETUP_EXE] + args, display=self.display).returncode, 0)
        for entry in payload_entries():
            # Appended, so that the programs stay programs.
            with open(self.file(folder + "\\" + entry.filename), "ab") as f:
                f.write(b" old " + entry.filename.encode())
        self.reg_add(APP_PATHS + r"\quor_server.exe", "Version", "4.0.0")
        self.reg_add(UNINSTALL_KEY, "DisplayVersion", "4.0.0")
        os.remove(self.file(LOG))
        # The program that installation started ends with the prefix's server: one still starting
        # would otherwise run from the backup an update makes and keep it from being removed.
        self.prefix.end_processes()

    def state(self, folder=DEFAULT_DIR):
        """Everything an installation is: the folder's files and sub-folders, the registry entries,
        the shortcuts."""
        files = {}
        for place in (folder, START_MENU, self.desktop_link()):
            root = self.file(place)
            if os.path.isfile(root):
                with open(root, "rb") as f:
                    files[place] = f.read()
            for base, folders, names in os.walk(root):
                for name in folders:
                    files[os.path.relpath(os.path.join(base, name), self.prefix.path)] = "a folder"
                # The stand-in programs log their own starts beside them: the product's doing (the
                # undo of a failed update starts the program it stopped), not the installer's.
                for name in (n for n in names if not n.endswith(".exe.log")):
                    with open(os.path.join(base, name), "rb") as f:
                        files[os.path.relpath(os.path.join(base, name), self.prefix.path)] = f.read()
        registry = [self.prefix.run(["reg", "query", key, "/s", "/reg:32"], locale="zh").stdout
                    for key in (APP_PATHS + r"\quor_server.exe", APP_PATHS + r"\quor_client.exe", UNINSTALL_KEY)]
        return files, registry

    def assert_as_before(self, before, folder=DEFAULT_DIR):
        files, registry = self.state(folder)
        self.assertEqual(sorted(files), sorted(before[0]))
        for name in files:
            self.assertEqual(files[name], before[0][name], name)
        self.assertEqual(registry, before[1])
        self.assertFalse(self.exists(folder + ".quor-staging"), "no staging left")
        self.assertFalse(self.exists(folder + ".quor-backup"), "no backup left")
        self.assertFalse(self.exists(JOURNAL), "no journal left")

    def assert_new_version(self, folder=DEFAULT_DIR):
        for entry in payload_entries():
            if entry.filename.startswith("quor_client") or entry.filename == "quorClientTunnel.cfg":
                self.assertFalse(self.exists(folder + "\\" + entry.filename), entry.filename)
                continue
            path = self.file(folder + "\\" + entry.filename)
            self.assertEqual(os.path.getsize(path), entry.file_size, entry.filename)
        self.assertFalse(self.exists(folder + ".quor-staging"))
        self.assertFalse(self.exists(folder + ".quor-backup"))
        self.assertFalse(self.exists(JOURNAL))

    def freeze_when(self, installer, condition, what):
        """Stops the installer's process where it is (SIGSTOP) as soon as its journal meets
        `condition`, and returns the journal as it is then; None when the installer ended first."""
        # Its process is looked up first: a look through /proc takes longer than some moments last.
        harness.wait_for(lambda: unix_pids(self.prefix, installer.image) or not installer.running(), 60,
                         interval=0.005, what="the installer's process")
        pids = unix_pids(self.prefix, installer.image)
        self.addCleanup(lambda: [os.kill(p, signal.SIGKILL) for p in pids if process_state(p) not in ("Z", None)])

        def met():
            if not installer.running():
                return True
            if condition(self.read(JOURNAL)):
                for pid in pids:
                    os.kill(pid, signal.SIGSTOP)
                harness.wait_for(lambda: all(process_state(p) in ("T", "Z", None) for p in pids), 10,
                                 interval=0.01, what="the installer stopped")
                return True
            return False
        harness.wait_for(met, 120, interval=0.002, what=what)
        return self.read(JOURNAL) if installer.running() else None

    def go_on(self, installer):
        """Lets a stopped installer run to its end."""
        signal_installer(self.prefix, installer, signal.SIGCONT)
        installer.wait_exit()

    def kill(self, installer, how):
        """Ends a (possibly stopped) installer: kill -9 from Linux, or taskkill /f from inside the
        prefix, after which the stopped process goes on only to take the end Wine sent it."""
        if how == "kill -9":
            kill_9(self.prefix, installer.image)
        else:
            pids = unix_pids(self.prefix, installer.image)
            result = self.prefix.run(["taskkill", "/f", "/im", installer.image])
            # Ended by Wine's server, a stopped process may not run on: it is gone or a zombie.
            harness.wait_for(lambda: all(process_state(p) in ("Z", None) for p in pids), 10, interval=0.01,
                             what="the end taskkill gives (%r, %r)" % (result.stdout, result.stderr))
            signal_installer(self.prefix, installer, signal.SIGCONT)
        installer.proc.wait(30)  # the probe ends with the installer

    def hold(self, windows_path):
        """Another program holds the file open without sharing until the returned release runs."""
        release = r"C:\release-" + ntpath.basename(windows_path)
        out = tempfile.NamedTemporaryFile(delete=False)
        proc = subprocess.Popen(["wine", harness.PROBE_EXE, "hold", windows_path, release],
                                env=self.prefix.env(display=self.display), stdout=out, stderr=subprocess.DEVNULL)

        def let_go():
            with open(self.file(release), "w"):
                pass
            proc.wait(60)
            os.remove(self.file(release))
        self.addCleanup(lambda: proc.poll() is None and proc.kill())
        def held():
            with open(out.name, "rb") as f:
                return b"held" in f.read() or proc.poll() is not None
        harness.wait_for(held, 60, what="the file held")
        self.assertIsNone(proc.poll(), "the holder could not open " + windows_path)
        return let_go

    def wizard_failure_lines(self, containing):
        """Installs over the existing installation in the wizard and returns the lines of the failure
        popup's message that contain `containing`."""
        window = self.start_wizard("/LOG=" + LOG)
        self.wait_pixel(366, 332, (0x41, 0x90, 0xE4))  # the existing installation's page: "继续安装"
        window.click(*GOTO_INSTALL_BUTTON)

        def message():
            elements = a11y.tree(self.prefix, self.display, "VELDGUIFoundation") or []
            return [e.name for e in elements if containing in e.name]
        return harness.wait_for(message, 90, interval=1.0, what="the popup's message")

    def silent(self, *args, exe=harness.SETUP_EXE):
        # With the display: a program it starts would otherwise start Wine's desktop without one,
        # and no later wizard of the prefix could open its window.
        return self.prefix.run([exe, "/S", "/LOG=" + LOG] + list(args), timeout=180, display=self.display).returncode


class FailedUpdates(UpdateCase):
    def test_a_file_held_by_another_program_fails_the_update_and_changes_nothing(self):
        self.install_old_version()
        before = self.state()
        let_go = self.hold(DEFAULT_DIR + r"\quor_server_lib.dll")
        # A version that adds sub-folders: they go with the rest of the swap.
        self.assertEqual(self.silent(exe=harness.required_file("QUOR_SETUP_NESTED_EXE")), 1)
        let_go()
        log = self.read(LOG)
        self.assertIn("a file is in use by another program: quor_server_lib.dll", log)
        self.assertIn("undo: putting the files in place", log)
        self.assert_as_before(before)
        # Once the file is free the same update goes through.
        self.assertEqual(self.silent(), 0)
        self.assert_new_version()
        self.assertEqual(self.reg(APP_PATHS + r"\quor_server.exe", "Version"), os.environ.get("QUOR_VERSION", "4.1.1"))

    def test_the_wizard_names_the_file_in_use(self):
        self.install_old_version()
        before = self.state()
        let_go = self.hold(DEFAULT_DIR + r"\quor_server_lib.dll")
        self.assertEqual(self.wizard_failure_lines("quor_server_lib.dll"),
                         ["安装失败，文件 quor_server_lib.dll 正被其他程序使用，请关闭后重试。"])
        let_go()
        self.installer.kill()
        self.assert_as_before(before)

    def small_drive(self):
        """A 4 MiB tmpfs: the one scripts/test.sh mounted (as root) for a run as the test user, or,
        run as root, one of the test's own."""
        drive = os.environ.get("QUOR_SMALL_DRIVE")
        if drive:
            self.addCleanup(empty_folder, drive)  # the next test finds it empty
            return drive
        if os.geteuid() != 0:
            self.fail("no small drive: run as root, or through scripts/test.sh, which mounts one")
        drive = tempfile.mkdtemp(prefix="quor-drive.")
        self.addCleanup(shutil.rmtree, drive, ignore_errors=True)
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=4m", "tmpfs", drive], check=True)
        self.addCleanup(subprocess.run, ["umount", "-l", drive])
        return drive

    def test_a_full_drive_fails_before_anything_is_written(self):
        drive = self.small_drive()
        os.symlink(drive, os.path.join(self.prefix.path, "dosdevices", "d:"))
        folder = r"D:\apps\QUOR-RDS"
        self.install_old_version(folder)
        before = self.state(folder)
        # What is left is less than a second copy of the payload needs.
        stat = os.statvfs(drive)
        with open(os.path.join(drive, "filler"), "wb") as f:
            f.write(b"\0" * (stat.f_bavail * stat.f_frsize - 256 * 1024))
        self.assertEqual(self.silent(), 1)
        self.assertIn("not enough free space", self.read(LOG))
        self.assert_as_before(before, folder)
        # A fresh installation onto the full drive writes nothing either.
        self.prefix.run(["reg", "delete", APP_PATHS + r"\quor_server.exe", "/f", "/reg:32"])
        self.assertEqual(self.silent(r"/D=D:\fresh"), 1)
        self.assertFalse(os.path.exists(os.path.join(drive, "fresh", "QUOR-RDS")))


class FailedRegistration(UpdateCase):
    """The uninstall entry cannot be written (its key lets nobody write): the App Paths entry
    written just before is put back, and the files go back too."""

    def deny_uninstall_writes(self):
        key = UNINSTALL_KEY[len("HKLM\\"):]
        self.assertEqual(self.prefix.run([harness.PROBE_EXE, "deny-writes", key]).returncode, 0)

    def test_a_fresh_installation_whose_uninstall_entry_fails_leaves_nothing(self):
        self.deny_uninstall_writes()
        self.assertEqual(self.silent(), 1)
        log = self.read(LOG)
        self.assertIn("step writing the uninstall entry: FAILED", log)
        self.assertIn("undo: writing the App Paths entry", log)
        self.assertIsNone(self.reg(APP_PATHS + r"\quor_server.exe"))
        self.assertFalse(self.exists(DEFAULT_DIR))
        self.assertFalse(self.exists(START_MENU))
        self.assertFalse(self.exists(self.desktop_link()))

    def test_an_update_whose_uninstall_entry_fails_is_undone_byte_for_byte(self):
        self.install_old_version()
        before = self.state()
        self.deny_uninstall_writes()
        self.assertEqual(self.silent(), 1)
        self.assertIn("the product could not be registered", self.read(LOG))
        self.assert_as_before(before)


class FailedShortcuts(UpdateCase):
    """A Start-menu shortcut that cannot be made fails the installation, which is undone, and the
    popup and the log name the folder."""

    def put_file_in_the_way(self):
        shutil.rmtree(self.file(START_MENU), ignore_errors=True)
        with open(self.file(START_MENU), "w") as f:
            f.write("a file where the Start-menu folder goes")

    def test_a_file_in_the_way_fails_a_fresh_installation_which_leaves_nothing(self):
        self.put_file_in_the_way()
        before = self.state()
        self.assertEqual(self.silent(), 1)
        log = self.read(LOG)
        self.assertIn("the shortcuts could not be made in " + START_MENU, log)
        self.assertIn("undo: creating the shortcuts", log)
        self.assert_as_before(before)

    def test_a_read_only_start_menu_folder_fails_an_update_which_is_undone_byte_for_byte(self):
        if os.geteuid() == 0:
            self.skipTest("root writes into a read-only folder: run as the test user (scripts/test.sh does)")
        self.install_old_version()
        menu = self.file(START_MENU)
        for name in os.listdir(menu):
            os.chmod(os.path.join(menu, name), 0o444)
        os.chmod(menu, 0o555)
        self.addCleanup(os.chmod, menu, 0o755)
        before = self.state()
        self.assertEqual(self.silent(), 1)
        log = self.read(LOG)
        self.assertIn("the shortcuts could not be made in " + START_MENU, log)
        self.assertIn("undo: putting the files in place", log)
        self.prefix.end_processes()
        self.assert_as_before(before)

    def test_a_start_menu_without_its_programs_folder_fails_the_installation_which_is_undone(self):
        """The shell's folders are looked up while the files are extracted: a lookup that finds no
        Programs folder fails the installation at its shortcuts all the same, and undoes it."""
        programs = self.file(ntpath.dirname(START_MENU))
        for update in (False, True):
            with self.subTest(update=update):
                if update:
                    os.makedirs(programs, exist_ok=True)
                    self.install_old_version()
                shutil.rmtree(programs)
                before = self.state()
                self.assertEqual(self.silent(), 1)
                log = self.read(LOG)
                self.assertIn("the Start menu's Programs folder is unknown or too long", log)
                self.assertIn("undo: putting the files in place", log)
                self.prefix.end_processes()
                self.assert_as_before(before)

    def test_the_wizard_says_where_the_shortcuts_could_not_be_made(self):
        self.install_old_version()
        self.put_file_in_the_way()
        before = self.state()
        self.assertEqual(self.wizard_failure_lines("快捷方式"), ["安装失败，无法在 %s 中创建快捷方式。" % START_MENU])
        self.installer.kill()
        self.prefix.end_processes()
        self.assert_as_before(before)


class DamagedInstaller(UpdateCase):
    def damaged_copy(self, where):
        """A copy of the installer with one byte of its payload flipped: in an entry's data, or in
        an entry's name in the central directory."""
        with open(harness.SETUP_EXE, "rb") as f:
            program = bytearray(f.read())
        with open(os.environ["QUOR_PAYLOAD_ZIP"], "rb") as f:
            payload = f.read()
        start = program.find(payload)
        self.assertGreaterEqual(start, 0, "the payload lies in the program as it was packed")
        entry = max(payload_entries(), key=lambda e: e.compress_size)
        if where == "data":
            name_length, extra_length = struct.unpack_from("<HH", payload, entry.header_offset + 26)
            at = entry.header_offset + 30 + name_length + extra_length + entry.compress_size // 2
        else:
            at = payload.rfind(entry.filename.encode()) + 3  # the central directory comes last
        program[start + at] ^= 0x5A
        path = os.path.join(self.prefix.path, "drive_c", "damaged-%s.exe" % where)
        with open(path, "wb") as f:
            f.write(program)
        return path

    def test_a_damaged_installer_ends_silently_with_1_and_writes_nothing(self):
        for where in ("data", "name"):
            with self.subTest(where):
                exe = self.damaged_copy(where)
                self.assertEqual(self.silent(exe=exe), 1)
                self.assertIn("the installer is damaged", self.read(LOG))
                self.assertFalse(self.exists(DEFAULT_DIR))
                self.assertIsNone(self.reg(APP_PATHS + r"\quor_server.exe"))

    def test_a_damaged_installer_updates_nothing(self):
        self.install_old_version()
        before = self.state()
        self.assertEqual(self.silent(exe=self.damaged_copy("data")), 1)
        self.assertIn("the installer is damaged", self.read(LOG))
        self.assert_as_before(before)

    def test_the_wizard_says_the_installer_is_damaged_before_the_first_click(self):
        self.start_wizard("/LOG=" + LOG, exe=self.damaged_copy("name"))

        def message():
            elements = a11y.tree(self.prefix, self.display, "VELDGUIFoundation") or []
            return [e.name for e in elements if "安装程序已损坏" in e.name]
        self.assertEqual(harness.wait_for(message, 60, interval=1.0, what="the popup's message"),
                         ["安装程序已损坏，请重新下载。"])
        self.assertFalse(self.exists(DEFAULT_DIR))
        self.assertIn("the installer is damaged", self.read(LOG))


class OddFolders(UpdateCase):
    def test_folders_are_resolved_as_windows_resolves_them(self):
        for given, folder in ((r"C:\apps.", r"C:\apps\QUOR-RDS"), ("C:/apps/q", r"C:\apps\q\QUOR-RDS"),
                              ("C:/Sales", r"C:\Sales\QUOR-RDS")):
            with self.subTest(given):
                self.assertEqual(self.silent("/D=" + given), 0)
                self.assertEqual(self.reg(APP_PATHS + r"\quor_server.exe"), folder + r"\quor_server.exe")
                self.assertEqual(self.reg(UNINSTALL_KEY, "InstallLocation"), folder)
                self.assertTrue(self.exists(folder + r"\quor_server.exe"))
                self.prefix.run(["reg", "delete", APP_PATHS + r"\quor_server.exe", "/f", "/reg:32"])

    def test_device_paths_are_refused(self):
        for given in (r"\\?\C:\q", r"\\.\C:\q"):
            with self.subTest(given):
                self.assertEqual(self.silent("/D=" + given), 1)
                self.assertIn("the folder is refused", self.read(LOG))
                self.assertFalse(self.exists(r"C:\q"))
                self.assertIsNone(self.reg(APP_PATHS + r"\quor_server.exe"))


if __name__ == "__main__":
    unittest.main()
