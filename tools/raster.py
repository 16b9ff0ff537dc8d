"""Small anti-aliased shape rasteriser for the build-time artwork tools.

Shapes are signed distance functions (negative inside). Coverage is found per
pixel either by supersampling the edge pixels or, cheaper and good for large
smooth shapes, from the distance itself. Along each row, the distance tells how
many following pixels are certainly inside or outside, so they are filled
without evaluating the shape again. Only exact IEEE arithmetic (+, -, *, /,
sqrt) is used, so the output is the same everywhere.

The writers produce PNG (straight-alpha RGBA) and ICO (32-bit BMP entries).
"""

import math
import os
import struct
import zlib

# Pixels whose centre is farther than this from every edge are fully in or out
# (half the pixel diagonal, rounded up).
EDGE_BAND = 0.71
SUBSAMPLES = 4
SUPERSAMPLE = "supersample"
DISTANCE = "distance"


def unit(x, y):
    """The direction (x, y) scaled to length 1."""
    length = math.sqrt(x * x + y * y)
    return x / length, y / length


def _union_bounds(boxes):
    if any(box is None for box in boxes):
        return None
    return (min(b[0] for b in boxes), min(b[1] for b in boxes),
            max(b[2] for b in boxes), max(b[3] for b in boxes))


class RoundRect:
    """Axis-aligned rectangle with rounded corners."""

    def __init__(self, x0, y0, x1, y1, radius=0.0):
        self.box = (x0, y0, x1, y1)
        self.cx = (x0 + x1) / 2
        self.cy = (y0 + y1) / 2
        self.hx = (x1 - x0) / 2 - radius
        self.hy = (y1 - y0) / 2 - radius
        self.r = radius

    def bounds(self):
        return self.box

    def sdf(self, x, y):
        qx = abs(x - self.cx) - self.hx
        qy = abs(y - self.cy) - self.hy
        ox = qx if qx > 0 else 0.0
        oy = qy if qy > 0 else 0.0
        inner = qx if qx > qy else qy
        return math.sqrt(ox * ox + oy * oy) + (inner if inner < 0 else 0.0) - self.r


class Circle:
    def __init__(self, cx, cy, radius):
        self.cx = cx
        self.cy = cy
        self.r = radius

    def bounds(self):
        return (self.cx - self.r, self.cy - self.r, self.cx + self.r, self.cy + self.r)

    def sdf(self, x, y):
        dx, dy = x - self.cx, y - self.cy
        return math.sqrt(dx * dx + dy * dy) - self.r


class Capsule:
    """Line segment from (ax, ay) to (bx, by) stroked with round ends, half-width radius."""

    def __init__(self, ax, ay, bx, by, radius):
        self.ax, self.ay = ax, ay
        self.dx, self.dy = bx - ax, by - ay
        self.length2 = self.dx * self.dx + self.dy * self.dy
        self.r = radius
        self.box = (min(ax, bx) - radius, min(ay, by) - radius,
                    max(ax, bx) + radius, max(ay, by) + radius)

    def bounds(self):
        return self.box

    def sdf(self, x, y):
        px, py = x - self.ax, y - self.ay
        t = (px * self.dx + py * self.dy) / self.length2 if self.length2 else 0.0
        t = 0.0 if t < 0 else 1.0 if t > 1 else t
        ex, ey = px - self.dx * t, py - self.dy * t
        return math.sqrt(ex * ex + ey * ey) - self.r


class Arc:
    """Circular stroke with round ends, symmetric about the unit direction `middle`.

    `aperture` is (sin, cos) of the half angle the stroke spans on each side.
    """

    def __init__(self, cx, cy, radius, half_width, middle, aperture):
        self.cx, self.cy = cx, cy
        self.ra = radius
        self.rb = half_width
        self.mx, self.my = middle
        self.s, self.c = aperture

    def bounds(self):
        reach = self.ra + self.rb
        return (self.cx - reach, self.cy - reach, self.cx + reach, self.cy + reach)

    def sdf(self, x, y):
        px, py = x - self.cx, y - self.cy
        # Local frame: v along the middle direction, u across it (folded by symmetry).
        v = px * self.mx + py * self.my
        u = abs(px * self.my - py * self.mx)
        if self.c * u > self.s * v:
            ex, ey = u - self.s * self.ra, v - self.c * self.ra
            return math.sqrt(ex * ex + ey * ey) - self.rb
        return abs(math.sqrt(u * u + v * v) - self.ra) - self.rb


