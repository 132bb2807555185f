#!/usr/bin/env python3
"""Checks a payload archive before it goes into the installer.

Fails when the file is not a readable ZIP archive. Warns about each file the installer refers to
by name that the archive lacks at its root: the installer still builds, but the programs,
shortcuts and registry entries it makes for that file would point at nothing.
"""
import sys
import zipfile

NAMED_FILES = (
    "quor_client.exe", "quor_server.exe",
    "quor_client_lib.dll", "quor_client_VokraGUI.dll", "quor_client_resources.dll",
    "quor_server_lib.dll", "quor_server_VokraGUI.dll", "quor_server_resources.dll",
    "quorClientTunnel.cfg", "quorServerTunnel.cfg",
    "uninst.exe", "vcruntime140.dll", "msvcp140.dll",
)


def main(argv):
    if len(argv) != 2:
        print("usage: check_payload.py ARCHIVE", file=sys.stderr)
        return 2
    path = argv[1]
    try:
        with zipfile.ZipFile(path) as archive:
            names = set(archive.namelist())
    except (OSError, zipfile.BadZipFile) as error:
        print("error: %s is not a readable ZIP archive: %s" % (path, error), file=sys.stderr)
        return 1
    for name in NAMED_FILES:
        if name not in names:
            print("warning: the payload %s has no %s at its root" % (path, name), file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
