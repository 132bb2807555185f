"""Build settings that cannot work stop the configuration with a message that names them."""
import os
import shutil
import tempfile
import unittest

import release_build


class BuildSettings(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="quor-settings.")
        self.addCleanup(shutil.rmtree, self.work, True)
        self.password = os.path.join(self.work, "password.txt")
        with open(self.password, "w") as f:
            f.write("secret\n")
        self.p12 = os.path.join(self.work, "signer.p12")
        with open(self.p12, "wb") as f:
            f.write(b"not checked before signing")

    def configure(self, *options):
        # Every case names every setting, so no earlier case's value is left in the cache.
        defaults = {"QUOR_VERSION": "4.1.1", "QUOR_SIGN_PKCS12": "", "QUOR_SIGN_PASSWORD_FILE": "",
                    "QUOR_DOWNLOAD_URL": "", "QUOR_WINGET_ID": "Lanxiu.QUOR-RDS"}
        defaults.update(option.split("=", 1) for option in options)
        return release_build.configure(os.path.join(self.work, "tree"),
                                       *("-D%s=%s" % item for item in defaults.items()))

    def test_refused_settings(self):
        cases = [
            ("QUOR_VERSION", ["QUOR_VERSION=4.1"]),
            ("QUOR_VERSION", ["QUOR_VERSION=4.1.1.0"]),
            ("QUOR_VERSION", ["QUOR_VERSION=4.01.1"]),   # the marker would be "4011" for "4.01.1"
            ("QUOR_VERSION", ["QUOR_VERSION=v4.1.1"]),
            ("QUOR_VERSION", ["QUOR_VERSION=4.65536.0"]),  # a version resource word holds 65535
            ("QUOR_SIGN_PASSWORD_FILE", ["QUOR_SIGN_PKCS12=" + self.p12]),
            ("QUOR_SIGN_PKCS12", ["QUOR_SIGN_PKCS12=" + self.p12 + ".missing",
                                  "QUOR_SIGN_PASSWORD_FILE=" + self.password]),
            ("QUOR_DOWNLOAD_URL", ["QUOR_DOWNLOAD_URL=http://example.com/setup.exe"]),   # winget wants https
            ("QUOR_DOWNLOAD_URL", ["QUOR_DOWNLOAD_URL=https://example.com/my setup.exe"]),
            ("QUOR_WINGET_ID", ["QUOR_DOWNLOAD_URL=https://example.com/s.exe", "QUOR_WINGET_ID=QUOR-RDS"]),
            ("QUOR_WINGET_ID", ["QUOR_DOWNLOAD_URL=https://example.com/s.exe", "QUOR_WINGET_ID=Lanxiu.QUOR RDS"]),
            ("QUOR_WINGET_ID", ["QUOR_DOWNLOAD_URL=https://example.com/s.exe", "QUOR_WINGET_ID=Lanxiu..RDS"]),
            ("QUOR_WINGET_ID", ["QUOR_DOWNLOAD_URL=https://example.com/s.exe", "QUOR_WINGET_ID=Lanxiu." + "x" * 33]),
        ]
        for named, options in cases:
            with self.subTest(options=options):
                result = self.configure(*options)
                self.assertNotEqual(result.returncode, 0, result.stdout[-2000:])
                self.assertIn(named, result.stdout)

    def test_accepted_settings(self):
        for version in ("4.1.1", "10.0.65535", "0.0.0"):
            with self.subTest(version=version):
                result = self.configure("QUOR_VERSION=" + version)
                self.assertEqual(result.returncode, 0, result.stdout[-2000:])
        for package in ("Lanxiu.QUOR-RDS", "Lanxiu.QuorRds.Server"):
            with self.subTest(package=package):
                result = self.configure("QUOR_DOWNLOAD_URL=https://example.com/quor/setup-4.1.1.exe?x=1",
                                        "QUOR_WINGET_ID=" + package)
                self.assertEqual(result.returncode, 0, result.stdout[-2000:])

    def test_no_setting_is_reported_as_unused(self):
        result = self.configure("QUOR_URL_INFO_ABOUT=https://example.com/", "QUOR_PAYLOAD_DIR=")
        self.assertEqual(result.returncode, 0, result.stdout[-2000:])
        self.assertNotIn("not used by the project", result.stdout)


if __name__ == "__main__":
    unittest.main()
