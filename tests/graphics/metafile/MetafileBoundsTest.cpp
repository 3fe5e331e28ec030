// The bounds a picture is played within (Metafile.cpp, MetaDevice.cpp): the record cap, drawings
// too large for memory, huge coordinates and pen widths, destinations of extreme proportions.
#include <gtest/gtest.h>

#include "MetafileFixtures.h"

namespace metafile_test {
namespace {

[[maybe_unused]] ::testing::Environment* const kGuiApplication =
    ::testing::AddGlobalTestEnvironment(new GuiApplication);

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
      MetafileTestPeer::SetLimits(metafile, {cap, 60000});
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
  MetafileTestPeer::SetLimits(metafile, {100000, 60000});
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
    MetafileTestPeer::SetLimits(metafile, {1000000, 600000});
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

}  // namespace
}  // namespace metafile_test
