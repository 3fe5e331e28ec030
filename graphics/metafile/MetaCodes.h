// The old graphics device's codes as a metafile's records carry them: modes, styles, stock
// objects, raster operations, text alignment and character sets. The players, the device and
// the raster and text helpers all read them from here, so each code is spelled once.
#pragma once

#include <QColor>

#include <cstdint>

// The old device's codes, as the records carry them, that the players and the device act on.
namespace gdi {
// Mapping modes.
inline constexpr int kMmText = 1, kMmLoMetric = 2, kMmHiMetric = 3, kMmLoEnglish = 4,
                     kMmHiEnglish = 5, kMmTwips = 6, kMmIsotropic = 7, kMmAnisotropic = 8;
// Background modes.
inline constexpr int kTransparent = 1, kOpaque = 2;
// Polygon fill modes.
inline constexpr std::uint32_t kAlternate = 1, kWinding = 2;
// Arc directions.
inline constexpr std::uint32_t kCounterClockwise = 1, kClockwise = 2;
// Region combination modes.
inline constexpr int kRgnAnd = 1, kRgnOr = 2, kRgnXor = 3, kRgnDiff = 4, kRgnCopy = 5;
// World transform changes.
inline constexpr std::uint32_t kMwtIdentity = 1, kMwtLeftMultiply = 2, kMwtRightMultiply = 3,
                               kMwtSet = 4;
// Pen styles: the style in the low bits, then the end cap, the join and the pen's kind.
inline constexpr std::uint32_t kPsSolid = 0, kPsDash = 1, kPsDot = 2, kPsDashDot = 3,
                               kPsDashDotDot = 4, kPsNull = 5, kPsInsideFrame = 6, kPsUserStyle = 7,
                               kPsAlternate = 8, kPsStyleMask = 0xF;
inline constexpr std::uint32_t kPsEndCapRound = 0x000, kPsEndCapSquare = 0x100,
                               kPsEndCapFlat = 0x200, kPsEndCapMask = 0xF00;
inline constexpr std::uint32_t kPsJoinRound = 0x0000, kPsJoinBevel = 0x1000, kPsJoinMiter = 0x2000,
                               kPsJoinMask = 0xF000;
inline constexpr std::uint32_t kPsGeometric = 0x10000;
// Brush styles; the hatch styles are 0 to 5 in the order of Qt's hatch patterns used for them.
inline constexpr std::uint32_t kBsSolid = 0, kBsNull = 1, kBsHatched = 2, kBsPattern = 3,
                               kBsDibPattern = 5, kBsDibPatternPt = 6;
// Stock objects: a selected index with the high bit set names one of these.
inline constexpr std::uint32_t kStockObject = 0x80000000;
inline constexpr std::uint32_t kWhiteBrush = 0, kBlackBrush = 4, kNullBrush = 5, kWhitePen = 6,
                               kBlackPen = 7, kNullPen = 8, kOemFixedFont = 10,
                               kDefaultPalette = 15, kDefaultGuiFont = 17;
// Binary raster operations, for pens and brushes: R2_BLACK to R2_WHITE are 1 to 16.
inline constexpr int kR2Black = 1, kR2NotCopyPen = 4, kR2Not = 6, kR2XorPen = 7, kR2Nop = 11,
                     kR2CopyPen = 13, kR2White = 16;
// Text alignment: TA_CENTER includes TA_RIGHT's bit, TA_BASELINE TA_BOTTOM's.
inline constexpr std::uint32_t kTaUpdateCp = 1, kTaRight = 2, kTaCenter = 6, kTaBottom = 8,
                               kTaBaseline = 24;
inline constexpr std::uint32_t kEtoOpaque = 0x2, kEtoClipped = 0x4, kEtoGlyphIndex = 0x10,
                               kEtoPdy = 0x2000;
// LOGFONT character sets. A symbol font's codes are its own.
inline constexpr std::uint8_t kAnsiCharset = 0, kDefaultCharset = 1, kSymbolCharset = 2,
                              kMacCharset = 77, kShiftJisCharset = 128, kHangulCharset = 129,
                              kGb2312Charset = 134, kChineseBig5Charset = 136, kGreekCharset = 161,
                              kTurkishCharset = 162, kVietnameseCharset = 163, kHebrewCharset = 177,
                              kArabicCharset = 178, kBalticCharset = 186, kRussianCharset = 204,
                              kThaiCharset = 222, kEastEuropeCharset = 238, kOemCharset = 255;
// The graphics mode a text record was written in.
inline constexpr std::uint32_t kGmCompatible = 1, kGmAdvanced = 2;
// Ternary raster operations, for blits.
inline constexpr std::uint32_t kSrcCopy = 0x00CC0020, kSrcPaint = 0x00EE0086, kSrcAnd = 0x008800C6,
                               kSrcInvert = 0x00660046, kPatCopy = 0x00F00021,
                               kBlackness = 0x00000042, kWhiteness = 0x00FF0062,
                               kNotSrcCopy = 0x00330008, kDstInvert = 0x00550009,
                               kPatInvert = 0x005A0049, kNop = 0x00AA0029;
// A bitmap's colour table holds palette indices rather than colours.
inline constexpr std::uint32_t kDibPalColors = 1;
// An AlphaBlend whose bitmap carries its own alpha.
inline constexpr std::uint8_t kAcSrcAlpha = 1;

// A COLORREF: red in the low byte, then green and blue.
inline QColor ColorRef(std::uint32_t value) {
  return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}
}  // namespace gdi
