#!/usr/bin/env python3
"""Draw the images of the installer's skin package.

    mkskin.py OUT_DIR

Writes every PNG the skin package carries, at the pixel sizes and state rows
the window descriptions cut from them, plus logo.ico (the application icon).
The look: white pages with 5-pixel rounded corners, a pale accent-blue band
and soft shapes where no text sits, accent-blue (0x5078DE) buttons whose states
are lighter (hot), darker (pushed) and grey (disabled). The same input always
gives the same bytes.
"""

import argparse
import os
import sys

import mkicon
from raster import (DISTANCE, SUPERSAMPLE, Arc, Canvas, Capsule, Circle, Difference,
                    Intersection, Offset, Polygon, RoundRect, Union, coverage, ico_file,
                    ico_image, mix, png_file, rgb, smoothstep, unit, write_atomically)

WHITE = (255, 255, 255)
ACCENT = rgb(0x5078DE)
ACCENT_HOT = rgb(0x6A8FEC)
ACCENT_PUSHED = rgb(0x3F63C6)
DISABLED = rgb(0xC3C8D1)
TINT = rgb(0xEAF0FD)          # pale accent for bands and halos
BORDER = rgb(0xDDE2EA)        # one-pixel window outline
HAIRLINE = rgb(0xE6EAF2)
GREY_MARK = rgb(0x9AA0A8)     # the close cross at rest
FIELD_BORDER = rgb(0xD1D1D1)  # as the install-folder field's border
RADIUS = 5

# State rows of the button strips, top to bottom.
FILLED_STATES = (ACCENT, ACCENT_HOT, ACCENT_PUSHED, DISABLED)
# Outline buttons: (fill, border) per state.
OUTLINE_STATES = (
    (WHITE, FIELD_BORDER),
    (rgb(0xF1F5FE), ACCENT),
    (rgb(0xE0E8FB), ACCENT_PUSHED),
    (rgb(0xF4F5F7), rgb(0xDFE2E7)),
)
ACCENT_OUTLINE_STATES = (
    (WHITE, ACCENT),
    (rgb(0xEEF3FE), ACCENT),
    (rgb(0xDCE5FA), ACCENT_PUSHED),
    (rgb(0xF4F5F7), rgb(0xD5D9E0)),
)


def vertical(top, bottom, y0, y1):
    """Colour function: top colour at row y0 easing into the bottom colour at row y1."""
    rows = {}

    def colour(x, y):
        c = rows.get(y)
        if c is None:
            c = rows[y] = mix(top, bottom, smoothstep((y + 0.5 - y0) / (y1 - y0)))
        return c
    return colour


def circle_ring(cx, cy, radius, width):
    return Difference(Circle(cx, cy, radius), Circle(cx, cy, radius - width))


# Buttons ---------------------------------------------------------------------------------------

def filled_button(canvas, top, width, height, base):
    """Flat accent button with a soft vertical gradient and one-pixel rims."""
    body = RoundRect(0, top, width, top + height, RADIUS)
    canvas.fill(body, vertical(mix(base, WHITE, 0.10), mix(base, (0, 0, 0), 0.03), top, top + height))
    canvas.fill(Difference(body, Offset(body, 0, 1)), WHITE, 0.22)
    canvas.fill(Difference(body, Offset(body, 0, -1)), (0, 0, 0), 0.10)


def outline_button(canvas, top, width, height, fill, border):
    body = RoundRect(0, top, width, top + height, RADIUS)
    canvas.fill(body, vertical(fill, mix(fill, border, 0.06), top, top + height))
    canvas.fill(Difference(body, RoundRect(1, top + 1, width - 1, top + height - 1, RADIUS - 1)), border)


def filled_strip(width, height):
    canvas = Canvas(width, 4 * height)
    for row, base in enumerate(FILLED_STATES):
        filled_button(canvas, row * height, width, height, base)
    return canvas


