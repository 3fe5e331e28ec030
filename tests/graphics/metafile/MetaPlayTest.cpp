// Records played through the device (EmfPlayer.cpp, WmfPlayer.cpp, MetaDevice*.cpp): shapes
// where the mapping puts them, clipping and saved states, paths, the object table, bitmap blits,
// pens and brushes, gradients and regions.
#include <gtest/gtest.h>

#include "MetafileFixtures.h"

namespace metafile_test {
namespace {

[[maybe_unused]] ::testing::Environment* const kGuiApplication =
    ::testing::AddGlobalTestEnvironment(new GuiApplication);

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

bool AnyInColumn(const QImage& image, int x, int y0, int y1, QRgb color) {
  for (int y = y0; y <= y1; ++y)
    if (image.pixel(x, y) == color) return true;
  return false;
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
  MetafileTestPeer::SetLimits(static_cast<TMetafile&>(*graphic), {0, 1000});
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

// Two scans making an L: the left half of the upper half, then the whole lower half. Each is a
// count of x coordinates, top, bottom, the left and right ends, the count again.
const std::vector<std::int32_t> kLScans = {2, 0, 500, 0, 500, 2, 2, 500, 1000, 0, 1000, 2};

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

}  // namespace
}  // namespace metafile_test
