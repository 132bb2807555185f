"""The source-package entries that set-up derives from a machine's own Debian sources: the same
URIs, suites, components and keys, in both formats apt reads, and nothing of its own."""
import os
import re
import shutil
import subprocess
import tempfile
import textwrap
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = os.path.join(ROOT, "scripts", "deb-src-entries.sh")
KEYRING = "/usr/share/keyrings/debian-archive-keyring.gpg"


class DebSrcEntries(unittest.TestCase):
    def setUp(self):
        self.etc = tempfile.mkdtemp(prefix="quor-apt.")
        self.addCleanup(shutil.rmtree, self.etc, True)
        os.makedirs(os.path.join(self.etc, "sources.list.d"))
        self.os_release = os.path.join(self.etc, "os-release")
        self.write("os-release", 'PRETTY_NAME="Debian GNU/Linux 12 (bookworm)"\nVERSION_CODENAME=bookworm\n')

    def write(self, name, text):
        with open(os.path.join(self.etc, name), "w") as f:
            f.write(textwrap.dedent(text).lstrip("\n"))

    def derive(self, os_release=None):
        env = dict(os.environ, APT_ETC=self.etc, OS_RELEASE=os_release or self.os_release,
                   IGNORE="quor-rds-deb-src.sources")
        result = subprocess.run(["bash", SCRIPT], env=env, capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout

    def test_deb822_sources_keep_their_mirror_suites_and_key(self):
        self.write("sources.list.d/debian.sources", """
            Types: deb
            # a snapshot comment
            URIs: file:/srv/mirror/debian
            Suites: bookworm bookworm-updates
            Components: main contrib
            Signed-By: %s

            Types: deb
            URIs: file:/srv/mirror/debian-security
            Suites: bookworm-security
            Components: main
            Signed-By: %s
            """ % (KEYRING, KEYRING))
        self.assertEqual(self.derive(), textwrap.dedent("""\
            Types: deb-src
            URIs: file:/srv/mirror/debian
            Suites: bookworm bookworm-updates
            Components: main contrib
            Signed-By: %s

            Types: deb-src
            URIs: file:/srv/mirror/debian-security
            Suites: bookworm-security
            Components: main
            Signed-By: %s
            """ % (KEYRING, KEYRING)))

    def test_one_line_sources_with_options_and_comments(self):
        self.write("sources.list", """
            # deb file:/srv/commented/debian bookworm main
            deb [arch=amd64 signed-by=%s] file:/srv/proxy/debian bookworm main non-free-firmware
            deb file:/srv/proxy/debian bookworm-updates main  # trailing remark
            deb-src file:/srv/proxy/debian bookworm-updates main
            deb cdrom:[Debian GNU/Linux 12]/ bookworm main
            """ % KEYRING)
        self.write("sources.list.d/backports.list", "deb file:/srv/proxy/debian bookworm-backports main\n")
        self.assertEqual(self.derive(), textwrap.dedent("""\
            Types: deb-src
            URIs: file:/srv/proxy/debian
            Suites: bookworm
            Components: main non-free-firmware
            Signed-By: %s

            Types: deb-src
            URIs: file:/srv/proxy/debian
            Suites: bookworm-backports
            Components: main
            """ % KEYRING))

    def test_what_is_left_out(self):
        self.write("sources.list.d/has-sources.sources", """
            Types: deb deb-src
            URIs: file:/srv/mirror/debian
            Suites: bookworm
            Components: main
            """)
        self.write("sources.list.d/off.sources", """
            Types: deb
            URIs: file:/srv/off/debian
            Suites: bookworm
            Components: main
            Enabled: no
            """)
        self.write("sources.list.d/vendor.sources", """
            Types: deb
            URIs: file:/srv/vendor/node_20.x
            Suites: nodistro
            Components: main
            """)
        self.write("sources.list.d/old.list.disabled", "deb file:/srv/disabled/debian bookworm main\n")
        # What set-up wrote before is read as nothing: it is the file being made.
        self.write("sources.list.d/quor-rds-deb-src.sources", """
            Types: deb
            URIs: file:/srv/stale/debian
            Suites: bookworm
            Components: main
            """)
        self.assertEqual(self.derive(), "")

    def test_an_inline_key_is_carried_over_whole(self):
        self.write("sources.list.d/debian.sources", """
            Types: deb
            URIs: file:/srv/mirror/debian
            Suites: bookworm
            Components: main
            Signed-By:
             -----BEGIN PGP PUBLIC KEY BLOCK-----
             .
             mQINBGPz
             -----END PGP PUBLIC KEY BLOCK-----
            """)
        self.assertIn("Signed-By:\n -----BEGIN PGP PUBLIC KEY BLOCK-----\n .\n mQINBGPz\n"
                      " -----END PGP PUBLIC KEY BLOCK-----\n", self.derive())

    def test_without_a_release_codename_only_debian_s_suite_names_count(self):
        self.write("sources.list", """
            deb file:/srv/mirror/debian stable main
            deb file:/srv/mirror/debian stable-updates main
            deb file:/srv/mirror/debian bookworm main
            """)
        derived = self.derive(os_release=os.path.join(self.etc, "missing"))
        self.assertEqual(re.findall(r"^Suites: (.*)$", derived, re.M), ["stable", "stable-updates"])

    def test_nothing_configured_gives_nothing(self):
        self.assertEqual(self.derive(), "")

    def test_setup_names_no_host_of_its_own(self):
        with open(os.path.join(ROOT, "scripts", "setup.sh")) as f:
            self.assertNotRegex(f.read(), r"\w+://")


if __name__ == "__main__":
    unittest.main()
