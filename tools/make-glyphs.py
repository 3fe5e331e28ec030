#!/usr/bin/env python3
"""Writes the program's glyph bitmaps into resources/.

The pictures are drawn below as rows of letters, one letter a pixel. The 16-colour pictures use
the standard palette in its usual order; the arrow is drawn once, pointing up, and turned for the
other three buttons. Its fill is an ordered dither of yellow, amber and orange, computed here, so
that the drawing only says where the arrow is.

Usage: make-glyphs.py [--out DIR] [--preview DIR]
  --out      where the .bmp files go (default: resources/ beside tools/)
  --preview  also write enlarged PNG copies there, to look at the pictures
"""

import argparse
import os
import struct
import zlib

# The standard 16-colour palette, in order, with the letter each colour has in the drawings.
PALETTE16 = [
    ("k", (0, 0, 0)),        # black
    ("M", (128, 0, 0)),      # maroon
    ("g", (0, 128, 0)),      # green
    ("o", (128, 128, 0)),    # olive
    ("n", (0, 0, 128)),      # navy
    ("p", (128, 0, 128)),    # purple
    ("t", (0, 128, 128)),    # teal
    ("G", (128, 128, 128)),  # grey
    ("s", (192, 192, 192)),  # silver
    ("r", (255, 0, 0)),      # red
    ("l", (0, 255, 0)),      # lime
    ("y", (255, 255, 0)),    # yellow
    ("b", (0, 0, 255)),      # blue
    ("f", (255, 0, 255)),    # fuchsia
    ("a", (0, 255, 255)),    # aqua
    ("w", (255, 255, 255)),  # white
]

# The Exit glyph: a car seen from above, driving from lower left to upper right between two
# dashed lane lines. Its bottom-left pixel is silver, the colour the button leaves undrawn.
EXIT = [
    "ssssssssssssssswssssssssssssssss",
    "ssssssssssssssssssssssssssssssss",
    "ssssssssssssssssssssssssssssssss",
    "sssssssssswsssssssssssssssssssss",
    "ssssssssswwwsssssssskkssssssssss",
    "sssssssswwwsssssssskyyksssssssss",
    "ssssssswwwsssssssskaayakssssssss",
    "ssssssswwsssssssskaaaaaaksssssss",
    "sssssssssssssssskaaaaaaaakssssss",
    "ssssssssssssssskattaaaaaaaksssss",
    "sssssssssssssskattttaaaaayykssss",
    "sswwsssssssssktttttttaaaaaykssss",
    "swwwsssssssskttaatttttaaaaksssss",
    "wwwsssssssskttaaaatttttaakssssss",
    "wwsssssssskttaaaaaattttaksssssss",
    "ssssssssskttaaaaaaaattakssssssss",
    "sssssssskttaaaaaaaaatakssssssssw",
    "ssssssskataaaaaaaaattkssssssssss",
    "sssssskattaaaaaaaattksssssssssss",
    "ssssskattttaaaaaattkssssssssssss",
    "sssskaaattttaaaattksssssssswssss",
    "sssskaaaattttaattksssssssswwwsss",
    "ssssskaaaattttttksssssssswwwssss",
    "sssssskaaaatttaksssssssswwwsssss",
    "ssssssskaaaatakssssssssswwssssss",
    "sssssssskaaaakssssssssssssssssss",
    "ssssssssskaaksssssssssssssssssss",
    "sssssssssskkssssssssssssssssssss",
    "ssssssssssssssssssswwsssssssssss",
    "sssssssssssssssssswwwsssssssssss",
    "ssssssssssssssssswwwssssssssssss",
    "ssssssssssssssssswwsssssssssssss",
]

# The application icon: red, green and blue light overlapping into their mixtures, and the "#"
# that starts every colour code.
APP_ICON = [
    "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk",
    "kssssssssssssssssssssssssssssssk",
    "kssssssssssssssssssssssssssssssk",
    "kssskskssssssssssssssssssssssssk",
    "ksskkkkkssssskkkkkkksssssssssssk",
    "ksssksksssskkrrrrrrrkksssssssssk",
    "ksskkkkksskrrrrrrrrrrrkssssssssk",
    "kssskskssskrrrrrrrrrrrkssssssssk",
    "ksssssssskrrrrrrrrrrrrrksssssssk",
    "ksssssssskrrrrrrrrrrrrrksssssssk",
    "kssssssskrrrrrrrrrrrrrrrkssssssk",
    "kssssssskrrrrrrrrrrrrrrrkssssssk",
    "kssssssskrryrrrrrrrrrfrrkssssssk",
    "kssssssskyyyyyyrrrffffffkssssssk",
    "kssssskklyyyyyyywfffffffbkkssssk",
    "kssssklllyyyyyywwwffffffbbbksssk",
    "ksssklllllyyyywwwwwffffbbbbbkssk",
    "ksssklllllyyyywwwwwffffbbbbbkssk",
    "kssskllllllyyywwwwwfffbbbbbbkssk",
    "kssklllllllllwwwwwwwbbbbbbbbbksk",
    "kssklllllllllaaaaaaabbbbbbbbbksk",
    "kssklllllllllaaaaaaabbbbbbbbbksk",
    "kssklllllllllaaaaaaabbbbbbbbbksk",
    "ksssklllllllllaaaaabbbbbbbbbkssk",
    "ksssklllllllllaaaaabbbbbbbbbkssk",
    "kssssklllllllllaaabbbbbbbbbksssk",
    "ksssskkllllllllakabbbbbbbbkksssk",
    "kssssssklllllllkskbbbbbbbksssssk",
    "kssssssskkkkkkkssskkkkkkkssssssk",
    "kssssssssssssssssssssssssssssssk",
    "kssssssssssssssssssssssssssssssk",
    "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk",
]

