#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <malloc.h>

#include <jerror.h>
#include <jpeglib.h>

#include "JpegFixture.h"
#include "ReaderTestSupport.h"
#include "core/Errors.h"
#include "graphics/Readers.h"

using namespace test_support;

namespace {

// The CMYK kinds all store inverted ink, as nearly every writer of CMYK JPEG files does: with
// the Adobe marker as CMYK or YCCK, or without it, with or without a JFIF marker.
enum class Kind { Baseline, Progressive, Grey, AdobeCmyk, AdobeYcck, PlainCmyk, JfifCmyk };

bool IsCmyk(Kind kind) { return kind >= Kind::AdobeCmyk; }

// A smooth test picture, so a decode can be compared with its source within a small tolerance.
QRgb Source(int x, int y) { return qRgb(x * 4 % 256, y * 4 % 256, (x + y) * 2 % 256); }

// Compresses width x height of Source() with libjpeg. For CMYK the values are stored inverted:
// C = 255 - R... with no black, so the picture's colours come back.
Bytes Compress(Kind kind, int width, int height) {
  test_support::JpegOptions options;
  options.width = width;
  options.height = height;
  options.components = kind == Kind::Grey ? 1 : IsCmyk(kind) ? 4 : 3;
  options.colorSpace = kind == Kind::Grey ? JCS_GRAYSCALE : IsCmyk(kind) ? JCS_CMYK : JCS_RGB;
  if (kind == Kind::AdobeYcck) options.storedColorSpace = JCS_YCCK;
  if (kind == Kind::PlainCmyk || kind == Kind::JfifCmyk) options.adobeMarker = false;
  if (kind == Kind::JfifCmyk) options.jfifMarker = true;
  options.progressive = kind == Kind::Progressive;
  options.quality = 95;
  return test_support::CompressJpeg(options, [kind](int x, int y, JSAMPLE* out) {
    const QRgb c = Source(x, y);
    out[0] = JSAMPLE(qRed(c));
    if (kind == Kind::Grey) return;
    out[1] = JSAMPLE(qGreen(c));
    out[2] = JSAMPLE(qBlue(c));
    // Inverted ink: 255 is no ink. Black (the fourth) is 255, none, so R = C x K / 255 = C.
    if (IsCmyk(kind)) out[3] = 255;
  });
}

std::unique_ptr<TGraphic> Load(Bytes bytes) { return LoadWith(ReadJpeg, std::move(bytes)); }

// Draws the picture at its own size over `background`.
QImage Render(TGraphic& graphic, int depth = 24, QRgb background = 0xFF00FF00) {
  QImage box(std::max(graphic.Width(), 1), std::max(graphic.Height(), 1), QImage::Format_RGB32);
  box.fill(background);
  QPainter painter(&box);
  graphic.Draw(painter, QRect(0, 0, graphic.Width(), graphic.Height()), depth);
  return box;
}

// The mean absolute difference per channel of `image` from Source() (or its grey).
double MeanDifference(const QImage& image, bool grey = false) {
  double total = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb a = image.pixel(x, y), b = Source(x, y);
      total += std::abs(qRed(a) - qRed(b));
      total += std::abs(qGreen(a) - (grey ? qRed(b) : qGreen(b)));
      total += std::abs(qBlue(a) - (grey ? qRed(b) : qBlue(b)));
    }
  return total / (3.0 * image.width() * image.height());
}

