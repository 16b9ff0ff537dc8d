#!/usr/bin/env python3
"""Copies a signed sample setup program and changes one byte of its data after signing, as someone who
alters a signed program would: tamper.py SIGNED OUT.

The byte changed is the first letter of the program's "installed" message ("i" becomes "I"), inside one
of its sections and so covered by the signature's digest. Should the altered program ever run anyway,
its output says so without behaving otherwise. The signature itself stays untouched, and the image's
checksum is made right again, so only the signature's digest tells the change. OUT is written
under a temporary name and moved into place when complete.
"""

import os
import struct
import sys

MARKER = b"vexmora_online: installed "
CHANGED_OFFSET = len(b"vexmora_online: ")


def pe_offset(image):
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    if image[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a PE image")
    return pe


def sections(image):
    """(name, raw offset, raw size) of every section of a PE image."""
    pe = pe_offset(image)
    count, optional_size = struct.unpack_from("<H12xH", image, pe + 6)
    table = pe + 24 + optional_size
    for i in range(count):
        name, raw_size, raw_offset = struct.unpack_from("<8s8xII", image, table + 40 * i)
        yield name.rstrip(b"\0").decode("ascii", "replace"), raw_offset, raw_size


def set_checksum(image):
    """Writes the PE checksum: the 16-bit words of the image (the checksum field as zero) added with
    carries folded back, plus the image's length."""
    field = pe_offset(image) + 24 + 64
    image[field:field + 4] = bytes(4)
    padded = bytes(image) + b"\0" * (len(image) % 2)
    total = sum(struct.unpack("<%dH" % (len(padded) // 2), padded))
    while total >> 16:
        total = (total & 0xFFFF) + (total >> 16)
    struct.pack_into("<I", image, field, total + len(image))


def tamper(image):
    """The image with the marker's letter changed; the marker must occur exactly once, inside a section."""
    at = image.find(MARKER)
    if at < 0 or image.find(MARKER, at + 1) >= 0:
        raise ValueError("the message to change is not in the program exactly once")
    if not any(offset <= at and at + len(MARKER) <= offset + size for _, offset, size in sections(image)):
        raise ValueError("the message to change lies outside the program's sections")
    changed = bytearray(image)
    changed[at + CHANGED_OFFSET] = ord(b"I")
    set_checksum(changed)
    return bytes(changed)


def main():
    if len(sys.argv) != 3:
        sys.stderr.write("usage: tamper.py SIGNED OUT\n")
        return 2
    with open(sys.argv[1], "rb") as f:
        image = f.read()
    try:
        changed = tamper(image)
    except (ValueError, struct.error) as error:
        sys.stderr.write("tamper.py: %s: %s\n" % (sys.argv[1], error))
        return 1
    partial = sys.argv[2] + ".partial"
    with open(partial, "wb") as f:
        f.write(changed)
    os.replace(partial, sys.argv[2])
    return 0


if __name__ == "__main__":
    sys.exit(main())
