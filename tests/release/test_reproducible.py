"""Two builds of the same commit and payload, in two build trees at different places, give the
same installer byte for byte."""
import os
import shutil
import struct
import sys
import tempfile
import unittest

import release_build

sys.path.insert(0, os.path.join(release_build.ROOT, "tests", "app"))
import check_installer  # noqa: E402


def where(path, offset):
    """The PE section (or header) that holds a file offset, to say what differs."""
    pe = check_installer.Pe(path)
    with open(path, "rb") as f:
        data = f.read()
    base = pe.opt + struct.unpack_from("<H", data, pe.pe + 20)[0]
    for i in range(pe.sections_count):
        name, _, _, size, raw = struct.unpack_from("<8sIIII", data, base + 40 * i)
        if raw <= offset < raw + size:
            return name.rstrip(b"\0").decode()
    return "headers"


class Reproducible(unittest.TestCase):
    def test_two_build_trees_give_identical_installers(self):
        work = tempfile.mkdtemp(prefix="quor-repro.")
        self.addCleanup(shutil.rmtree, work, True)
        trees = [os.path.join(work, "a"), os.path.join(work, "a-second-tree-at-a-longer-path")]
        for tree in trees:
            configured = release_build.configure(tree)
            self.assertEqual(configured.returncode, 0, configured.stdout)
        builds = [release_build.start_build(tree, len(trees)) for tree in trees]
        for proc in builds:
            log, _ = proc.communicate()
            self.assertEqual(proc.returncode, 0, log[-3000:])

        first, second = (release_build.installer(tree) for tree in trees)
        with open(first, "rb") as f:
            a = f.read()
        with open(second, "rb") as f:
            b = f.read()
        if a != b:
            offset = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
            self.fail("the installers differ (%d and %d bytes), first at offset 0x%x in %s"
                      % (len(a), len(b), offset, where(first, offset)))


if __name__ == "__main__":
    unittest.main()
