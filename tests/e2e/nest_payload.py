"""Writes a copy of a payload archive with files in sub-folders two levels deep ahead of its own,
as a later version may add a folder of plug-ins: usage: nest_payload.py SOURCE.zip OUTPUT.zip"""
import sys
import zipfile

NESTED = ("plugins/codecs/h264.dll", "plugins/codecs/opus.dll", "plugins/readme.txt")


def main(source, output):
    with zipfile.ZipFile(source) as src, zipfile.ZipFile(output, "w", zipfile.ZIP_DEFLATED) as out:
        for name in NESTED:
            out.writestr(name, ("nested file " + name + "\n") * 64)
        for entry in src.infolist():
            out.writestr(entry, src.read(entry))


if __name__ == "__main__":
    main(*sys.argv[1:])
