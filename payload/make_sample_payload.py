#!/usr/bin/env python3
"""Makes the sample payload archive: the shape of the product's real one, with stand-in content.

71 entries at the archive's root, packed like the real payload (deflate, MS-DOS host, archive
attribute, NTFS times in the central directory). The three programs the installer starts are the
small real stand-ins built by the project; every other file is filler whose size and
compressibility resemble the binary it stands for: a header, code-like bytes, string tables,
mostly-empty data and incompressible packed resources. Everything is derived from the file names,
so every run writes the same bytes.

Variants: "sample" (about 14 MB compressed), "small" (a few hundred bytes of filler per file, for
quick tests), "large" (filler scaled up, about 60 MB compressed, for tests that need a long
extraction), "many" (the sample's entries and 5,000 small files in 50 folders, about 61 MB, for
measuring what each file costs).
"""
import argparse
import hashlib
import importlib.util
import os
import random
import struct
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SEED = b"quor-rds-sample-payload/1/"

# Stand-in programs built by the project, keyed by the name they carry in the payload.
STUB_NAMES = ("quor_client.exe", "quor_server.exe", "uninst.exe")

CONFIG_FILES = {
    "quorClientTunnel.cfg": """\
; QUOR-RDS tunnel settings for the client edition
[Tunnel]
Role=client
RelayHost=relay.quor-rds.example
RelayPort=7443
Protocol=tcp
KeepAliveSeconds=30
ReconnectDelaySeconds=5
Compression=lz4

[Security]
Cipher=aes-256-gcm
VerifyPeer=1
TrustStore=

[Log]
Level=warning
MaxSizeKB=4096
""",
    "quorServerTunnel.cfg": """\
; QUOR-RDS tunnel settings for the server edition
[Tunnel]
Role=server
RelayHost=relay.quor-rds.example
RelayPort=7443
ListenPort=7444
Protocol=tcp
MaxSessions=8
AllowDirect=1
KeepAliveSeconds=30

[Security]
Cipher=aes-256-gcm
RequirePassword=1
LockOnDisconnect=0

[Log]
Level=warning
MaxSizeKB=4096
""",
}

# Filler files: name, size in KiB in the sample variant, and the kind of binary it stands for.
# Kinds set the mix of content (see PROFILES). No filler may bear the name of a library that
# Wine's own system libraries load (ucrtbase.dll, zlib1.dll): a program started in the
# installation folder would pick up the filler and fail to start.
FILLER = [
    ("quor_client_lib.dll", 1300, "code"),
    ("quor_client_VokraGUI.dll", 952, "code"),
    ("quor_client_resources.dll", 752, "resources"),
    ("quor_server_lib.dll", 1200, "code"),
    ("quor_server_VokraGUI.dll", 848, "code"),
    ("quor_server_resources.dll", 648, "resources"),
    ("vcruntime140.dll", 48, "code"),
    ("msvcp140.dll", 280, "code"),
    # System runtime libraries, several versions, with their debug variants.
    ("vcruntime140_1.dll", 24, "code"),
    ("vcruntime140d.dll", 72, "debug"),
    ("vcruntime140_1d.dll", 32, "debug"),
    ("msvcp140d.dll", 552, "debug"),
    ("msvcp140_1.dll", 16, "code"),
    ("msvcp140_1d.dll", 24, "debug"),
    ("msvcp140_2.dll", 96, "code"),
    ("msvcp140_2d.dll", 160, "debug"),
    ("msvcp140_atomic_wait.dll", 28, "code"),
    ("msvcp140_codecvt_ids.dll", 16, "code"),
    ("concrt140.dll", 160, "code"),
    ("concrt140d.dll", 380, "debug"),
    ("vccorlib140.dll", 168, "code"),
    ("vcamp140.dll", 500, "code"),
    ("ucrtbased.dll", 900, "debug"),
    ("msvcr120.dll", 480, "code"),
    ("msvcp120.dll", 224, "code"),
    ("msvcr120d.dll", 848, "debug"),
    ("msvcp120d.dll", 500, "debug"),
    ("msvcr110.dll", 424, "code"),
    ("msvcp110.dll", 264, "code"),
    ("msvcr100.dll", 384, "code"),
    ("msvcp100.dll", 208, "code"),
    ("msvcr100d.dll", 752, "debug"),
    ("msvcp100d.dll", 500, "debug"),
    ("mfc140u.dll", 2448, "code"),
    # Further product libraries: network, encryption, directory access, database, image, media.
    ("quor_net.dll", 448, "code"),
    ("quor_net_transport.dll", 312, "code"),
    ("quor_net_p2p.dll", 272, "code"),
    ("quor_net_relay.dll", 192, "code"),
    ("libcurl.dll", 240, "code"),
    ("libcrypto-1_1.dll", 1352, "code"),
    ("libssl-1_1.dll", 340, "code"),
    ("quor_crypto.dll", 152, "code"),
    ("quor_auth.dll", 128, "code"),
    ("quor_directory.dll", 104, "code"),
    ("quor_ldap.dll", 88, "code"),
    ("sqlite3.dll", 576, "code"),
    ("quor_db.dll", 168, "code"),
    ("quor_image.dll", 208, "code"),
    ("libpng16.dll", 104, "code"),
    ("jpeg62.dll", 120, "code"),
    ("turbojpeg.dll", 324, "code"),
    ("quor_zip.dll", 44, "code"),
    ("libwebp.dll", 192, "code"),
    ("quor_media.dll", 380, "code"),
    ("quor_capture.dll", 260, "code"),
    ("quor_audio.dll", 164, "code"),
    ("avcodec-58.dll", 1900, "code"),
    ("avformat-58.dll", 648, "code"),
    ("avutil-56.dll", 400, "code"),
    ("swscale-5.dll", 272, "code"),
    ("swresample-3.dll", 164, "code"),
    ("libx264-157.dll", 552, "code"),
    ("opus.dll", 180, "code"),
    # The service wrapper, for 32-bit and 64-bit Windows.
    ("quor_service_wrapper32.exe", 88, "code"),
    ("quor_service_wrapper64.exe", 112, "code"),
]

