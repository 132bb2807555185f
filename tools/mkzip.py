#!/usr/bin/env python3
"""Writes a ZIP archive deterministically: the same files give the same bytes, every time.

Entries appear in the order given (the files on the command line, then the names of --list, then
the --entry pairs), each named by its path relative to --base ("/" separators), or by its bare file
name when no base is given; an --entry NAME=PATH names its file itself. Every entry carries the one fixed MS-DOS date and time, the given host byte and external
attributes; local headers carry no extra field; an NTFS time block (0x000A) can be added to the
central directory. No folder entries, no archive comment, deflate at level 9.

Only the classic format is written (no ZIP64): more than 65535 entries or any size or offset of
4 GiB or more is refused. Names must be ASCII: the archive readers on the target decode names with
the system code page, so any other character would land differently from machine to machine.
"""
import argparse
import datetime
import os
import struct
import sys
import zlib

METHODS = {"store": 0, "deflate": 8}
DEFAULT_DOS_TIME = "2024-05-20 10:30:00"
LIMIT_32 = 0xFFFFFFFF
CHUNK = 1 << 20

# FILETIME counts 100 ns units from 1601-01-01; the Unix epoch lies this many seconds later.
FILETIME_EPOCH_OFFSET = 11644473600


class ZipError(Exception):
    pass


def dos_date_time(stamp):
    """Returns the (date, time) words of the MS-DOS format; seconds are kept in steps of two."""
    if not 1980 <= stamp.year <= 2107:
        raise ZipError("the MS-DOS date holds the years 1980 to 2107 only: %s" % stamp)
    date = ((stamp.year - 1980) << 9) | (stamp.month << 5) | stamp.day
    time = (stamp.hour << 11) | (stamp.minute << 5) | (stamp.second // 2)
    return date, time


def ntfs_extra(stamp):
    """The NTFS extra field: modification, access and creation time, all the same moment.

    The moment is taken as UTC so that the archive does not depend on the packing machine's zone.
    """
    seconds = int(stamp.replace(tzinfo=datetime.timezone.utc).timestamp())
    filetime = (seconds + FILETIME_EPOCH_OFFSET) * 10_000_000
    times = struct.pack("<HHQQQ", 0x0001, 24, filetime, filetime, filetime)
    body = struct.pack("<I", 0) + times
    return struct.pack("<HH", 0x000A, len(body)) + body


class Entry:
    def __init__(self, name, path):
        self.name = name
        self.path = path
        self.crc = 0
        self.compressed_size = 0
        self.size = 0
        self.offset = 0


def check_name(name):
    if not name or not name.isascii() or "\\" in name or ":" in name:
        raise ZipError("unusable entry name %r (ASCII only, no backslash or colon)" % name)
    return name


def entry_name(path, base):
    if base is None:
        name = os.path.basename(path)
    else:
        name = os.path.relpath(os.path.abspath(path), os.path.abspath(base)).replace(os.sep, "/")
        if name == ".." or name.startswith("../") or os.path.isabs(name):
            raise ZipError("%s lies outside the base folder %s" % (path, base))
    return check_name(name)


def collect_entries(files, manifests, base, named=()):
    entries = []
    for path in files:
        entries.append(Entry(entry_name(path, base), path))
    for manifest in manifests:
        with open(manifest, encoding="utf-8") as lines:
            for line in lines:
                name = line.rstrip("\r\n")
                if not name.strip():
                    continue
                path = os.path.join(base or ".", *name.split("/"))
                entries.append(Entry(entry_name(path, base or "."), path))
    for pair in named:
        name, separator, path = pair.partition("=")
        if not separator or not name:
            raise ZipError("an entry is NAME=PATH: %s" % pair)
        entries.append(Entry(check_name(name), path))
    seen = set()
    for entry in entries:
        if not os.path.isfile(entry.path):
            raise ZipError("not a file: %s" % entry.path)
        if entry.name in seen:
            raise ZipError("the name %s is given twice" % entry.name)
        seen.add(entry.name)
    if len(entries) > 0xFFFF:
        raise ZipError("too many entries for a ZIP archive without ZIP64: %d" % len(entries))
    return entries


def check_32(value, what):
    if value > LIMIT_32:
        raise ZipError("%s does not fit a ZIP archive without ZIP64" % what)


class Writer:
    def __init__(self, out, method, host, external_attr, stamp, with_ntfs):
        self.out = out
        self.method = method
        self.version_needed = 20 if method == 8 else 10
        self.version_made_by = (host << 8) | 20
        self.external_attr = external_attr
        self.date, self.time = dos_date_time(stamp)
        self.central_extra = ntfs_extra(stamp) if with_ntfs else b""

    def local_header(self, entry):
        name = entry.name.encode("ascii")
        return struct.pack("<IHHHHHIIIHH", 0x04034B50, self.version_needed, 0, self.method,
                           self.time, self.date, entry.crc, entry.compressed_size, entry.size,
                           len(name), 0) + name

    def add(self, entry):
        entry.offset = self.out.tell()
        check_32(entry.offset, "the offset of %s" % entry.name)
        header = self.local_header(entry)
        self.out.write(header)
        self.write_data(entry)
        end = self.out.tell()
        # The sizes and the checksum are known only now; they go into the header written above.
        self.out.seek(entry.offset)
        self.out.write(self.local_header(entry))
        self.out.seek(end)

    def write_data(self, entry):
        packer = zlib.compressobj(9, zlib.DEFLATED, -15) if self.method == 8 else None
        with open(entry.path, "rb") as source:
            while True:
                block = source.read(CHUNK)
                if not block:
                    break
                entry.size += len(block)
                entry.crc = zlib.crc32(block, entry.crc)
                self.emit(entry, packer.compress(block) if packer else block)
        if packer:
            self.emit(entry, packer.flush())
        check_32(entry.size, "the size of %s" % entry.name)
        check_32(entry.compressed_size, "the compressed size of %s" % entry.name)

    def emit(self, entry, data):
        entry.compressed_size += len(data)
        self.out.write(data)

    def central_record(self, entry):
        name = entry.name.encode("ascii")
        return struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, self.version_made_by,
                           self.version_needed, 0, self.method, self.time, self.date, entry.crc,
                           entry.compressed_size, entry.size, len(name), len(self.central_extra),
                           0, 0, 0, self.external_attr, entry.offset) + name + self.central_extra

    def finish(self, entries):
        start = self.out.tell()
        check_32(start, "the central directory's offset")
        for entry in entries:
            self.out.write(self.central_record(entry))
        size = self.out.tell() - start
        check_32(size, "the central directory")
        self.out.write(struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(entries), len(entries),
                                   size, start, 0))


