"""Reading 8-bit RGBA PNG files (what the skin tools write) into rows of bytes, for the tools' tests."""
import struct
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"


def unfilter(raw, width, height):
    """The rows of RGBA bytes of a decompressed 8-bit RGBA image: each row's filter undone."""
    stride, rows, prev = 4 * width, [], bytearray(4 * width)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b, c = prev[i], (prev[i - 4] if i >= 4 else 0)
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append(line)
        prev = line
    return rows


def decode(data):
    """(width, height, rows of RGBA bytes) of an 8-bit RGBA PNG; ValueError for anything else."""
    if data[:8] != SIGNATURE:
        raise ValueError("not a PNG file")
    pos, idat, width, height = 8, b"", None, None
    while pos < len(data):
        length, kind = struct.unpack_from(">I4s", data, pos)
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour_type = struct.unpack_from(">IIBB", body)
            if (depth, colour_type) != (8, 6):
                raise ValueError("not 8-bit RGBA")
        elif kind == b"IDAT":
            idat += body
    if width is None:
        raise ValueError("no header")
    return width, height, unfilter(zlib.decompress(idat), width, height)