ICON_NAME = "quor.ico"

# Shares of (code, strings, data, packed) in each kind of binary, before a small per-file jitter.
PROFILES = {
    "code": (0.50, 0.20, 0.12, 0.18),
    "resources": (0.20, 0.20, 0.15, 0.45),
    "debug": (0.45, 0.35, 0.15, 0.05),
}

VARIANT_SCALE = {"sample": 1.0, "large": 4.3, "many": 1.0}
SMALL_SIZES = (200, 800)
# The "many" variant's folders of small files, like a product's translations, help and plug-ins.
MANY_FOLDERS = 50
MANY_FILES_PER_FOLDER = 100
MANY_SIZES = (1024, 12 * 1024)
FILE_ALIGNMENT = 512


def byte_stream(name, part, size):
    """Deterministic pseudo-random bytes for one part of one file."""
    return hashlib.shake_256(SEED + name.encode() + b"/" + part.encode()).digest(size)


def weighted_table(weights):
    """A translation table that maps uniform bytes onto the given byte values by weight."""
    total = sum(weight for _, weight in weights)
    table = bytearray()
    for value, weight in weights:
        table += bytes([value]) * round(256 * weight / total)
    return bytes((table + bytes([weights[0][0]]) * 256)[:256])


# Byte frequencies of typical x86 code: zero bytes, register moves, calls, stack offsets, a tail
# of everything else.
CODE_TABLE = weighted_table(
    [(0x00, 30), (0x8B, 14), (0x89, 8), (0xFF, 9), (0xE8, 6), (0x83, 6), (0x45, 6), (0x24, 5),
     (0x44, 4), (0x0F, 4), (0x85, 4), (0x74, 3), (0x75, 3), (0xC4, 3), (0x8D, 4), (0x48, 4),
     (0x4C, 3), (0x50, 3), (0x56, 3), (0x57, 2), (0x55, 2), (0xC3, 2), (0xCC, 4), (0x33, 2),
     (0xC0, 3), (0x01, 3), (0x04, 3), (0x08, 3), (0x10, 3), (0x40, 3), (0x68, 2), (0x6A, 2),
     (0xEB, 2), (0xF8, 2), (0xFC, 2), (0x5D, 2), (0x5E, 2), (0x5F, 2), (0xB8, 2), (0x90, 2)]
    + [(value, 1) for value in range(0x11, 0x3F, 3)]
    + [(value, 1) for value in range(0x91, 0xFF, 7)])

DATA_TABLE = weighted_table([(0x00, 230)] + [(value, 1) for value in range(1, 256, 10)])