class Polygon:
    """Simple polygon given by its corners in order."""

    def __init__(self, points):
        self.edges = []
        for i, (ax, ay) in enumerate(points):
            bx, by = points[(i + 1) % len(points)]
            dx, dy = bx - ax, by - ay
            self.edges.append((ax, ay, dx, dy, dx * dx + dy * dy))
        self.box = (min(p[0] for p in points), min(p[1] for p in points),
                    max(p[0] for p in points), max(p[1] for p in points))

    def bounds(self):
        return self.box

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

    def bounds(self):
        return _union_bounds([shape.bounds() for shape in self.shapes])

    def sdf(self, x, y):
        return min(shape.sdf(x, y) for shape in self.shapes)


class Difference:
    def __init__(self, shape, cut):
        self.shape = shape
        self.cut = cut

    def bounds(self):
        return self.shape.bounds()

    def sdf(self, x, y):
        return max(self.shape.sdf(x, y), -self.cut.sdf(x, y))


class Intersection:
    def __init__(self, *shapes):
        self.shapes = shapes

    def bounds(self):
        boxes = [box for box in (shape.bounds() for shape in self.shapes) if box is not None]
        if not boxes:
            return None
        return (max(b[0] for b in boxes), max(b[1] for b in boxes),
                min(b[2] for b in boxes), min(b[3] for b in boxes))

    def sdf(self, x, y):
        return max(shape.sdf(x, y) for shape in self.shapes)


class Rounded:
    """The shape grown by radius, which rounds its convex corners."""

    def __init__(self, shape, radius):
        self.shape = shape
        self.radius = radius

    def bounds(self):
        box = self.shape.bounds()
        if box is None:
            return None
        r = self.radius
        return (box[0] - r, box[1] - r, box[2] + r, box[3] + r)

    def sdf(self, x, y):
        return self.shape.sdf(x, y) - self.radius


class Offset:
    """The same shape moved by (dx, dy)."""

    def __init__(self, shape, dx, dy):
        self.shape = shape
        self.dx = dx
        self.dy = dy

    def bounds(self):
        box = self.shape.bounds()
        if box is None:
            return None
        return (box[0] + self.dx, box[1] + self.dy, box[2] + self.dx, box[3] + self.dy)

    def sdf(self, x, y):
        return self.shape.sdf(x - self.dx, y - self.dy)


def _row(shape, y, x0, x1, antialias):
    """Coverage of the pixels x0..x1-1 of row y."""
    step = 1.0 / SUBSAMPLES
    offsets = [(i + 0.5) * step for i in range(SUBSAMPLES)]
    total = SUBSAMPLES * SUBSAMPLES
    band = EDGE_BAND if antialias == SUPERSAMPLE else 0.5
    sdf = shape.sdf
    cy = y + 0.5
    out = []
    x = x0
    while x < x1:
        d = sdf(x + 0.5, cy)
        if d <= -band or d >= band:
            # The distance changes by at most one per pixel: the next pixels are still clear.
            run = min(int((d if d > 0 else -d) - band) + 1, x1 - x)
            out.extend([0.0 if d > 0 else 1.0] * run)
            x += run
            continue
        if antialias == SUPERSAMPLE:
            hits = 0
            for oy in offsets:
                for ox in offsets:
                    if sdf(x + ox, y + oy) < 0:
                        hits += 1
            out.append(hits / total)
        else:
            out.append(0.5 - d)
        x += 1
    return out


def clip_box(box, width, height):
    """Whole-pixel box (x0, y0, x1, y1) covering `box`, clipped to the image; None if empty."""
    if box is None:
        return (0, 0, width, height)
    x0 = max(0, int(math.floor(box[0])) - 1)
    y0 = max(0, int(math.floor(box[1])) - 1)
    x1 = min(width, int(math.ceil(box[2])) + 1)
    y1 = min(height, int(math.ceil(box[3])) + 1)
    if x0 >= x1 or y0 >= y1:
        return None
    return (x0, y0, x1, y1)


def coverage(shape, width, height=None, antialias=SUPERSAMPLE):
    """Fraction of each pixel inside the shape, row by row from the top."""
    height = width if height is None else height
    result = []
    for py in range(height):
        result += _row(shape, py, 0, width, antialias)
    return result


def smoothstep(t):
    t = 0.0 if t < 0 else 1.0 if t > 1 else t
    return t * t * (3 - 2 * t)


def mix(a, b, t):
    """Colour a moved towards colour b by t (0..1)."""
    return tuple(ca + (cb - ca) * t for ca, cb in zip(a, b))


