"""Reads the raw records of a ZIP archive, field by field, for tests that check its exact shape."""
import struct


class Record:
    """One central-directory record and what its local header says."""


def end_record(data):
    at = data.rfind(b"PK\x05\x06")
    if at < 0:
        raise ValueError("no end-of-central-directory record")
    (_, _, _, _, count, size, start, comment_length) = struct.unpack_from("<IHHHHIIH", data, at)
    return at, count, size, start, comment_length


def extra_blocks(extra):
    blocks = {}
    at = 0
    while at + 4 <= len(extra):
        tag, length = struct.unpack_from("<HH", extra, at)
        blocks[tag] = extra[at + 4:at + 4 + length]
        at += 4 + length
    return blocks


def records(data):
    """Yields a Record for every central-directory entry, in order."""
    _, count, _, at, _ = end_record(data)
    for _ in range(count):
        fields = struct.unpack_from("<IHHHHHHIIIHHHHHII", data, at)
        if fields[0] != 0x02014B50:
            raise ValueError("bad central-directory record at %d" % at)
        r = Record()
        (_, r.made_by, r.needed, r.flags, r.method, r.dos_time, r.dos_date, r.crc,
         r.compressed_size, r.size, name_length, extra_length, comment_length, _, _,
         r.external_attr, r.offset) = fields
        r.host = r.made_by >> 8
        at += 46
        r.raw_name = data[at:at + name_length]
        r.name = r.raw_name.decode("latin-1")
        r.central_extra = data[at + name_length:at + name_length + extra_length]
        at += name_length + extra_length + comment_length
        local = struct.unpack_from("<IHHHHHIIIHH", data, r.offset)
        if local[0] != 0x04034B50:
            raise ValueError("bad local header for %s" % r.name)
        r.local_name = data[r.offset + 30:r.offset + 30 + local[9]]
        r.local_extra_length = local[10]
        r.local_sizes = (local[6], local[7], local[8])
        yield r
