#!/usr/bin/env python3
"""Draw the Vexmora Setup application icon and write it as a Windows .ico file.

    mkicon.py OUT.ico [--png-dir DIR]

The icon is a rounded tile with a diagonal blue-to-violet gradient carrying a
white arrow that drops into a tray. Every size is rendered from analytic shapes
(signed distance functions, raster.py) with supersampled edges; horizontal and
vertical edges are snapped to whole pixels so the small sizes stay crisp. Only
exact IEEE arithmetic (+, *, /, sqrt) is used, so the output is the same
everywhere.
"""

import argparse
import math
import os
import sys

from raster import (Canvas, Difference, Intersection, Offset, Polygon, RoundRect, Rounded, Union,
                    coverage, ico_file, ico_image, png_file, smoothstep, write_atomically)

SIZES = (128, 64, 48, 32, 24, 16)

GRADIENT = (
    (0.0, (36, 138, 255)),
    (0.45, (52, 78, 224)),
    (1.0, (120, 50, 218)),
)
SHADOW_RGB = (16, 20, 70)
GLYPH_SHADOW_RGB = (20, 16, 90)
WHITE = (255, 255, 255)


def gradient_colour(t):
    for (t0, c0), (t1, c1) in zip(GRADIENT, GRADIENT[1:]):
        if t <= t1:
            f = (t - t0) / (t1 - t0)
            f = 0.0 if f < 0 else f
            return tuple(a + (b - a) * f for a, b in zip(c0, c1))
    return GRADIENT[-1][1]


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
    x0, y0, x1, y1 = lay.tile
    span = (x1 - x0) + (y1 - y0)

    def colour(px, py):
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
