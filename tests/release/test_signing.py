"""Signing the installer with a throwaway certificate made here: a wrong password or a time-stamp
server that cannot be reached fails the build and leaves no program under the release name; the signed program verifies against the
certificate and still installs under Wine. The tree also builds a version other than the
default, which must reach every place that shows it."""
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import release_build

sys.path.insert(0, os.path.join(release_build.ROOT, "tests", "app"))
sys.path.insert(0, os.path.join(release_build.ROOT, "tests", "e2e"))
import check_installer  # noqa: E402
from e2e_case import APP_PATHS, DEFAULT_DIR, UNINSTALL_KEY, InstallerTestCase  # noqa: E402

VERSION = "4.2.13"
WORK = None
FAILED_BUILDS = {}  # what went wrong: (exit code, log, what was left in dist/)
SIGNED_BUILD = None


def make_certificate(folder, name):
    """A self-signed code-signing certificate: (certificate PEM, PKCS#12 file)."""
    key, cert, p12 = (os.path.join(folder, name + ext) for ext in (".key", ".pem", ".p12"))
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                    "-days", "2", "-subj", "/CN=QUOR-RDS throwaway " + name,
                    "-addext", "extendedKeyUsage=codeSigning"], check=True, capture_output=True)
    return cert, p12, key


def setUpModule():
    global WORK, SIGNED_BUILD
    WORK = tempfile.mkdtemp(prefix="quor-signing.")
    cert, p12, key = make_certificate(WORK, "signer")
    password = os.path.join(WORK, "password.txt")
    with open(password, "w") as f:
        f.write("a pass phrase with blanks\n")
    subprocess.run(["openssl", "pkcs12", "-export", "-in", cert, "-inkey", key, "-out", p12,
                    "-passout", "file:" + password], check=True, capture_output=True)
    os.remove(key)
    make_certificate(WORK, "stranger")

    tree = os.path.join(WORK, "tree")
    options = ["-DQUOR_VERSION=" + VERSION, "-DQUOR_SIGN_PKCS12=" + p12, "-DQUOR_SIGN_PASSWORD_FILE=" + password]
    with open(password, "w") as f:
        f.write("not the pass phrase\n")
    FAILED_BUILDS["wrong password"] = failed_build(tree, *options)
    with open(password, "w") as f:
        f.write("a pass phrase with blanks\n")
    # Nothing listens on the loopback's discard port: the time-stamp request is refused.
    FAILED_BUILDS["time-stamp server not reached"] = failed_build(
        tree, *options, "-DQUOR_SIGN_TIMESTAMP_URL=http://127.0.0.1:9/")
    SIGNED_BUILD = release_build.build(tree, *options, "-DQUOR_SIGN_TIMESTAMP_URL=")


def failed_build(tree, *options):
    code, log = release_build.build(tree, *options)
    dist = os.path.join(tree, "dist")
    return code, log, sorted(os.listdir(dist)) if os.path.isdir(dist) else []


def tearDownModule():
    shutil.rmtree(WORK, ignore_errors=True)


def signed_installer():
    return release_build.installer(os.path.join(WORK, "tree"))


def verify(ca_file):
    return subprocess.run(["osslsigncode", "verify", "-CAfile", ca_file, "-in", signed_installer()],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)


class Signing(unittest.TestCase):
    def test_a_failed_signature_fails_the_build_and_leaves_no_program(self):
        self.assertEqual(len(FAILED_BUILDS), 2)
        for what, (code, log, left) in FAILED_BUILDS.items():
            with self.subTest(what):
                self.assertNotEqual(code, 0)
                self.assertIn("signing", log)
                self.assertEqual(left, [], "nothing under the release name, signed or not")

    def test_the_signed_installer_verifies_against_its_certificate_only(self):
        self.assertEqual(SIGNED_BUILD[0], 0, SIGNED_BUILD[1][-3000:])
        self.assertEqual(glob.glob(signed_installer() + ".*"), [], "no temporary file left")
        result = verify(os.path.join(WORK, "signer.pem"))
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertIn("Signature verification: ok", result.stdout)
        self.assertIn("sha256", result.stdout.lower())
        self.assertNotEqual(verify(os.path.join(WORK, "stranger.pem")).returncode, 0)

    def test_the_version_setting_reaches_the_manifest_and_the_version_resource(self):
        pe = check_installer.Pe(signed_installer())
        file_version, product_version, tables, _ = check_installer.version_info(pe)[2052]
        self.assertEqual((file_version, product_version), (VERSION + ".0", VERSION + ".0"))
        self.assertEqual(tables["080404B0"]["ProductVersion"], VERSION + ".0")
        self.assertIn('assemblyIdentity version="%s.0"' % VERSION, pe.manifest())


class SignedInstallation(InstallerTestCase):
    def test_installs_silently_and_writes_the_version_everywhere(self):
        self.assertEqual(SIGNED_BUILD[0], 0, SIGNED_BUILD[1][-3000:])
        self.start("/S", exe=signed_installer())
        self.assertEqual(self.wait_exit(), 0)
        self.assertTrue(self.exists(DEFAULT_DIR + r"\quor_server.exe"), "the payload was found and extracted")
        self.assertEqual(self.reg(APP_PATHS + r"\quor_server.exe", "Version"), VERSION)
        self.assertEqual(self.reg(UNINSTALL_KEY, "DisplayVersion"), VERSION)
        with open(self.file(DEFAULT_DIR + r"\version.txt"), "rb") as f:
            self.assertEqual(f.read(), VERSION.replace(".", "").encode())


if __name__ == "__main__":
    unittest.main()
