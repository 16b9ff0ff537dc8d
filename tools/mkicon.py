#!/usr/bin/env python3
"""Draw the Vexmora Setup application icon and write it as a Windows .ico file.

    mkicon.py OUT.ico [--png-dir DIR]

The icon is a rounded tile with a diagonal blue-to-violet gradient carrying a
white arrow that drops into a tray. Every size is rendered from analytic shapes
(signed distance functions) with supersampled edges; horizontal and vertical
edges are snapped to whole pixels so the small sizes stay crisp. Only exact
IEEE arithmetic (+, *, /, sqrt) is used, so the output is the same everywhere.
"""

import argparse
import math
import os
import struct
import sys
import zlib

SIZES = (128, 64, 48, 32, 24, 16)

# Pixels whose centre is farther than this from every edge are fully in or out
# (half the pixel diagonal, rounded up).
EDGE_BAND = 0.71
SUBSAMPLES = 4

GRADIENT = (
    (0.0, (36, 138, 255)),
    (0.45, (52, 78, 224)),
    (1.0, (120, 50, 218)),
)
SHADOW_RGB = (16, 20, 70)
GLYPH_SHADOW_RGB = (20, 16, 90)
WHITE = (255, 255, 255)


class RoundRect:
    """Axis-aligned rectangle with rounded corners."""

    def __init__(self, x0, y0, x1, y1, radius=0.0):
        self.cx = (x0 + x1) / 2
        self.cy = (y0 + y1) / 2
        self.hx = (x1 - x0) / 2 - radius
        self.hy = (y1 - y0) / 2 - radius
        self.r = radius

    def sdf(self, x, y):
        qx = abs(x - self.cx) - self.hx
        qy = abs(y - self.cy) - self.hy
        ox = qx if qx > 0 else 0.0
        oy = qy if qy > 0 else 0.0
        inner = qx if qx > qy else qy
        return math.sqrt(ox * ox + oy * oy) + (inner if inner < 0 else 0.0) - self.r


class Polygon:
    """Simple polygon given by its corners in order."""

    def __init__(self, points):
        self.edges = []
        for i, (ax, ay) in enumerate(points):
            bx, by = points[(i + 1) % len(points)]
            dx, dy = bx - ax, by - ay
            self.edges.append((ax, ay, dx, dy, dx * dx + dy * dy))

    def sdf(self, x, y):
        best = math.inf
        inside = False
        for ax, ay, dx, dy, length2 in self.edges:
            px, py = x - ax, y - ay
            t = (px * dx + py * dy) / length2
            t = 0.0 if t < 0 else 1.0 if t > 1 else t
            ex, ey = px - dx * t, py - dy * t
            dist2 = ex * ex + ey * ey
            if dist2 < best:
                best = dist2
            if (ay > y) != (ay + dy > y) and x < ax + dx * (y - ay) / dy:
                inside = not inside
        dist = math.sqrt(best)
        return -dist if inside else dist


class Union:
    def __init__(self, *shapes):
        self.shapes = shapes

    def sdf(self, x, y):
        return min(shape.sdf(x, y) for shape in self.shapes)


class Difference:
    def __init__(self, shape, cut):
        self.shape = shape
        self.cut = cut

    def sdf(self, x, y):
        return max(self.shape.sdf(x, y), -self.cut.sdf(x, y))


class Intersection:
    def __init__(self, *shapes):
        self.shapes = shapes

    def sdf(self, x, y):
        return max(shape.sdf(x, y) for shape in self.shapes)


class Rounded:
    """The shape grown by radius, which rounds its convex corners."""

    def __init__(self, shape, radius):
        self.shape = shape
        self.radius = radius

    def sdf(self, x, y):
        return self.shape.sdf(x, y) - self.radius


class Offset:
    """The same shape moved by (dx, dy)."""

    def __init__(self, shape, dx, dy):
        self.shape = shape
        self.dx = dx
        self.dy = dy

    def sdf(self, x, y):
        return self.shape.sdf(x - self.dx, y - self.dy)


def coverage(shape, size):
    """Fraction of each pixel inside the shape, row by row from the top."""
    step = 1.0 / SUBSAMPLES
    offsets = [(i + 0.5) * step for i in range(SUBSAMPLES)]
    total = SUBSAMPLES * SUBSAMPLES
    result = []
    for py in range(size):
        for px in range(size):
            d = shape.sdf(px + 0.5, py + 0.5)
            if d <= -EDGE_BAND:
                result.append(1.0)
            elif d >= EDGE_BAND:
                result.append(0.0)
            else:
                hits = 0
                for oy in offsets:
                    for ox in offsets:
                        if shape.sdf(px + ox, py + oy) < 0:
                            hits += 1
                result.append(hits / total)
    return result


def smoothstep(t):
    t = 0.0 if t < 0 else 1.0 if t > 1 else t
    return t * t * (3 - 2 * t)


def gradient_colour(t):
    for (t0, c0), (t1, c1) in zip(GRADIENT, GRADIENT[1:]):
        if t <= t1:
            f = (t - t0) / (t1 - t0)
            f = 0.0 if f < 0 else f
            return tuple(a + (b - a) * f for a, b in zip(c0, c1))
    return GRADIENT[-1][1]