def rgb(value):
    """0xRRGGBB as an (r, g, b) tuple."""
    return ((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF)


class Canvas:
    """Premultiplied RGBA floats (0..1 alpha, 0..255 colour), painted with 'over'."""

    def __init__(self, width, height=None):
        self.width = width
        self.height = width if height is None else height
        count = self.width * self.height
        self.r = [0.0] * count
        self.g = [0.0] * count
        self.b = [0.0] * count
        self.alpha = [0.0] * count

    def paint(self, alphas, colour):
        """Paint the whole canvas with per-pixel alpha.

        colour is an RGB tuple or a function of the pixel position (x, y).
        """
        self._paint_box(alphas, colour, (0, 0, self.width, self.height))

    def fill(self, shape, colour, opacity=1.0, antialias=DISTANCE):
        """Paint the shape, evaluating it only inside its bounds."""
        box = clip_box(shape.bounds(), self.width, self.height)
        if box is None:
            return
        x0, y0, x1, y1 = box
        alphas = []
        for y in range(y0, y1):
            row = _row(shape, y, x0, x1, antialias)
            if opacity != 1.0:
                row = [a * opacity for a in row]
            alphas += row
        self._paint_box(alphas, colour, box)

    def _paint_box(self, alphas, colour, box):
        x0, y0, x1, y1 = box
        w = x1 - x0
        r, g, b, alpha = self.r, self.g, self.b, self.alpha
        call = callable(colour)
        if not call:
            c0, c1, c2 = colour
        for j, a in enumerate(alphas):
            if a <= 0:
                continue
            if a > 1:
                a = 1.0
            y, x = divmod(j, w)
            x += x0
            y += y0
            if call:
                c0, c1, c2 = colour(x, y)
            i = y * self.width + x
            keep = 1.0 - a
            r[i] = c0 * a + r[i] * keep
            g[i] = c1 * a + g[i] * keep
            b[i] = c2 * a + b[i] * keep
            alpha[i] = a + alpha[i] * keep

    def draw(self, rows, left, top):
        """Composite straight-alpha RGBA rows (as rgba_rows gives) with their corner at (left, top)."""
        for dy, row in enumerate(rows):
            y = top + dy
            if not 0 <= y < self.height:
                continue
            for dx in range(len(row) // 4):
                x = left + dx
                a8 = row[4 * dx + 3]
                if a8 == 0 or not 0 <= x < self.width:
                    continue
                a = a8 / 255
                i = y * self.width + x
                keep = 1.0 - a
                self.r[i] = row[4 * dx] * a + self.r[i] * keep
                self.g[i] = row[4 * dx + 1] * a + self.g[i] * keep
                self.b[i] = row[4 * dx + 2] * a + self.b[i] * keep
                self.alpha[i] = a + self.alpha[i] * keep

    def mask(self, alphas):
        """Multiply every pixel by the given coverage (cuts the canvas to a shape)."""
        for i, m in enumerate(alphas):
            if m < 1:
                self.r[i] *= m
                self.g[i] *= m
                self.b[i] *= m
                self.alpha[i] *= m

    def rgba_rows(self):
        """Straight-alpha 8-bit RGBA rows, top row first."""
        rows = []
        w = self.width
        for y in range(self.height):
            row = bytearray()
            for i in range(y * w, (y + 1) * w):
                a = self.alpha[i]
                a8 = int(a * 255 + 0.5)
                if a8 == 0:
                    row += b"\0\0\0\0"
                    continue
                row += bytes(min(255, int(c / a + 0.5)) for c in (self.r[i], self.g[i], self.b[i]))
                row.append(a8)
            rows.append(bytes(row))
        return rows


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


def _filtered(row, prev):
    """The row with the PNG filter (None, Sub or Up) that leaves the smallest differences."""
    sub = bytes((row[i] - (row[i - 4] if i >= 4 else 0)) & 0xFF for i in range(len(row)))
    up = bytes((a - b) & 0xFF for a, b in zip(row, prev))
    best = min(((sum(v if v < 128 else 256 - v for v in data), kind, data)
                for kind, data in ((0, row), (1, sub), (2, up))), key=lambda c: (c[0], c[1]))
    return bytes((best[1],)) + best[2]


def png_file(rows, filtered=False):
    """PNG of straight-alpha RGBA rows; filtered picks a row filter each row (smaller files)."""
    def chunk(kind, body):
        crc = zlib.crc32(kind + body) & 0xFFFFFFFF
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", crc)

    width = len(rows[0]) // 4
    if filtered:
        prev = bytes(len(rows[0]))
        parts = []
        for row in rows:
            parts.append(_filtered(row, prev))
            prev = row
        raw = b"".join(parts)
    else:
        raw = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, len(rows), 8, 6, 0, 0, 0))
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
