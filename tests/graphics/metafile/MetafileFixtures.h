// What the metafile player's tests make their files of and look at them with: EMF and WMF
// records and whole files, the bitmap, region and text records more than one part's tests use,
// and a picture drawn into a box as the picture box draws it.
#pragma once

#include <gtest/gtest.h>

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRawFont>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ReaderTestSupport.h"
#include "core/Errors.h"
#include "graphics/Readers.h"
#include "graphics/metafile/Metafile.h"

// Plays a picture under smaller limits than the program's; TMetafile names this peer a friend so
// that no setter is in its interface.
struct MetafileTestPeer {
  static void SetLimits(TMetafile& metafile, const MetaLimits& limits) {
    metafile.limits_ = limits;
  }
};

namespace metafile_test {

using namespace test_support;

inline constexpr QSize kBox(164, 134);

// COLORREF values: red in the low byte.
inline constexpr std::uint32_t kRefRed = 0x0000FF, kRefGreen = 0x00FF00, kRefBlue = 0xFF0000;

// ---- EMF fixtures -------------------------------------------------------------------------

// One EMF record: type, size, then 32-bit fields.
inline Bytes EmfRecord(std::uint32_t type, std::initializer_list<std::int32_t> fields,
                       const Bytes& tail = {}) {
  Bytes b;
  Put32(b, type);                                                // record type
  Put32(b, std::uint32_t(8 + 4 * fields.size() + tail.size()));  // size in bytes
  for (std::int32_t f : fields) Put32(b, std::uint32_t(f));
  PutBytes(b, tail);
  return b;
}

struct EmfFrame {
  std::int32_t left = 0, top = 0, right = 10000, bottom = 10000;  // hundredths of a mm
  std::int32_t bounds[4] = {0, 0, 999, 999};                      // reference pixels
  std::int32_t deviceW = 1000, deviceH = 1000;  // reference device: 10 pixels a millimetre
  std::int32_t mmW = 100, mmH = 100;
};

// A whole EMF: header, the records, and an end-of-file record unless told otherwise.
inline Bytes Emf(const std::vector<Bytes>& records, const EmfFrame& f = {}, bool eof = true) {
  Bytes body;
  for (const Bytes& r : records) PutBytes(body, r);
  if (eof) PutBytes(body, EmfRecord(14, {0, 16, 20}));  // EOF: no palette, offset, size
  Bytes b;
  Put32(b, 1);                                                 // EMR_HEADER
  Put32(b, 88);                                                // header size
  for (std::int32_t v : f.bounds) Put32(b, std::uint32_t(v));  // bounds, inclusive
  Put32(b, std::uint32_t(f.left));                             // frame
  Put32(b, std::uint32_t(f.top));
  Put32(b, std::uint32_t(f.right));
  Put32(b, std::uint32_t(f.bottom));
  Put32(b, 0x464D4520);                               // signature " EMF"
  Put32(b, 0x10000);                                  // version
  Put32(b, std::uint32_t(88 + body.size()));          // file size
  Put32(b, std::uint32_t(records.size() + 1 + eof));  // record count
  Put16(b, 8);                                        // handles, slot 0 included
  Put16(b, 0);                                        // reserved
  Put32(b, 0);                                        // description length
  Put32(b, 0);                                        // description offset
  Put32(b, 0);                                        // palette entries
  Put32(b, std::uint32_t(f.deviceW));                 // device size in pixels
  Put32(b, std::uint32_t(f.deviceH));
  Put32(b, std::uint32_t(f.mmW));  // device size in millimetres
  Put32(b, std::uint32_t(f.mmH));
  PutBytes(b, body);
  return b;
}

inline Bytes EmfSolidBrush(std::int32_t handle, std::uint32_t color) {
  return EmfRecord(39, {handle, 0, std::int32_t(color), 0});  // ih, BS_SOLID, colour, hatch
}

inline Bytes EmfSelect(std::uint32_t handle) { return EmfRecord(37, {std::int32_t(handle)}); }

inline Bytes EmfRect(int l, int t, int r, int b) { return EmfRecord(43, {l, t, r, b}); }

inline Bytes EmfMoveTo(int x, int y) { return EmfRecord(27, {x, y}); }

inline Bytes EmfLineTo(int x, int y) { return EmfRecord(54, {x, y}); }

inline constexpr std::uint32_t kNullPen = 0x80000008;

// ---- WMF fixtures -------------------------------------------------------------------------

// One WMF record: size in 16-bit words, function, then 16-bit parameters in file order.
inline Bytes WmfRecord(std::uint16_t function, std::initializer_list<std::int32_t> params,
                       const Bytes& tail = {}) {
  Bytes b;
  Put32(b, std::uint32_t(3 + params.size() + tail.size() / 2));  // size in words
  Put16(b, function);                                            // function
  for (std::int32_t p : params) Put16(b, std::uint16_t(p));
  PutBytes(b, tail);
  return b;
}

struct Placeable {
  std::int16_t left = 0, top = 0, right = 1000, bottom = 1000;
  std::uint16_t inch = 1000;
};

inline Bytes Wmf(const std::vector<Bytes>& records,
                 std::optional<Placeable> placeable = Placeable{}, bool eof = true) {
  Bytes body;
  for (const Bytes& r : records) PutBytes(body, r);
  if (eof) PutBytes(body, WmfRecord(0x0000, {}));  // META_EOF
  Bytes b;
  if (placeable) {
    Put32(b, 0x9AC6CDD7);                      // key
    Put16(b, 0);                               // handle
    Put16(b, std::uint16_t(placeable->left));  // bounding box
    Put16(b, std::uint16_t(placeable->top));
    Put16(b, std::uint16_t(placeable->right));
    Put16(b, std::uint16_t(placeable->bottom));
    Put16(b, placeable->inch);  // units per inch
    Put32(b, 0);                // reserved
    Put16(b, 0);                // checksum, not checked
  }
  Put16(b, 1);                                      // memory metafile
  Put16(b, 9);                                      // header size in words
  Put16(b, 0x0300);                                 // version
  Put32(b, std::uint32_t((18 + body.size()) / 2));  // file size in words
  Put16(b, 8);                                      // objects
  Put32(b, 0);                                      // largest record
  Put16(b, 0);                                      // unused
  PutBytes(b, body);
  return b;
}

inline std::int32_t Lo(std::uint32_t v) { return std::int32_t(v & 0xFFFF); }

inline std::int32_t Hi(std::uint32_t v) { return std::int32_t(v >> 16); }

// ---- drawing ------------------------------------------------------------------------------

inline std::unique_ptr<TGraphic> Load(Bytes bytes) {
  return LoadWith(ReadMetafile, std::move(bytes));
}

// Draws the picture into `dest` over a box of `backdrop`, as the picture box draws it over the
// panel's colour.
inline QImage DrawOver(TGraphic& graphic, QRect dest, QRgb backdrop, QSize box = kBox) {
  QImage canvas(box, QImage::Format_ARGB32);
  canvas.fill(backdrop);
  QPainter painter(&canvas);
  graphic.Draw(painter, dest, 32);
  painter.end();
  return canvas;
}

// Draws the picture into `dest` on a white box.
inline QImage DrawOnWhite(TGraphic& graphic, QRect dest, QSize box = kBox) {
  return DrawOver(graphic, dest, kWhite, box);
}

inline int CountColor(const QImage& image, QRect area, QRgb color) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) n += image.pixel(x, y) == color;
  return n;
}

