#!/usr/bin/env python3
"""Reads a screen capture of one of the installer's windows (binary PPM, the window plus its shadow) and
says what it shows, for scripts/run-on-display.sh. One quick process per look at the screen.

  wizard_frame.py main FRAME.ppm   prints the page (home, install, finished, fail or unknown) and how
                                   many percent of the progress bar are filled
  wizard_frame.py msg FRAME.ppm    prints "painted" once the confirmation window's title bar is drawn,
                                   otherwise "blank"

The places looked at follow from skin/MainFrame.xml and skin/MsgWnd.xml (window coordinates).
"""

import sys

SHADOW = 5
# Each page has its big blue button in a place no other page paints blue.
PAGE_BUTTONS = (
    ("home", (248, 243, 8, 6)),  # lower part of btn_Install
    ("fail", (248, 201, 8, 6)),  # upper part of btn_Reinstall
    ("finished", (248, 385, 8, 10)),  # btn_Run
)
# The right end of pro_Percent, which stays empty (the download fills at most 90 %).
BAR_END = (600, 376, 6, 4)
BAR_EMPTY = (230, 234, 241)
BAR_ROW = (40, 378, 570)  # x, y, width of the progress bar's middle row
TITLE_BAR = (150, 2, 100, 6)  # inside the confirmation window's blue title bar


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b"P6" or int(fields[3]) != 255:
        raise ValueError("not an 8-bit binary PPM: " + path)
    return int(fields[1]), int(fields[2]), data[pos + 1:]


class Frame:
    def __init__(self, path):
        self.width, self.height, self.pixels = read_ppm(path)

    def pixel(self, x, y):
        i = ((y + SHADOW) * self.width + x + SHADOW) * 3
        return self.pixels[i], self.pixels[i + 1], self.pixels[i + 2]

    def mean(self, rect):
        x0, y0, w, h = rect
        sums = [0, 0, 0]
        for y in range(y0, y0 + h):
            for x in range(x0, x0 + w):
                for c, v in enumerate(self.pixel(x, y)):
                    sums[c] += v
        return tuple(s / (w * h) for s in sums)


def is_blue(rgb):
    r, _, b = rgb
    return b >= 180 and b - r >= 60


def page(frame):
    for name, rect in PAGE_BUTTONS:
        if is_blue(frame.mean(rect)):
            return name
    if all(abs(v - e) <= 10 for v, e in zip(frame.mean(BAR_END), BAR_EMPTY)):
        return "install"
    return "unknown"


def progress(frame):
    x0, y, width = BAR_ROW
    filled = sum(1 for x in range(x0, x0 + width) if is_blue(frame.pixel(x, y)))
    return 100 * filled // width


def main():
    kind, path = sys.argv[1:3]
    frame = Frame(path)
    if kind == "main":
        print(page(frame), progress(frame))
    else:
        print("painted" if is_blue(frame.mean(TITLE_BAR)) else "blank")


if __name__ == "__main__":
    main()