// The offset of the first marker of `code` (after its 0xFF).
std::size_t FindMarker(const Bytes& bytes, std::uint8_t code) {
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
    if (bytes[i] == 0xFF && bytes[i + 1] == code) return i;
  return bytes.size();
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::string Code(int code) { return "JPEG error #" + std::to_string(code); }

TEST(JpegTest, DecodesEachColourSpaceAtFullSize) {
  struct Case {
    const char* name;
    Kind kind;
    double tolerance;
  };
  for (const Case& c :
       {Case{"baseline", Kind::Baseline, 3.0}, Case{"progressive", Kind::Progressive, 3.0},
        Case{"greyscale", Kind::Grey, 2.0}, Case{"Adobe CMYK", Kind::AdobeCmyk, 3.0},
        Case{"Adobe YCCK", Kind::AdobeYcck, 3.0},
        Case{"CMYK without markers", Kind::PlainCmyk, 3.0},
        Case{"CMYK with a JFIF marker only", Kind::JfifCmyk, 3.0}}) {
    SCOPED_TRACE(c.name);
    const Bytes bytes = Compress(c.kind, 48, 40);
    const bool adobe = FindMarker(bytes, 0xEE) < bytes.size(),
               jfif = FindMarker(bytes, 0xE0) < bytes.size();
    EXPECT_EQ(adobe, c.kind == Kind::AdobeCmyk || c.kind == Kind::AdobeYcck);
    if (IsCmyk(c.kind)) {
      EXPECT_EQ(jfif, c.kind == Kind::JfifCmyk);
    }
    auto graphic = Load(bytes);
    ASSERT_TRUE(graphic);
    EXPECT_STREQ(graphic->ClassName(), "TJPEGImage");
    EXPECT_EQ(graphic->Width(), 48);
    EXPECT_EQ(graphic->Height(), 40);
    const QImage shown = Render(*graphic);
    EXPECT_LT(MeanDifference(shown, c.kind == Kind::Grey), c.tolerance);
    if (c.kind == Kind::Grey) {
      EXPECT_EQ(qRed(shown.pixel(20, 20)), qBlue(shown.pixel(20, 20)));
    }
  }
}

TEST(JpegTest, LoadFailuresGiveTheLibrarysCodes) {
  const Bytes good = Compress(Kind::Baseline, 16, 16);
  // Cut right after the first markers: the start of image and the JFIF block before the tables.
  const Bytes firstMarkers(good.begin(), good.begin() + 20);
  ASSERT_EQ(good[2], 0xFF);
  ASSERT_EQ(good[3], 0xE0);
  Bytes huge = good;
  // The frame header's height and width (after its marker, length and precision) become
  // 65500 x 65500.
  const std::size_t sof = FindMarker(huge, 0xC0);
  ASSERT_LT(sof + 9, huge.size());
  huge[sof + 5] = huge[sof + 7] = 0xFF;
  huge[sof + 6] = huge[sof + 8] = 0xDC;
  struct Case {
    const char* name;
    Bytes bytes;
    ErrorKind kind;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"a text file", Text("This is not a picture.\n"), ErrorKind::Jpeg, Code(53)},
      {"a start of image only", Bytes{0xFF, 0xD8}, ErrorKind::Jpeg, Code(51)},
      {"cut after the first markers", firstMarkers, ErrorKind::Jpeg, Code(51)},
      {"an over-large frame header", huge, ErrorKind::OutOfMemory, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReadResult result = ReadJpeg(c.bytes);
    ASSERT_FALSE(result.Ok());
    EXPECT_EQ(result.Error().kind, c.kind);
    if (!c.message.empty()) {
      EXPECT_EQ(result.Error().message, c.message);
    }
  }
}

TEST(JpegTest, EmptyFileLoadsAndReportsCode42AtTheFirstDrawingOnly) {
  auto graphic = Load({});
  ASSERT_TRUE(graphic);
  EXPECT_EQ(graphic->Width(), 0);
  EXPECT_EQ(graphic->Height(), 0);
  QImage box(4, 4, QImage::Format_RGB32);
  box.fill(0xFF102030);
  const QImage before = box;
  QPainter painter(&box);
  try {
    graphic->Draw(painter, QRect(0, 0, 4, 4), 24);
    ADD_FAILURE() << "the first drawing reported nothing";
  } catch (const EJPEG& error) {
    EXPECT_EQ(error.Message(), Code(42));
  }
  EXPECT_NO_THROW(graphic->Draw(painter, QRect(0, 0, 4, 4), 24));
  EXPECT_NO_THROW(graphic->Draw(painter, QRect(0, 0, 4, 4), 8));
  painter.end();
  EXPECT_EQ(box, before);
}

TEST(JpegTest, FileCutInsideTheScanShowsAsFarAsItGoesWithoutError) {
  const Bytes whole = Compress(Kind::Baseline, 64, 64);
  const std::size_t scan = FindMarker(whole, 0xDA);
  const Bytes cut(whole.begin(), whole.begin() + long(scan + (whole.size() - scan) / 3));
  auto full = Load(whole);
  auto partial = Load(cut);
  ASSERT_TRUE(full && partial);
  QImage shown;
  ASSERT_NO_THROW(shown = Render(*partial));
  const QImage expected = Render(*full);
  EXPECT_EQ(shown.copy(0, 0, 64, 8), expected.copy(0, 0, 64, 8));
  EXPECT_EQ(shown.pixel(10, 63), qRgb(128, 128, 128));  // the library's grey for missing lines
}

// A progressive file whose last scan is repeated far more often than any encoder writes.
Bytes TooManyScans() {
  const Bytes progressive = Compress(Kind::Progressive, 16, 16);
  std::size_t last = 0;
  for (std::size_t at = FindMarker(progressive, 0xDA); at < progressive.size();) {
    last = at;
    const Bytes rest(progressive.begin() + long(at) + 2, progressive.end());
    const std::size_t next = FindMarker(rest, 0xDA);
    at = next == rest.size() ? progressive.size() : at + 2 + next;
  }
  const std::size_t end = progressive.size() - 2;  // the end-of-image marker
  Bytes bytes(progressive.begin(), progressive.begin() + long(end));
  for (int i = 0; i < 150; ++i)
    bytes.insert(bytes.end(), progressive.begin() + long(last), progressive.begin() + long(end));
  bytes.push_back(0xFF);
  bytes.push_back(0xD9);
  return bytes;
}

TEST(JpegTest, DecodeErrorIsReportedOnceAndNothingDecodedShowsNothing) {
  auto graphic = Load(TooManyScans());
  ASSERT_TRUE(graphic);
  QImage box(16, 16, QImage::Format_RGB32);
  box.fill(0xFF00FF00);
  {
    QPainter painter(&box);
    try {
      graphic->Draw(painter, QRect(0, 0, 16, 16), 24);
      ADD_FAILURE() << "the first drawing reported nothing";
    } catch (const EJPEG& error) {
      EXPECT_EQ(error.Message(), Code(JERR_NOTIMPL));
    }
  }
  QImage later;
  ASSERT_NO_THROW(later = Render(*graphic, 24, 0xFF102030));
  // The library reads every scan of a progressive file before its first line, so the error
  // came while it started: nothing was decoded and only the background shows.
  QImage background(later.size(), later.format());
  background.fill(0xFF102030);
  EXPECT_TRUE(later == background) << "something was drawn over the background";
}

// A fuzzer's find: a frame header that claims 2336 x 20738 pixels of four components, all on a
// quantisation table the file never defines. The header reads; the decoder cannot start.
const Bytes kUndefinedTable = {
    0xFF, 0xD8,                          // start of image
    0x00, 0x00, 0xFE, 0xDB,              // stray bytes before the next marker
    0xFF, 0xC9, 0x00, 0x14,              // frame header, arithmetic sequential, 20 bytes
    0x08, 0x51, 0x02, 0x09, 0x20, 0x04,  // 8 bits, height 20738, width 2336, 4 components
    0x01, 0x11, 0x00, 0x02, 0x11, 0x00,  // components 1 and 2: 1 x 1 sampling, table 0
    0x03, 0x11, 0x00, 0x04, 0x11, 0x00,  // components 3 and 4 alike
    0xFF, 0xDA, 0x00, 0x0E, 0x04,        // scan header, 14 bytes, 4 components
    0x01, 0x00, 0x02, 0x00, 0x03, 0x00,  // components 1 to 3, entropy tables 0
    0x04, 0x00, 0x01, 0x01, 0x01,        // component 4; spectral selection, approximation
    0xFF, 0xC9, 0x00, 0x14, 0x08, 0x00,  // scan data
    0x00, 0x00, 0x08, 0x5D, 0xC0, 0x8C,  //
    0xFF, 0xD9,                          // end of image
};

// The bytes the process now holds from the allocator: in its heap and in mapped blocks.
std::int64_t AllocatedBytes() {
  const struct mallinfo2 info = mallinfo2();
  return std::int64_t(info.uordblks) + std::int64_t(info.hblkhd);
}

TEST(JpegTest, FileThatCannotStartDecodingKeepsNothingAndDrawsNothing) {
  ASSERT_EQ(kUndefinedTable.size(), 58u);
  for (int depth : {24, 8}) {
    SCOPED_TRACE(depth);
    auto graphic = Load(kUndefinedTable);
    ASSERT_TRUE(graphic);
    ASSERT_EQ(graphic->Width(), 2336);
    ASSERT_EQ(graphic->Height(), 20738);
    QImage box(64, 64, QImage::Format_RGB32);
    box.fill(0xFF102030);
    const QImage before = box;
    QPainter painter(&box);
    const QRect natural(0, 0, graphic->Width(), graphic->Height());
    const std::int64_t allocated = AllocatedBytes();
    try {
      graphic->Draw(painter, natural, depth);
      ADD_FAILURE() << "the first drawing reported nothing";
    } catch (const EJPEG& error) {
      EXPECT_EQ(error.Message(), Code(52));  // the library's "quantisation table not defined"
    }
    // No bitmap of the header's size (145 MB at three bytes a pixel) was made or kept.
    EXPECT_LT(AllocatedBytes() - allocated, std::int64_t(8) << 20);
    EXPECT_NO_THROW(graphic->Draw(painter, natural, depth));
    painter.end();
    EXPECT_TRUE(box == before) << "something was drawn over the background";
  }
}

TEST(JpegTest, ReducedDisplayDepthQuantisesTo236Colours) {
  for (Kind kind : {Kind::Baseline, Kind::Progressive, Kind::Grey}) {
    SCOPED_TRACE(int(kind));
    auto graphic = Load(Compress(kind, 64, 64));
    ASSERT_TRUE(graphic);
    const QImage reduced = Render(*graphic, 8);
    std::set<QRgb> colours;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) colours.insert(reduced.pixel(x, y));
    EXPECT_LE(colours.size(), 236u);
    EXPECT_GT(colours.size(), 20u);
    EXPECT_LT(MeanDifference(reduced, kind == Kind::Grey), 12.0);
    EXPECT_EQ(Render(*graphic, 8), reduced);
    // The full-colour decode is kept apart from the reduced one.
    EXPECT_LT(MeanDifference(Render(*graphic, 24), kind == Kind::Grey), 3.0);
  }
}

