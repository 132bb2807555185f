#!/usr/bin/env python3
"""Writes the installer's archive digest: for each archive given, its CRC-32 and its size, each a
little-endian 32-bit number, in the order given (the payload, then the skin). The installer
compares them with its resources at start and refuses to write anything when one differs."""
import argparse
import struct
import zlib


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--output", required=True)
    parser.add_argument("archives", nargs="+")
    args = parser.parse_args()
    digest = b""
    for path in args.archives:
        with open(path, "rb") as f:
            data = f.read()
        digest += struct.pack("<II", zlib.crc32(data) & 0xFFFFFFFF, len(data))
    with open(args.output, "wb") as f:
        f.write(digest)


if __name__ == "__main__":
    main()
