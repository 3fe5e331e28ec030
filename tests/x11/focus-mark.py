#!/usr/bin/python3
"""Measures a focus mark in two screenshots of the same place.

  focus-mark.py FOCUSED.png UNFOCUSED.png X Y WIDTH HEIGHT [OUTLINE]

Compares the rectangle X, Y, WIDTH x HEIGHT (screen pixels) of the two pictures. The mark is
every pixel whose colour in FOCUSED contrasts 3 to 1 or more (WCAG 2) with its colour in
UNFOCUSED. Prints one line:

  PIXELS LEFT TOP WIDTH HEIGHT INK SURROUND CONTRAST

the number of mark pixels and their bounding box (0 0 0 0 when there are none), the mark's
commonest colour, the commonest colour of the pixels next to it that are not the mark's, and
the contrast of those two in hundredths. With OUTLINE (a width in pixels) the mark is a dotted
rectangle: the pixels on its bounding box's outline of that width are all the mark's own.
"""

import collections
import subprocess
import sys


def pixels(path, x, y, width, height):
    raw = subprocess.run(["convert", path, "-crop", f"{width}x{height}+{x}+{y}", "+repage",
                          "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
    if len(raw) != width * height * 3:
        raise SystemExit(f"{path}: the rectangle does not lie inside the picture")
    return [tuple(raw[i:i + 3]) for i in range(0, len(raw), 3)]


def luminance(colour):
    def linear(channel):
        c = channel / 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(c) for c in colour)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(first, second):
    a, b = sorted((luminance(first), luminance(second)), reverse=True)
    return int((a + 0.05) / (b + 0.05) * 100 + 1e-9)


def main():
    focused_path, unfocused_path = sys.argv[1:3]
    x, y, width, height = (int(v) for v in sys.argv[3:7])
    outline = int(sys.argv[7]) if len(sys.argv) > 7 else 0
    focused = pixels(focused_path, x, y, width, height)
    unfocused = pixels(unfocused_path, x, y, width, height)
    mark = {i for i, (now, before) in enumerate(zip(focused, unfocused))
            if now != before and contrast(now, before) >= 300}
    if not mark:
        print("0 0 0 0 0 000000 000000 0")
        return
    columns = [i % width for i in mark]
    rows = [i // width for i in mark]
    left, top, right, bottom = min(columns), min(rows), max(columns), max(rows)

    def own(c, r):
        inside = left + outline <= c <= right - outline and top + outline <= r <= bottom - outline
        return outline and left <= c <= right and top <= r <= bottom and not inside

    inks = collections.Counter(focused[i] for i in mark)
    around = collections.Counter()
    for i in mark:
        col, row = i % width, i // width
        for dc, dr in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            c, r = col + dc, row + dr
            j = r * width + c
            if 0 <= c < width and 0 <= r < height and j not in mark and not own(c, r):
                around[focused[j]] += 1
    ink = inks.most_common(1)[0][0]
    surround = around.most_common(1)[0][0] if around else ink
    print(len(mark), x + left, y + top, right - left + 1, bottom - top + 1,
          "%02x%02x%02x" % ink, "%02x%02x%02x" % surround, contrast(ink, surround))


if __name__ == "__main__":
    main()
