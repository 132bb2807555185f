"""A run killed at any moment (kill -9 from Linux, taskkill /f from inside the prefix) is undone by
the next start, silent or wizard, from the journal it left: an update is rolled back to the
installed version, or forward once it had committed, and a fresh installation leaves no folder,
no registry values and no shortcuts; the machine is compared with before."""
import unittest

import harness
from e2e_case import CLOSE_BUTTON, DEFAULT_DIR, payload_entries
from test_update import JOURNAL, LOG, STAGING, UpdateCase

# Moments after the files, each found by what the journal holds: its record comes before the
# change it announces.
AFTER_THE_FILES = (
    ("the App Paths entry", lambda journal: "\\App Paths\\" in journal),
    ("the uninstall entry", lambda journal: "\\Uninstall\\" in journal),
    ("the shortcuts", lambda journal: "\nfile\t" in journal),
)
KILLS = ("kill -9", "taskkill /f")
# A process stopped at a moment may have gone on a few milliseconds past it; under load, past the
# commit. Such a run is let finish and the moment is tried again.
ATTEMPTS = 3


class KilledUpdates(UpdateCase):
    """A kill in the middle of the swap: the file held by another program keeps the swap waiting
    on it (it is retried for a few seconds) with the files before it already swapped."""

    def kill_mid_swap(self, how):
        self.install_old_version()
        before = self.state()
        last = [e.filename for e in payload_entries() if not e.filename.startswith("quor_client")][-1]
        let_go = self.hold(DEFAULT_DIR + "\\" + last)
        # A version that adds sub-folders, which the swap has made by then.
        installer = self.start("/S", "/LOG=" + LOG, exe=harness.required_file("QUOR_SETUP_NESTED_EXE"))
        harness.wait_for(lambda: self.read(JOURNAL).count("swapped\t") >= 10, 60, interval=0.05,
                         what="the swap under way")
        self.kill(installer, how)
        let_go()
        self.assertIn("phase\tswapping", self.read(JOURNAL))
        # The next start, a wizard here, rolls the update back before anything else.
        self.start_wizard("/LOG=" + LOG)
        harness.wait_for(lambda: "the recovery is complete" in self.read(LOG), 60, what="the recovery")
        self.assertIn("rolling it back", self.read(LOG))
        self.installer.kill()
        self.prefix.end_processes()
        self.assert_as_before(before)

    def test_kill_9_during_the_swap_is_rolled_back_by_the_next_start(self):
        self.kill_mid_swap("kill -9")

    def test_taskkill_during_the_swap_is_rolled_back_by_the_next_start(self):
        self.kill_mid_swap("taskkill /f")

    def test_kill_9_while_staging_leaves_the_installation_as_it_was(self):
        self.install_old_version()
        before = self.state()
        installer = self.start("/S", "/LOG=" + LOG, exe=harness.required_file("QUOR_SETUP_LARGE_EXE"))
        harness.wait_for(lambda: self.exists(STAGING), 60, interval=0.02, what="the staging folder")
        self.kill(installer, "kill -9")
        self.assertEqual(self.silent(exe=harness.required_file("QUOR_SETUP_CORRUPT_EXE")), 1)
        self.assertIn("unfinished installation", self.read(LOG))
        self.assert_as_before(before)

    def test_a_kill_after_the_registry_or_the_shortcuts_is_rolled_back_by_the_next_start(self):
        for (moment, recorded), how in zip(AFTER_THE_FILES * 2, KILLS * 3):
            with self.subTest(moment=moment, kill=how):
                for _ in range(ATTEMPTS):
                    self.install_old_version()
                    before = self.state()
                    installer = self.start("/S", "/LOG=" + LOG)
                    journal = self.freeze_when(installer, recorded, moment + " recorded")
                    self.assertIsNotNone(journal, "the update ended before " + moment)
                    if "committed" not in journal:
                        break
                    self.go_on(installer)  # stopped too late, past its commit: once more
                else:
                    self.fail("every stop came after the commit")
                self.kill(installer, how)
                self.assertEqual(self.silent(exe=harness.required_file("QUOR_SETUP_CORRUPT_EXE")), 1)
                self.assertIn("rolling it back", self.read(LOG))
                self.prefix.end_processes()
                self.assert_as_before(before)

    def test_a_kill_once_committed_is_rolled_forward_by_the_next_start(self):
        self.install_old_version()
        installer = self.start("/S", "/LOG=" + LOG)
        journal = self.freeze_when(installer, lambda journal: "\ncommitted" in journal, "the commit")
        if journal is not None:
            self.kill(installer, "kill -9")
        self.assertEqual(self.silent(exe=harness.required_file("QUOR_SETUP_CORRUPT_EXE")), 1)
        if journal is not None:
            self.assertIn("rolling it forward", self.read(LOG))
        self.assert_new_version()


