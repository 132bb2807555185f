"""Writes a copy of a payload archive whose every file entry is marked read-only (MS-DOS attribute
0x01), as a product may ship its files: usage: mark_read_only.py SOURCE.zip OUTPUT.zip"""
import sys
import zipfile


def main(source, output):
    with zipfile.ZipFile(source) as src, zipfile.ZipFile(output, "w") as out:
        for entry in src.infolist():
            marked = zipfile.ZipInfo(entry.filename, entry.date_time)
            marked.compress_type = entry.compress_type
            marked.create_system = 0  # MS-DOS: the low byte of the attributes is read as is
            marked.external_attr = entry.external_attr | (0 if entry.is_dir() else 0x01)
            out.writestr(marked, src.read(entry))


if __name__ == "__main__":
    main(*sys.argv[1:])
