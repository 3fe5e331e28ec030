// Bitmaps as metafile records carry them (blits, stretch-blits, pattern brushes): device-
// independent ones with the header and colour table in one place and the pixel rows in another,
// and the old format's device-dependent ones. Every size is checked against the bytes given and
// the shared pixel budget before anything is allocated.
#pragma once

#include <QImage>

#include "graphics/ByteReader.h"

// Decodes a DIB; a null image when it is malformed, of an unsupported kind or too large.
// `info` holds the header and colour table, `bits` the rows. With `palIndices` (DIB_PAL_COLORS)
// the colour table holds 16-bit palette indices, shown as greys since no palette is kept. With
// `keepAlpha` a 32-bit bitmap keeps its fourth byte as premultiplied alpha (AlphaBlend);
// otherwise that byte is ignored, as the old device did.
QImage DecodeMetaDib(ByteReader info, ByteReader bits, bool palIndices = false,
                     bool keepAlpha = false);
// Decodes a 1-bit DIB as a mask: black where its pixels take colour index 0, white where they
// take index 1, for a brush that paints them in the device's colours. Null for other depths.
QImage DecodeMonoDib(ByteReader info, ByteReader bits);
// Decodes a Bitmap16, the old format's device-dependent bitmap: type, width, height, bytes a
// row, planes and bits per pixel, then the rows, top row first; rows the bytes do not hold stay
// clear. A monochrome one shows `zero` for its 0 bits and `one` for its 1 bits, as the device
// that draws it gives them; 16-, 24- and 32-bit pixels hold colours as a DIB's do. Pixels of 4
// or 8 bits index the palette of a device the file does not describe; they, like anything
// malformed or too large, give a null image.
QImage DecodeBitmap16(ByteReader bitmap, QRgb zero, QRgb one);
// The same with the header's 10 bytes and the rows apart, as a pattern brush record holds them.
QImage DecodeBitmap16(ByteReader header, ByteReader bits, QRgb zero, QRgb one);
// The byte count of the header, its masks and colour table at the start of a packed DIB, or 0.
std::size_t DibInfoSize(ByteReader packed, bool palIndices = false);