// ---- bitmaps and regions ------------------------------------------------------------------

// A 2 x 2 24-bit DIB, red and green over blue and white, rows bottom-up unless `topDown`.
inline Bytes Dib2x2(bool topDown) {
  Bytes b;
  PutInfoHeader(b, {.width = 2, .height = topDown ? -2 : 2, .imageBytes = 16});
  const Bytes top = {0, 0, 255, 0, 255, 0, 0, 0};         // red, green (BGR), padding
  const Bytes bottom = {255, 0, 0, 255, 255, 255, 0, 0};  // blue, white
  PutBytes(b, topDown ? top : bottom);
  PutBytes(b, topDown ? bottom : top);
  return b;
}

// A WMF region object, its 16-bit words in file order: next in chain, type, the object count
// (two words as documented, one as some writers make it), size in bytes, scan count, largest
// scan, bounds, then the scans as given.
inline std::vector<std::int32_t> WmfRegionWords(int countWords, QRect bounds, int scanCount,
                                                const std::vector<std::int32_t>& scans) {
  std::vector<std::int32_t> w = {0, 6};
  w.insert(w.end(), std::size_t(countWords), 0);
  const int size = int(2 * (w.size() + 7 + scans.size()));  // with the 7 words below
  for (int v : {size, scanCount, 2, bounds.left(), bounds.top(), bounds.right(), bounds.bottom()})
    w.push_back(v);
  w.insert(w.end(), scans.begin(), scans.end());
  return w;
}