class KilledFreshInstallations(UpdateCase):
    """A fresh installation killed at any moment before its commit: the next start removes the
    folder it made, read-only files too, and puts the registry and the shortcuts back as they
    were, which is: none of them."""

    def recover(self, wizard):
        if wizard:
            # The wizard, once it has undone the killed run, prepares its own files into the
            # default folder again; leaving it takes them away.
            window = self.start_wizard("/LOG=" + LOG)
            try:
                self.wait_prepared()
            except harness.TimeoutError_ as e:
                raise AssertionError("%s; the log: %s" % (e, self.read(LOG))) from None
            window.click(*CLOSE_BUTTON)
            self.assertEqual(self.wait_exit(), 1602)
        else:
            self.assertEqual(self.silent(exe=harness.required_file("QUOR_SETUP_CORRUPT_EXE")), 1)
        self.assertIn("rolling it back", self.read(LOG))
        self.assertIn("removing the folder " + DEFAULT_DIR, self.read(LOG))
        self.prefix.end_processes()

    def new_prefix(self):
        self.prefix.close()
        self.prefix = harness.Prefix()
        self.addCleanup(self.prefix.close)

    def test_a_kill_while_extracting_is_undone_by_the_next_start(self):
        before = self.state()
        for how, wizard in zip(KILLS, (False, True)):
            with self.subTest(kill=how):
                installer = self.start("/S", "/LOG=" + LOG, exe=harness.required_file("QUOR_SETUP_LARGE_EXE"))
                journal = self.freeze_when(installer, lambda _: self.exists(DEFAULT_DIR + r"\quor_server.exe"),
                                           "the extraction under way")
                self.assertIsNotNone(journal, "the installation ended before the kill")
                self.assertNotIn("\nvalue\t", journal, "the kill came after the extraction")
                self.kill(installer, how)
                self.assertTrue(self.exists(DEFAULT_DIR))
                self.recover(wizard)
                self.assert_as_before(before)

    def test_a_kill_after_the_registry_or_the_shortcuts_is_undone_by_the_next_start(self):
        before = self.state()
        # Every file read-only: the folder goes all the same.
        exe = harness.required_file("QUOR_SETUP_READONLY_EXE")
        for (moment, recorded), how in zip(AFTER_THE_FILES * 2, KILLS * 3):
            with self.subTest(moment=moment, kill=how):
                for _ in range(ATTEMPTS):
                    installer = self.start("/S", "/LOG=" + LOG, exe=exe)
                    journal = self.freeze_when(installer, recorded, moment + " recorded")
                    self.assertIsNotNone(journal, "the installation ended before " + moment)
                    if "committed" not in journal:
                        break
                    # Stopped too late, past its commit: once more, on a machine as it was.
                    self.go_on(installer)
                    self.new_prefix()
                else:
                    self.fail("every stop came after the commit")
                self.kill(installer, how)
                self.recover(wizard=moment == "the shortcuts" and how == "kill -9")
                self.assert_as_before(before)

    def test_a_wizard_killed_after_its_preparation_leaves_nothing_at_the_next_start(self):
        before = self.state()
        self.start_wizard("/LOG=" + LOG)
        self.wait_prepared()
        self.assertIn("made\t" + DEFAULT_DIR, self.read(JOURNAL))
        self.kill(self.installer, "kill -9")
        self.recover(wizard=False)
        self.assert_as_before(before)


if __name__ == "__main__":
    unittest.main()