def write_zip(output, entries, method="deflate", host=0, external_attr=0x20,
              dos_time=DEFAULT_DOS_TIME, ntfs=False):
    """Writes the archive; on any failure no file is left at `output`."""
    stamp = datetime.datetime.strptime(dos_time, "%Y-%m-%d %H:%M:%S")
    if not 0 <= host <= 0xFF:
        raise ZipError("the host byte must lie between 0 and 255")
    if not 0 <= external_attr <= LIMIT_32:
        raise ZipError("the external attributes must fit 32 bits")
    partial = output + ".partial"
    try:
        with open(partial, "wb") as out:
            writer = Writer(out, METHODS[method], host, external_attr, stamp, ntfs)
            for entry in entries:
                writer.add(entry)
            writer.finish(entries)
        os.replace(partial, output)
    finally:
        if os.path.exists(partial):
            os.remove(partial)


def parse_args(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--output", required=True, help="the archive to write")
    parser.add_argument("--method", choices=sorted(METHODS), default="deflate")
    parser.add_argument("--host", type=lambda text: int(text, 0), default=0,
                        help="host byte of version-made-by (0 = MS-DOS)")
    parser.add_argument("--external-attr", type=lambda text: int(text, 0), default=0x20,
                        help="external attributes of every entry (0x20 = archive)")
    parser.add_argument("--dos-time", default=DEFAULT_DOS_TIME,
                        help="date and time of every entry, YYYY-MM-DD HH:MM:SS")
    parser.add_argument("--ntfs-extra", action="store_true",
                        help="add an NTFS time field to each central-directory record")
    parser.add_argument("--base", help="entries are named by their path relative to this folder")
    parser.add_argument("--list", action="append", default=[], metavar="FILE",
                        help="a file of entry names, one a line, relative to --base")
    parser.add_argument("--entry", action="append", default=[], metavar="NAME=PATH",
                        help="a file entered under the name given")
    parser.add_argument("files", nargs="*", metavar="FILE")
    return parser.parse_args(argv)


def main(argv=None):
    args = parse_args(argv)
    try:
        entries = collect_entries(args.files, args.list, args.base, args.entry)
        write_zip(args.output, entries, args.method, args.host, args.external_attr,
                  args.dos_time, args.ntfs_extra)
    except (ZipError, OSError, ValueError) as error:
        print("mkzip: %s" % error, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
