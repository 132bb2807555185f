"""Signing the installer with a throwaway certificate made here: a wrong password or a time-stamp
server that cannot be reached fails the build and leaves no program under the release name; the signed program verifies against the
certificate and still installs under Wine. The tree also builds a version other than the
default, which must reach every place that shows it, and the winget manifests of the signed
program, which are read as YAML and checked against it: its checksum, and its switches, exit
codes and uninstall entry as the program shows them when it runs."""
import glob
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import yaml

import release_build

sys.path.insert(0, os.path.join(release_build.ROOT, "tests", "app"))
sys.path.insert(0, os.path.join(release_build.ROOT, "tests", "e2e"))
import check_installer  # noqa: E402
from e2e_case import APP_PATHS, DEFAULT_DIR, UNINSTALL_KEY, InstallerTestCase  # noqa: E402

VERSION = "4.2.13"
URL = "https://downloads.example.com/quor-rds/4.2.13/quor-rds-setup.exe"
PACKAGE = "Lanxiu.QUOR-RDS"
SCHEMA = "1.10.0"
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
    options = ["-DQUOR_VERSION=" + VERSION, "-DQUOR_SIGN_PKCS12=" + p12, "-DQUOR_SIGN_PASSWORD_FILE=" + password,
               "-DQUOR_DOWNLOAD_URL=" + URL]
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


def manifests():
    """{"version"|"installer"|"defaultLocale": the parsed file} of the set beside the installer,
    each checked to be named after its kind."""
    folder = os.path.join(os.path.dirname(signed_installer()), "winget")
    names = {"version": PACKAGE + ".yaml", "installer": PACKAGE + ".installer.yaml",
             "defaultLocale": PACKAGE + ".locale.zh-CN.yaml"}
    assert sorted(os.listdir(folder)) == sorted(names.values()), os.listdir(folder)
    parsed = {}
    for kind, name in names.items():
        with open(os.path.join(folder, name), encoding="utf-8") as f:
            text = f.read()
        assert "winget-manifest.%s.%s.schema.json" % (kind, SCHEMA) in text, name
        parsed[kind] = yaml.safe_load(text)
    return parsed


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


class WingetManifests(unittest.TestCase):
    def test_every_file_names_the_package_and_its_kind(self):
        self.assertEqual(SIGNED_BUILD[0], 0, SIGNED_BUILD[1][-3000:])
        for kind, manifest in manifests().items():
            with self.subTest(kind):
                self.assertEqual(manifest["PackageIdentifier"], PACKAGE)
                self.assertEqual(manifest["PackageVersion"], VERSION)
                self.assertEqual(manifest["ManifestType"], kind)
                self.assertEqual(manifest["ManifestVersion"], SCHEMA)
        self.assertEqual(manifests()["version"]["DefaultLocale"], "zh-CN")

    def test_the_installer_file_is_the_signed_program(self):
        installer = manifests()["installer"]
        self.assertEqual(installer["InstallerType"], "exe")
        self.assertEqual(installer["Scope"], "machine")
        self.assertEqual(installer["ElevationRequirement"], "elevatesSelf")
        self.assertEqual(installer["InstallModes"], ["interactive", "silent", "silentWithProgress"])
        (entry,) = installer["Installers"]
        with open(signed_installer(), "rb") as f:
            self.assertEqual(entry["InstallerSha256"], hashlib.sha256(f.read()).hexdigest().upper())
        self.assertEqual(verify(os.path.join(WORK, "signer.pem")).returncode, 0, "the checksum is of the signed file")
        self.assertEqual(entry["InstallerUrl"], URL)
        self.assertEqual(entry["Architecture"], "x86")
        self.assertEqual(check_installer.Pe(signed_installer()).machine, 0x14C, "a 32-bit program")
        self.assertEqual(installer["InstallerSwitches"], {"Silent": "/S", "SilentWithProgress": "/PASSIVE",
                                                          "InstallLocation": "/D=<INSTALLPATH>",
                                                          "Log": "/LOG=<LOGPATH>"})
        self.assertEqual({c["InstallerReturnCode"]: c["ReturnResponse"] for c in installer["ExpectedReturnCodes"]},
                         {1602: "cancelledByUser", 1618: "installInProgress", 1638: "downgrade"})

    def test_the_default_locale_names_the_publisher_of_the_uninstall_entry(self):
        locale, installer = manifests()["defaultLocale"], manifests()["installer"]
        (entry,) = installer["AppsAndFeaturesEntries"]
        self.assertEqual(locale["PackageLocale"], "zh-CN")
        self.assertEqual(locale["Publisher"], entry["Publisher"])
        self.assertEqual(locale["PackageName"], entry["DisplayName"])
        for field in ("License", "ShortDescription"):
            self.assertTrue(locale.get(field), field)
        self.assertNotIn("PublisherUrl", locale, "no address set")


class SignedInstallation(InstallerTestCase):
    def test_the_manifest_s_switches_install_as_winget_runs_them(self):
        self.assertEqual(SIGNED_BUILD[0], 0, SIGNED_BUILD[1][-3000:])
        installer = manifests()["installer"]
        switches = installer["InstallerSwitches"]
        (entry,) = installer["AppsAndFeaturesEntries"]
        codes = {c["InstallerReturnCode"]: c["ReturnResponse"] for c in installer["ExpectedReturnCodes"]}
        log = r"C:\winget logs\setup.log"
        # winget's order: the mode, the log, then the folder (whose switch must come last).
        args = [switches["Silent"], switches["Log"].replace("<LOGPATH>", log),
                switches["InstallLocation"].replace("<INSTALLPATH>", r"C:\Deploy")]
        os.makedirs(self.file(r"C:\winget logs"))
        self.start(*args, exe=signed_installer())
        self.assertEqual(self.wait_exit(), 0)
        folder = r"C:\Deploy\QUOR-RDS"
        self.assertTrue(self.exists(folder + r"\quor_server.exe"))
        self.assertTrue(self.exists(log), "the log switch")
        # The entry winget matches the installation by: the uninstall key named by the product code.
        key = UNINSTALL_KEY.rsplit("\\", 1)[0] + "\\" + entry["ProductCode"]
        for field in ("DisplayName", "Publisher", "DisplayVersion"):
            self.assertEqual(self.reg(key, field), entry[field], field)

        self.start(switches["SilentWithProgress"], exe=signed_installer())
        self.assertEqual(self.wait_exit(), 0, "a repair with progress")
        self.reg_add(key, "DisplayVersion", "99.0.0")
        self.start(switches["Silent"], exe=signed_installer())
        self.assertEqual(codes[self.wait_exit()], "downgrade")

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
