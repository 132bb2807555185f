#!/usr/bin/env python3
"""Checks a payload archive before it goes into the installer.

Fails when the file is not a readable ZIP archive. Warns about each file the installer refers to
by name that the archive lacks at its root, and about each entry the installer would refuse to
write: the installer still builds, but what it makes for such a file would point at nothing.

Names are read as the installer reads them: a drive prefix, leading separators, everything up
to a "..\\"-style part and every "." component are dropped ("./uninst.exe" is "uninst.exe", as
bsdtar and Windows' tar store it when archiving "."), and Windows does not tell letter cases
apart.
"""
import re
import sys
import zipfile

NAMED_FILES = (
    "quor_client.exe", "quor_server.exe",
    "quor_client_lib.dll", "quor_client_VokraGUI.dll", "quor_client_resources.dll",
    "quor_server_lib.dll", "quor_server_VokraGUI.dll", "quor_server_resources.dll",
    "quorClientTunnel.cfg", "quorServerTunnel.cfg",
    "uninst.exe", "vcruntime140.dll", "msvcp140.dll",
)
PARENT_PARTS = ("\\..\\", "\\../", "/../", "/..\\")
DEVICE = re.compile(r"^(CON|PRN|AUX|NUL|CONIN\$|CONOUT\$|(COM|LPT)[0-9\u00b9\u00b2\u00b3]) *$", re.I)


def drop_dot_components(name):
    """Each "." component goes with the separator after it."""
    tokens = re.findall(r"[^\\/]*[\\/]|[^\\/]+$", name)  # a component with its separator
    return "".join(t for t in tokens if t.rstrip("\\/") != ".")


def is_folder(entry):
    """A folder entry by its attributes, as the installer tells them: MS-DOS-style hosts set the
    directory bit, the others the Unix file type."""
    host = entry.create_system
    return bool(entry.external_attr & (0x10 if host in (0, 7, 11, 14) else 0x40000000))


def installed_name(name):
    """The entry's name after the installer's name rules, applied until none applies."""
    while True:
        if len(name) >= 2 and name[1] == ":":
            name = name[2:]
        elif name[:1] in ("\\", "/"):
            name = name[1:]
        else:
            for part in PARENT_PARTS:
                at = name.find(part)
                if at >= 0:
                    name = name[at + 4:]
                    break
            else:
                dropped = drop_dot_components(name)
                if dropped == name:
                    return name
                name = dropped


def is_safe(name):
    """Whether the installer writes an entry of this name: it stays below the installation folder,
    names no stream and no device."""
    if not name or ":" in name or "\0" in name:
        return False
    for component in re.split(r"[\\/]", name):
        if component and (component[-1] in ". " or DEVICE.match(component.split(".")[0])):
            return False
    return True


def main(argv):
    if len(argv) != 2:
        print("usage: check_payload.py ARCHIVE", file=sys.stderr)
        return 2
    path = argv[1]
    try:
        with zipfile.ZipFile(path) as archive:
            entries = archive.infolist()
    except (OSError, zipfile.BadZipFile) as error:
        print("error: %s is not a readable ZIP archive: %s" % (path, error), file=sys.stderr)
        return 1
    present = set()
    for entry in entries:
        name = installed_name(entry.filename)
        if is_folder(entry) and not name:
            continue  # the installation folder itself
        if not is_safe(name):
            print("warning: the installer will not write the entry %r of %s" % (entry.filename, path),
                  file=sys.stderr)
        elif not is_folder(entry):
            present.add(name.lower())
    for name in NAMED_FILES:
        if name.lower() not in present:
            print("warning: the payload %s has no %s at its root" % (path, name), file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
