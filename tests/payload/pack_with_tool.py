#!/usr/bin/env python3
"""Packs the small sample payload again with a common archiver, for installer variants whose
payload was not written by the project's own packer.

The files are those of the source archive plus a "docs" folder (a file of several deflate blocks
and an empty one), unpacked into TREE, which the tests compare the installed files with. Each
tool is run the way a release engineer would run it from inside the folder:
  infozip  zip -r out.zip .          (Unix host, folder entries, "UT" times)
  7zip     7z a -tzip out.zip .      (folder entries, stored entries for what does not shrink)
  bsdtar   bsdtar -a -cf out.zip .   ("./" and "./name" entries, data descriptors)
  zipfile  Python's zipfile on a stream that cannot seek (data descriptors), stored and deflated
           entries and folder entries
  mkzip    the project's own packer, as the build packs a payload folder
"""
import argparse
import os
import shutil
import subprocess
import sys
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def manual_text():
    lines = ("line %d: %d\n" % (i, i * 7919 % 100003) for i in range(40000))
    return "".join(lines).encode("ascii")


def unpack(source, tree):
    shutil.rmtree(tree, ignore_errors=True)
    with zipfile.ZipFile(source) as archive:
        archive.extractall(tree)
    os.makedirs(os.path.join(tree, "docs"))
    with open(os.path.join(tree, "docs", "manual.txt"), "wb") as f:
        f.write(manual_text())
    open(os.path.join(tree, "docs", "empty.txt"), "wb").close()


def files_below(tree):
    """Relative names with "/", sorted."""
    names = []
    for folder, _, files in os.walk(tree):
        for name in files:
            names.append(os.path.relpath(os.path.join(folder, name), tree).replace(os.sep, "/"))
    return sorted(names)


class NoSeek:
    """A write-only stream that cannot seek, so zipfile writes data descriptors."""

    def __init__(self, out):
        self.out, self.written = out, 0

    def write(self, data):
        self.out.write(data)
        self.written += len(data)
        return len(data)

    def tell(self):
        return self.written

    def flush(self):
        self.out.flush()


def pack_with_zipfile(tree, output):
    with open(output, "wb") as out, zipfile.ZipFile(NoSeek(out), "w") as archive:
        archive.writestr("docs/", b"")
        for name in files_below(tree):
            with open(os.path.join(tree, name), "rb") as f:
                data = f.read()
            stored = name.endswith((".cfg", ".txt")) and len(data) < 1000
            archive.writestr(name, data, zipfile.ZIP_STORED if stored else zipfile.ZIP_DEFLATED)


def pack(tool, tree, output):
    if os.path.exists(output):
        os.remove(output)  # zip and 7z would add to an existing archive
    output = os.path.abspath(output)
    commands = {
        "infozip": ["zip", "-q", "-r", output, "."],
        "7zip": ["7z", "a", "-tzip", "-bd", "-bso0", output, "."],
        "bsdtar": ["bsdtar", "-a", "-cf", output, "."],
        "mkzip": [sys.executable, os.path.join(ROOT, "tools", "mkzip.py"), "--output", output,
                  "--method", "deflate", "--host", "0", "--external-attr", "0x20", "--ntfs-extra",
                  "--base", tree] + [os.path.join(tree, n) for n in files_below(tree)],
    }
    if tool == "zipfile":
        pack_with_zipfile(tree, output)
    else:
        subprocess.run(commands[tool], cwd=tree, check=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tool", required=True, choices=["infozip", "7zip", "bsdtar", "zipfile", "mkzip"])
    parser.add_argument("--source", required=True, help="the archive whose files are packed")
    parser.add_argument("--tree", required=True, help="where the files are unpacked")
    parser.add_argument("--output", required=True)
    args = parser.parse_args()
    unpack(args.source, args.tree)
    pack(args.tool, args.tree, args.output)
    return 0


if __name__ == "__main__":
    sys.exit(main())