WORDS = (
    "Quor Session Tunnel Relay Connect Disconnect Error Failed Invalid Handle Buffer Stream "
    "Socket Address Port Timeout Retry Cipher Key Certificate Verify Peer Frame Encoder Decoder "
    "Codec Packet Queue Thread Mutex Event Window Display Capture Audio Video Input Keyboard "
    "Mouse Clipboard File Transfer Directory Entry Query Table Index Column Row Image Pixel "
    "Format Width Height Scale Color Profile Config Setting Value Name Path Version Update "
    "Service Start Stop Pause Resume Status Log Level Debug Trace Warning Info operator new "
    "delete std::string std::vector allocator basic_ostream char_traits exception bad_alloc "
    "out_of_range invalid_argument runtime_error GetProcAddress LoadLibraryW CreateFileW "
    "ReadFile WriteFile CloseHandle CreateThread WaitForSingleObject SetEvent EnterCritical "
    "LeaveCritical HeapAlloc HeapFree VirtualAlloc MultiByteToWideChar WideCharToMultiByte "
    "kernel32.dll user32.dll gdi32.dll ws2_32.dll advapi32.dll ole32.dll %s %d %u %08x %p "
    "\\r\\n .\\src\\ .cpp .h = == != < > ( ) { } [ ] ; : , null true false 0 1 2 3 4 5 6 7 8 9"
).split()


def instruction_vocabulary(count=512):
    """Short byte sequences standing for the instructions a compiler emits again and again."""
    raw = byte_stream("", "opcodes", count * 8).translate(CODE_TABLE)
    lengths = byte_stream("", "opcode-lengths", count)
    return [raw[i * 8:i * 8 + 1 + lengths[i] % 6] for i in range(count)]


INSTRUCTIONS = instruction_vocabulary()


def code_bytes(name, size):
    """Instructions picked at random; one in eight carries a 32-bit immediate or address."""
    picks = byte_stream(name, "text", size * 2 + 2)
    immediates = byte_stream(name, "imm", size * 2 + 8)
    out = []
    total = 0
    i = 0
    while total < size:
        pick = picks[i] | (picks[i + 1] << 8)
        instruction = INSTRUCTIONS[pick % len(INSTRUCTIONS)]
        if pick >> 13 == 0:
            instruction += immediates[i:i + 4]
        out.append(instruction)
        total += len(instruction)
        i += 2
    return b"".join(out)[:size]


