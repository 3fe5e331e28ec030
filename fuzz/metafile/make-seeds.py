#!/usr/bin/env python3
"""Writes the hand-made seeds of the metafile fuzz target into DIR: small WMF and EMF files, each
made for a path of the metafile player that the public suites do not reach (a record cut short,
a bitmap larger than its bytes, a region, a raster operation over what lies beneath...).
fuzz/make-seeds.sh calls it with DIR/metafile as it calls fuzz/make-seeds.py for the others.

    make-seeds.py DIR
"""
import struct
import sys
from pathlib import Path


def write(path, data):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(data)


def wmf(records, objects=2):
    body = b"".join(records)
    size = (18 + len(body)) // 2
    largest = max(len(record) // 2 for record in records)
    return struct.pack("<HHHIHIH", 1, 9, 0x300, size, objects, largest, 0) + body


def wmf_record(func, *words):
    return struct.pack("<IH", 3 + len(words), func) + struct.pack("<%dh" % len(words), *words)


def wmf_raw_record(func, payload):
    """A record of bytes, padded to whole words."""
    payload += b"\0" * (len(payload) % 2)
    return struct.pack("<IH", 3 + len(payload) // 2, func) + payload


def wmf_region(spans, count_bytes=4):
    """A region object of one scan from 10 to 40 with the given (left, right) spans; some
    writers give its object count in 16 bits."""
    scan = struct.pack("<Hhh", 2 * len(spans), 10, 40)
    scan += b"".join(struct.pack("<hh", *span) for span in spans)
    scan += struct.pack("<H", 2 * len(spans))
    head_size = 2 + 2 + count_bytes + 2 + 2 + 2 + 8
    count = struct.pack("<I", 0) if count_bytes == 4 else struct.pack("<H", 0)
    return (struct.pack("<hh", 0, 6) + count
            + struct.pack("<HHH", head_size + len(scan), 1, len(scan))
            + struct.pack("<hhhh", 0, 10, 90, 40) + scan)


def emf_record(kind, payload):
    payload += b"\0" * (-len(payload) % 4)  # records are whole 32-bit words
    return struct.pack("<II", kind, 8 + len(payload)) + payload


def emf(records, bounds=(0, 0, 99, 69), frame=(0, 0, 2646, 1852), handles=1):
    body = b"".join(records)
    header_size = 88
    total = header_size + len(body)
    return (struct.pack("<II", 1, header_size) + struct.pack("<iiii", *bounds)
            + struct.pack("<iiii", *frame)
            + struct.pack("<IIIIHHIII", 0x464D4520, 0x10000, total, len(records) + 1, handles, 0,
                          0, 0, 0)
            + struct.pack("<iiii", 1024, 768, 271, 203) + body)


def dib(width, height, bits, compression=0, table=b"", masks=b"", header=40):
    """A bitmap info header (12-byte core or 40-byte) with its masks and colour table."""
    if header == 12:
        return struct.pack("<IHHHH", 12, width, height, 1, bits) + table
    used = len(table) // 4 if bits <= 8 and table else 0
    return (struct.pack("<IiiHHIIiiII", header, width, height, 1, bits, compression, 0, 0, 0,
                        used, 0) + bytes(header - 40) + masks + table)


def emf_stretch_dibits(info, bits, usage=0):
    """EMR_STRETCHDIBITS of a 2 x 2 source onto 20 x 20 pixels at (10, 10)."""
    fixed = 80
    payload = (struct.pack("<iiii", 10, 10, 30, 30) + struct.pack("<iiiiii", 10, 10, 0, 0, 2, 2)
               + struct.pack("<IIII", fixed, len(info), fixed + len(info), len(bits))
               + struct.pack("<IIii", usage, 0x00CC0020, 20, 20))
    return emf_record(81, payload + info + bits)


def emf_blit(kind, info, bits, rop):
    """EMR_ALPHABLEND or EMR_TRANSPARENTBLT of a 2 x 2 source onto 20 x 20 pixels."""
    fixed = 108
    payload = (struct.pack("<iiii", 40, 10, 60, 30) + struct.pack("<iiii", 40, 10, 20, 20)
               + struct.pack("<Iii", rop, 0, 0) + struct.pack("<6f", 1, 0, 0, 1, 0, 0)
               + struct.pack("<II", 0, 0)
               + struct.pack("<IIII", fixed, len(info), fixed + len(info), len(bits))
               + struct.pack("<ii", 2, 2))
    return emf_record(kind, payload + info + bits)


def emf_region_data(rects):
    bounds = struct.pack("<iiii", 0, 0, 99, 69)
    return (struct.pack("<IIII", 32, 1, len(rects), 16 * len(rects)) + bounds
            + b"".join(struct.pack("<iiii", *rect) for rect in rects))


def emf_poly_draw(kind, points, types, small):
    form = "<hh" if small else "<ii"
    return emf_record(kind, struct.pack("<iiii", 0, 0, 99, 69) + struct.pack("<I", len(points))
                      + b"".join(struct.pack(form, *p) for p in points) + bytes(types))


def metafile_seeds(out):
    plain = wmf([wmf_record(0x020C, 100, 100), wmf_record(0x020B, 0, 0),
                 wmf_record(0x041B, 80, 90, 10, 10), wmf_record(0x0418, 60, 70, 20, 20),
                 wmf_record(0x0000)])
    write(out / "plain.wmf", plain)
    key = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, 0, 0, 100, 100, 1440, 0)
    checksum = 0
    for i in range(0, 20, 2):
        checksum ^= struct.unpack_from("<H", key, i)[0]
    write(out / "placeable.wmf", key + struct.pack("<H", checksum) + plain)
    write(out / "shapes.emf", emf([
        emf_record(27, struct.pack("<ii", 5, 5)), emf_record(54, struct.pack("<ii", 90, 60)),
        emf_record(43, struct.pack("<iiii", 10, 10, 80, 50)),
        emf_record(14, struct.pack("<III", 0, 0, 20))]))

    # Regions (both headers) filled, painted and clipped to; the window moved and scaled; text
    # over an opaque rectangle.
    write(out / "regions.wmf", wmf([
        wmf_record(0x020C, 100, 100), wmf_record(0x020B, 0, 0),
        wmf_record(0x020F, 5, 5), wmf_record(0x0410, 1, 1, 2, 3),
        wmf_raw_record(0x02FC, struct.pack("<HIH", 0, 0x0000FF00, 0)),
        wmf_raw_record(0x06FF, wmf_region([(10, 30), (50, 80)])),
        wmf_raw_record(0x06FF, wmf_region([(20, 60)], count_bytes=2)),
        wmf_record(0x0228, 1, 0), wmf_record(0x012B, 2), wmf_record(0x012C, 1),
        wmf_raw_record(0x0A32,
                       struct.pack("<hhHHhhhh", 60, 10, 4, 0x0002, 5, 50, 95, 70) + b"TEXT"),
        wmf_record(0x0000)], objects=3))

    red, blue = struct.pack("<BBBB", 0, 0, 255, 0), struct.pack("<BBBB", 255, 0, 0, 0)
    rows24 = (b"\0\0\xff" + b"\xff\0\0" + b"\0\0") * 2
    rle8 = bytes([2, 1, 0, 0, 1, 0, 1, 1, 0, 1])
    path = [emf_record(59, b""), emf_record(27, struct.pack("<ii", 10, 60)),
            emf_record(54, struct.pack("<ii", 90, 65)), emf_record(60, b""), emf_record(66, b""),
            emf_record(64, struct.pack("<iiii", 0, 0, 99, 69))]
    poly_points, poly_types = [(10, 10), (20, 10), (30, 30), (40, 10), (50, 30), (60, 10)], \
        [6, 2, 4, 4, 4, 3]
    write(out / "records.emf", emf([
        emf_record(15, struct.pack("<iiI", 5, 5, 0x0000FF)),
        emf_record(41, struct.pack("<iiIff", 50, 30, 20, 10.0, 200.0)),
        emf_record(32, struct.pack("<iiii", 2, 1, 3, 2)),
        emf_record(36, struct.pack("<6fI", 1, 0, 0, 1, 2, 2, 3)),
        emf_record(36, struct.pack("<6fI", 1, 0, 0, 1, 0, 0, 9)),
        emf_record(36, struct.pack("<6fI", 1, 0, 0, 1, 0, 0, 1)),
        emf_record(49, struct.pack("<IHH", 1, 0x300, 1) + bytes(4)),
        emf_record(39, struct.pack("<IIII", 2, 0, 0x00FF00, 0)),
        emf_record(71, struct.pack("<iiii", 0, 0, 99, 69) + struct.pack("<II", 48, 2)
                   + emf_region_data([(5, 5, 30, 20)])),
        *path,
        emf_poly_draw(56, poly_points, poly_types, small=False),
        emf_poly_draw(92, poly_points, poly_types, small=True),
        emf_stretch_dibits(dib(2, 2, 24, header=12), rows24),
        emf_stretch_dibits(dib(2, 2, 16, 3, masks=struct.pack("<III", 0xF800, 0x07E0, 0x001F)),
                           b"\x1f\xf8\xe0\x07" * 2),
        emf_stretch_dibits(dib(2, 2, 8, 1, table=red + blue), rle8),
        emf_stretch_dibits(dib(2, 2, 8, table=struct.pack("<HH", 7, 200)), b"\0\1\0\0" * 2,
                           usage=1),
        emf_stretch_dibits(dib(2, 2, 2), bytes(8)),
        emf_stretch_dibits(dib(2, 2, 24), rows24[:6]),
        emf_stretch_dibits(struct.pack("<I", 20) + bytes(16), rows24),
        emf_stretch_dibits(dib(0, 2, 24), rows24),
        emf_record(118, struct.pack("<iiii", 0, 0, 99, 69) + struct.pack("<III", 0, 0, 3)),
        emf_blit(116, dib(2, 2, 24), rows24, 0x0000FF),
        emf_blit(114, dib(2, 2, 32), bytes([200, 100, 50, 128] * 4), 0x01FF0000),
        emf_record(14, struct.pack("<III", 0, 0, 20))], handles=3))
    # A record that runs past the end of the file; a text whose count runs past its record.
    shapes = emf([emf_record(43, struct.pack("<iiii", 10, 10, 80, 50)),
                  emf_record(14, struct.pack("<III", 0, 0, 20))])
    write(out / "record-past-end.emf", shapes[:-20] + struct.pack("<II", 43, 400) + shapes[-12:])
    write(out / "text-past-record.wmf", wmf([
        wmf_record(0x020C, 100, 100), wmf_record(0x020B, 0, 0),
        wmf_raw_record(0x0521, struct.pack("<H", 40) + b"TEXT" + struct.pack("<hh", 10, 10)),
        wmf_record(0x0000)]))
    # Blits without a bitmap by their raster operations; pens of dashes, wide and cosmetic;
    # a font of fixed pitch and no face this machine has; states restored by number; a clip
    # combined in a mode there is not; a line far beyond any device's coordinates.
    def blit(rop):
        return emf_record(76, struct.pack("<iiii", 0, 0, 99, 69)
                          + struct.pack("<iiii", 5, 5, 20, 10) + struct.pack("<Iii", rop, 0, 0)
                          + struct.pack("<6f", 1, 0, 0, 1, 0, 0) + bytes(24))

    def pen(slot, style, width):
        return emf_record(95, struct.pack("<IIIII", slot, 0, 0, 0, 0)
                          + struct.pack("<IIIIII", style, width, 0, 0x0000FF, 0, 0))

    face = "Nonexistent Face".encode("utf-16-le").ljust(64, b"\0")
    font = struct.pack("<iiiiiBBBBBBBB", -12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0x31) + face
    text = "TEXT".encode("utf-16-le")
    write(out / "more-records.emf", emf([
        blit(0x00000042), blit(0x00FF0062), blit(0x00EE0086), blit(0x00CC0020),
        pen(1, 0x00010000 | 8, 1), emf_record(37, struct.pack("<I", 1)),
        emf_record(54, struct.pack("<ii", 90, 10)),
        pen(2, 0x00010000 | 1, 3), emf_record(37, struct.pack("<I", 2)),
        emf_record(54, struct.pack("<ii", 10, 60)),
        emf_record(82, struct.pack("<I", 3) + font), emf_record(37, struct.pack("<I", 3)),
        emf_record(84, struct.pack("<iiii", 0, 0, 99, 69) + struct.pack("<Iff", 1, 1, 1)
                   + struct.pack("<iiIII", 10, 40, 4, 76, 0) + struct.pack("<iiii", 0, 0, 0, 0)
                   + struct.pack("<I", 0) + text),
        emf_record(33, b""), emf_record(33, b""), emf_record(34, struct.pack("<i", 1)),
        emf_record(75, struct.pack("<Ii", 48, 7) + emf_region_data([(5, 5, 50, 50)])),
        emf_record(59, b""), emf_record(27, struct.pack("<ii", 0, 0)),
        emf_record(54, struct.pack("<ii", 2000000000, 2000000000)), emf_record(60, b""),
        emf_record(64, struct.pack("<iiii", 0, 0, 99, 69)),
        emf_record(14, struct.pack("<III", 0, 0, 20))], handles=4))
    # An enhanced metafile's header without its signature, and one cut short.
    unsigned = bytearray(shapes)
    unsigned[40:44] = b"XXXX"
    write(out / "no-signature.emf", bytes(unsigned))
    write(out / "short-header.emf", shapes[:60])
    # More objects than the header has room for; a region selected as the clip.
    write(out / "more-objects.wmf", wmf([
        wmf_record(0x020C, 100, 100), wmf_record(0x020B, 0, 0),
        wmf_raw_record(0x02FC, struct.pack("<HIH", 0, 0x000000FF, 0)),
        wmf_raw_record(0x02FC, struct.pack("<HIH", 0, 0x00FF0000, 0)),
        wmf_raw_record(0x06FF, wmf_region([(10, 30)])),
        wmf_record(0x012D, 2), wmf_record(0x012D, 1), wmf_record(0x0418, 60, 70, 20, 20),
        wmf_record(0x0000)], objects=0))
    # Text of a byte a character in a font of every character set there is a code page for,
    # and of one there is not: lead bytes of two-byte characters, with a spacing array.
    text = b"\x81\x40A\xb1\xa4"
    charset_records = [wmf_record(0x020C, 100, 100), wmf_record(0x020B, 0, 0)]
    for charset in (0, 1, 2, 77, 128, 129, 134, 136, 161, 162, 163, 177, 178, 186, 204, 222,
                    238, 255, 100):
        logfont = struct.pack("<hhhhhBBBBBBBB", -12, 0, 0, 0, 400, 0, 0, 0, charset, 0, 0, 0, 0)
        charset_records += [
            wmf_raw_record(0x02FB, logfont + b"Arial".ljust(32, b"\0")),
            wmf_record(0x012D, 0),
            wmf_raw_record(0x0A32, struct.pack("<hhHH", 10 + charset // 4, 5, len(text), 0)
                           + text + b"\0" + struct.pack("<5h", 8, 8, 8, 8, 8)),
            wmf_record(0x01F0, 0)]
    write(out / "charsets.wmf", wmf(charset_records + [wmf_record(0x0000)], objects=1))
    # Raster operations where nothing is drawn yet and over what is: one that reads the
    # pixels beneath (XOR), one that does not (NOT of the pen), and one that only inverts
    # them, in both formats.
    write(out / "raster-operations.wmf", wmf([
        wmf_record(0x020C, 100, 100), wmf_record(0x020B, 0, 0),
        wmf_record(0x0104, 7), wmf_record(0x041B, 60, 60, 10, 10),
        wmf_record(0x0104, 13), wmf_record(0x041B, 90, 90, 40, 40),
        wmf_record(0x0104, 6), wmf_record(0x041B, 80, 80, 30, 30),
        wmf_record(0x0104, 4), wmf_record(0x041B, 95, 50, 50, 5),
        wmf_record(0x0000)]))
    write(out / "raster-operations.emf", emf([
        emf_record(20, struct.pack("<I", 7)),
        emf_record(43, struct.pack("<iiii", 10, 10, 60, 40)),
        emf_record(20, struct.pack("<I", 11)),
        emf_record(43, struct.pack("<iiii", 40, 20, 90, 60)),
        emf_record(20, struct.pack("<I", 16)),
        emf_record(43, struct.pack("<iiii", 70, 5, 95, 15)),
        emf_record(14, struct.pack("<III", 0, 0, 20))]))
    # A region framed with a brush and inverted; a pattern blit that inverts with the brush.
    write(out / "region-frame-invert.wmf", wmf([
        wmf_record(0x020C, 100, 100), wmf_record(0x020B, 0, 0),
        wmf_raw_record(0x02FC, struct.pack("<HIH", 0, 0x0000FF00, 0)),
        wmf_raw_record(0x06FF, wmf_region([(10, 30), (50, 80)])),
        wmf_record(0x012D, 0), wmf_record(0x0429, 1, 0, 2, 3), wmf_record(0x012A, 1),
        wmf_raw_record(0x061D, struct.pack("<Ihhhh", 0x005A0049, 30, 40, 20, 10)),
        wmf_record(0x0000)]))
    # No frame: the bounds give the size.
    write(out / "no-frame.emf", emf([
        emf_record(43, struct.pack("<iiii", 10, 10, 80, 50)),
        emf_record(14, struct.pack("<III", 0, 0, 20))], frame=(0, 0, 0, 0)))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    metafile_seeds(Path(sys.argv[1]))


if __name__ == "__main__":
    main()