class Canvas:
    """Premultiplied RGBA floats (0..1 alpha, 0..255 colour), painted with 'over'."""

    def __init__(self, size):
        self.size = size
        self.rgb = [[0.0, 0.0, 0.0] for _ in range(size * size)]
        self.alpha = [0.0] * (size * size)

    def paint(self, alphas, colour):
        """Paint with per-pixel alpha; colour is an RGB tuple or a function of the pixel index."""
        for i, a in enumerate(alphas):
            if a <= 0:
                continue
            c = colour(i) if callable(colour) else colour
            keep = 1.0 - a
            px = self.rgb[i]
            px[0] = c[0] * a + px[0] * keep
            px[1] = c[1] * a + px[1] * keep
            px[2] = c[2] * a + px[2] * keep
            self.alpha[i] = a + self.alpha[i] * keep

    def rgba_rows(self):
        """Straight-alpha 8-bit RGBA rows, top row first."""
        rows = []
        for y in range(self.size):
            row = bytearray()
            for i in range(y * self.size, (y + 1) * self.size):
                a = self.alpha[i]
                a8 = int(a * 255 + 0.5)
                if a8 == 0:
                    row += b"\0\0\0\0"
                    continue
                row += bytes(min(255, int(c / a + 0.5)) for c in self.rgb[i])
                row.append(a8)
            rows.append(bytes(row))
        return rows


class Layout:
    """Pixel geometry of one icon size; axis-aligned edges land on whole pixels."""

    # Hand-hinted metrics for the sizes where proportional rounding looks muddy:
    # (margin, radius, shaft x0, x1, y0, head y, head half-width, tray x0, x1, y0, y1, stroke)
    HINTED = {
        24: (1, 5.0, 11, 13, 4, 10, 5.5, 5, 19, 13, 19, 2),
        16: (0, 3.5, 7, 9, 2, 5, 4.5, 3, 13, 9, 13, 1),
    }

    def __init__(self, size):
        self.size = size
        # Shadows and rounded glyph corners only survive from 48 pixels up.
        self.detailed = size >= 48
        if size in self.HINTED:
            (self.margin, self.radius, sx0, sx1, sy0, self.head_y, self.head_half,
             tx0, tx1, ty0, ty1, self.tray_stroke) = self.HINTED[size]
        else:
            self.margin = int(size * 0.047)
            extent = size - 2 * self.margin
            self.radius = extent * 0.225
            half = max(1, round(size * 0.078))
            sx0, sx1 = size // 2 - half, size // 2 + half
            sy0 = self.margin + round(extent * 0.17)
            self.head_y = self.margin + round(extent * 0.39)
            # A half-pixel offset puts the 45-degree edges through pixel centres: cleaner steps.
            self.head_half = round(extent * 0.225) + 0.5
            tray_half = round(extent * 0.32)
            tx0, tx1 = size // 2 - tray_half, size // 2 + tray_half
            ty0 = self.margin + round(extent * 0.58)
            ty1 = self.margin + round(extent * 0.80)
            self.tray_stroke = max(2, round(size * 0.072))
        self.tile = (self.margin, self.margin, size - self.margin, size - self.margin)
        self.shaft = (sx0, sy0, sx1, self.head_y + 1)
        self.tray = (tx0, ty0, tx1, ty1)


def draw(size):
    """Render one size; returns straight-alpha RGBA rows, top first."""
    lay = Layout(size)
    canvas = Canvas(size)
    if lay.detailed:
        paint_tile_shadow(canvas, lay)
    tile = RoundRect(*lay.tile, lay.radius)
    tile_cov = coverage(tile, size)
    paint_tile(canvas, lay, tile_cov)
    if size >= 24:
        paint_highlight(canvas, lay, tile_cov)
    glyph = glyph_shape(lay)
    if lay.detailed:
        drop = max(1, round(size * 0.016))
        shade = coverage(Offset(glyph, 0, drop), size)
        canvas.paint([a * 0.22 for a in shade], GLYPH_SHADOW_RGB)
    canvas.paint(coverage(glyph, size), WHITE)
    return canvas.rgba_rows()


def paint_tile_shadow(canvas, lay):
    """Soft shadow below the tile, analytic so it needs no blur."""
    s = lay.size
    x0, y0, x1, y1 = lay.tile
    spread = s * 0.035
    drop = s * 0.02
    lifted = RoundRect(x0, y0 + drop, x1, y1 + drop, lay.radius)
    shadow = []
    for py in range(s):
        for px in range(s):
            d = lifted.sdf(px + 0.5, py + 0.5)
            shadow.append(0.30 * (1.0 - smoothstep((d + spread) / (2 * spread))))
    canvas.paint(shadow, SHADOW_RGB)


def paint_tile(canvas, lay, tile_cov):
    """The tile with its diagonal gradient, top-left to bottom-right."""
    s = lay.size
    x0, y0, x1, y1 = lay.tile
    span = (x1 - x0) + (y1 - y0)

    def colour(i):
        py, px = divmod(i, s)
        return gradient_colour(((px + 0.5 - x0) + (py + 0.5 - y0)) / span)

    canvas.paint(tile_cov, colour)