def outline_strip(width, height, states):
    canvas = Canvas(width, 4 * height)
    for row, (fill, border) in enumerate(states):
        outline_button(canvas, row * height, width, height, fill, border)
    return canvas


def cross(top, size, inset, half_width):
    a, b = inset, size - inset
    return Union(Capsule(a, top + a, b, top + b, half_width), Capsule(b, top + a, a, top + b, half_width))


def close_strip(colours, halo=None):
    """14 x 56: a thin cross per state (normal, hot, pushed, disabled); (colour, opacity) each."""
    canvas = Canvas(14, 56)
    for row, (colour, opacity) in enumerate(colours):
        top = 14 * row
        if halo and halo[row]:
            canvas.fill(Circle(7, top + 7, 7), WHITE, halo[row], SUPERSAMPLE)
        canvas.fill(cross(top, 14, 3.5, 0.7), colour, opacity, SUPERSAMPLE)
    return canvas


def tick(left, top, scale, half_width):
    """Check mark in a box whose top-left is (left, top); scale 1 fits 14 pixels."""
    def p(x, y):
        return left + x * scale, top + y * scale
    (ax, ay), (bx, by), (cx, cy) = p(3.6, 7.2), p(6.0, 9.6), p(10.4, 4.6)
    return Union(Capsule(ax, ay, bx, by, half_width), Capsule(bx, by, cx, cy, half_width))


# Unchecked boxes, (fill, border) per state; the checked ones take the filled accent states.
CHECK_STATES = (
    (WHITE, rgb(0xC4C9D2)), (WHITE, ACCENT), (rgb(0xE6EDFC), ACCENT), (rgb(0xF2F3F5), rgb(0xDDE0E5)),
)


def check_strip(size, radius):
    """Eight boxes stacked: unchecked normal, hot, pushed, disabled, then checked alike."""
    canvas = Canvas(size, 8 * size)
    for row, (fill, border) in enumerate(CHECK_STATES):
        top = size * row
        box = RoundRect(0, top, size, top + size, radius)
        canvas.fill(box, fill, 1.0, SUPERSAMPLE)
        canvas.fill(Difference(box, RoundRect(1, top + 1, size - 1, top + size - 1, radius - 1)),
                    border, 1.0, SUPERSAMPLE)
    for row, base in enumerate(FILLED_STATES):
        top = size * (row + 4)
        canvas.fill(RoundRect(0, top, size, top + size, radius), base, 1.0, SUPERSAMPLE)
        canvas.fill(tick(0, top, size / 14, 0.85), WHITE, 1.0, SUPERSAMPLE)
    return canvas


def progress(foreground):
    canvas = Canvas(570, 10)
    bar = RoundRect(0, 0, 570, 10, 5)
    if not foreground:
        canvas.fill(bar, rgb(0xE6EAF1))
        canvas.fill(Difference(bar, Offset(bar, 0, 1)), rgb(0xD9DEE7))
        return canvas
    start, end = rgb(0x7CA0F6), ACCENT

    def colour(x, y):
        return mix(start, end, x / 570)
    canvas.fill(bar, colour)
    canvas.fill(Difference(bar, Offset(bar, 0, 1)), WHITE, 0.30)
    return canvas


def accent_disc(canvas, cx, cy, radius):
    canvas.fill(Circle(cx, cy + 1, radius), (20, 40, 110), 0.12)
    canvas.fill(Circle(cx, cy, radius), vertical(mix(ACCENT, WHITE, 0.14), ACCENT, cy - radius, cy + radius))


def question_icon():
    canvas = Canvas(48, 48)
    accent_disc(canvas, 24, 23.5, 21.5)
    hook = Arc(24, 18.6, 5.6, 2.0, unit(1, -1), unit(1, -1))
    stem = Capsule(24, 24.2, 24, 27.6, 2.0)
    canvas.fill(Union(hook, stem), WHITE, 1.0, SUPERSAMPLE)
    canvas.fill(Circle(24, 33.6, 2.4), WHITE, 1.0, SUPERSAMPLE)
    return canvas


