#!/usr/bin/env python3
"""Writes install.xml from install.xml.in with agreement.txt placed inline in "edit.copyright",
and the English language file en/install.xml from en/install.xml.in with en/agreement.txt placed
inline in its "agreement" string.

The agreements are kept in files of their own so that they can be read and edited as plain text;
the layout and the language file must carry them inline, because the kit reads the rich edit's
document from its `text` attribute (or the string its `textid` names). Run this after editing any
of these files and commit them all.

    python3 embed_agreement.py           write install.xml and en/install.xml
    python3 embed_agreement.py --check   exit 1 when either is not up to date
"""
import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
PLACEHOLDER = b"@AGREEMENT@"
# Inside a double-quoted attribute these would end the value or start markup; the kit's
# reader keeps every other character, CR LF and tabs included, exactly as written.
FORBIDDEN = (b'"', b"&", b"<")


# (output, template, agreement), relative to this folder.
FILES = (
    ("install.xml", "install.xml.in", "agreement.txt"),
    ("en/install.xml", "en/install.xml.in", "en/agreement.txt"),
)


def build(template_name: str, agreement_name: str) -> bytes:
    template = (HERE / template_name).read_bytes()
    agreement = (HERE / agreement_name).read_bytes()
    if template.count(PLACEHOLDER) != 1:
        sys.exit(f"{template_name} must hold @AGREEMENT@ exactly once")
    for ch in FORBIDDEN:
        if ch in agreement:
            sys.exit(f"{agreement_name} must not contain {ch.decode()!r}")
    # "\n" in a language string would become a line break
    if agreement_name != "agreement.txt" and b"\\n" in agreement:
        sys.exit(f"{agreement_name} must not contain a backslash followed by n")
    agreement.decode("utf-8")  # fails loudly on a broken encoding
    return template.replace(PLACEHOLDER, agreement)


def main() -> int:
    check = "--check" in sys.argv[1:]
    for output_name, template_name, agreement_name in FILES:
        output = HERE / output_name
        content = build(template_name, agreement_name)
        if not check:
            output.write_bytes(content)
        elif not output.exists() or output.read_bytes() != content:
            print(f"{output_name} is out of date: run skin/layouts/embed_agreement.py", file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
