#!/usr/bin/env python3
"""Writes the hand-made seeds of fuzz/make-seeds.sh into DIR/<target>/ (the metafile target's are
fuzz/metafile/make-seeds.py's): small files, each made for a path of a reader that the drawn seeds and the public suites do not reach (the end of the
data inside a row, a header that claims too much, a table the picture has not got...). Some
are made from the pictures ImageMagick drew there just before, cut or patched.

    make-seeds.py DIR
"""
import struct
import sys
from pathlib import Path


def write(path, data):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(data)


# ---- GIF ----

def sub_blocks(data):
    """The data as sub-blocks of at most 255 bytes, with the terminator."""
    out = b"".join(bytes([len(data[i:i + 255])]) + data[i:i + 255]
                   for i in range(0, len(data), 255))
    return out + b"\0"


def literal_codes(indices, end_after=None):
    """LZW data of 2-bit indices in which every pixel is a literal code of three bits: a clear
    code before every second one keeps the codes from growing. The end code follows
    `end_after` pixels (all of them by default)."""
    pixels = indices if end_after is None else indices[:end_after]
    codes = []
    for n, index in enumerate(pixels):
        if n % 2 == 0:
            codes.append(4)
        codes.append(index)
    codes.append(5)
    bits = 0
    for n, code in enumerate(codes):
        bits |= code << (3 * n)
    return bits.to_bytes((3 * len(codes) + 7) // 8, "little")


def gif_screen(width, height, table=True):
    colours = bytes([255, 0, 0, 0, 255, 0, 0, 0, 255, 200, 120, 40]) if table else b""
    return b"GIF89a" + struct.pack("<HHBBB", width, height, 0x81 if table else 0, 0, 0) + colours


def gif_image(left, top, width, height, data, interlaced=False, code_size=2):
    flags = 0x40 if interlaced else 0
    return (b"\x2c" + struct.pack("<HHHHB", left, top, width, height, flags)
            + bytes([code_size]) + data)


def gif_seeds(out):
    noise = [(n * 7 + n // 5) % 4 for n in range(13 * 9)]
    # The end code inside a row: of a 2 x 2 frame after one pixel, of a 13 x 9 one inside row 3,
    # plain and interlaced, with a frame after it.
    write(out / "end-code-one-pixel.gif",
          gif_screen(2, 2) + gif_image(0, 0, 2, 2, sub_blocks(literal_codes(noise[:4], 1)))
          + b"\x3b")
    for name, interlaced in (("end-code-in-row.gif", False), ("end-code-interlaced.gif", True)):
        early = gif_image(0, 0, 13, 9, sub_blocks(literal_codes(noise, 44)), interlaced)
        after = gif_image(2, 2, 2, 2, sub_blocks(literal_codes(noise[:4])))
        write(out / name, gif_screen(13, 9) + early + after + b"\x3b")
    whole = gif_screen(13, 9) + gif_image(0, 0, 13, 9, sub_blocks(literal_codes(noise)), True)
    # The file ending inside a row's codes, and just before the image's closing block.
    write(out / "cut-in-row.gif", whole[:len(whole) - 30])
    write(out / "cut-before-terminator.gif", whole[:-1])
    # A second frame, after a graphic control block, cut inside a row; an early end code with
    # the file ending before the image's closing block.
    control = b"\x21\xf9\x04\x04\x0a\x00\x00\x00"
    first = gif_image(0, 0, 13, 9, sub_blocks(literal_codes(noise)))
    second = gif_image(0, 0, 13, 9, sub_blocks(literal_codes(noise[::-1])), True)
    write(out / "cut-second-frame.gif",
          gif_screen(13, 9) + control + first + control + second[:len(second) - 25])
    write(out / "end-code-then-cut.gif",
          gif_screen(13, 9) + gif_image(0, 0, 13, 9, sub_blocks(literal_codes(noise, 44)))[:-1])
    # Complete frames, then the end of the file or a stray byte where a block should start.
    write(out / "no-trailer.gif", whole + b"\0")
    write(out / "stray-block.gif", gif_screen(2, 2) + b"\x99")
    # An image wholly off the logical screen, its data cut by the end of the file.
    write(out / "off-screen-cut.gif",
          gif_screen(4, 4) + gif_image(100, 100, 13, 9, sub_blocks(literal_codes(noise)))[:-20])
    # No colour table anywhere: nothing can be drawn.
    write(out / "no-colour-table.gif",
          gif_screen(2, 2, table=False)
          + gif_image(0, 0, 2, 2, sub_blocks(literal_codes(noise[:4])))
          + b"\x3b")
    # A frame of 20000 x 20000 pixels alone, and two of 8000 x 8000 together, over the budget.
    write(out / "huge-frame.gif",
          gif_screen(10, 10) + gif_image(0, 0, 20000, 20000, sub_blocks(literal_codes(noise))))
    write(out / "frames-over-budget.gif",
          gif_screen(8000, 8000) + gif_image(0, 0, 8000, 8000, sub_blocks(literal_codes(noise))))


# ---- JPEG ----

def jpeg_segments(data):
    """The markers of a JPEG up to its first scan's data: (offset, marker, length)."""
    at, found = 2, []
    while at + 4 <= len(data) and data[at] == 0xFF:
        marker, length = data[at + 1], struct.unpack_from(">H", data, at + 2)[0]
        found.append((at, marker, length))
        if marker == 0xDA:
            break
        at += 2 + length
    return found


def jpeg_seeds(out):
    # A fuzzer's find: a header of 2336 x 20738 pixels on a quantisation table never defined.
    write(out / "undefined-table.jpg", bytes.fromhex(
        "ffd80000fedbffc90014085102092004011100021100031100041100ffda000e04010002000300"
        "0400010101ffc9001408000000085dc08cffd9"))
    baseline = (out / "baseline.jpg").read_bytes()
    # A header whose picture is wider than any side the program shows.
    for at, marker, _ in jpeg_segments(baseline):
        if marker == 0xC0:
            wide = bytearray(baseline)
            struct.pack_into(">H", wide, at + 7, 65000)
            write(out / "too-wide.jpg", bytes(wide))
    # A progressive picture whose first scan comes back again and again, beyond the scans any
    # writer makes.
    progressive = (out / "progressive.jpg").read_bytes()
    segments = jpeg_segments(progressive)
    start = segments[-1][0]
    end = start + 2 + segments[-1][2]
    while not (progressive[end] == 0xFF and progressive[end + 1] != 0
               and not 0xD0 <= progressive[end + 1] <= 0xD7):
        end += 1
    scan = progressive[start:end]
    write(out / "many-scans.jpg", progressive[:start] + scan * 120 + b"\xff\xd9")


# ---- icons ----

def icon_file(entries):
    """An icon file of (width, height, bit count, image bytes) entries."""
    head = struct.pack("<HHH", 0, 1, len(entries))
    at = 6 + 16 * len(entries)
    directory, images = b"", b""
    for width, height, bits, image in entries:
        directory += struct.pack("<BBBBHHII", width, height, 0, 0, 1, bits, len(image), at)
        images += image
        at += len(image)
    return head + directory + images


def dib_header(width, height, bits, compression=0):
    return struct.pack("<IiiHHIIiiII", 40, width, 2 * height, 1, bits, compression, 0, 0, 0, 0, 0)


def icon_seeds(out):
    mask = bytes([0xA0, 0, 0, 0] * 4)  # 4 rows of a 4-wide mask, each padded to 4 bytes
    # 32 bits with every alpha byte 0: an old-style icon, whose mask says what shows.
    pixels = bytes([40, 80, 160, 0] * 16)
    write(out / "alpha-zero.ico", icon_file([(4, 4, 32, dib_header(4, 4, 32) + pixels + mask)]))
    # 16 and 32 bits with their channel masks.
    masks565 = struct.pack("<III", 0xF800, 0x07E0, 0x001F)
    rows16 = bytes([0x1F, 0xF8, 0xE0, 0x07] * 8)
    write(out / "bitfields16.ico",
          icon_file([(4, 4, 16, dib_header(4, 4, 16, 3) + masks565 + rows16 + mask)]))
    masks32 = struct.pack("<III", 0xFF0000, 0xFF00, 0xFF)
    write(out / "bitfields32.ico",
          icon_file([(4, 4, 32, dib_header(4, 4, 32, 3) + masks32 + pixels + mask)]))
    # A bit count no icon has, and a PNG entry whose chunks run past the end of the file.
    write(out / "two-bits.ico", icon_file([(4, 4, 2, dib_header(4, 4, 2) + bytes(64))]))
    png = (b"\x89PNG\r\n\x1a\n" + struct.pack(">I", 13) + b"IHDR"
           + struct.pack(">IIBBBBB", 4, 4, 8, 6, 0, 0, 0))
    write(out / "png-cut.ico", icon_file([(4, 4, 32, png + b"\0\0\0\0" + struct.pack(">I", 4000))]))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = Path(sys.argv[1])
    gif_seeds(out / "gif")
    jpeg_seeds(out / "jpeg")
    icon_seeds(out / "icon")


if __name__ == "__main__":
    main()
