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
#include "graphics/metafile/Metafile.h"
#include "graphics/Readers.h"

using namespace test_support;

namespace {

[[maybe_unused]] ::testing::Environment* const kGuiApplication =
    ::testing::AddGlobalTestEnvironment(new GuiApplication);

constexpr QSize kBox(164, 134);

// COLORREF values: red in the low byte.
constexpr std::uint32_t kRefRed = 0x0000FF, kRefGreen = 0x00FF00, kRefBlue = 0xFF0000;

// ---- EMF fixtures -------------------------------------------------------------------------

// One EMF record: type, size, then 32-bit fields.
Bytes EmfRecord(std::uint32_t type, std::initializer_list<std::int32_t> fields,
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
Bytes Emf(const std::vector<Bytes>& records, const EmfFrame& f = {}, bool eof = true) {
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

Bytes EmfSolidBrush(std::int32_t handle, std::uint32_t color) {
  return EmfRecord(39, {handle, 0, std::int32_t(color), 0});  // ih, BS_SOLID, colour, hatch
}
Bytes EmfSelect(std::uint32_t handle) { return EmfRecord(37, {std::int32_t(handle)}); }
Bytes EmfRect(int l, int t, int r, int b) { return EmfRecord(43, {l, t, r, b}); }
Bytes EmfMoveTo(int x, int y) { return EmfRecord(27, {x, y}); }
Bytes EmfLineTo(int x, int y) { return EmfRecord(54, {x, y}); }
constexpr std::uint32_t kNullPen = 0x80000008;

// A red square over the lower right quarter of a 1000 x 1000 picture and a black line a
// quarter of the way down, in the logical units the records before them set up.
std::vector<Bytes> EmfQuadrantAndLine(std::vector<Bytes> setup, QRect square, QLine line) {
  std::vector<Bytes> r = std::move(setup);
  r.push_back(EmfSolidBrush(1, kRefRed));
  r.push_back(EmfSelect(1));
  r.push_back(EmfSelect(kNullPen));
  r.push_back(EmfRect(square.left(), square.top(), square.right(), square.bottom()));
  r.push_back(EmfRecord(38, {2, 0, 0, 0, 0}));  // CREATEPEN: ih, PS_SOLID, width 0, colour
  r.push_back(EmfSelect(2));
  r.push_back(EmfMoveTo(line.x1(), line.y1()));
  r.push_back(EmfLineTo(line.x2(), line.y2()));
  return r;
}

Bytes Floats(std::initializer_list<float> values) {
  Bytes b;
  for (float v : values) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    Put32(b, bits);
  }
  return b;
}

// ---- WMF fixtures -------------------------------------------------------------------------

// One WMF record: size in 16-bit words, function, then 16-bit parameters in file order.
Bytes WmfRecord(std::uint16_t function, std::initializer_list<std::int32_t> params,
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

Bytes Wmf(const std::vector<Bytes>& records, std::optional<Placeable> placeable = Placeable{},
          bool eof = true) {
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

std::int32_t Lo(std::uint32_t v) { return std::int32_t(v & 0xFFFF); }
std::int32_t Hi(std::uint32_t v) { return std::int32_t(v >> 16); }

// The same picture as EmfQuadrantAndLine, in WMF records (parameters stored last first).
std::vector<Bytes> WmfQuadrantAndLine(std::vector<Bytes> setup, QRect square, QLine line) {
  std::vector<Bytes> r = std::move(setup);
  r.push_back(WmfRecord(0x02FC, {0, Lo(kRefRed), Hi(kRefRed), 0}));  // brush: solid red -> 0
  r.push_back(WmfRecord(0x02FA, {5, 0, 0, 0, 0}));                   // pen: PS_NULL -> slot 1
  r.push_back(WmfRecord(0x012D, {0}));                               // select brush
  r.push_back(WmfRecord(0x012D, {1}));                               // select null pen
  r.push_back(WmfRecord(0x041B, {square.bottom(), square.right(), square.top(), square.left()}));
  r.push_back(WmfRecord(0x02FA, {0, 0, 0, 0, 0}));  // pen: solid black, width 0 -> slot 2
  r.push_back(WmfRecord(0x012D, {2}));
  r.push_back(WmfRecord(0x0214, {line.y1(), line.x1()}));  // MoveTo
  r.push_back(WmfRecord(0x0213, {line.y2(), line.x2()}));  // LineTo
  return r;
}

// ---- drawing ------------------------------------------------------------------------------

std::unique_ptr<TGraphic> Load(Bytes bytes) { return LoadWith(ReadMetafile, std::move(bytes)); }

// Draws the picture into `dest` over a box of `backdrop`, as the picture box draws it over the
// panel's colour.
QImage DrawOver(TGraphic& graphic, QRect dest, QRgb backdrop, QSize box = kBox) {
  QImage canvas(box, QImage::Format_ARGB32);
  canvas.fill(backdrop);
  QPainter painter(&canvas);
  graphic.Draw(painter, dest, 32);
  painter.end();
  return canvas;
}

// Draws the picture into `dest` on a white box.
QImage DrawOnWhite(TGraphic& graphic, QRect dest, QSize box = kBox) {
  return DrawOver(graphic, dest, kWhite, box);
}

bool AnyInColumn(const QImage& image, int x, int y0, int y1, QRgb color) {
  for (int y = y0; y <= y1; ++y)
    if (image.pixel(x, y) == color) return true;
  return false;
}

int CountColor(const QImage& image, QRect area, QRgb color) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) n += image.pixel(x, y) == color;
  return n;
}

// The quadrant picture stretched to the box: red from (82, 67) on, a black line at y 33-34.
void ExpectQuadrantAndLine(const QImage& image) {
  EXPECT_EQ(image.pixel(120, 100), kRed);
  EXPECT_EQ(image.pixel(84, 69), kRed);
  EXPECT_EQ(image.pixel(40, 100), kWhite);
  EXPECT_EQ(image.pixel(120, 50), kWhite);
  EXPECT_EQ(image.pixel(79, 64), kWhite);
  EXPECT_TRUE(AnyInColumn(image, 20, 32, 35, kBlack));
  EXPECT_EQ(image.pixel(20, 45), kWhite);
  EXPECT_EQ(image.pixel(20, 22), kWhite);
}

// ---- load checks --------------------------------------------------------------------------

struct Refused {
  const char* name;
  Bytes bytes;
};

TEST(MetafileLoad, RefusesWhatIsNotAValidMetafile) {
  const Bytes emf = Emf({EmfRect(0, 0, 10, 10)});
  const Bytes wmf = Wmf({WmfRecord(0x041B, {10, 10, 0, 0})});
  const Bytes plain = Wmf({WmfRecord(0x041B, {10, 10, 0, 0})}, std::nullopt);
  const std::size_t firstEmfRecord = 88, firstWmfRecord = 22 + 18;
  const std::vector<Refused> cases = {
      {"empty file", {}},
      {"text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!',
                     '!', '!', '!', '!', '!', '!', '!', '!', '!', '!', '!', '!', '!'}},
      {"EMF header with a wrong signature", Patched(emf, 40, 0x464D4521)},
      {"EMF header shorter than a header", Patched(emf, 4, 40)},
      {"EMF cut inside its header", Bytes(emf.begin(), emf.begin() + 60)},
      {"EMF record beyond the file", Patched(emf, firstEmfRecord + 4, 4096)},
      {"EMF record of size zero", Patched(emf, firstEmfRecord + 4, 0)},
      {"EMF record size not a multiple of four", Patched(emf, firstEmfRecord + 4, 25)},
      {"EMF record smaller than its kind", Patched(emf, firstEmfRecord + 4, 16)},
      {"EMF record size that wraps around", Patched(emf, firstEmfRecord + 4, 0xFFFFFFFC)},
      {"EMF cut inside a record", DropLast(emf, 30)},
      {"EMF cut inside a record header", DropLast(emf, 16)},
      {"WMF header of the wrong size", Patched(wmf, 22, 0x00080001)},
      {"WMF header of an unknown type", Patched(wmf, 22, 0x00090007)},
      {"placeable key with no header after it", Bytes(wmf.begin(), wmf.begin() + 30)},
      {"plain WMF header only half there", Bytes(plain.begin(), plain.begin() + 10)},
      {"WMF record of size zero", Patched(wmf, firstWmfRecord, 0)},
      {"WMF record beyond the file", Patched(wmf, firstWmfRecord, 1000)},
      {"WMF record smaller than its kind", Patched(wmf, firstWmfRecord, 5)},
      {"WMF record size that overflows", Patched(wmf, firstWmfRecord, 0x80000001)},
      {"WMF cut inside a record", DropLast(wmf, 10)},
      {"WMF cut inside a record header", DropLast(wmf, 3)},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.name);
    ReadResult result = ReadMetafile(c.bytes);
    ASSERT_FALSE(result.Ok());
    EXPECT_EQ(result.Error().kind, ErrorKind::InvalidGraphic);
    EXPECT_EQ(result.Error().message, "Metafile is not valid");
  }
}

TEST(MetafileLoad, AcceptsWellFormedFiles) {
  const std::vector<Refused> cases = {
      {"EMF", Emf({EmfRect(0, 0, 10, 10)})},
      {"EMF without its end-of-file record", Emf({EmfRect(0, 0, 10, 10)}, {}, false)},
      {"EMF with bytes after its end-of-file record",
       [] {
         Bytes b = Emf({});
         b.insert(b.end(), {1, 2, 3});
         return b;
       }()},
      {"placeable WMF", Wmf({WmfRecord(0x041B, {10, 10, 0, 0})})},
      {"plain WMF", Wmf({WmfRecord(0x020C, {100, 100})}, std::nullopt)},
      {"WMF without its end-of-file record", Wmf({WmfRecord(0x041B, {10, 10, 0, 0})}, {}, false)},
      {"WMF with a bad checksum and bytes after its end",
       [] {
         Bytes b = Wmf({});
         b[20] = 0x55;
         b.push_back(7);
         return b;
       }()},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.name);
    ReadResult result = ReadMetafile(c.bytes);
    ASSERT_TRUE(result.Ok()) << result.Error().message;
    EXPECT_STREQ(result.Value()->ClassName(), "TMetafile");
  }
}