def message_icon():
    """Accent disc with a white speech bubble."""
    canvas = Canvas(48, 48)
    accent_disc(canvas, 24, 23.5, 21.5)
    bubble = Union(RoundRect(13, 14, 35, 30, 4), Polygon([(16, 29), (23, 29), (16, 35)]))
    canvas.fill(bubble, WHITE, 1.0, SUPERSAMPLE)
    for x in (18.5, 24, 29.5):
        canvas.fill(Circle(x, 22, 1.7), ACCENT, 1.0, SUPERSAMPLE)
    return canvas


# Pages -----------------------------------------------------------------------------------------

def page_canvas(width, height):
    canvas = Canvas(width, height)
    canvas.fill(RoundRect(-1, -1, width + 1, height + 1), WHITE)
    return canvas


def finish_page(canvas):
    """Cut to the rounded window shape and draw the one-pixel outline."""
    w, h = canvas.width, canvas.height
    body = RoundRect(0, 0, w, h, RADIUS)
    canvas.mask(coverage(body, w, h, DISTANCE))
    canvas.fill(Difference(body, RoundRect(1, 1, w - 1, h - 1, RADIUS - 1)), BORDER)
    return canvas


def dot_grid(canvas, left, top, columns, rows, step, radius, opacity):
    for j in range(rows):
        for i in range(columns):
            canvas.fill(Circle(left + i * step, top + j * step, radius), ACCENT, opacity, SUPERSAMPLE)


def home_page(width, height):
    """Hero band with the product mark above the name; calm white below the button."""
    canvas = page_canvas(width, height)
    mid = width / 2
    canvas.fill(RoundRect(0, 0, width, 250), vertical(TINT, WHITE, 0, 250))
    canvas.fill(Circle(80, -70, 200), ACCENT, 0.05)
    canvas.fill(Circle(-20, 120, 120), ACCENT, 0.04)
    canvas.fill(Circle(width + 40, 190, 150), ACCENT, 0.045)
    canvas.fill(Circle(width - 100, -80, 130), ACCENT, 0.035)
    dot_grid(canvas, 34, 54, 6, 4, 10, 1.3, 0.30)
    canvas.fill(circle_ring(width - 92, 104, 13, 1.5), ACCENT, 0.35, SUPERSAMPLE)
    canvas.fill(Circle(width - 64, 142, 3.5), ACCENT, 0.28, SUPERSAMPLE)
    canvas.fill(Circle(128, 150, 5), ACCENT, 0.12, SUPERSAMPLE)
    canvas.draw(mkicon.draw(64), int(mid) - 32, 62)
    return finish_page(canvas)


def header(canvas):
    """Pale title band with the small product mark left of the name."""
    w = canvas.width
    canvas.fill(RoundRect(0, 0, w, 66), vertical(TINT, mix(TINT, WHITE, 0.45), 0, 66))
    band = RoundRect(0, 0, w, 66)
    canvas.fill(Intersection(Circle(w - 40, -30, 90), band), ACCENT, 0.05)
    canvas.fill(Intersection(Circle(w - 130, 70, 40), band), ACCENT, 0.035)
    canvas.fill(RoundRect(0, 66, w, 67), HAIRLINE)
    canvas.draw(mkicon.draw(24), 24, 21)


def install_page():
    canvas = page_canvas(650, 416)
    header(canvas)
    # Check marks before the three feature tips (their rows are 21 pixels high from y 100, 157, 214).
    for top in (100, 157, 214):
        cy = top + 10.5
        canvas.fill(Circle(13, cy, 7), TINT, 1.0, SUPERSAMPLE)
        canvas.fill(tick(13 - 7 * 0.8, cy - 7 * 0.8, 0.8, 0.8), ACCENT, 1.0, SUPERSAMPLE)
    return finish_page(canvas)