def paint_highlight(canvas, lay, tile_cov):
    """One-pixel light rim inside the tile, strongest along the top and gone at the bottom."""
    s = lay.size
    x0, y0, x1, y1 = lay.tile
    inset = coverage(RoundRect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, lay.radius - 1), s)
    rim = []
    for i, (outer, inner) in enumerate(zip(tile_cov, inset)):
        fade = 1.0 - ((i // s) + 0.5 - y0) / (y1 - y0)
        rim.append((outer - inner) * 0.45 * fade * fade)
    canvas.paint(rim, WHITE)


def distance(ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    return math.sqrt(dx * dx + dy * dy)


def rounded_triangle(points, radius):
    """Triangle with corners rounded by radius, keeping its edges where they were."""
    (ax, ay), (bx, by), (cx, cy) = points
    a = distance(bx, by, cx, cy)
    b = distance(ax, ay, cx, cy)
    c = distance(ax, ay, bx, by)
    perimeter = a + b + c
    ix = (a * ax + b * bx + c * cx) / perimeter
    iy = (a * ay + b * by + c * cy) / perimeter
    inradius = abs((bx - ax) * (cy - ay) - (cx - ax) * (by - ay)) / perimeter
    k = (inradius - radius) / inradius
    return Rounded(Polygon([(ix + (x - ix) * k, iy + (y - iy) * k) for x, y in points]), radius)


def glyph_shape(lay):
    """White arrow dropping into an open tray."""
    sx0, sy0, sx1, sy1 = lay.shaft
    mid = lay.size / 2
    head = [(mid - lay.head_half, lay.head_y), (mid + lay.head_half, lay.head_y),
            (mid, lay.head_y + lay.head_half)]
    tx0, ty0, tx1, ty1 = lay.tray
    w = lay.tray_stroke
    if not lay.detailed:
        arrow = Union(RoundRect(sx0, sy0, sx1, sy1), Polygon(head))
        tray = Difference(RoundRect(tx0, ty0, tx1, ty1), RoundRect(tx0 + w, ty0 - 1, tx1 - w, ty1 - w))
        return Union(arrow, tray)
    arrow = Union(RoundRect(sx0, sy0, sx1, sy1, (sx1 - sx0) * 0.3),
                  rounded_triangle(head, lay.head_half * 0.12))
    outer_r = w * 1.5
    body = Difference(RoundRect(tx0, ty0 - lay.size, tx1, ty1, outer_r),
                      RoundRect(tx0 + w, ty0 - lay.size, tx1 - w, ty1 - w, outer_r - w))
    below_caps = RoundRect(0, ty0 + w / 2, lay.size, lay.size)
    caps = (RoundRect(tx0, ty0, tx0 + w, ty0 + w, w / 2), RoundRect(tx1 - w, ty0, tx1, ty0 + w, w / 2))
    return Union(arrow, Intersection(body, below_caps), *caps)


def ico_image(rows):
    """BMP DIB of one icon image: 32-bit BGRA, bottom-up, then the 1-bit AND mask."""
    size = len(rows)
    mask_stride = ((size + 31) // 32) * 4
    xor = bytearray()
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x in range(size):
            r, g, b, a = row[4 * x:4 * x + 4]
            xor += bytes((b, g, r, a))
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0,
                         len(xor) + len(mask), 0, 0, 0, 0)
    return header + bytes(xor) + bytes(mask)


def ico_file(images):
    """ICO container; images is a list of (size, DIB bytes) in directory order."""
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for size, data in images:
        dim = size if size < 256 else 0
        out += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for _, data in images:
        out += data
    return bytes(out)


def png_file(rows):
    def chunk(kind, body):
        crc = zlib.crc32(kind + body) & 0xFFFFFFFF
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", crc)

    size = len(rows)
    raw = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def write_atomically(path, data):
    temp = path + ".tmp"
    try:
        with open(temp, "wb") as f:
            f.write(data)
        os.replace(temp, path)
    except OSError:
        if os.path.exists(temp):
            os.unlink(temp)
        raise


def main(argv=None):
    parser = argparse.ArgumentParser(description="Write the Vexmora Setup application icon.")
    parser.add_argument("out", metavar="OUT.ico")
    parser.add_argument("--png-dir", metavar="DIR", help="also write each size as icon-SIZE.png here")
    args = parser.parse_args(argv)

    rendered = [(size, draw(size)) for size in SIZES]
    outputs = [(args.out, ico_file([(size, ico_image(rows)) for size, rows in rendered]))]
    if args.png_dir:
        outputs += [(os.path.join(args.png_dir, f"icon-{size}.png"), png_file(rows))
                    for size, rows in rendered]
    path = args.png_dir
    try:
        if args.png_dir:
            os.makedirs(args.png_dir, exist_ok=True)
        for path, data in outputs:
            write_atomically(path, data)
    except OSError as err:
        print(f"mkicon: error: cannot write {path}: {err.strerror}", file=sys.stderr)
        return 1
    return 0

if __name__ == "__main__":
    sys.exit(main())
