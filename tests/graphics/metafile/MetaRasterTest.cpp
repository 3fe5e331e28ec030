// Raster operations over what lies beneath (MetaRaster.cpp), monochrome brushes, region records
// and the old format's bitmaps (MetaDeviceBitmaps.cpp, WmfPlayer.cpp).
#include <gtest/gtest.h>

#include "MetafileFixtures.h"

namespace metafile_test {
namespace {

[[maybe_unused]] ::testing::Environment* const kGuiApplication =
    ::testing::AddGlobalTestEnvironment(new GuiApplication);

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

}  // namespace
}  // namespace metafile_test