def finished_page():
    canvas = page_canvas(650, 416)
    header(canvas)
    # Success badge in the free space between the title band and the result text (y 190).
    cx, cy = 325, 126
    canvas.fill(Circle(cx, cy, 48), TINT)
    canvas.fill(circle_ring(cx, cy, 48, 1), mix(TINT, ACCENT, 0.18), 1.0, SUPERSAMPLE)
    accent_disc(canvas, cx, cy, 35)
    canvas.fill(tick(cx - 7 * 3.3, cy - 7 * 3.3, 3.3, 3.0), WHITE, 1.0, SUPERSAMPLE)
    for x, y, r, opacity in ((250, 94, 3.5, 0.35), (264, 166, 2.5, 0.30), (402, 86, 2.5, 0.30),
                             (396, 162, 4, 0.22), (228, 134, 2, 0.25), (426, 124, 3, 0.25)):
        canvas.fill(Circle(x, y, r), ACCENT, opacity, SUPERSAMPLE)
    canvas.fill(circle_ring(418, 100, 6, 1.3), ACCENT, 0.35, SUPERSAMPLE)
    canvas.fill(circle_ring(238, 112, 5, 1.3), ACCENT, 0.30, SUPERSAMPLE)
    canvas.fill(Circle(690, 300, 120), ACCENT, 0.03)
    return finish_page(canvas)


# Package ---------------------------------------------------------------------------------------

def images():
    """(file name, function giving a canvas) for every PNG of the package."""
    return [
        ("page_home.png", lambda: home_page(650, 416)),
        ("page_install.png", install_page),
        ("page_finished.png", finished_page),
        ("btn_close.png", lambda: close_strip(((GREY_MARK, 1.0), (ACCENT, 1.0), (ACCENT_PUSHED, 1.0),
                                               (DISABLED, 1.0)))),
        ("btn_startrun.png", lambda: filled_strip(160, 40)),
        ("btn_alter.png", lambda: outline_strip(74, 32, OUTLINE_STATES)),
        ("common_choose.png", lambda: check_strip(14, 2.5)),
        ("pro_bk.png", lambda: progress(False)),
        ("pro_loading.png", lambda: progress(True)),
        ("btn_dlgclose.png", lambda: close_strip(((WHITE, 0.80), (WHITE, 1.0), (WHITE, 1.0), (WHITE, 0.45)),
                                                 halo=(0, 0.18, 0.30, 0))),
        ("btn_dlgyes.png", lambda: outline_strip(96, 32, ACCENT_OUTLINE_STATES)),
        ("btn_dlgno.png", lambda: filled_strip(96, 32)),
        ("png_question.png", question_icon),
        # Carried by the package but named by no window description.
        ("btn_setup.png", lambda: outline_strip(160, 40, ACCENT_OUTLINE_STATES)),
        ("btn_Browser.png", lambda: filled_strip(74, 32)),
        ("checkbox.png", lambda: check_strip(15, 1.5)),
        ("png_message.png", message_icon),
        ("page_home_chs.png", lambda: home_page(600, 400)),
    ]


def logo_icon():
    return ico_file([(size, ico_image(mkicon.draw(size))) for size in mkicon.SIZES])


def main(argv=None):
    parser = argparse.ArgumentParser(description="Draw the images of the skin package.")
    parser.add_argument("out_dir", metavar="OUT_DIR")
    args = parser.parse_args(argv)
    path = args.out_dir
    try:
        os.makedirs(args.out_dir, exist_ok=True)
        for name, draw in images():
            path = os.path.join(args.out_dir, name)
            write_atomically(path, png_file(draw().rgba_rows(), filtered=True))
        path = os.path.join(args.out_dir, "logo.ico")
        write_atomically(path, logo_icon())
    except OSError as err:
        print(f"mkskin: error: cannot write {path}: {err.strerror}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