TEST(JpegTest, ReducedDisplayDepthOfCmykUsesThe216ColourPalette) {
  for (Kind kind : {Kind::AdobeCmyk, Kind::PlainCmyk}) {
    SCOPED_TRACE(int(kind));
    auto graphic = Load(Compress(kind, 32, 32));
    ASSERT_TRUE(graphic);
    const QImage reduced = Render(*graphic, 8);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const QRgb pixel = reduced.pixel(x, y);
        for (int channel : {qRed(pixel), qGreen(pixel), qBlue(pixel)})
          ASSERT_EQ(channel % 51, 0) << x << "," << y;
      }
    EXPECT_LT(MeanDifference(reduced), 30.0);
  }
}

TEST(JpegTest, StretchedDrawingRepeatsPixels) {
  auto graphic = Load(Compress(Kind::Baseline, 16, 8));
  ASSERT_TRUE(graphic);
  const QImage natural = Render(*graphic);
  QImage box(32, 32, QImage::Format_RGB32);
  QPainter painter(&box);
  graphic->Draw(painter, QRect(0, 0, 32, 32), 24);
  painter.end();
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) ASSERT_EQ(box.pixel(x, y), natural.pixel(x / 2, y / 4));
}

// ---- public suites ----

TEST(JpegSuiteTest, LibraryTestImageDecodesAsTheReferenceDecoder) {
  const std::filesystem::path dir = SuitesRoot() / "libjpeg-turbo-testimages" / "testimages";
  if (!std::filesystem::exists(dir / "testorig.jpg"))
    GTEST_SKIP() << "libjpeg's test images are not at " << dir;
  auto graphic = Load(ReadFileBytes(dir / "testorig.jpg"));
  ASSERT_TRUE(graphic);
  ASSERT_EQ(graphic->Width(), 227);
  ASSERT_EQ(graphic->Height(), 149);
  const QImage shown = Render(*graphic);

  // The reference decoder's output for default settings, as a PPM, has a published MD5.
  QByteArray ppm("P6\n227 149\n255\n");
  for (int y = 0; y < 149; ++y)
    for (int x = 0; x < 227; ++x) {
      const QRgb pixel = shown.pixel(x, y);
      ppm.append(char(qRed(pixel))).append(char(qGreen(pixel))).append(char(qBlue(pixel)));
    }
  EXPECT_EQ(QCryptographicHash::hash(ppm, QCryptographicHash::Md5).toHex().toStdString(),
            "dea1d7bbc37e39adf628342c86096641");

  // And it stays close to the picture it was compressed from.
  const QImage original(QString::fromStdString((dir / "testorig.ppm").string()));
  ASSERT_EQ(original.size(), shown.size());
  double total = 0;
  for (int y = 0; y < 149; ++y)
    for (int x = 0; x < 227; ++x) {
      const QRgb a = shown.pixel(x, y), b = original.pixel(x, y);
      total += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
               std::abs(qBlue(a) - qBlue(b));
    }
  EXPECT_LT(total / (3.0 * 227 * 149), 6.0);
}

TEST(JpegSuiteTest, AdobeCmykGradientMatchesItsRgbTwin) {
  const std::filesystem::path dir = SuitesRoot() / "made-here";
  if (!std::filesystem::exists(dir / "grad_cmyk.jpg"))
    GTEST_SKIP() << "the made-here suite is not at " << dir;
  auto rgb = Load(ReadFileBytes(dir / "grad.jpg"));
  auto progressive = Load(ReadFileBytes(dir / "grad_prog.jpg"));
  auto cmyk = Load(ReadFileBytes(dir / "grad_cmyk.jpg"));
  ASSERT_TRUE(rgb && progressive && cmyk);
  const QImage reference = Render(*rgb);
  for (TGraphic* other : {progressive.get(), cmyk.get()}) {
    SCOPED_TRACE(other == cmyk.get() ? "CMYK" : "progressive");
    const QImage shown = Render(*other);
    ASSERT_EQ(shown.size(), reference.size());
    double total = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) {
        const QRgb a = shown.pixel(x, y), b = reference.pixel(x, y);
        total += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                 std::abs(qBlue(a) - qBlue(b));
      }
    EXPECT_LT(total / (3.0 * shown.width() * shown.height()), 6.0);
  }
}

}  // namespace
