// The records that store a byte a character (EXTTEXTOUTA, the old format's TextOut and
// ExtTextOut) hold text in the character set of the font it is drawn with; this reads it into
// UTF-16 as the system does, by that character set's code page.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

#include "graphics/ByteReader.h"

// `bytes` read in the code page of the LOGFONT character set `charset`. A spacing array `dx`
// of an entry a byte is left with an entry a character: a character of two bytes advances by
// both bytes' entries.
QString DecodeFontText(ByteReader bytes, std::uint8_t charset, std::vector<double>* dx);