def string_bytes(name, size):
    picks = byte_stream(name, "rdata", size // 3 + 1)
    words = [WORDS[pick % len(WORDS)].encode() for pick in picks]
    text = bytearray()
    for index, word in enumerate(words):
        text += word
        text += b"\0" if index % 5 == 4 else b" "
        if len(text) >= size:
            break
    return bytes(text[:size]).ljust(size, b"\0")


def data_bytes(name, size):
    """Mostly zero-filled blocks; some hold a few initialised values."""
    blocks = size // 64 + 1
    used = byte_stream(name, "data-used", blocks)
    values = byte_stream(name, "data", blocks * 16)
    empty = bytes(64)
    out = [empty if used[i] < 200 else
           values[i * 16:i * 16 + 8].translate(DATA_TABLE) + values[i * 16 + 8:i * 16 + 16] +
           bytes(48) for i in range(blocks)]
    return b"".join(out)[:size]


def packed_bytes(name, size):
    return byte_stream(name, "rsrc", size)


def pe_like_header(name, sections):
    """The start of a PE file: MS-DOS stub, signature, section table. Not loadable, only alike."""
    dos = bytearray(b"MZ\x90\x00\x03\x00\x00\x00\x04\x00\x00\x00\xff\xff\x00\x00")
    dos += b"\xb8" + bytes(7) + b"\x40" + bytes(35) + struct.pack("<I", 0x80)
    dos += b"\x0e\x1f\xba\x0e\x00\xb4\x09\xcd\x21\xb8\x01\x4c\xcd\x21"
    dos += b"This program cannot be run in DOS mode.\r\r\n$"
    dos = dos.ljust(0x80, b"\0")
    machine = 0x8664 if "64" in name else 0x014C
    characteristics = 0x2102 if name.endswith(".dll") else 0x0102
    header = dos + b"PE\0\0" + struct.pack("<HHIIIHH", machine, len(sections), 0x5F5E1000, 0, 0,
                                          0xE0, characteristics)
    header += bytes(0xE0)
    offset = FILE_ALIGNMENT
    for section_name, size in sections:
        header += struct.pack("<8sIIIIIIHHI", section_name, size, offset, size, offset, 0, 0, 0,
                              0, 0x60000020 if section_name == b".text" else 0x40000040)
        offset += size
    header += b"\0" + name.encode() + b"\0"
    return bytes(header).ljust(FILE_ALIGNMENT, b"\0")[:FILE_ALIGNMENT]


def filler_bytes(name, size, kind):
    """A binary-like file of exactly `size` bytes."""
    jitter = random.Random(int.from_bytes(hashlib.sha256(SEED + name.encode()).digest(), "big"))
    shares = [share * jitter.uniform(0.85, 1.15) for share in PROFILES[kind]]
    body = max(size - FILE_ALIGNMENT, 0)
    lengths = [int(body * share / sum(shares)) for share in shares]
    lengths[0] += body - sum(lengths)
    parts = [(b".text", code_bytes(name, lengths[0])), (b".rdata", string_bytes(name, lengths[1])),
             (b".data", data_bytes(name, lengths[2])), (b".rsrc", packed_bytes(name, lengths[3]))]
    header = pe_like_header(name, [(section, len(data)) for section, data in parts])
    return (header + b"".join(data for _, data in parts))[:size]


def icon_bytes(sizes):
    """A real .ico file: a round blue badge with a light ring, 32 bits per pixel, in each size."""
    images = []
    for side in sizes:
        pixels = bytearray()
        center = (side - 1) / 2
        for y in range(side - 1, -1, -1):  # bitmaps are stored bottom-up
            for x in range(side):
                distance = ((x - center) ** 2 + (y - center) ** 2) ** 0.5 / (side / 2)
                if distance > 1.0:
                    pixels += b"\0\0\0\0"
                elif 0.55 < distance < 0.72:
                    pixels += bytes((250, 235, 220, 255))
                else:
                    shade = int(200 - 80 * distance)
                    pixels += bytes((shade, shade // 2, 30, 255))
        mask = bytes(((side + 31) // 32) * 4 * side)
        info = struct.pack("<IiiHHIIiiII", 40, side, side * 2, 1, 32, 0, len(pixels) + len(mask),
                           0, 0, 0, 0)
        images.append((side, info + pixels + mask))
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    entries = b""
    for side, data in images:
        entries += struct.pack("<BBBBHHII", side % 256, side % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return directory + entries + b"".join(data for _, data in images)


def payload_files(variant, stubs):
    """Yields (name, bytes) for every entry of the variant."""
    for name in STUB_NAMES:
        with open(stubs[name], "rb") as stub:
            yield name, stub.read()
    for name, text in CONFIG_FILES.items():
        yield name, text.replace("\n", "\r\n").encode("ascii")
    yield ICON_NAME, icon_bytes((16,) if variant == "small" else (16, 32, 48))
    for name, kib, kind in FILLER:
        if variant == "small":
            low, high = SMALL_SIZES
            size = low + int.from_bytes(byte_stream(name, "size", 2), "little") % (high - low)
        else:
            size = int(kib * 1024 * VARIANT_SCALE[variant])
        yield name, filler_bytes(name, size, kind)
    if variant == "many":
        yield from many_small_files()


def many_small_files():
    kinds = sorted(PROFILES)
    for folder in range(1, MANY_FOLDERS + 1):
        for index in range(1, MANY_FILES_PER_FOLDER + 1):
            name = "part%02d/module%03d.dll" % (folder, index)
            low, high = MANY_SIZES
            size = low + int.from_bytes(byte_stream(name, "size", 4), "little") % (high - low)
            yield name, filler_bytes(name, size, kinds[index % len(kinds)])


def load_mkzip(path):
    module_spec = importlib.util.spec_from_file_location("mkzip", path)
    module = importlib.util.module_from_spec(module_spec)
    module_spec.loader.exec_module(module)
    return module


def main(argv=None):
    parser = argparse.ArgumentParser(description="Makes the sample payload archive.")
    parser.add_argument("--output", required=True)
    parser.add_argument("--variant", choices=("sample", "small", "large", "many"), default="sample")
    parser.add_argument("--client", required=True, help="the built quor_client.exe stand-in")
    parser.add_argument("--server", required=True, help="the built quor_server.exe stand-in")
    parser.add_argument("--uninst", required=True, help="the built uninst.exe stand-in")
    parser.add_argument("--mkzip", default=os.path.join(HERE, "..", "tools", "mkzip.py"))
    args = parser.parse_args(argv)
    stubs = dict(zip(STUB_NAMES, (args.client, args.server, args.uninst)))
    mkzip = load_mkzip(args.mkzip)

    out_dir = os.path.dirname(os.path.abspath(args.output))
    with tempfile.TemporaryDirectory(dir=out_dir, prefix=".sample-") as staging:
        names = []
        for name, data in payload_files(args.variant, stubs):
            os.makedirs(os.path.dirname(os.path.join(staging, name)), exist_ok=True)
            with open(os.path.join(staging, name), "wb") as out:
                out.write(data)
            names.append(name)
        names.sort(key=str.lower)
        try:
            entries = mkzip.collect_entries([os.path.join(staging, name) for name in names], [],
                                            staging)
            mkzip.write_zip(args.output, entries, "deflate", host=0, external_attr=0x20,
                            ntfs=True)
        except mkzip.ZipError as error:
            print("make_sample_payload: %s" % error, file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
