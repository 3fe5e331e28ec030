// Device-independent bitmaps as metafile records carry them (blits, stretch-blits, pattern
// brushes): the header and colour table in one place, the pixel rows in another. Every size is
// checked against the bytes given and the shared pixel budget before anything is allocated.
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
// The byte count of the header, its masks and colour table at the start of a packed DIB, or 0.
std::size_t DibInfoSize(ByteReader packed, bool palIndices = false);