# The arrow pointing up: "#" is filled, "w" is the white edge line, "." the black background
# that the buttons leave undrawn.
ARROW_UP = [
    "..............................",
    "..............##..............",
    ".............####.............",
    "............######............",
    "...........########...........",
    "..........##########..........",
    ".........############.........",
    "........##############........",
    ".......################.......",
    "......##################......",
    ".....####################.....",
    "....######################....",
    "...########################...",
    "..##########################..",
    ".############################.",
    ".wwwwwwww####################.",
    "........w#############........",
    "........w#############........",
    "........w#############........",
    "........w#############........",
    "........w#############........",
    "........w#############........",
    "........w#############........",
    "........w#############........",
    "........w#############........",
    "........w#############........",
    "........w#############........",
    "........w#############........",
    "........w#############........",
    "........w#############........",
    "........w#############........",
    "........w#############........",
    "........w#############........",
    "........w#############........",
    "........w#############........",
    "........w#############........",
    "........w#############........",
    "........w#############........",
    "........wwwwwwwwwwwwww........",
    "..............................",
]

YELLOW = (255, 255, 0)
AMBER = (255, 213, 0)
ORANGE = (255, 170, 0)
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)

# A 4 x 4 ordered-dither matrix, thresholds 0..15.
BAYER4 = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]


def palette256():
    """The standard 16 colours, amber and orange, a 6x6x6 colour cube, then a grey ramp."""
    colours = [rgb for _, rgb in PALETTE16] + [AMBER, ORANGE]
    steps = [0, 51, 102, 153, 204, 255]
    colours += [(r, g, b) for r in steps for g in steps for b in steps]
    while len(colours) < 256:
        level = 8 + 10 * (len(colours) - 234)
        colours.append((level, level, level))
    return colours


def arrow_fill(x, y, height):
    """The dithered fill at (x, y): yellow over the head, through amber, to orange at the end."""
    # 0 is pure yellow, 1 amber, 2 orange; the top third of the arrow stays yellow.
    level = max(0.0, (y - height / 3) / (height * 2 / 3 - 2)) * 2.2
    level = min(level, 2.0)
    base = int(level)
    if base < 2 and (level - base) * 16 > BAYER4[y % 4][x % 4]:
        base += 1
    return [YELLOW, AMBER, ORANGE][base]


def arrow_up_pixels():
    height = len(ARROW_UP)
    rows = []
    for y, line in enumerate(ARROW_UP):
        row = []
        for x, c in enumerate(line):
            if c == "#":
                row.append(arrow_fill(x, y, height))
            elif c == "w":
                row.append(WHITE)
            else:
                row.append(BLACK)
        rows.append(row)
    return rows


def turn_clockwise(rows):
    return [list(r) for r in zip(*rows[::-1])]


def turn_anticlockwise(rows):
    return [list(r) for r in zip(*rows)][::-1]


def letters_to_pixels(drawing):
    colour_of = dict(PALETTE16)
    width = len(drawing[0])
    for line in drawing:
        assert len(line) == width, "every row of a drawing has the same width"
    return [[colour_of[c] for c in line] for line in drawing]


def bmp_bytes(rows, palette, bits):
    """A bottom-up BMP with a BITMAPINFOHEADER, 4 or 8 bits a pixel."""
    index_of = {}
    for i, rgb in enumerate(palette):
        index_of.setdefault(rgb, i)
    height, width = len(rows), len(rows[0])
    stride = ((width * bits + 31) // 32) * 4
    pixels = bytearray()
    for row in reversed(rows):
        indices = [index_of[rgb] for rgb in row]
        line = bytearray()
        if bits == 8:
            line += bytes(indices)
        else:
            for i in range(0, width, 2):
                high = indices[i]
                low = indices[i + 1] if i + 1 < width else 0
                line.append(high << 4 | low)
        line += bytes(stride - len(line))
        pixels += line
    colour_table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    offset = 14 + 40 + len(colour_table)
    file_header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info_header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(pixels),
                              3780, 3780, len(palette), 0)
    return file_header + info_header + colour_table + bytes(pixels)


def png_bytes(rows, scale):
    height, width = len(rows), len(rows[0])
    raw = bytearray()
    for row in rows:
        line = b"".join(bytes(rgb) * scale for rgb in row)
        raw += (b"\x00" + line) * scale

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width * scale, height * scale, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw)) +
            chunk(b"IEND", b""))


def pictures():
    standard = [rgb for _, rgb in PALETTE16]
    up = arrow_up_pixels()
    return [
        ("app-icon", letters_to_pixels(APP_ICON), standard, 4),
        ("exit", letters_to_pixels(EXIT), standard, 4),
        ("arrow-up", up, palette256(), 8),
        ("arrow-left", turn_anticlockwise(up), palette256(), 8),
        ("arrow-right", turn_clockwise(up), palette256(), 8),
        ("arrow-down", turn_clockwise(turn_clockwise(up)), palette256(), 8),
    ]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "resources"))
    parser.add_argument("--preview")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for name, rows, palette, bits in pictures():
        with open(os.path.join(args.out, name + ".bmp"), "wb") as f:
            f.write(bmp_bytes(rows, palette, bits))
        if args.preview:
            os.makedirs(args.preview, exist_ok=True)
            with open(os.path.join(args.preview, name + ".png"), "wb") as f:
                f.write(png_bytes(rows, 10))


if __name__ == "__main__":
    main()
