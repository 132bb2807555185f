"""Writes a Windows icon file that carries the given PNG images as they are (PNG-compressed icon
entries, which Windows Vista and later read at any size)."""
import struct
import sys


def png_size(data):
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    return struct.unpack(">II", data[16:24])


def main(out_path, *png_paths):
    images = [open(p, "rb").read() for p in png_paths]
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries, blobs = b"", b""
    for data in images:
        width, height = png_size(data)
        entries += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
        blobs += data
    with open(out_path, "wb") as f:
        f.write(header + entries + blobs)


if __name__ == "__main__":
    main(*sys.argv[1:])