TEST(MetafileLoad, NaturalSize) {
  EmfFrame wideFrame;
  wideFrame.right = 2540, wideFrame.bottom = 1270;  // 1 x 0.5 inch
  EmfFrame roundedFrame;
  roundedFrame.right = 1000, roundedFrame.bottom = 1010;  // 37.8 and 38.2 pixels
  EmfFrame noFrame;
  noFrame.right = 0, noFrame.bottom = 0;
  noFrame.bounds[2] = 99, noFrame.bounds[3] = 49;  // 100 x 50 pixels, inclusive
  noFrame.deviceW = 960, noFrame.deviceH = 960, noFrame.mmW = 254, noFrame.mmH = 254;
  struct Case {
    const char* name;
    Bytes bytes;
    QSize size;
  };
  const std::vector<Case> cases = {
      {"EMF frame at 96 pixels an inch", Emf({}, wideFrame), {96, 48}},
      {"EMF frame rounded to the nearest pixel", Emf({}, roundedFrame), {38, 38}},
      {"EMF without a frame: its bounds", Emf({}, noFrame), {100, 50}},
      {"placeable WMF in twips", Wmf({}, Placeable{0, 0, 1440, 720, 1440}), {96, 48}},
      {"placeable WMF at 600 an inch", Wmf({}, Placeable{0, 0, 300, 150, 600}), {48, 24}},
      {"placeable WMF with a reversed box", Wmf({}, Placeable{100, 100, 4, 52, 96}), {96, 48}},
      {"plain WMF: its window in twips",
       Wmf({WmfRecord(0x020B, {0, 0}), WmfRecord(0x020C, {1440, 2880})}, std::nullopt),
       {192, 96}},
      {"plain WMF without a window: what it draws, in pixels",
       Wmf({WmfRecord(0x0214, {0, 0}), WmfRecord(0x0213, {40, 50})}, std::nullopt),
       {50, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto graphic = Load(c.bytes);
    ASSERT_TRUE(graphic);
    EXPECT_EQ(QSize(graphic->Width(), graphic->Height()), c.size);
  }
}

// ---- playing ------------------------------------------------------------------------------

TEST(MetafilePlay, ShapesLandWhereTheMappingPutsThem) {
  const QRect square(QPoint(500, 500), QPoint(1000, 1000));
  const QLine line(0, 250, 1000, 250);
  struct Case {
    const char* name;
    Bytes bytes;
  };
  const std::vector<Case> cases = {
      {"EMF in reference pixels", Emf(EmfQuadrantAndLine({}, square, line))},
      {"EMF anisotropic, a tenth of the units",
       Emf(EmfQuadrantAndLine(
           {EmfRecord(17, {8}), EmfRecord(9, {100, 100}), EmfRecord(11, {1000, 1000})},
           QRect(QPoint(50, 50), QPoint(100, 100)), QLine(0, 25, 100, 25)))},
      {"EMF anisotropic, both axes turned over",
       Emf(EmfQuadrantAndLine({EmfRecord(17, {8}), EmfRecord(10, {1000, 1000}),
                               EmfRecord(9, {-1000, -1000}), EmfRecord(11, {1000, 1000})},
                              QRect(QPoint(0, 0), QPoint(500, 500)), QLine(0, 750, 1000, 750)))},
      {"EMF low metric, y upwards",
       Emf(EmfQuadrantAndLine({EmfRecord(17, {2}), EmfRecord(12, {0, 1000})},
                              QRect(QPoint(500, 0), QPoint(1000, 500)), QLine(0, 750, 1000, 750)))},
      {"EMF world transform doubling",
       Emf(EmfQuadrantAndLine({EmfRecord(35, {}, Floats({2, 0, 0, 2, 0, 0}))},
                              QRect(QPoint(250, 250), QPoint(500, 500)), QLine(0, 125, 500, 125)))},
      {"placeable WMF", Wmf(WmfQuadrantAndLine({}, square, line))},
      {"placeable WMF with its own window",
       Wmf(WmfQuadrantAndLine({WmfRecord(0x020B, {500, 500}), WmfRecord(0x020C, {500, 500})},
                              QRect(QPoint(750, 750), QPoint(1000, 1000)),
                              QLine(500, 625, 1000, 625)))},
      {"plain WMF with a window",
       Wmf(WmfQuadrantAndLine({WmfRecord(0x020C, {1000, 1000})}, square, line), std::nullopt)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto graphic = Load(c.bytes);
    ASSERT_TRUE(graphic);
    ExpectQuadrantAndLine(DrawOnWhite(*graphic, QRect(QPoint(0, 0), kBox)));
  }
}

TEST(MetafilePlay, NaturalSizeOrStretchedToTheDestination) {
  // A 96 x 96 picture: at its own size the red quarter starts at (48, 48) and the box beyond
  // 96 stays white; stretched it fills the box's lower right quarter.
  auto graphic = Load(Wmf(WmfQuadrantAndLine({}, QRect(QPoint(500, 500), QPoint(1000, 1000)),
                                             QLine(0, 250, 1000, 250))));
  ASSERT_TRUE(graphic);
  ASSERT_EQ(graphic->Width(), 96);
  const QImage natural = DrawOnWhite(*graphic, QRect(0, 0, 96, 96));
  EXPECT_EQ(natural.pixel(60, 60), kRed);
  EXPECT_EQ(natural.pixel(40, 60), kWhite);
  EXPECT_EQ(natural.pixel(120, 100), kWhite);
  EXPECT_TRUE(AnyInColumn(natural, 10, 23, 25, kBlack));
  ExpectQuadrantAndLine(DrawOnWhite(*graphic, QRect(QPoint(0, 0), kBox)));
  // A destination mostly outside the box is drawn only where it shows.
  const QImage offset = DrawOnWhite(*graphic, QRect(-900, -900, 1000, 1000));
  EXPECT_EQ(offset.pixel(50, 50), kRed);
  EXPECT_EQ(offset.pixel(120, 120), kWhite);
}

// The frame is mapped onto the destination and nothing else places the picture: the header's
// bounds do not move a drawing that lies outside the frame, and what is drawn there is not cut
// at the destination's edges, only at the box's.
TEST(MetafilePlay, DrawingOutsideTheFrameIsNotCutAtTheDestination) {
  struct Probe {
    QPoint at;
    QRgb color;
  };
  struct Case {
    const char* name;
    Bytes bytes;
    QRect dest;
    std::vector<Probe> probes;
  };
  // One logical unit a reference pixel and the window's origin at (-100, 100): the red block
  // lands at reference y -1000 to -250, all above the frame; the blue strip at -250 to 50
  // reaches 50 pixels into it. The bounds say where that is, as a writer's bounds do.
  EmfFrame above;
  above.bounds[0] = 0, above.bounds[1] = -1000, above.bounds[2] = 1000, above.bounds[3] = 50;
  const std::vector<Bytes> aboveRecords = {
      EmfRecord(17, {8}),          // MM_ANISOTROPIC, extents left at one to one
      EmfRecord(9, {1, 1}),        // window extent
      EmfRecord(10, {-100, 100}),  // window origin
      EmfSelect(kNullPen),
      EmfSolidBrush(1, kRefRed),
      EmfSelect(1),
      EmfRect(-100, -900, 900, -150),
      EmfSolidBrush(2, kRefBlue),
      EmfSelect(2),
      EmfRect(-100, -150, 400, 150),
  };
  // A picture whose green square reaches past the right edge of its frame, drawn at its own
  // size in the box's upper left corner.
  const std::vector<Bytes> rightRecords = {EmfSelect(kNullPen), EmfSolidBrush(1, kRefGreen),
                                           EmfSelect(1), EmfRect(250, 0, 750, 250)};
  EmfFrame half;
  half.right = 5000, half.bottom = 5000;  // 500 x 500 reference pixels, 50 mm
  const std::vector<Case> cases = {
      {"drawing above the frame, the destination the box's lower half",
       Emf(aboveRecords, above),
       QRect(0, 67, 164, 67),
       // Reference y -1000 to -250 is box y 0 to 50, 0 to 50 in the strip is 67 to 70.
       {{{40, 10}, kRed},
        {{40, 45}, kRed},
        {{40, 55}, kBlue},
        {{40, 68}, kBlue},
        {{120, 68}, kWhite},
        {{40, 80}, kWhite},
        {{40, 120}, kWhite}}},
      {"drawing right of the frame, at the picture's own size",
       Emf(rightRecords, half),
       QRect(0, 0, 95, 95),
       // The 500-pixel frame drawn into 95 x 95: the square spans x 47 to 142, y 0 to 47.
       {{{70, 20}, kGreen}, {{130, 20}, kGreen}, {{150, 20}, kWhite}, {{130, 70}, kWhite}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto graphic = Load(c.bytes);
    ASSERT_TRUE(graphic);
    const QImage image = DrawOnWhite(*graphic, c.dest);
    for (const Probe& p : c.probes)
      EXPECT_EQ(image.pixel(p.at), p.color) << "at " << p.at.x() << ", " << p.at.y();
  }
}

TEST(MetafilePlay, RendersOncePerDestination) {
  auto graphic = Load(Emf(EmfQuadrantAndLine({}, QRect(QPoint(500, 500), QPoint(1000, 1000)),
                                             QLine(0, 250, 1000, 250))));
  ASSERT_TRUE(graphic);
  const QRect box(QPoint(0, 0), kBox);
  DrawOnWhite(*graphic, box);
  // With no record allowed any more, the kept rendering still serves the same destination,
  // while a new destination is rendered afresh and shows nothing.
  static_cast<TMetafile&>(*graphic).SetLimits({0, 1000});
  ExpectQuadrantAndLine(DrawOnWhite(*graphic, box));
  const QImage other = DrawOnWhite(*graphic, QRect(0, 0, 100, 100));
  EXPECT_EQ(CountColor(other, box, kRed), 0);
}

TEST(MetafilePlay, UnknownRecordsAreSkipped) {
  const QRect square(QPoint(500, 500), QPoint(1000, 1000));
  const QLine line(0, 250, 1000, 250);
  auto emf = Load(Emf(EmfQuadrantAndLine(
      {EmfRecord(0x7777, {1, 2, 3}), EmfRecord(70, {4, 0x2B464D45}), EmfRecord(250, {})}, square,
      line)));
  auto wmf = Load(Wmf(WmfQuadrantAndLine({WmfRecord(0x0777, {1, 2}), WmfRecord(0x0626, {15, 2, 0})},
                                         square, line)));
  ASSERT_TRUE(emf && wmf);
  ExpectQuadrantAndLine(DrawOnWhite(*emf, QRect(QPoint(0, 0), kBox)));
  ExpectQuadrantAndLine(DrawOnWhite(*wmf, QRect(QPoint(0, 0), kBox)));
}

TEST(MetafilePlay, ClippingAndSavedStates) {
  const std::vector<Bytes> records = {
      EmfSelect(kNullPen),
      EmfRecord(33, {}),                // SaveDC
      EmfRecord(30, {0, 0, 500, 500}),  // IntersectClipRect: upper left quarter
      EmfRecord(29, {0, 0, 250, 250}),  // ExcludeClipRect: its upper left quarter
      EmfSolidBrush(1, kRefRed),
      EmfSelect(1),
      EmfRect(0, 0, 1000, 1000),  // red, only where the clip lets it
      EmfRecord(34, {-1}),        // RestoreDC: no clip, the old brush
      EmfSolidBrush(2, kRefBlue),
      EmfSelect(2),
      EmfRect(500, 500, 1000, 1000),       // blue, unclipped
      EmfRecord(30, {0, 500, 500, 1000}),  // clip to the lower left quarter ...
      EmfRecord(75, {0, 5}),               // ... and reset it: SelectClipRgn(NULL)
      EmfSolidBrush(3, kRefGreen),
      EmfSelect(3),
      EmfRect(500, 0, 1000, 500),  // green, unclipped
  };
  auto graphic = Load(Emf(records));
  ASSERT_TRUE(graphic);
  const QImage image = DrawOnWhite(*graphic, QRect(QPoint(0, 0), kBox));
  EXPECT_EQ(image.pixel(60, 50), kRed);
  EXPECT_EQ(image.pixel(20, 15), kWhite);   // excluded
  EXPECT_EQ(image.pixel(40, 100), kWhite);  // outside the first clip
  EXPECT_EQ(image.pixel(120, 100), kBlue);
  EXPECT_EQ(image.pixel(120, 30), kGreen);
}

// A clip of several rectangles, or an empty one, set after a drawing without a clip that
// followed a clipped one: the painter must not fall back to drawing everywhere.
TEST(MetafilePlay, ClipsAfterAnUnclippedDrawingStillClip) {
  const std::vector<Bytes> records = {
      EmfSelect(kNullPen),
      EmfRecord(30, {0, 0, 1000, 1000}),  // IntersectClipRect: one rectangle
      EmfSolidBrush(1, kRefBlue),
      EmfSelect(1),
      EmfRect(0, 0, 100, 100),              // blue, clipped
      EmfRecord(75, {0, 5}),                // SelectClipRgn(NULL): no clip again
      EmfRect(900, 900, 1000, 1000),        // blue, unclipped
      EmfRecord(29, {250, 250, 750, 750}),  // ExcludeClipRect: a frame of four rectangles
      EmfSolidBrush(2, kRefRed),
      EmfSelect(2),
      EmfRect(0, 0, 1000, 1000),                // red, only on the frame
      EmfRecord(30, {2000, 2000, 2100, 2100}),  // IntersectClipRect outside: nothing is left
      EmfSolidBrush(3, kRefGreen),
      EmfSelect(3),
      EmfRect(0, 0, 1000, 1000),  // green, nowhere
  };
  auto graphic = Load(Emf(records));
  ASSERT_TRUE(graphic);
  const QImage image = DrawOnWhite(*graphic, QRect(QPoint(0, 0), kBox));
  EXPECT_EQ(image.pixel(20, 120), kRed);
  EXPECT_EQ(image.pixel(82, 67), kWhite);  // inside the excluded square
  EXPECT_EQ(CountColor(image, image.rect(), kGreen), 0);
}

TEST(MetafilePlay, PathsAreFilledAndClipTo) {
  const std::vector<Bytes> records = {
      EmfSelect(kNullPen),
      EmfRecord(59, {}),  // BeginPath
      EmfRect(500, 0, 1000, 500),
      EmfRecord(60, {}),  // EndPath
      EmfSolidBrush(1, kRefBlue),
      EmfSelect(1),
      EmfRecord(62, {0, 0, 999, 999}),  // FillPath: upper right quarter blue
      EmfRecord(59, {}),
      EmfRect(0, 500, 500, 1000),
      EmfRecord(60, {}),
      EmfRecord(67, {5}),  // SelectClipPath, RGN_COPY: the lower left quarter
      EmfSolidBrush(2, kRefRed),
      EmfSelect(2),
      EmfRect(0, 0, 1000, 1000),
  };
  auto graphic = Load(Emf(records));
  ASSERT_TRUE(graphic);
  const QImage image = DrawOnWhite(*graphic, QRect(QPoint(0, 0), kBox));
  EXPECT_EQ(image.pixel(120, 30), kBlue);
  EXPECT_EQ(image.pixel(40, 100), kRed);
  EXPECT_EQ(image.pixel(40, 30), kWhite);
  EXPECT_EQ(image.pixel(120, 100), kWhite);
}

TEST(MetafilePlay, ObjectTableIndicesOutsideItAreIgnored) {
  const std::vector<Bytes> records = {
      EmfSolidBrush(1, kRefRed),
      EmfSelect(1),
      EmfSolidBrush(9999, kRefBlue),  // beyond the 8 handles
      EmfSelect(9999),
      EmfSelect(0x7FFFFFFF),
      EmfRecord(40, {1 << 30}),     // DeleteObject far outside
      EmfSelect(0x80000000 | 300),  // no such stock object
      EmfSelect(kNullPen),
      EmfRect(500, 500, 1000, 1000),
  };
  auto emf = Load(Emf(records));
  auto wmf = Load(Wmf({WmfRecord(0x02FC, {0, Lo(kRefRed), Hi(kRefRed), 0}), WmfRecord(0x012D, {0}),
                       WmfRecord(0x012D, {4000}), WmfRecord(0x01F0, {65535}),
                       WmfRecord(0x012D, {7}), WmfRecord(0x041B, {1000, 1000, 500, 500})}));
  ASSERT_TRUE(emf && wmf);
  EXPECT_EQ(DrawOnWhite(*emf, QRect(QPoint(0, 0), kBox)).pixel(120, 100), kRed);
  EXPECT_EQ(DrawOnWhite(*wmf, QRect(QPoint(0, 0), kBox)).pixel(120, 100), kRed);
}

// A 2 x 2 24-bit DIB, red and green over blue and white, rows bottom-up unless `topDown`.
Bytes Dib2x2(bool topDown) {
  Bytes b;
  PutInfoHeader(b, {.width = 2, .height = topDown ? -2 : 2, .imageBytes = 16});
  const Bytes top = {0, 0, 255, 0, 255, 0, 0, 0};         // red, green (BGR), padding
  const Bytes bottom = {255, 0, 0, 255, 255, 255, 0, 0};  // blue, white
  PutBytes(b, topDown ? top : bottom);
  PutBytes(b, topDown ? bottom : top);
  return b;
}

void ExpectDibQuadrants(const QImage& image) {
  EXPECT_EQ(image.pixel(40, 30), kRed);
  EXPECT_EQ(image.pixel(120, 30), kGreen);
  EXPECT_EQ(image.pixel(40, 100), kBlue);
  EXPECT_EQ(image.pixel(120, 100), kWhite);
}

TEST(MetafilePlay, DibBlitsStretchToTheirDestination) {
  for (bool topDown : {false, true}) {
    SCOPED_TRACE(topDown ? "top-down rows" : "bottom-up rows");
    const Bytes dib = Dib2x2(topDown);
    // StretchDIBits: bounds, destination, source, bitmap offsets and sizes, usage, rop, size.
    const Bytes emfBlit = EmfRecord(
        81, {0, 0, 999, 999, 0, 0, 0, 0, 2, 2, 80, 40, 120, 16, 0, 0x00CC0020, 1000, 1000}, dib);
    auto emf = Load(Emf({emfBlit}));
    // StretchDIB: rop, usage, source height, width, y, x, destination height, width, y, x.
    auto wmf = Load(Wmf({WmfRecord(
        0x0F43, {Lo(0x00CC0020), Hi(0x00CC0020), 0, 2, 2, 0, 0, 1000, 1000, 0, 0}, dib)}));
    ASSERT_TRUE(emf && wmf);
    ExpectDibQuadrants(DrawOnWhite(*emf, QRect(QPoint(0, 0), kBox)));
    ExpectDibQuadrants(DrawOnWhite(*wmf, QRect(QPoint(0, 0), kBox)));
  }
}

TEST(MetafilePlay, AlphaBlendMixesWithWhatLiesBeneath) {
  struct Case {
    const char* name;
    std::uint32_t blend;  // op, flags, constant alpha, AC_SRC_ALPHA
    Bytes pixel;          // one 32-bit pixel: blue, green, red, fourth byte
  };
  const std::vector<Case> cases = {
      {"the bitmap's own alpha, premultiplied", 0x01FF0000, {0, 0, 128, 128}},
      {"a constant alpha over an opaque bitmap", 0x00800000, {0, 0, 255, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes dib;
    PutInfoHeader(dib, {.width = 1, .height = 1, .bitCount = 32});
    PutBytes(dib, c.pixel);
    // AlphaBlend: bounds, destination, blend function, source origin, source transform,
    // background, usage, bitmap offsets and sizes, source size.
    const Bytes blend = EmfRecord(
        114, {0, 0, 999, 999, 0,   0, 1000, 1000, std::int32_t(c.blend), 0, 0, 1, 0, 0, 1, 0, 0,
              0, 0, 108, 40,  148, 4, 1,    1},
        dib);
    auto graphic = Load(Emf({blend}));
    ASSERT_TRUE(graphic);
    const QRgb mixed = DrawOnWhite(*graphic, QRect(QPoint(0, 0), kBox)).pixel(80, 60);
    EXPECT_EQ(qRed(mixed), 255);
    EXPECT_NEAR(qGreen(mixed), 127, 2);
    EXPECT_NEAR(qBlue(mixed), 127, 2);
  }
}

TEST(MetafilePlay, DibLargerThanItsBytesIsNotDrawn) {
  Bytes dib = Dib2x2(false);
  dib[4] = 200;  // width 200: far more rows than the bytes hold
  const Bytes blit = EmfRecord(
      81, {0, 0, 999, 999, 0, 0, 0, 0, 2, 2, 80, 40, 120, 16, 0, 0x00CC0020, 1000, 1000}, dib);
  auto graphic = Load(Emf({blit}));
  ASSERT_TRUE(graphic);
  const QImage image = DrawOnWhite(*graphic, QRect(QPoint(0, 0), kBox));
  EXPECT_EQ(CountColor(image, QRect(QPoint(0, 0), kBox), kWhite), kBox.width() * kBox.height());
}

// A bit-field channel is scaled to 0..255 with rounding, as in a bitmap file, so that the same
// pixel shows the same colour wherever it is stored; a mask that is not one run of bits makes
// the bitmap unreadable, as it makes a bitmap file.
TEST(MetafilePlay, DibBitFieldChannelsScaleAsInABitmapFile) {
  struct Case {
    const char* name;
    std::uint32_t masks[3];  // red, green, blue
    std::uint16_t pixel;
    std::optional<QRgb> shown;  // nothing: the bitmap is not drawn
  };
  const std::vector<Case> cases = {
      {"5-bit red 3 rounds up", {0x7C00, 0x03E0, 0x001F}, 3 << 10, qRgb(25, 0, 0)},
      {"5-bit red 16 rounds up", {0x7C00, 0x03E0, 0x001F}, 16 << 10, qRgb(132, 0, 0)},
      {"5-bit red 1 rounds down", {0x7C00, 0x03E0, 0x001F}, 1 << 10, qRgb(8, 0, 0)},
      {"5-bit channels at their largest", {0x7C00, 0x03E0, 0x001F}, 0x7FFF, qRgb(255, 255, 255)},
      {"5-bit blue 29", {0x7C00, 0x03E0, 0x001F}, 29, qRgb(0, 0, 239)},
      {"6-bit green 32 rounds up", {0xF800, 0x07E0, 0x001F}, 32 << 5, qRgb(0, 130, 0)},
      {"6-bit green 63 is full", {0xF800, 0x07E0, 0x001F}, 63 << 5, qRgb(0, 255, 0)},
      {"no bits for red", {0, 0x03E0, 0x001F}, 0xFFFF, qRgb(0, 255, 255)},
      {"a red mask of two runs", {0x5000, 0x03E0, 0x001F}, 0x7000, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes dib;
    PutInfoHeader(dib,
                  {.width = 1, .height = 1, .bitCount = 16, .compression = 3});  // BI_BITFIELDS
    for (std::uint32_t mask : c.masks) Put32(dib, mask);
    Put16(dib, c.pixel);
    Put16(dib, 0);  // the row's padding
    // StretchDIBits: bounds, destination, source, bitmap offsets and sizes, usage, rop, size.
    const Bytes blit = EmfRecord(
        81, {0, 0, 999, 999, 0, 0, 0, 0, 1, 1, 80, 52, 132, 4, 0, 0x00CC0020, 1000, 1000}, dib);
    auto graphic = Load(Emf({blit}));
    ASSERT_TRUE(graphic);
    const QRgb shown = DrawOnWhite(*graphic, QRect(QPoint(0, 0), kBox)).pixel(80, 60);
    EXPECT_EQ(shown, c.shown.value_or(kWhite));
  }
}

// The hatch styles past the six patterns are solid colours: the brush's own, the text colour or
// the background colour, the dithered ones drawn as the solid ones. The background is
// transparent, so a pattern would leave white between its lines.
TEST(MetafilePlay, HatchStylesThatMeanASolidColour) {
  struct Case {
    std::int32_t hatch;
    QRgb color;  // nothing but this inside the rectangle; 0: a pattern over white
  };
  const std::vector<Case> cases = {{0, 0},    {5, 0},    {6, kGreen}, {7, kGreen},
                                   {8, kRed}, {9, kRed}, {10, kBlue}, {11, kBlue}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hatch);
    auto graphic = Load(Emf({EmfRecord(24, {kRefRed}), EmfRecord(25, {kRefBlue}),
                             EmfRecord(18, {1}),  // text, background colours, transparent
                             EmfRecord(39, {1, 2, kRefGreen, c.hatch}), EmfSelect(1),
                             EmfSelect(kNullPen), EmfRect(0, 0, 1000, 1000)}));
    ASSERT_TRUE(graphic);
    const QImage image = DrawOnWhite(*graphic, QRect(QPoint(0, 0), kBox));
    const QRect inside(20, 20, 120, 90);
    const int all = inside.width() * inside.height();
    if (c.color) {
      EXPECT_EQ(CountColor(image, inside, c.color), all);
    } else {
      EXPECT_GT(CountColor(image, inside, kGreen), all / 20);
      EXPECT_GT(CountColor(image, inside, kWhite), all / 2);
    }
  }
}

// A user dash style: a geometric pen's entries are logical units, a cosmetic pen's the reference
// device's pixels. Both lines below dash every 200 reference pixels, 33 pixels of the box, under
// a mapping of ten reference pixels a logical unit.
TEST(MetafilePlay, UserDashStylesScaleWithThePicture) {
  struct Case {
    const char* name;
    std::int32_t style, width, dash;
  };
  const std::vector<Case> cases = {
      {"geometric, flat ends", 0x10207, 2, 20},
      {"cosmetic", 7, 1, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // ExtCreatePen: handle, no bitmap, style, width, BS_SOLID, colour, hatch, two entries.
    const Bytes pen = EmfRecord(95, {1, 0, 0, 0, 0, c.style, c.width, 0, 0, 0, 2, c.dash, c.dash});
    auto graphic =
        Load(Emf({EmfRecord(17, {8}), EmfRecord(9, {100, 100}), EmfRecord(11, {1000, 1000}), pen,
                  EmfSelect(1), EmfMoveTo(0, 50), EmfLineTo(100, 50)}));
    ASSERT_TRUE(graphic);
    const QImage image = DrawOnWhite(*graphic, QRect(QPoint(0, 0), kBox));
    for (int x : {15, 82, 147}) EXPECT_TRUE(AnyInColumn(image, x, 64, 70, kBlack)) << x;
    for (int x : {49, 115}) EXPECT_FALSE(AnyInColumn(image, x, 64, 70, kBlack)) << x;
  }
}

// An extended pen may paint its strokes with a brush: a hatch in the pen's colour, over the
// background colour when the background is opaque; a hatch style that means a solid colour; or
// a pattern from the bitmap in the record. A bitmap the record does not hold leaves the stroke
// solid black, as it leaves a pattern brush.
TEST(MetafilePlay, PensPaintWithTheirHatchOrPattern) {
  struct Bitmap {
    std::int32_t offBmi = 0, cbBmi = 0, offBits = 0, cbBits = 0;
    Bytes bytes;  // after the pen's fixed part, which ends at offset 52
  };
  struct Case {
    const char* name;
    std::int32_t brushStyle, color, hatch;
    int bkMode;  // transparent or opaque, over a blue background colour
    Bitmap bitmap;
    std::vector<QRgb> shown;   // each of these shows inside the stroke
    std::vector<QRgb> absent;  // none of these does
  };
  const Bytes dib = Dib2x2(false);
  Bytes tooWide = dib;
  tooWide[4] = 200;  // a width the 16 bytes of rows cannot hold
  const Bitmap inRecord{52, 40, 92, 16, dib}, pastTheRecord{1000, 40, 1040, 16, dib},
      wrappingAround{-8, 40, -4, 16, dib}, tooLarge{52, 40, 92, 16, tooWide};
  const std::vector<QRgb> dibColours = {kRed, kGreen, kBlue, kWhite};
  const std::vector<Case> cases = {
      {"vertical hatch, transparent", 2, kRefRed, 1, 1, {}, {kRed, kWhite}, {}},
      {"cross hatch, opaque", 2, kRefRed, 4, 2, {}, {kRed, kBlue}, {kWhite}},
      {"the hatch style of the background colour", 2, kRefRed, 10, 1, {}, {kBlue}, {kRed, kWhite}},
      {"DIB pattern", 6, 0, 0, 1, inRecord, dibColours, {kBlack}},
      {"DIB pattern by handle", 5, 0, 0, 1, inRecord, dibColours, {kBlack}},
      {"bitmap pattern", 3, 0, 0, 1, inRecord, dibColours, {kBlack}},
      {"bitmap past the record", 6, 0, 0, 1, pastTheRecord, {kBlack}, {kWhite, kRed}},
      {"bitmap offsets that wrap around", 6, 0, 0, 1, wrappingAround, {kBlack}, {kWhite, kRed}},
      {"bitmap larger than its bytes", 6, 0, 0, 1, tooLarge, {kBlack}, {kWhite, kRed}},
      {"no bitmap", 6, 0, 0, 1, {}, {kBlack}, {kWhite, kRed}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // ExtCreatePen: handle, bitmap offsets and sizes, PS_GEOMETRIC | PS_ENDCAP_FLAT, width,
    // brush style, colour, hatch, no style entries; then the bitmap.
    const Bitmap& b = c.bitmap;
    const Bytes pen = EmfRecord(95,
                                {1, b.offBmi, b.cbBmi, b.offBits, b.cbBits, 0x10200, 200,
                                 c.brushStyle, c.color, c.hatch, 0},
                                b.bytes);
    auto graphic = Load(Emf({EmfRecord(25, {kRefBlue}), EmfRecord(18, {c.bkMode}), pen,
                             EmfSelect(1), EmfMoveTo(0, 500), EmfLineTo(1000, 500)}));
    ASSERT_TRUE(graphic);
    const QImage image = DrawOnWhite(*graphic, QRect(QPoint(0, 0), kBox));
    // The stroke covers rows 54 to 80 of the box; the picture is white beyond it.
    const QRect stroke(10, 58, 144, 18);
    for (QRgb color : c.shown) EXPECT_GT(CountColor(image, stroke, color), 0) << std::hex << color;
    for (QRgb color : c.absent) EXPECT_EQ(CountColor(image, stroke, color), 0) << std::hex << color;
    EXPECT_EQ(CountColor(image, QRect(0, 0, 164, 45), kWhite), 164 * 45);
  }
}

TEST(MetafilePlay, GradientFillsShadeBetweenTheirVertexColours) {
  struct Vertex {
    std::int32_t x, y;
    QRgb color;
  };
  struct Probe {
    QPoint at;
    QRgb color;
  };
  struct Case {
    const char* name;
    std::uint32_t mode;  // left to right, top to bottom, triangles
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;  // two a rectangle, three a triangle
    std::vector<Probe> probes;
  };
  const std::vector<Case> cases = {
      {"rectangle, left to right",
       0,
       {{0, 0, kRed}, {1000, 500, kBlue}},
       {0, 1},
       {{{1, 30}, kRed}, {{162, 30}, kBlue}, {{82, 30}, qRgb(127, 0, 128)}, {{82, 100}, kWhite}}},
      {"rectangle, top to bottom",
       1,
       {{0, 500, kBlack}, {1000, 1000, kGreen}},
       {0, 1},
       {{{80, 68}, kBlack}, {{80, 132}, kGreen}, {{20, 100}, qRgb(0, 127, 0)}, {{80, 30}, kWhite}}},
      {"triangle",
       2,
       {{0, 0, kRed}, {1000, 0, kGreen}, {0, 1000, kBlue}},
       {0, 1, 2},
       {{{1, 1}, kRed},
        {{162, 0}, kGreen},
        {{0, 132}, kBlue},
        {{55, 45}, qRgb(85, 85, 85)},
        {{120, 100}, kWhite}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // GradientFill: bounds, vertex and shape counts, mode, the vertices (16-bit channels), the
    // shapes' vertex indices.
    Bytes tail;
    for (const Vertex& v : c.vertices) {
      Put32(tail, std::uint32_t(v.x));
      Put32(tail, std::uint32_t(v.y));
      for (int channel : {qRed(v.color), qGreen(v.color), qBlue(v.color), 0})
        Put16(tail, std::uint32_t(channel * 257));
    }
    for (std::uint32_t i : c.indices) Put32(tail, i);
    const std::int32_t shapes = std::int32_t(c.indices.size() / (c.mode == 2 ? 3 : 2));
    auto graphic = Load(Emf({EmfRecord(
        118, {0, 0, 999, 999, std::int32_t(c.vertices.size()), shapes, std::int32_t(c.mode)},
        tail)}));
    ASSERT_TRUE(graphic);
    const QImage image = DrawOnWhite(*graphic, QRect(QPoint(0, 0), kBox));
    for (const Probe& p : c.probes) {
      SCOPED_TRACE(testing::Message() << "at " << p.at.x() << ", " << p.at.y());
      const QRgb shown = image.pixel(p.at);
      EXPECT_NEAR(qRed(shown), qRed(p.color), 12);
      EXPECT_NEAR(qGreen(shown), qGreen(p.color), 12);
      EXPECT_NEAR(qBlue(shown), qBlue(p.color), 12);
    }
  }
}

// A WMF region object, its 16-bit words in file order: next in chain, type, the object count
// (two words as documented, one as some writers make it), size in bytes, scan count, largest
// scan, bounds, then the scans as given.
std::vector<std::int32_t> WmfRegionWords(int countWords, QRect bounds, int scanCount,
                                         const std::vector<std::int32_t>& scans) {
  std::vector<std::int32_t> w = {0, 6};
  w.insert(w.end(), std::size_t(countWords), 0);
  const int size = int(2 * (w.size() + 7 + scans.size()));  // with the 7 words below
  for (int v : {size, scanCount, 2, bounds.left(), bounds.top(), bounds.right(), bounds.bottom()})
    w.push_back(v);
  w.insert(w.end(), scans.begin(), scans.end());
  return w;
}

// Two scans making an L: the left half of the upper half, then the whole lower half. Each is a
// count of x coordinates, top, bottom, the left and right ends, the count again.
const std::vector<std::int32_t> kLScans = {2, 0, 500, 0, 500, 2, 2, 500, 1000, 0, 1000, 2};

Bytes WmfRegionRecord(const std::vector<std::int32_t>& words) {
  Bytes params;
  for (std::int32_t v : words) Put16(params, std::uint32_t(v));
  return WmfRecord(0x06FF, {}, params);
}

// A region fills its scans and nothing else of its bounding box, and never more than the box.
// Its header is read as documented, or with a 16-bit object count when only that reading's scans
// account for the region's size; a region whose scans fit neither is dropped. Flood fills need
// the pixels beneath and are not played at all.
TEST(MetafilePlay, RegionsFillTheirScansAndFloodFillsNothing) {
  const QRect whole(QPoint(0, 0), QPoint(1000, 1000));
  const std::vector<std::int32_t> documented = WmfRegionWords(2, whole, 2, kLScans);
  std::vector<std::int32_t> unclosed = documented;
  unclosed.back() = 4;  // the second scan's closing count differs from its count
  std::vector<std::int32_t> shortSized = WmfRegionWords(1, whole, 2, kLScans);
  shortSized[3] += 2;  // the short header's size: two bytes beyond its scans
  // A red brush in slot 0, the region in slot 1, and the region filled with the brush.
  auto filled = [](const Bytes& region) {
    return Wmf(
        {WmfRecord(0x02FC, {0, Lo(kRefRed), Hi(kRefRed), 0}), region, WmfRecord(0x0228, {1, 0})});
  };
  // With the red brush selected: a flood fill from the middle, bounded by black or over white.
  auto flooded = [](const Bytes& fill) {
    return Wmf({WmfRecord(0x02FC, {0, Lo(kRefRed), Hi(kRefRed), 0}), WmfRecord(0x012D, {0}), fill});
  };
  struct Case {
    const char* name;
    Bytes file;
    QRgb upperLeft, upperRight, lowerLeft, lowerRight;
  };
  const std::vector<Case> cases = {
      {"documented header", filled(WmfRegionRecord(documented)), kRed, kWhite, kRed, kRed},
      {"16-bit object count", filled(WmfRegionRecord(WmfRegionWords(1, whole, 2, kLScans))), kRed,
       kWhite, kRed, kRed},
      {"scans beyond the bounds",
       filled(
           WmfRegionRecord(WmfRegionWords(2, QRect(QPoint(0, 0), QPoint(1000, 500)), 2, kLScans))),
       kRed, kWhite, kWhite, kWhite},
      {"painted with the selected brush",
       Wmf({WmfRecord(0x02FC, {0, Lo(kRefRed), Hi(kRefRed), 0}), WmfRecord(0x012D, {0}),
            WmfRegionRecord(documented), WmfRecord(0x012B, {1})}),
       kRed, kWhite, kRed, kRed},
      {"more scans than the record holds",
       filled(WmfRegionRecord(WmfRegionWords(2, whole, 3, kLScans))), kWhite, kWhite, kWhite,
       kWhite},
      {"a scan that does not close with its count", filled(WmfRegionRecord(unclosed)), kWhite,
       kWhite, kWhite, kWhite},
      {"16-bit object count whose size disagrees with its scans",
       filled(WmfRegionRecord(shortSized)), kWhite, kWhite, kWhite, kWhite},
      {"FloodFill", flooded(WmfRecord(0x0419, {0, 0, 500, 500})), kWhite, kWhite, kWhite, kWhite},
      {"ExtFloodFill to a border", flooded(WmfRecord(0x0548, {0, 0, 0, 500, 500})), kWhite, kWhite,
       kWhite, kWhite},
      {"ExtFloodFill over a colour",
       flooded(WmfRecord(0x0548, {1, Lo(0xFFFFFF), Hi(0xFFFFFF), 500, 500})), kWhite, kWhite,
       kWhite, kWhite},
      {"EMF ExtFloodFill",
       Emf({EmfSolidBrush(1, kRefRed), EmfSelect(1), EmfRecord(53, {500, 500, 0, 0})}), kWhite,
       kWhite, kWhite, kWhite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto graphic = Load(c.file);
    ASSERT_TRUE(graphic);
    const QImage image = DrawOnWhite(*graphic, QRect(QPoint(0, 0), kBox));
    EXPECT_EQ(image.pixel(40, 30), c.upperLeft);
    EXPECT_EQ(image.pixel(120, 30), c.upperRight);
    EXPECT_EQ(image.pixel(40, 100), c.lowerLeft);
    EXPECT_EQ(image.pixel(120, 100), c.lowerRight);
    if (c.upperLeft == kWhite) {
      EXPECT_EQ(CountColor(image, QRect(QPoint(0, 0), kBox), kRed), 0);
    }
  }
}

// ---- raster operations, monochrome brushes, region records and old bitmaps ----------------

// The colours the raster operation tables below are measured with: a rectangle of `kUnder`
// drawn first, then a pen or brush of `kPen` over it and over the box's own `kBackdrop`, which
// the picture never drew.
constexpr std::uint32_t kRefUnder = 0xC08040, kRefPen = 0x339966;  // (64, 128, 192), (102, 153, 51)
constexpr QRgb kUnder = 0xFF4080C0, kBackdrop = 0xFF102030;

// Where a drawing that mixes shows over the under colour and over the backdrop, and where the
// two show unchanged beside it.
struct MixProbes {
  QPoint overUnder, overBackdrop, under, backdrop;
};

// Expects the picture drawn over the backdrop to show `overUnder` and `overBackdrop` where it
// mixed, and the under colour and the backdrop as they were beside it.
void ExpectMixed(TGraphic& graphic, const MixProbes& at, QRgb overUnder, QRgb overBackdrop) {
  const QImage image = DrawOver(graphic, QRect(QPoint(0, 0), kBox), kBackdrop);
  const std::pair<QPoint, QRgb> pixels[] = {{at.overUnder, overUnder},
                                            {at.overBackdrop, overBackdrop},
                                            {at.under, kUnder},
                                            {at.backdrop, kBackdrop}};
  for (const auto& [point, colour] : pixels)
    EXPECT_EQ(image.pixel(point), colour) << "at " << point.x() << ", " << point.y();
}

// The sixteen binary raster operations, as the system's player draws them over a drawn colour
// and over pixels the picture never drew: each result bit a function of one pen bit and one
// destination bit.
struct RopCase {
  int rop2;
  QRgb overUnder, overBackdrop;
};
const std::vector<RopCase> kRopCases = {
    {1, qRgb(0, 0, 0), qRgb(0, 0, 0)},               // R2_BLACK
    {2, qRgb(153, 102, 12), qRgb(137, 70, 204)},     // R2_NOTMERGEPEN
    {3, qRgb(0, 0, 192), qRgb(16, 32, 0)},           // R2_MASKNOTPEN
    {4, qRgb(153, 102, 204), qRgb(153, 102, 204)},   // R2_NOTCOPYPEN
    {5, qRgb(38, 25, 51), qRgb(102, 153, 3)},        // R2_MASKPENNOT
    {6, qRgb(191, 127, 63), qRgb(239, 223, 207)},    // R2_NOT
    {7, qRgb(38, 25, 243), qRgb(118, 185, 3)},       // R2_XORPEN
    {8, qRgb(191, 127, 255), qRgb(255, 255, 207)},   // R2_NOTMASKPEN
    {9, qRgb(64, 128, 0), qRgb(0, 0, 48)},           // R2_MASKPEN
    {10, qRgb(217, 230, 12), qRgb(137, 70, 252)},    // R2_NOTXORPEN
    {11, qRgb(64, 128, 192), qRgb(16, 32, 48)},      // R2_NOP
    {12, qRgb(217, 230, 204), qRgb(153, 102, 252)},  // R2_MERGENOTPEN
    {13, qRgb(102, 153, 51), qRgb(102, 153, 51)},    // R2_COPYPEN
    {14, qRgb(255, 255, 63), qRgb(239, 223, 255)},   // R2_MERGEPENNOT
    {15, qRgb(102, 153, 243), qRgb(118, 185, 51)},   // R2_MERGEPEN
    {16, qRgb(255, 255, 255), qRgb(255, 255, 255)},  // R2_WHITE
};

TEST(MetafileRaster, BrushFillsMixWithWhatIsBeneath) {
  for (const RopCase& c : kRopCases) {
    SCOPED_TRACE(c.rop2);
    // The upper half in the under colour; then the left half with the pen colour's brush.
    auto emf = Load(Emf({EmfSolidBrush(1, kRefUnder), EmfSelect(1), EmfSelect(kNullPen),
                         EmfRect(0, 0, 1000, 500), EmfSolidBrush(2, kRefPen), EmfSelect(2),
                         EmfRecord(20, {c.rop2}), EmfRect(0, 0, 500, 1000)}));
    auto wmf =
        Load(Wmf({WmfRecord(0x02FC, {0, Lo(kRefUnder), Hi(kRefUnder), 0}),
                  WmfRecord(0x02FA, {5, 0, 0, 0, 0}), WmfRecord(0x012D, {0}),
                  WmfRecord(0x012D, {1}), WmfRecord(0x041B, {500, 1000, 0, 0}),
                  WmfRecord(0x02FC, {0, Lo(kRefPen), Hi(kRefPen), 0}), WmfRecord(0x012D, {2}),
                  WmfRecord(0x0104, {c.rop2}), WmfRecord(0x041B, {1000, 500, 0, 0})}));
    ASSERT_TRUE(emf && wmf);
    for (TGraphic* graphic : {emf.get(), wmf.get()}) {
      ExpectMixed(*graphic, {{40, 30}, {40, 100}, {120, 30}, {120, 100}}, c.overUnder,
                  c.overBackdrop);
    }
  }
}

// A pen mixes as a brush does, and an exclusive-or line drawn twice leaves no trace, over what
// the picture drew and over what it did not.
TEST(MetafileRaster, PensMixWithWhatIsBeneath) {
  for (int times : {1, 2}) {
    SCOPED_TRACE(times);
    std::vector<Bytes> records = {EmfSolidBrush(1, kRefUnder),
                                  EmfSelect(1),
                                  EmfSelect(kNullPen),
                                  EmfRect(0, 0, 500, 1000),
                                  EmfRecord(38, {2, 0, 30, 0, std::int32_t(kRefPen)}),
                                  EmfSelect(2),
                                  EmfRecord(20, {7})};  // R2_XORPEN
    for (int i = 0; i < times; ++i) {
      records.push_back(EmfMoveTo(0, 500));
      records.push_back(EmfLineTo(1000, 500));
    }
    auto graphic = Load(Emf(records));
    ASSERT_TRUE(graphic);
    ExpectMixed(*graphic, {{40, 67}, {120, 67}, {40, 30}, {120, 30}},
                times == 1 ? qRgb(38, 25, 243) : kUnder,
                times == 1 ? qRgb(118, 185, 3) : kBackdrop);
  }
}

// An 8 x 8 monochrome pattern: the left four columns of colour index 0, the right four of
// index 1, with a green and blue colour table.
Bytes MonoPatternDib() {
  Bytes dib;
  PutInfoHeader(dib, {.width = 8, .height = 8, .bitCount = 1, .colorsUsed = 2});
  PutBytes(dib, Palette({kGreen, kBlue}));
  for (int row = 0; row < 8; ++row) PutBytes(dib, {0x0F, 0, 0, 0});
  return dib;
}

// A monochrome pattern brush paints its 0 bits in the text colour and its 1 bits in the
// background colour of the moment it fills, whatever its bitmap's colour table says; a DIB
// pattern brush paints the bitmap's own colours.
TEST(MetafileRaster, MonochromeBrushesPaintInTheTextAndBackgroundColours) {
  struct Case {
    const char* name;
    std::uint32_t record;
    QRgb zeros, ones;
  };
  const std::vector<Case> cases = {
      {"EMR_CREATEMONOBRUSH", 93, kRed, 0xFFFFFF00},
      {"EMR_CREATEDIBPATTERNBRUSHPT", 94, kGreen, kBlue},
  };
  const Bytes dib = MonoPatternDib();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Handle, usage, bitmap offsets and sizes; the colours change after the brush is made.
    const Bytes brush = EmfRecord(c.record, {1, 0, 32, 48, 80, 32}, dib);
    auto graphic =
        Load(Emf({EmfRecord(24, {0}), EmfRecord(25, {0xFFFFFF}), brush, EmfRecord(24, {kRefRed}),
                  EmfRecord(25, {0x00FFFF}), EmfRecord(18, {1}), EmfSelect(1), EmfSelect(kNullPen),
                  EmfRect(0, 0, 1000, 1000)}));
    ASSERT_TRUE(graphic);
    const QImage image = DrawOnWhite(*graphic, QRect(QPoint(0, 0), kBox));
    const QRect inside(8, 8, 144, 112);
    const int all = inside.width() * inside.height();
    EXPECT_EQ(CountColor(image, inside, c.zeros), all / 2);
    EXPECT_EQ(CountColor(image, inside, c.ones), all / 2);
  }
}

// EMF region data: the header (its size, RDH_RECTANGLES, the count, the rectangles' size and
// their bounds), then the rectangles; right and bottom are exclusive.
struct RegionRect {
  std::int32_t left, top, right, bottom;
};
Bytes EmfRegionData(const std::vector<RegionRect>& rects) {
  RegionRect bounds = rects.front();
  for (const RegionRect& r : rects)
    bounds = {std::min(bounds.left, r.left), std::min(bounds.top, r.top),
              std::max(bounds.right, r.right), std::max(bounds.bottom, r.bottom)};
  Bytes b;
  for (std::size_t v : {std::size_t(32), std::size_t(1), rects.size(), 16 * rects.size()})
    Put32(b, std::uint32_t(v));
  std::vector<RegionRect> all = {bounds};
  all.insert(all.end(), rects.begin(), rects.end());
  for (const RegionRect& r : all)
    for (std::int32_t v : {r.left, r.top, r.right, r.bottom}) Put32(b, std::uint32_t(v));
  return b;
}

// A region record: type, the bounds, the region data's size, then `fields` and the data.
Bytes EmfRegionRecord(std::uint32_t type, std::initializer_list<std::int32_t> fields,
                      const std::vector<RegionRect>& rects) {
  const Bytes data = EmfRegionData(rects);
  std::vector<std::int32_t> all = {0, 0, 999, 999, std::int32_t(data.size())};
  all.insert(all.end(), fields);
  Bytes b;
  Put32(b, type);
  Put32(b, std::uint32_t(8 + 4 * all.size() + data.size()));
  for (std::int32_t v : all) Put32(b, std::uint32_t(v));
  PutBytes(b, data);
  return b;
}

// FillRgn takes its brush from the object table or, with the high bit of its index set, from the
// stock objects; FrameRgn paints the region's border the brush strokes wide and high inside it;
// InvertRgn inverts what lies beneath. All three mix with the raster operation, as the system's
// player draws them.
TEST(MetafileRaster, RegionRecordsFillFrameAndInvert) {
  const std::vector<RegionRect> square = {{100, 100, 900, 900}};
  const std::vector<Bytes> under = {EmfSolidBrush(1, kRefUnder), EmfSelect(1), EmfSelect(kNullPen),
                                    EmfRect(0, 0, 1000, 500), EmfSolidBrush(2, kRefPen)};
  struct Case {
    const char* name;
    std::vector<Bytes> records;
    QRgb overUnder, overBackdrop;  // inside the square; outside it nothing changes
  };
  const std::vector<Case> cases = {
      {"a brush of the table",
       {EmfRegionRecord(71, {2}, square)},
       qRgb(102, 153, 51),
       qRgb(102, 153, 51)},
      {"the stock black brush",
       {EmfRegionRecord(71, {std::int32_t(0x80000004)}, square)},
       kBlack,
       kBlack},
      {"the stock null brush",
       {EmfRegionRecord(71, {std::int32_t(0x80000005)}, square)},
       kUnder,
       kBackdrop},
      {"a brush of the table, exclusive or",
       {EmfRecord(20, {7}), EmfRegionRecord(71, {2}, square)},
       qRgb(38, 25, 243),
       qRgb(118, 185, 3)},
      {"PaintRgn, exclusive or",
       {EmfSelect(2), EmfRecord(20, {7}), EmfRegionRecord(74, {}, square)},
       qRgb(38, 25, 243),
       qRgb(118, 185, 3)},
      {"InvertRgn", {EmfRegionRecord(73, {}, square)}, qRgb(191, 127, 63), qRgb(239, 223, 207)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Bytes> records = under;
    records.insert(records.end(), c.records.begin(), c.records.end());
    auto graphic = Load(Emf(records));
    ASSERT_TRUE(graphic);
    ExpectMixed(*graphic, {{80, 30}, {80, 100}, {8, 5}, {8, 130}}, c.overUnder, c.overBackdrop);
  }
}

// The frame of an L-shaped region, 3 pixels wide and 2 high, exactly where the system's player
// puts it: along every edge inside the region, around the inner corner too.
TEST(MetafileRaster, FrameRgnBordersTheRegionInside) {
  // A 100 x 100 box over the 1000-pixel device: the L is the band x 10..69, y 10..29 and the
  // column x 10..29, y 30..69; the brush strokes 30 units wide and 20 high.
  auto graphic =
      Load(Emf({EmfSolidBrush(1, 0),
                EmfRegionRecord(72, {1, 30, 20}, {{100, 100, 700, 300}, {100, 300, 300, 700}})}));
  ASSERT_TRUE(graphic);
  const QImage canvas = DrawOnWhite(*graphic, QRect(0, 0, 100, 100), QSize(100, 100));
  QRegion frame;
  for (const QRect& r : {QRect(10, 10, 60, 2), QRect(10, 10, 3, 60), QRect(67, 10, 3, 20),
                         QRect(30, 28, 40, 2), QRect(27, 30, 3, 40), QRect(10, 68, 20, 2)})
    frame += r;
  int wrong = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x)
      wrong += (canvas.pixel(x, y) == kBlack) != frame.contains(QPoint(x, y));
  EXPECT_EQ(wrong, 0);
}

// A Bitmap16: type, width, height, bytes a row, planes, bits per pixel, then the rows.
Bytes Bitmap16(int width, int height, int bitCount, int rowBytes, const Bytes& rows) {
  Bytes b;
  for (int v : {0, width, height, rowBytes}) Put16(b, std::uint32_t(v));
  b.push_back(1);
  b.push_back(std::uint8_t(bitCount));
  PutBytes(b, rows);
  return b;
}

// The 2 x 2 picture of Dib2x2 in the old format's device-dependent bitmaps: red and green over
// blue and white, rows top-down, each row padded to whole 16-bit words.
struct OldBitmapCase {
  const char* name;
  Bytes bitmap;
  std::vector<QRgb> quadrants;  // upper left, upper right, lower left, lower right
};
std::vector<OldBitmapCase> OldBitmapCases() {
  const std::vector<QRgb> dibColours = {kRed, kGreen, kBlue, kWhite};
  return {
      {"24 bits", Bitmap16(2, 2, 24, 6, {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255}),
       dibColours},
      {"32 bits",
       Bitmap16(2, 2, 32, 8, {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0}),
       dibColours},
      {"16 bits, 5-5-5", Bitmap16(2, 2, 16, 4, {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0xFF, 0x7F}),
       dibColours},
      {"rows padded to 32 bits, as the header says",
       Bitmap16(2, 2, 24, 8, {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0}),
       dibColours},
      {"rows the record does not hold stay clear",
       Bitmap16(2, 2, 24, 8, {0, 0, 255, 0, 255, 0, 0, 0}),
       {kRed, kGreen, kWhite, kWhite}},
      // 0 bits in the text colour, red; 1 bits in the background colour, blue.
      {"monochrome", Bitmap16(2, 2, 1, 2, {0x40, 0, 0x80, 0}), {kRed, kBlue, kBlue, kRed}},
      // The palette of the device that wrote it is not in the file.
      {"4 bits", Bitmap16(2, 2, 4, 2, {0x12, 0, 0x34, 0}), {kWhite, kWhite, kWhite, kWhite}},
  };
}

void ExpectQuadrants(const QImage& image, const std::vector<QRgb>& quadrants) {
  EXPECT_EQ(image.pixel(40, 30), quadrants[0]);
  EXPECT_EQ(image.pixel(120, 30), quadrants[1]);
  EXPECT_EQ(image.pixel(40, 100), quadrants[2]);
  EXPECT_EQ(image.pixel(120, 100), quadrants[3]);
}

// META_BITBLT and META_STRETCHBLT with a Bitmap16, on a picture two logical units square.
TEST(MetafileRaster, OldBlitsDrawTheirBitmap16) {
  const std::uint32_t srcCopy = 0x00CC0020;
  for (const OldBitmapCase& c : OldBitmapCases()) {
    SCOPED_TRACE(c.name);
    const std::vector<Bytes> colours = {WmfRecord(0x0209, {Lo(kRefRed), Hi(kRefRed)}),
                                        WmfRecord(0x0201, {Lo(kRefBlue), Hi(kRefBlue)})};
    // BitBlt: rop, source y and x, height, width, destination y and x; StretchBlt adds the
    // source height and width.
    std::vector<Bytes> bit = colours, stretch = colours;
    bit.push_back(WmfRecord(0x0922, {Lo(srcCopy), Hi(srcCopy), 0, 0, 2, 2, 0, 0}, c.bitmap));
    stretch.push_back(
        WmfRecord(0x0B23, {Lo(srcCopy), Hi(srcCopy), 2, 2, 0, 0, 2, 2, 0, 0}, c.bitmap));
    for (const auto& records : {bit, stretch}) {
      auto graphic = Load(Wmf(records, Placeable{0, 0, 2, 2, 1}));
      ASSERT_TRUE(graphic);
      ExpectQuadrants(DrawOnWhite(*graphic, QRect(QPoint(0, 0), kBox)), c.quadrants);
    }
  }
}

// The old pattern brushes: META_CREATEPATTERNBRUSH holds a Bitmap16's header, 18 bytes that do
// not count and the rows; META_DIBCREATEPATTERNBRUSH of style BS_PATTERN holds a DIB, or as
// some writers make it a whole Bitmap16. A monochrome pattern paints in the text and background
// colours. The patterns repeat every 2 pixels of the box, so each quadrant holds all four.
TEST(MetafileRaster, OldPatternBrushesPaintTheirBitmap16) {
  for (const OldBitmapCase& c : OldBitmapCases()) {
    SCOPED_TRACE(c.name);
    const Bytes header(c.bitmap.begin(), c.bitmap.begin() + 10);
    const Bytes rows(c.bitmap.begin() + 10, c.bitmap.end());
    Bytes old = header;
    PutBytes(old, Bytes(22, 0));  // the bits pointer and the reserved bytes
    PutBytes(old, rows);
    Bytes dibStyle;
    Put16(dibStyle, 3);  // BS_PATTERN
    Put16(dibStyle, 0);  // DIB_RGB_COLORS
    PutBytes(dibStyle, c.bitmap);
    for (const Bytes& brush : {WmfRecord(0x01F9, {}, old), WmfRecord(0x0142, {}, dibStyle)}) {
      auto graphic = Load(Wmf({WmfRecord(0x0209, {Lo(kRefRed), Hi(kRefRed)}),
                               WmfRecord(0x0201, {Lo(kRefBlue), Hi(kRefBlue)}), brush,
                               WmfRecord(0x012D, {0}), WmfRecord(0x02FA, {5, 0, 0, 0, 0}),
                               WmfRecord(0x012D, {1}), WmfRecord(0x041B, {1000, 1000, 0, 0})}));
      ASSERT_TRUE(graphic);
      const QImage image = DrawOnWhite(*graphic, QRect(QPoint(0, 0), kBox));
      const QRect inside(20, 20, 120, 90);
      // A pattern brush whose bitmap cannot be read paints black, as a DIB pattern brush does.
      const bool unread = std::count(c.quadrants.begin(), c.quadrants.end(), kWhite) == 4;
      for (QRgb colour : unread ? std::vector<QRgb>{kBlack} : c.quadrants)
        EXPECT_GT(CountColor(image, inside, colour), inside.width() * inside.height() / 8)
            << std::hex << colour;
    }
  }
}

// UTF-16 text for ExtTextOutW, padded to whole 32-bit words.
Bytes Utf16(const char16_t* text) {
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
Bytes EmfFont(std::int32_t handle, const FontSpec& font) {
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

Bytes EmfFont(std::int32_t handle, std::int32_t height, std::int32_t escapement,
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
Bytes EmfTextOut(bool wide, const Bytes& string, std::size_t count, const TextSpec& t) {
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

Bytes EmfTextOutW(const std::u16string& text, const TextSpec& t) {
  return EmfTextOut(true, Utf16(text.c_str()), text.size(), t);
}

// ExtTextOutW of `text` at `at`, with the spacing array `dx` when it is not empty.
Bytes EmfTextOutW(QPoint at, const std::u16string& text, const std::vector<std::int32_t>& dx = {}) {
  return EmfTextOutW(text, {.at = at, .dx = dx});
}

TEST(MetafilePlay, TextIsDrawnInTheTextColourAtItsReference) {
  const Bytes font = EmfFont(1, -300, 0, 700);  // bold
  auto emf = Load(Emf({font, EmfSelect(1), EmfRecord(24, {kRefRed}), EmfRecord(18, {1}),
                       EmfTextOutW(QPoint(100, 100), u"HH")}));
  // SmallTextOut: reference, count, options, graphics mode, scales, then the string; 8-bit
  // characters with no rectangle, or 16-bit ones after a rectangle.
  constexpr std::int32_t kOne = 0x3F800000;  // 1.0f
  auto small = [&](std::int32_t options, std::initializer_list<std::int32_t> rect,
                   const Bytes& string) {
    std::vector<std::int32_t> fields = {100, 100, 2, options, 1, kOne, kOne};
    fields.insert(fields.end(), rect);
    Bytes tail;
    for (std::int32_t f : fields) Put32(tail, std::uint32_t(f));
    PutBytes(tail, string);
    return Load(Emf({font, EmfSelect(1), EmfRecord(24, {kRefRed}), EmfRecord(18, {1}),
                     EmfRecord(108, {}, tail)}));
  };
  auto smallNarrow = small(0x300, {}, Bytes{'H', 'H', 0, 0});
  auto smallWide = small(0, {0, 0, -1, -1}, Utf16(u"HH"));
  // WMF: CreateFontIndirect (height -300, bold, "Arial"), TextOut "HH" at (100, 100).
  auto wmf = Load(
      Wmf({WmfRecord(0x02FB, {-300, 0, 0, 0, 700, 0, 0, 0, 0}, Bytes{'A', 'r', 'i', 'a', 'l', 0}),
           WmfRecord(0x012D, {0}), WmfRecord(0x0209, {Lo(kRefRed), Hi(kRefRed)}),
           WmfRecord(0x0102, {1}), WmfRecord(0x0521, {2, 'H' | ('H' << 8), 100, 100})}));
  ASSERT_TRUE(emf && wmf && smallNarrow && smallWide);
  const std::pair<const char*, TGraphic*> drawn[] = {{"EMF ExtTextOutW", emf.get()},
                                                     {"WMF TextOut", wmf.get()},
                                                     {"EMF SmallTextOut, 8-bit", smallNarrow.get()},
                                                     {"EMF SmallTextOut, 16-bit", smallWide.get()}};
  for (const auto& [name, graphic] : drawn) {
    SCOPED_TRACE(name);
    const QImage image = DrawOnWhite(*graphic, QRect(QPoint(0, 0), kBox));
    // Aligned top left at (16, 13) in the box, letters about 40 pixels high.
    EXPECT_GT(CountColor(image, QRect(14, 11, 60, 50), kRed), 50);
    EXPECT_EQ(CountColor(image, QRect(0, 0, 12, 134), kRed), 0);
    EXPECT_EQ(CountColor(image, QRect(0, 70, 164, 64), kRed), 0);
  }
}

// Where a text's red ink lies, and the pieces it falls into along its baseline: where each
// starts, in image pixels along that axis. An anti-aliased edge counts when it is more red
// than white.
struct TextInk {
  QRect bounds;
  std::vector<int> pieceStarts;
};

TextInk RedInk(const QImage& image, Qt::Orientation baseline) {
  TextInk ink;
  const bool horizontal = baseline == Qt::Horizontal;
  std::vector<bool> inked(std::size_t(horizontal ? image.width() : image.height()), false);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (qRed(p) < 160 || qGreen(p) >= 128) continue;
      ink.bounds |= QRect(x, y, 1, 1);
      inked[std::size_t(horizontal ? x : y)] = true;
    }
  for (std::size_t i = 0; i < inked.size(); ++i)
    if (inked[i] && (i == 0 || !inked[i - 1])) ink.pieceStarts.push_back(int(i));
  return ink;
}

// The same picture drawn 200 x 200 and then 100 x 200, half as wide for its height. An EMF is
// mapped onto its destination as a whole, its text included: the glyphs get narrower with
// everything else, along the baseline or across it, and stay apart where the spacing array
// puts them. A WMF's text takes its height from the vertical mapping and its width from the
// font.
TEST(MetafilePlay, TextInADestinationOfOtherProportions) {
  auto emfText = [](std::int32_t escapement, QPoint at, const std::vector<std::int32_t>& dx) {
    return Emf({EmfFont(1, -150, escapement, 400), EmfSelect(1), EmfRecord(24, {kRefRed}),
                EmfRecord(18, {1}), EmfTextOutW(at, u"HHH", dx)});
  };
  const Bytes wmfText =
      Wmf({WmfRecord(0x02FB, {-150, 0, 0, 0, 400, 0, 0, 0, 0}, Bytes{'A', 'r', 'i', 'a', 'l', 0}),
           WmfRecord(0x012D, {0}), WmfRecord(0x0209, {Lo(kRefRed), Hi(kRefRed)}),
           WmfRecord(0x0102, {1}),
           WmfRecord(0x0521, {3, 'H' | ('H' << 8), 'H', 300, 50})});  // TextOut "HHH"
  struct Case {
    const char* name;
    Bytes file;
    Qt::Orientation baseline;
    double alongScale, acrossScale;  // the narrow drawing's extents against the square one's
    int pitch;  // pixels from one letter to the next in the square drawing; 0: the font's
  };
  const Case cases[] = {
      {"EMF ExtTextOutW with a spacing array", emfText(0, {100, 300}, {150, 150, 150}),
       Qt::Horizontal, 0.5, 1, 30},
      {"EMF ExtTextOutW at the font's own advances", emfText(0, {100, 300}, {}), Qt::Horizontal,
       0.5, 1, 0},
      {"EMF ExtTextOutW turned a quarter, spaced", emfText(900, {300, 900}, {150, 150, 150}),
       Qt::Vertical, 1, 0.5, 30},
      {"WMF TextOut", wmfText, Qt::Horizontal, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto graphic = Load(c.file);
    ASSERT_TRUE(graphic);
    const QSize box(200, 200);
    const TextInk square = RedInk(DrawOnWhite(*graphic, QRect(0, 0, 200, 200), box), c.baseline);
    const TextInk narrow = RedInk(DrawOnWhite(*graphic, QRect(0, 0, 100, 200), box), c.baseline);
    const bool horizontal = c.baseline == Qt::Horizontal;
    auto along = [&](const QRect& r) { return horizontal ? r.width() : r.height(); };
    auto across = [&](const QRect& r) { return horizontal ? r.height() : r.width(); };
    // Letters about 22 pixels high in both drawings, three apart from each other in each.
    EXPECT_NEAR(horizontal ? square.bounds.height() : square.bounds.width(), 22, 4);
    ASSERT_EQ(square.pieceStarts.size(), 3u);
    EXPECT_EQ(narrow.pieceStarts.size(), 3u) << "letters run into each other";
    EXPECT_NEAR(along(narrow.bounds), c.alongScale * along(square.bounds), 2);
    EXPECT_NEAR(across(narrow.bounds), c.acrossScale * across(square.bounds), 2);
    if (c.pitch == 0) continue;
    for (std::size_t i = 1; i < 3; ++i)
      EXPECT_NEAR(square.pieceStarts[i] - square.pieceStarts[i - 1], c.pitch, 1);
    for (std::size_t i = 1; i < narrow.pieceStarts.size(); ++i)
      EXPECT_NEAR(narrow.pieceStarts[i] - narrow.pieceStarts[i - 1], c.pitch * c.alongScale, 1);
  }
}

// A plain WMF that sets no window is as large as what its records draw, in pixels, whatever
// kind of drawing reaches furthest: a shape, a pixel, a blit of the brush or of a bitmap, a
// region or a string.
TEST(MetafileLoad, PlainWmfSizeTakesInEveryKindOfDrawing) {
  const QRect box(QPoint(5, 10), QPoint(40, 30));
  const Bytes region = WmfRegionRecord(WmfRegionWords(2, box, 1, {2, 10, 30, 5, 40, 2}));
  struct Case {
    const char* name;
    std::vector<Bytes> records;
    QSize size;
  };
  const std::vector<Case> cases = {
      {"rectangle", {WmfRecord(0x041B, {40, 60, 20, 10})}, {60, 40}},
      {"ellipse", {WmfRecord(0x0418, {40, 60, 20, 10})}, {60, 40}},
      {"polygon", {WmfRecord(0x0324, {3, 5, 5, 70, 10, 30, 50})}, {70, 50}},
      {"polyline", {WmfRecord(0x0325, {2, 5, 5, 44, 33})}, {44, 33}},
      {"pie, a quarter up and right",
       {WmfRecord(0x081A, {10, 30, 30, 50, 50, 50, 10, 10})},
       {50, 30}},
      {"pixel", {WmfRecord(0x041F, {Lo(kRefRed), Hi(kRefRed), 44, 33})}, {34, 45}},
      // PatBlt: rop, height, width, y, x.
      {"blit of the brush",
       {WmfRecord(0x061D, {Lo(0x00F00021), Hi(0x00F00021), 25, 40, 10, 10})},
       {50, 35}},
      {"blit of a bitmap",
       {WmfRecord(0x0F43, {Lo(0x00CC0020), Hi(0x00CC0020), 0, 2, 2, 0, 0, 30, 20, 6, 5},
                  Dib2x2(false))},
       {25, 36}},
      {"region",
       {WmfRecord(0x02FC, {0, Lo(kRefRed), Hi(kRefRed), 0}), region, WmfRecord(0x0228, {1, 0})},
       {40, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto graphic = Load(Wmf(c.records, std::nullopt));
    ASSERT_TRUE(graphic);
    EXPECT_EQ(QSize(graphic->Width(), graphic->Height()), c.size);
  }
  // TextOut "HH" at (100, 20) in the default font: the glyphs reach right of and below the
  // reference point, their top edge.
  auto text = Load(Wmf({WmfRecord(0x0521, {2, 'H' | ('H' << 8), 20, 100})}, std::nullopt));
  ASSERT_TRUE(text);
  EXPECT_GT(text->Width(), 100);
  EXPECT_GT(text->Height(), 20);
}

// ---- text: mapping, widths, glyph indices and character sets -------------------------------

// The records that draw red transparent text with `font` in an EMF, after `setup`.
std::vector<Bytes> EmfRedText(std::vector<Bytes> setup, const FontSpec& font, Bytes text) {
  for (Bytes r : {EmfFont(1, font), EmfSelect(1), EmfRecord(24, {kRefRed}), EmfRecord(18, {1}),
                  std::move(text)})
    setup.push_back(std::move(r));
  return setup;
}

// CREATEFONTINDIRECT of `font` into the first free slot, its face in single bytes.
Bytes WmfFont(const FontSpec& font) {
  Bytes face;
  for (char16_t c : font.face) face.push_back(std::uint8_t(c));
  face.push_back(0);
  if (face.size() % 2) face.push_back(0);
  // Height, width, escapement, orientation, weight, then italic and underline, strike-out and
  // charset, output and clip precision, quality and pitch, a byte each.
  return WmfRecord(0x02FB,
                   {font.height, font.width, font.escapement, font.escapement, font.weight, 0,
                    font.charset << 8, font.clipPrecision << 8, 0},
                   face);
}

// The same in a WMF: the font goes to slot 0.
std::vector<Bytes> WmfRedText(std::vector<Bytes> setup, const FontSpec& font, Bytes text) {
  for (Bytes r :
       {WmfFont(font), WmfRecord(0x012D, {0}), WmfRecord(0x0209, {Lo(kRefRed), Hi(kRefRed)}),
        WmfRecord(0x0102, {1}), std::move(text)})
    setup.push_back(std::move(r));
  return setup;
}

// META_TEXTOUT of the single-byte `text` at (x, y).
Bytes WmfTextOut(const Bytes& text, int x, int y) {
  Bytes string = text;
  if (string.size() % 2) string.push_back(0);
  Bytes tail;
  Put16(tail, std::uint32_t(text.size()));
  PutBytes(tail, string);
  Put16(tail, std::uint32_t(y));
  Put16(tail, std::uint32_t(x));
  return WmfRecord(0x0521, {}, tail);
}

// How many pixels of `a` and `b` differ; all of them when their sizes do.
int DifferingPixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return a.width() * a.height();
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

// Draws `graphic` into the whole of a white image of `size`.
QImage DrawAll(TGraphic& graphic, QSize size) {
  return DrawOnWhite(graphic, QRect(QPoint(0, 0), size), size);
}

// A reference device whose pixels are taller than they are wide: 1000 pixels over 100 mm
// across and 125 mm down. The picture keeps its proportions in millimetres, so each reference
// pixel comes out 1.25 times taller than wide, and the glyphs with them: they keep the width
// their places in the spacing array give them, and stay apart.
TEST(MetafilePlay, TextOnAReferenceDeviceOfOblongPixels) {
  const std::vector<Bytes> records =
      EmfRedText({}, {}, EmfTextOutW(QPoint(100, 300), u"HHH", {100, 100, 100}));
  EmfFrame oblong;
  oblong.mmH = 125;
  auto square = Load(Emf(records)), tall = Load(Emf(records, oblong));
  ASSERT_TRUE(square && tall);
  const QSize own(378, 378);  // both frames are 100 mm square
  ASSERT_EQ(QSize(tall->Width(), tall->Height()), own);
  const TextInk a = RedInk(DrawAll(*square, own), Qt::Horizontal);
  const TextInk b = RedInk(DrawAll(*tall, own), Qt::Horizontal);
  EXPECT_NEAR(b.bounds.height(), 1.25 * a.bounds.height(), 2);
  EXPECT_NEAR(b.bounds.width(), a.bounds.width(), 2);
  EXPECT_EQ(b.pieceStarts.size(), 3u) << "letters run into each other";
}

// LOGFONT's width is the font's average character width in logical units: the glyphs are
// widened or narrowed along their baseline by its ratio to the font's own, which for these
// faces is their weighted average of the small letters and the space (0.4417 of the height
// for Arial, as for the Liberation Sans that stands in for it).
TEST(MetafilePlay, LogFontWidthScalesTheGlyphsAlongTheirBaseline) {
  const std::vector<Bytes> halfWide = {EmfRecord(17, {8}), EmfRecord(9, {1000, 1000}),
                                       EmfRecord(11, {500, 1000})};
  struct Case {
    const char* name;
    std::function<Bytes(std::int32_t width)> file;  // "HHH" in a font of that width
    Qt::Orientation baseline;
    std::int32_t width;
    double scale;  // the text's extent along its baseline against the font's own width's
  };
  auto emf = [](std::vector<Bytes> setup, std::int32_t escapement, QPoint at) {
    return [=](std::int32_t width) {
      return Emf(
          EmfRedText(setup, {.width = width, .escapement = escapement}, EmfTextOutW(at, u"HHH")));
    };
  };
  auto wmf = [](std::int32_t width) {
    return Wmf(WmfRedText({}, {.width = width}, WmfTextOut({'H', 'H', 'H'}, 100, 300)));
  };
  const Case cases[] = {
      {"EMF, the font's own average", emf({}, 0, {100, 300}), Qt::Horizontal, 66, 1.0},
      {"EMF, half again as wide", emf({}, 0, {100, 300}), Qt::Horizontal, 100, 1.51},
      {"EMF, half as wide", emf({}, 0, {100, 300}), Qt::Horizontal, 33, 0.5},
      {"EMF, turned a quarter", emf({}, 900, {300, 900}), Qt::Vertical, 100, 1.51},
      {"EMF, logical units half a pixel across: the own average is 132",
       emf(halfWide, 0, {200, 300}), Qt::Horizontal, 132, 1.0},
      {"WMF, half again as wide", wmf, Qt::Horizontal, 100, 1.51},
  };
  const QSize size(378, 378);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto own = Load(c.file(0)), set = Load(c.file(c.width));
    ASSERT_TRUE(own && set);
    const TextInk a = RedInk(DrawAll(*own, size), c.baseline);
    const TextInk b = RedInk(DrawAll(*set, size), c.baseline);
    auto along = [&](const QRect& r) {
      return c.baseline == Qt::Horizontal ? r.width() : r.height();
    };
    auto across = [&](const QRect& r) {
      return c.baseline == Qt::Horizontal ? r.height() : r.width();
    };
    ASSERT_GT(along(a.bounds), 30);
    EXPECT_NEAR(double(along(b.bounds)) / along(a.bounds), c.scale, 0.04);
    EXPECT_NEAR(across(b.bounds), across(a.bounds), 1);
  }
}

// Which way a turned text goes: the side of its reference point its ink lies on, across and
// down the image (-1 left or up, +1 right or down).
struct Side {
  int x, y;
};

Side InkSide(const QImage& image, QPoint reference) {
  const QRect ink = RedInk(image, Qt::Horizontal).bounds;
  auto side = [](int centre, int at) { return centre > at + 4 ? 1 : centre < at - 4 ? -1 : 0; };
  return {side(ink.center().x(), reference.x()), side(ink.center().y(), reference.y())};
}

// An escapement turns text counter-clockwise in a coordinate system whose y axis points down,
// as on the screen. A TrueType font follows the coordinate system's handedness, with
// CLIP_LH_ANGLES or without: where the mapping turns one axis over, it turns the other way on
// the screen, upright in the compatible graphics mode. In the advanced mode the text follows
// the whole mapping and is mirrored with it. Top-left aligned "HHH" at the middle of the
// picture: a text going up lies right of and above its reference point, one going down
// left of and below it; mirrored, the other way across.
TEST(MetafilePlay, TurnedTextFollowsTheHandednessOfTheMapping) {
  enum Axes { kYDown, kYUp, kXLeft, kBothOver };
  struct Case {
    Axes axes;
    bool wmf;
    std::uint8_t clipPrecision;
    std::int32_t graphicsMode;
    std::int32_t escapement;
    Side side;
  };
  const Side up{1, -1}, down{-1, 1}, upMirrored{-1, -1}, downMirrored{1, 1};
  std::vector<Case> cases;
  for (std::uint8_t clip : {0x00, 0x10})
    for (std::int32_t mode : {1, 2}) {
      cases.push_back({kYDown, false, clip, mode, 900, up});
      cases.push_back({kYDown, false, clip, mode, 2700, down});
      cases.push_back({kYUp, false, clip, mode, 900, mode == 1 ? down : downMirrored});
      cases.push_back({kYUp, false, clip, mode, 2700, mode == 1 ? up : upMirrored});
    }
  cases.push_back({kXLeft, false, 0x10, 1, 900, down});
  cases.push_back({kBothOver, false, 0x10, 1, 900, up});
  cases.push_back({kYDown, true, 0x00, 1, 900, up});
  cases.push_back({kYUp, true, 0x00, 1, 900, down});
  cases.push_back({kYUp, true, 0x10, 1, 2700, up});
  const char* const kAxes[] = {"y down", "y up", "x to the left", "both turned over"};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(kAxes[c.axes]) + (c.wmf ? ", WMF" : ", EMF") + ", clip precision " +
                 std::to_string(c.clipPrecision) + ", graphics mode " +
                 std::to_string(c.graphicsMode) + ", escapement " + std::to_string(c.escapement));
    // The window spans 1000 units each way, turned over as asked, over 1000 reference pixels.
    const int ex = c.axes == kXLeft || c.axes == kBothOver ? -1000 : 1000;
    const int ey = c.axes == kYUp || c.axes == kBothOver ? -1000 : 1000;
    const FontSpec font{.escapement = c.escapement, .clipPrecision = c.clipPrecision};
    Bytes file;
    if (c.wmf) {
      // A WMF's window is mapped onto its own size.
      file = Wmf(WmfRedText(
          {WmfRecord(0x0103, {8}), WmfRecord(0x020B, {ey < 0 ? 1000 : 0, ex < 0 ? 1000 : 0}),
           WmfRecord(0x020C, {ey, ex})},
          font, WmfTextOut({'H', 'H', 'H'}, 500, 500)));
    } else {
      file = Emf(EmfRedText(
          {EmfRecord(17, {8}), EmfRecord(10, {ex < 0 ? 1000 : 0, ey < 0 ? 1000 : 0}),
           EmfRecord(9, {ex, ey}), EmfRecord(11, {1000, 1000})},
          font, EmfTextOutW(u"HHH", {.at = {500, 500}, .graphicsMode = c.graphicsMode})));
    }
    auto graphic = Load(file);
    ASSERT_TRUE(graphic);
    const Side side = InkSide(DrawAll(*graphic, QSize(200, 200)), QPoint(100, 100));
    EXPECT_EQ(side.x, c.side.x);
    EXPECT_EQ(side.y, c.side.y);
  }
}

// An escapement is any 32-bit count of tenths of a degree; whole turns beyond it change
// nothing. The largest and the smallest turn text as far as 84.7 and -84.8 degrees do, in
// either graphics mode: the same pixels within a few at the glyphs' edges, and the ink on
// the same side of the reference point, up or down.
TEST(MetafilePlay, EscapementsOfEveryTurnTurnTextByTheAngleLeft) {
  struct Case {
    std::int32_t escapement, withinATurn;
  };
  const Case cases[] = {{std::numeric_limits<std::int32_t>::max(), 847},
                        {std::numeric_limits<std::int32_t>::min(), -848},
                        {3600 * 5 + 900, 900}};
  for (std::int32_t mode : {1, 2})
    for (const Case& c : cases) {
      SCOPED_TRACE("graphics mode " + std::to_string(mode) + ", escapement " +
                   std::to_string(c.escapement));
      auto draw = [&](std::int32_t escapement) {
        auto graphic = Load(Emf(EmfRedText(
            {EmfRecord(17, {8}), EmfRecord(9, {1000, 1000}), EmfRecord(11, {1000, 1000})},
            {.escapement = escapement},
            EmfTextOutW(u"HHH", {.at = {500, 500}, .graphicsMode = mode}))));
        return graphic ? DrawAll(*graphic, QSize(200, 200)) : QImage();
      };
      const QImage turned = draw(c.escapement), reference = draw(c.withinATurn);
      ASSERT_FALSE(turned.isNull());
      ASSERT_FALSE(reference.isNull());
      const Side side = InkSide(turned, QPoint(100, 100)),
                 expected = InkSide(reference, {100, 100});
      EXPECT_EQ(side.x, expected.x);
      EXPECT_EQ(side.y, expected.y);
      EXPECT_NE(expected.y, 0);
      EXPECT_LE(DifferingPixels(turned, reference), 20);
    }
}

// In the advanced graphics mode text is mapped as everything else is: under a mapping that
// halves the height, the glyphs keep their width and lose half their height. In the compatible
// mode only the height follows the mapping, and the glyphs keep their proportions.
TEST(MetafilePlay, AdvancedModeTextFollowsTheWholeMapping) {
  const std::vector<Bytes> halfHigh = {EmfRecord(17, {8}), EmfRecord(9, {1000, 1000}),
                                       EmfRecord(11, {1000, 500})};
  auto text = [&](std::int32_t mode) {
    return Load(Emf(
        EmfRedText(halfHigh, {}, EmfTextOutW(u"HHH", {.at = {100, 600}, .graphicsMode = mode}))));
  };
  auto compatible = text(1), advanced = text(2);
  ASSERT_TRUE(compatible && advanced);
  const QSize size(378, 378);
  const QRect a = RedInk(DrawAll(*compatible, size), Qt::Horizontal).bounds;
  const QRect b = RedInk(DrawAll(*advanced, size), Qt::Horizontal).bounds;
  EXPECT_NEAR(b.height(), a.height(), 1);
  EXPECT_NEAR(double(b.width()) / a.width(), 2.0, 0.08);
}

// With ETO_GLYPH_INDEX the string holds the font's glyph indices, not characters: those of
// "HIH" in the face that stands in for Arial draw what "HIH" does.
TEST(MetafilePlay, GlyphIndicesDrawTheFontsGlyphs) {
  constexpr std::int32_t kGlyphIndex = 0x10;
  const QList<quint32> glyphs = QRawFont::fromFont(QFont("Arial")).glyphIndexesForString("HIH");
  ASSERT_EQ(glyphs.size(), 3);
  std::u16string indices;
  for (quint32 g : glyphs) indices.push_back(char16_t(g));
  ASSERT_NE(indices, u"HIH");
  auto characters = Load(Emf(EmfRedText({}, {}, EmfTextOutW(u"HIH", {.at = {100, 300}}))));
  auto byIndex = Load(
      Emf(EmfRedText({}, {}, EmfTextOutW(indices, {.at = {100, 300}, .options = kGlyphIndex}))));
  auto spaced = Load(Emf(EmfRedText(
      {}, {},
      EmfTextOutW(indices, {.at = {100, 300}, .dx = {120, 120, 120}, .options = kGlyphIndex}))));
  auto spacedCharacters =
      Load(Emf(EmfRedText({}, {}, EmfTextOutW(u"HIH", {.at = {100, 300}, .dx = {120, 120, 120}}))));
  ASSERT_TRUE(characters && byIndex && spaced && spacedCharacters);
  const QSize size(378, 378);
  EXPECT_EQ(DifferingPixels(DrawAll(*byIndex, size), DrawAll(*characters, size)), 0);
  EXPECT_EQ(DifferingPixels(DrawAll(*spaced, size), DrawAll(*spacedCharacters, size)), 0);
}

// The single-byte strings of EXTTEXTOUTA and of the old format's text are in the font's
// character set: the ANSI one is code page 1252, the others their own code pages. Each draws
// as the same text in UTF-16 does.
TEST(MetafilePlay, SingleByteTextIsReadInTheFontsCharacterSet) {
  struct Case {
    const char* name;
    std::uint8_t charset;
    Bytes bytes;
    std::u16string text;
    // A spacing array of an entry a byte, and the same an entry a character.
    std::vector<std::int32_t> byteDx = {}, charDx = {};
  };
  const Case cases[] = {
      {"ANSI: the euro sign and quotation marks", 0, {0x80, 0x93, 'A', 0x94}, u"€“A”"},
      {"ANSI: accented letters", 0, {'A', 0xE9}, u"Aé"},
      {"DEFAULT_CHARSET is the ANSI code page", 1, {0x80, 0x85}, u"€…"},
      {"RUSSIAN_CHARSET, code page 1251", 204, {0xC4, 0xE0}, u"Да"},
      {"GREEK_CHARSET, code page 1253", 161, {0xC4, 0xE1}, u"Δα"},
      {"EASTEUROPE_CHARSET, code page 1250", 238, {0x8A, 0xE8}, u"Šč"},
      {"OEM_CHARSET, code page 437", 255, {0x80, 0x82}, u"Çé"},
      {"CHINESEBIG5_CHARSET, code page 950", 136, {0xBC, 0xD0, 'A'}, u"標A"},
      {"CHINESEBIG5_CHARSET, a character of two bytes spaced by both",
       136,
       {'A', 0xBC, 0xD0, 'A'},
       u"A標A",
       {90, 100, 60, 80},
       {90, 160, 80}},
  };
  const QSize size(378, 378);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FontSpec font{.charset = c.charset};
    auto narrow = Load(Emf(EmfRedText(
        {}, font, EmfTextOut(false, c.bytes, c.bytes.size(), {.at = {100, 300}, .dx = c.byteDx}))));
    auto wide =
        Load(Emf(EmfRedText({}, font, EmfTextOutW(c.text, {.at = {100, 300}, .dx = c.charDx}))));
    ASSERT_TRUE(narrow && wide);
    const QImage expected = DrawAll(*wide, size);
    ASSERT_GT(CountColor(expected, QRect(QPoint(0, 0), size), kRed), 20);
    EXPECT_EQ(DifferingPixels(DrawAll(*narrow, size), expected), 0);
    if (!c.byteDx.empty()) continue;
    // The WMF's window is the EMF's reference device, and its text comes out the same.
    auto wmf = Load(Wmf(WmfRedText({}, font, WmfTextOut(c.bytes, 100, 300))));
    ASSERT_TRUE(wmf);
    EXPECT_EQ(DifferingPixels(DrawAll(*wmf, size), expected), 0);
  }
}

// ---- bounds -------------------------------------------------------------------------------

TEST(MetafileBounds, RecordCapStopsPlaying) {
  // Header, brush, select, null pen, rectangle: with four records allowed the rectangle is
  // not played.
  auto graphic = Load(Emf(
      {EmfSolidBrush(1, kRefRed), EmfSelect(1), EmfSelect(kNullPen), EmfRect(0, 0, 1000, 1000)}));
  ASSERT_TRUE(graphic);
  auto& metafile = static_cast<TMetafile&>(*graphic);
  for (std::uint64_t cap : {4u, 5u}) {
    QImage image(kBox, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const MetaPlayResult result = [&] {
      metafile.SetLimits({cap, 60000});
      return metafile.Render(image, QRect(QPoint(0, 0), kBox));
    }();
    EXPECT_EQ(result.capped, cap == 4);
    EXPECT_EQ(result.played, cap);
    EXPECT_EQ(image.pixel(80, 60) == qRgb(255, 0, 0), cap == 5);
  }
}

// A drawing whose visible part is larger than the program's pixel budget cannot be made: the
// first one is reported, as a JPEG's decoding error is, and later ones draw nothing and stay
// silent. The picture itself stays good: in an ordinary box it draws as ever.
TEST(MetafileBounds, TooLargeToDrawIsReportedAtTheFirstDrawingOnly) {
  auto graphic = Load(Emf({EmfSolidBrush(1, kRefRed), EmfSelect(1), EmfRect(0, 0, 1000, 1000)}));
  ASSERT_TRUE(graphic);
  QImage canvas(kBox, QImage::Format_ARGB32);
  canvas.fill(kWhite);
  const QImage before = canvas;
  QPainter painter(&canvas);
  // Shrunk 200 times, the box shows 32800 x 26800 of the picture's pixels.
  painter.scale(1.0 / 200, 1.0 / 200);
  const QRect dest(QPoint(0, 0), kBox * 200);
  try {
    graphic->Draw(painter, dest, 32);
    ADD_FAILURE() << "the first drawing reported nothing";
  } catch (const EOutOfMemory& error) {
    EXPECT_EQ(error.Message(),
              "Out of memory: a picture of 32800 x 26800 pixels is larger than this program can "
              "show");
  }
  EXPECT_NO_THROW(graphic->Draw(painter, dest, 32));
  EXPECT_NO_THROW(graphic->Draw(painter, dest, 8));
  painter.end();
  EXPECT_EQ(canvas, before);
  EXPECT_EQ(DrawOnWhite(*graphic, QRect(QPoint(0, 0), kBox)).pixel(80, 60), kRed);
}

TEST(MetafileBounds, ManyRecordsStopAtTheCap) {
  std::vector<Bytes> records(150000, WmfRecord(0x0102, {1}));  // SetBkMode, over and over
  records.push_back(WmfRecord(0x041B, {1000, 1000, 0, 0}));
  auto graphic = Load(Wmf(records));
  ASSERT_TRUE(graphic);
  auto& metafile = static_cast<TMetafile&>(*graphic);
  metafile.SetLimits({100000, 60000});
  QImage image(kBox, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  const MetaPlayResult result = metafile.Render(image, QRect(QPoint(0, 0), kBox));
  EXPECT_TRUE(result.capped);
  EXPECT_EQ(result.played, 100000u);
  EXPECT_EQ(image.pixel(80, 60), 0u);  // the rectangle after the cap never drew
}

TEST(MetafileBounds, HugeCoordinatesAndPenWidthsArePlayedThrough) {
  // A dashed geometric pen wider than the box along lines reaching two billion units out,
  // then a solid wide pen: every record is played and the last line covers the box.
  std::vector<std::int32_t> zigzag = {0, 0, 0, 0, 200};  // bounds, point count
  for (int i = 0; i < 200; ++i) {
    zigzag.push_back(i % 2 ? 2000000000 : -2000000000);
    zigzag.push_back(i % 3 ? 2000000000 : -2000000000);
  }
  Bytes polyline;
  Put32(polyline, 4);
  Put32(polyline, std::uint32_t(8 + 4 * zigzag.size()));
  for (std::int32_t v : zigzag) Put32(polyline, std::uint32_t(v));
  // ExtCreatePen: handle, no bitmap, PS_GEOMETRIC | PS_DASH, width, BS_SOLID, colour, hatch,
  // no style entries.
  const Bytes dashed = EmfRecord(95, {1, 0, 0, 0, 0, 0x10001, 50000000, 0, kRefBlue, 0, 0});
  const Bytes solid = EmfRecord(95, {2, 0, 0, 0, 0, 0x10000, 2000000, 0, kRefRed, 0, 0});
  auto emf = Load(Emf({dashed, EmfSelect(1), polyline, solid, EmfSelect(2),
                       EmfMoveTo(-2000000000, 500), EmfLineTo(2000000000, 500)}));
  // The WMF way to huge coordinates: a window of one unit on a 96-pixel picture.
  std::vector<Bytes> wmfRecords = {WmfRecord(0x020C, {1, 1}),
                                   WmfRecord(0x02FA, {1, 30000, 0, 0, 0}), WmfRecord(0x012D, {0})};
  for (int i = 0; i < 200; ++i)
    wmfRecords.push_back(WmfRecord(0x0213, {i % 3 ? 32000 : -32000, i % 2 ? 32000 : -32000}));
  auto wmf = Load(Wmf(wmfRecords, Placeable{0, 0, 1, 1, 1}));
  ASSERT_TRUE(emf && wmf);
  for (TGraphic* graphic : {emf.get(), wmf.get()}) {
    auto& metafile = static_cast<TMetafile&>(*graphic);
    metafile.SetLimits({1000000, 600000});
    QImage image(kBox, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const MetaPlayResult result = metafile.Render(image, QRect(QPoint(0, 0), kBox));
    EXPECT_FALSE(result.capped);
    EXPECT_FALSE(result.timedOut);
  }
  QImage image(kBox, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  static_cast<TMetafile&>(*emf).Render(image, QRect(QPoint(0, 0), kBox));
  EXPECT_EQ(image.pixel(80, 60), qRgb(255, 0, 0));
}

TEST(MetafileBounds, TextInDestinationsOfExtremeProportions) {
  // Text a pixel high stretched some 3000 times wider: a picture 1 mm wide and 2.6 m high in an
  // ordinary box, or an ordinary picture in a box 3000 times wider than high. Curved letters are
  // the ones Qt's glyph cache fails on when they are stretched that far.
  auto text = [](const EmfFrame& frame, QPoint at) {
    return Load(Emf({EmfFont(1, -150, 0, 400), EmfSelect(1), EmfRecord(24, {kRefRed}),
                     EmfRecord(18, {1}), EmfTextOutW(at, u"Hello")},
                    frame));
  };
  EmfFrame tall;
  tall.right = 100;
  tall.bottom = 259400;
  const struct {
    const char* name;
    std::unique_ptr<TGraphic> graphic;
    QSize box;
  } cases[] = {
      {"a tall picture in the box", text(tall, {0, 10000}), kBox},
      {"a box far wider than high", text({}, {100, 300}), QSize(3000, 1)},
      {"a box far higher than wide", text({}, {100, 300}), QSize(1, 3000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.graphic);
    QImage image(c.box, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const MetaPlayResult result =
        static_cast<TMetafile&>(*c.graphic).Render(image, QRect(QPoint(0, 0), c.box));
    EXPECT_FALSE(result.capped);
    EXPECT_FALSE(result.timedOut);
  }
}

// ---- public suites ------------------------------------------------------------------------

std::vector<std::filesystem::path> SuiteMetafiles() {
  std::vector<std::filesystem::path> files;
  const std::filesystem::path root(HEXCOLOR_SUITES_DIR);
  if (!std::filesystem::is_directory(root)) return files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::string ext = entry.path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
    if (ext == ".wmf" || ext == ".emf") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(MetafileSuites, EveryFileLoadsOrIsRefusedAndDraws) {
  const auto files = SuiteMetafiles();
  if (files.empty())
    GTEST_SKIP() << "no metafiles: the public suites are not at " HEXCOLOR_SUITES_DIR;
  int loaded = 0, refused = 0, stopped = 0;
  for (const auto& path : files) {
    SCOPED_TRACE(path.string());
    ReadResult result = ReadMetafile(ReadFileBytes(path));
    if (!result.Ok()) {
      EXPECT_EQ(result.Error().message, "Metafile is not valid");
      ++refused;
      continue;
    }
    ++loaded;
    TGraphic& graphic = *result.Value();
    DrawOnWhite(graphic, QRect(0, 0, graphic.Width(), graphic.Height()));
    QImage image(kBox, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const MetaPlayResult played =
        static_cast<TMetafile&>(graphic).Render(image, QRect(QPoint(0, 0), kBox));
    stopped += played.capped || played.timedOut;
  }
  std::cout << "metafiles in the suites: " << files.size() << ", loaded " << loaded << ", refused "
            << refused << ", stopped by a bound " << stopped << "\n";
  EXPECT_GT(loaded, 0);
}

TEST(MetafileSuites, KnownGoodFilesLoadAndDrawSomething) {
  const std::filesystem::path root(HEXCOLOR_SUITES_DIR);
  if (!std::filesystem::is_directory(root))
    GTEST_SKIP() << "the public suites are not at " HEXCOLOR_SUITES_DIR;
  for (const char* name :
       {"made-here/shapes.emf", "made-here/shapes.wmf", "made-here/lo_drawing.emf",
        "made-here/lo_drawing.wmf", "pillow-images/Tests/images/drawing.emf",
        "pillow-images/Tests/images/drawing.wmf", "imagemagick-wmf/PerlMagick/t/wmf/clock.wmf",
        "imagemagick-wmf/PerlMagick/t/wmf/wizard.wmf", "libuemf/test_libuemf_ref.emf",
        "libuemf/test_libuemf_ref.wmf"}) {
    SCOPED_TRACE(name);
    if (!std::filesystem::exists(root / name)) continue;
    auto graphic = Load(ReadFileBytes(root / name));
    ASSERT_TRUE(graphic);
    const QImage image = DrawOnWhite(*graphic, QRect(QPoint(0, 0), kBox));
    EXPECT_LT(CountColor(image, QRect(QPoint(0, 0), kBox), kWhite), kBox.width() * kBox.height());
  }
}

// How far apart the colour mixes of two images are: half the summed difference of the shares
// of 64 colour bins, from 0 (the same mix) to 1 (nothing in common). The reference renderer
// places the picture a few percent differently, so pixel-by-pixel differences would measure
// that offset rather than what was drawn.
double ColourMixDistance(const QImage& a, const QImage& b) {
  auto shares = [](const QImage& image) {
    std::vector<double> bins(64);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QRgb p = image.pixel(x, y);
        bins[std::size_t((qRed(p) / 64) * 16 + (qGreen(p) / 64) * 4 + qBlue(p) / 64)] +=
            1.0 / (image.width() * image.height());
      }
    return bins;
  };
  const auto sa = shares(a), sb = shares(b);
  double distance = 0;
  for (std::size_t i = 0; i < sa.size(); ++i) distance += std::abs(sa[i] - sb[i]);
  return distance / 2;
}

TEST(MetafileSuites, ClipArtHasTheColoursOfItsReferenceRendering) {
  const std::filesystem::path dir = SuiteDir("imagemagick-wmf/PerlMagick/t");
  if (dir.empty()) GTEST_SKIP() << "imagemagick-wmf is not in " HEXCOLOR_SUITES_DIR;
  for (const char* name : {"clock", "wizard"}) {
    SCOPED_TRACE(name);
    const QImage gif(
        QString::fromStdString((dir / "reference/wmf" / (std::string(name) + ".gif")).string()));
    if (gif.isNull()) GTEST_SKIP() << "this Qt reads no GIF";
    QImage reference(gif.size(), QImage::Format_ARGB32);
    reference.fill(kWhite);
    QPainter(&reference).drawImage(0, 0, gif);
    auto graphic = Load(ReadFileBytes(dir / "wmf" / (std::string(name) + ".wmf")));
    ASSERT_TRUE(graphic);
    const QImage ours =
        DrawOnWhite(*graphic, QRect(QPoint(0, 0), reference.size()), reference.size());
    const double distance = ColourMixDistance(ours, reference);
    std::cout << name << ": colour mix distance from the reference " << distance << "\n";
    // Measured 0.03 and 0.05; a missing fill or a wrong brush moves a tenth of the picture.
    EXPECT_LT(distance, 0.1);
  }
}

}  // namespace
