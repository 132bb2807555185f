#!/usr/bin/env python3
"""Writes install.xml from install.xml.in with agreement.txt placed inline in "edit.copyright".

The agreement is kept in its own file so that it can be read and edited as plain text; the
layout file must carry it inline, because the kit reads the rich edit's document from its
`text` attribute. Run this after editing either file and commit all three.

    python3 embed_agreement.py           write install.xml
    python3 embed_agreement.py --check   exit 1 when install.xml is not up to date
"""
import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
PLACEHOLDER = b"@AGREEMENT@"
# Inside a double-quoted attribute these would end the value or start markup; the kit's
# reader keeps every other character, CR LF and tabs included, exactly as written.
FORBIDDEN = (b'"', b"&", b"<")


def build() -> bytes:
    template = (HERE / "install.xml.in").read_bytes()
    agreement = (HERE / "agreement.txt").read_bytes()
    if template.count(PLACEHOLDER) != 1:
        sys.exit("install.xml.in must hold @AGREEMENT@ exactly once")
    for ch in FORBIDDEN:
        if ch in agreement:
            sys.exit(f"agreement.txt must not contain {ch.decode()!r}")
    agreement.decode("utf-8")  # fails loudly on a broken encoding
    return template.replace(PLACEHOLDER, agreement)


def main() -> int:
    output = HERE / "install.xml"
    content = build()
    if "--check" in sys.argv[1:]:
        if not output.exists() or output.read_bytes() != content:
            print("install.xml is out of date: run skin/layouts/embed_agreement.py", file=sys.stderr)
            return 1
        return 0
    output.write_bytes(content)
    return 0


if __name__ == "__main__":
    sys.exit(main())