inline Bytes WmfRegionRecord(const std::vector<std::int32_t>& words) {
  Bytes params;
  for (std::int32_t v : words) Put16(params, std::uint32_t(v));
  return WmfRecord(0x06FF, {}, params);
}

// ---- text records -------------------------------------------------------------------------

// UTF-16 text for ExtTextOutW, padded to whole 32-bit words.
inline Bytes Utf16(const char16_t* text) {
  Bytes b;
  for (; *text; ++text) Put16(b, *text);
  while (b.size() % 4) b.push_back(0);
  return b;
}

// A LOGFONT's fields as a test sets them; the rest are zero.
struct FontSpec {
  std::int32_t height = -150;   // logical units, negative: the character height
  std::int32_t width = 0;       // average character width, 0: the font's own
  std::int32_t escapement = 0;  // tenths of a degree, the orientation the same
  std::int32_t weight = 400;
  std::uint8_t charset = 0;        // ANSI_CHARSET
  std::uint8_t clipPrecision = 0;  // CLIP_LH_ANGLES is 0x10
  std::u16string face = u"Arial";
};

// EXTCREATEFONTINDIRECTW into `handle`: a LOGFONTW after `font`, its face padded to 32
// characters.
inline Bytes EmfFont(std::int32_t handle, const FontSpec& font) {
  Bytes b;
  for (std::int32_t v : {font.height, font.width, font.escapement, font.escapement, font.weight})
    Put32(b, std::uint32_t(v));
  // Italic, underline, strike-out, charset, output precision, clip precision, quality, pitch.
  PutBytes(b, Bytes{0, 0, 0, font.charset, 0, font.clipPrecision, 0, 0});
  Bytes face = Utf16(font.face.c_str());
  face.resize(64, 0);
  PutBytes(b, face);
  return EmfRecord(82, {handle}, b);
}

inline Bytes EmfFont(std::int32_t handle, std::int32_t height, std::int32_t escapement,
                     std::int32_t weight) {
  return EmfFont(handle, {.height = height, .escapement = escapement, .weight = weight});
}

// An EXTTEXTOUTW or EXTTEXTOUTA record beyond its string: where, the graphics mode, the
// options, and the spacing array when it is not empty.
struct TextSpec {
  QPoint at;
  std::vector<std::int32_t> dx = {};
  std::int32_t graphicsMode = 1;  // GM_COMPATIBLE; GM_ADVANCED is 2
  std::int32_t options = 0;
};

// ExtTextOutW (`wide`) or ExtTextOutA of the `count` characters in `string`, which is padded
// to whole 32-bit words.
inline Bytes EmfTextOut(bool wide, const Bytes& string, std::size_t count, const TextSpec& t) {
  Bytes tail = string;
  while (tail.size() % 4) tail.push_back(0);
  const std::int32_t offDx = t.dx.empty() ? 0 : std::int32_t(76 + tail.size());
  for (std::int32_t d : t.dx) Put32(tail, std::uint32_t(d));
  constexpr std::int32_t kOne = 0x3F800000;  // 1.0f
  // Bounds, graphics mode, scales, reference, count, string offset, options, rectangle, dx
  // offset, then the string and the spacing.
  return EmfRecord(wide ? 84 : 83,
                   {0, 0, 0, 0, t.graphicsMode, kOne, kOne, t.at.x(), t.at.y(), std::int32_t(count),
                    76, t.options, 0, 0, -1, -1, offDx},
                   tail);
}

inline Bytes EmfTextOutW(const std::u16string& text, const TextSpec& t) {
  return EmfTextOut(true, Utf16(text.c_str()), text.size(), t);
}

// ExtTextOutW of `text` at `at`, with the spacing array `dx` when it is not empty.
inline Bytes EmfTextOutW(QPoint at, const std::u16string& text,
                         const std::vector<std::int32_t>& dx = {}) {
  return EmfTextOutW(text, {.at = at, .dx = dx});
}

}  // namespace metafile_test
