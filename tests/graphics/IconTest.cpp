#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ReaderTestSupport.h"
#include "graphics/Readers.h"

using namespace test_support;

namespace {

struct Entry {
  std::uint8_t width, height;  // as the directory states them; 0 means 256
  std::uint16_t bitCount;      // as the directory states it
  Bytes image;
};

Bytes MakeIcon(const std::vector<Entry>& entries) {
  Bytes b;
  Put16(b, 0);                              // reserved
  Put16(b, 1);                              // type: icon
  Put16(b, std::uint16_t(entries.size()));  // number of images
  std::uint32_t offset = std::uint32_t(6 + 16 * entries.size());
  for (const Entry& e : entries) {
    b.push_back(e.width);                     // width
    b.push_back(e.height);                    // height
    b.push_back(0);                           // colour count
    b.push_back(0);                           // reserved
    Put16(b, 1);                              // planes
    Put16(b, e.bitCount);                     // bits per pixel
    Put32(b, std::uint32_t(e.image.size()));  // bytes of the image
    Put32(b, offset);                         // offset of the image
    offset += std::uint32_t(e.image.size());
  }
  for (const Entry& e : entries) PutBytes(b, e.image);
  return b;
}

// An icon image: a 40-byte info header (height counting colour rows and mask together), the
// palette, the colour rows and the AND mask, both stored bottom-up.
Bytes MakeDib(int width, int height, int bitCount, const Bytes& palette, const Bytes& colours,
              const Bytes& mask) {
  Bytes b;
  PutInfoHeader(b, {.width = width,
                    .height = height * 2,
                    .bitCount = std::uint16_t(bitCount),
                    .colorsUsed = std::uint32_t(palette.size() / 4),
                    .imageBytes = std::uint32_t(colours.size() + mask.size())});
  PutBytes(b, palette);
  PutBytes(b, colours);
  PutBytes(b, mask);
  return b;
}

// A square image of one colour, so tests can tell which entry was chosen.
Bytes SolidDib(int side, int bitCount, QRgb colour) {
  const std::size_t maskBytes = std::size_t((side + 31) / 32 * 4 * side);
  if (bitCount == 32) {
    Bytes colours;
    for (int i = 0; i < side * side; ++i)
      PutBytes(colours, {std::uint8_t(qBlue(colour)), std::uint8_t(qGreen(colour)),
                         std::uint8_t(qRed(colour)), 255});
    return MakeDib(side, side, 32, {}, colours, Bytes(maskBytes, 0));
  }
  const std::size_t rowBytes = std::size_t((side * bitCount + 31) / 32 * 4);
  return MakeDib(side, side, bitCount, Palette({colour}), Bytes(rowBytes * side, 0),
                 Bytes(maskBytes, 0));
}

Bytes PngBytes(const QImage& image) {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return Bytes(data.begin(), data.end());
}

// 4 bits, 2 x 2: top row green, red; bottom row red, then a pixel the mask makes clear.
Bytes FourBitWithMask() {
  return MakeDib(2, 2, 4, Palette({kRed, kGreen}),
                 {0x01, 0, 0, 0, 0x10, 0, 0, 0},   // colour rows, bottom first
                 {0x40, 0, 0, 0, 0x00, 0, 0, 0});  // mask rows, bottom first
}

}  // namespace

TEST(ReadIcon, DecodesImagesWithTheirTransparency) {
  QImage png(2, 1, QImage::Format_ARGB32);
  png.setPixel(0, 0, kRed);
  png.setPixel(1, 0, kClear);
  struct Case {
    const char* name;
    Bytes image;
    int width, height;
    std::vector<QRgb> pixels;  // top row first, not premultiplied
  };
  const std::vector<Case> cases{
      {"4 bits with AND mask", FourBitWithMask(), 2, 2, {kGreen, kRed, kRed, kClear}},
      {"1 bit with AND mask",
       MakeDib(2, 1, 1, Palette({kBlack, kWhite}), {0x40, 0, 0, 0}, {0x80, 0, 0, 0}),
       2,
       1,
       {kClear, kWhite}},
      {"32 bits, alpha bytes rule and the mask is ignored",
       MakeDib(2, 1, 32, {}, {0, 0, 255, 255, 0, 255, 0, 0}, {0x80, 0, 0, 0}),
       2,
       1,
       {kRed, kClear}},
      {"32 bits, alpha bytes all zero: the mask rules",
       MakeDib(2, 1, 32, {}, {0, 0, 255, 0, 0, 255, 0, 0}, {0x40, 0, 0, 0}),
       2,
       1,
       {kRed, kClear}},
      {"32 bits with alpha, mask left out",
       MakeDib(2, 1, 32, {}, {0, 0, 255, 255, 0, 255, 0, 0}, {}),
       2,
       1,
       {kRed, kClear}},
      {"PNG image", PngBytes(png), 2, 1, {kRed, kClear}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReadResult result = ReadIcon(MakeIcon({{2, 2, 0, c.image}}));
    ASSERT_TRUE(result.Ok()) << result.Error().message;
    TGraphic& icon = *result.Value();
    EXPECT_STREQ(icon.ClassName(), "TIcon");
    ASSERT_EQ(icon.Width(), c.width);
    ASSERT_EQ(icon.Height(), c.height);
    EXPECT_EQ(Pixels(Render(icon)), c.pixels);
  }
}

TEST(ReadIcon, KeepsPartialAlpha) {
  ReadResult result =
      ReadIcon(MakeIcon({{1, 1, 32, MakeDib(1, 1, 32, {}, {200, 100, 50, 128}, {0, 0, 0, 0})}}));
  ASSERT_TRUE(result.Ok());
  const QRgb p = Render(*result.Value()).pixel(0, 0);
  EXPECT_EQ(qAlpha(p), 128);
  EXPECT_NEAR(qRed(p), 50, 1);
  EXPECT_NEAR(qGreen(p), 100, 1);
  EXPECT_NEAR(qBlue(p), 200, 1);
}

TEST(ReadIcon, ChoosesTheEntryClosestTo32ThenTheMostColours) {
  struct Case {
    const char* name;
    std::vector<Entry> entries;
    int side;
    QRgb colour;
  };
  const std::vector<Case> cases{
      {"32 x 32 among 16 and 48",
       {{16, 16, 32, SolidDib(16, 32, kRed)},
        {32, 32, 4, SolidDib(32, 4, kGreen)},
        {48, 48, 32, SolidDib(48, 32, kWhite)}},
       32,
       kGreen},
      {"same size: more colours wins",
       {{32, 32, 4, SolidDib(32, 4, kRed)}, {32, 32, 32, SolidDib(32, 32, kGreen)}},
       32,
       kGreen},
      {"colours read from the image when the directory says 0",
       {{32, 32, 0, SolidDib(32, 8, kRed)}, {32, 32, 0, SolidDib(32, 4, kGreen)}},
       32,
       kRed},
      {"16 and 48 equally far: more colours, then the first",
       {{16, 16, 8, SolidDib(16, 8, kRed)}, {48, 48, 8, SolidDib(48, 8, kGreen)}},
       16,
       kRed},
      {"0 in the directory is 256, far from 32",
       {{0, 0, 32, SolidDib(256, 32, kRed)}, {16, 16, 4, SolidDib(16, 4, kGreen)}},
       16,
       kGreen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReadResult result = ReadIcon(MakeIcon(c.entries));
    ASSERT_TRUE(result.Ok()) << result.Error().message;
    EXPECT_EQ(result.Value()->Width(), c.side);
    EXPECT_EQ(Render(*result.Value()).pixel(c.side / 2, c.side / 2), c.colour);
  }
}

TEST(ReadIcon, AnEntryThatCannotBeDecodedGivesWayToTheNextByTheSameOrder) {
  const Bytes red17 = SolidDib(17, 4, kRed);
  const Bytes green16 = SolidDib(16, 4, kGreen);
  const Bytes broken32 = Cut(SolidDib(32, 32, kRed), 40);  // the header alone
  QImage png(32, 32, QImage::Format_ARGB32);
  png.fill(kRed);
  Bytes brokenPng = PngBytes(png);
  brokenPng.resize(60);
  const Bytes green16Then17 = MakeIcon({{16, 16, 4, green16}, {17, 17, 4, red17}});
  struct Case {
    const char* name;
    Bytes file;
    int side;
    QRgb colour;
  };
  const std::vector<Case> cases{
      {"17 x 17 two bytes short of its mask, an intact 16 x 16 beside it",
       MakeIcon({{17, 17, 4, Cut(red17, red17.size() - 2)}, {16, 16, 4, green16}}), 16, kGreen},
      {"17 x 17 reaching two bytes past the end of the file",
       Cut(green16Then17, green16Then17.size() - 2), 16, kGreen},
      {"32 x 32 broken: 16 and 48 equally far, the one of more colours",
       MakeIcon(
           {{32, 32, 32, broken32}, {16, 16, 4, green16}, {48, 48, 8, SolidDib(48, 8, kWhite)}}),
       48, kWhite},
      {"32 x 32 and 48 x 48 broken: the 16 x 16",
       MakeIcon({{32, 32, 32, broken32},
                 {16, 16, 4, green16},
                 {48, 48, 8, Cut(SolidDib(48, 8, kWhite), 100)}}),
       16, kGreen},
      {"a broken PNG image, a bitmap beside it",
       MakeIcon({{32, 32, 32, brokenPng}, {16, 16, 4, green16}}), 16, kGreen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReadResult result = ReadIcon(c.file);
    if (!result.Ok()) {
      ADD_FAILURE() << result.Error().message;
      continue;
    }
    EXPECT_EQ(result.Value()->Width(), c.side);
    EXPECT_EQ(Render(*result.Value()).pixel(c.side / 2, c.side / 2), c.colour);
  }
}

TEST(ReadIcon, PngImageTakesItsOwnSizeOverTheDirectorys) {
  QImage image(20, 10, QImage::Format_ARGB32);
  image.fill(kRed);
  const Bytes png = PngBytes(image);
  const Bytes one = MakeIcon({{20, 10, 32, png}});
  const std::size_t count = 6 + 8;  // the entry's byte count
  QImage large(64, 64, QImage::Format_ARGB32);
  large.fill(kRed);
  struct Case {
    const char* name;
    Bytes file;
    QSize size;
    QRgb colour;
  };
  const std::vector<Case> cases{
      {"directory says 16 x 16", MakeIcon({{16, 16, 32, png}}), QSize(20, 10), kRed},
      {"byte count past the end of the file", Patched(one, count, std::uint32_t(png.size() + 100)),
       QSize(20, 10), kRed},
      {"byte count short of the PNG's end", Patched(one, count, std::uint32_t(png.size() - 20)),
       QSize(20, 10), kRed},
      // Said to be 32 x 32 but 64 x 64: the 32 x 32 bitmap is the one nearest 32.
      {"the PNG's size decides the choice",
       MakeIcon({{32, 32, 32, PngBytes(large)}, {32, 32, 4, SolidDib(32, 4, kGreen)}}),
       QSize(32, 32), kGreen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReadResult result = ReadIcon(c.file);
    if (!result.Ok()) {
      ADD_FAILURE() << result.Error().message;
      continue;
    }
    EXPECT_EQ(QSize(result.Value()->Width(), result.Value()->Height()), c.size);
    EXPECT_EQ(Render(*result.Value()).pixel(c.size.width() / 2, c.size.height() / 2), c.colour);
  }
}

TEST(ReadIcon, RefusesDamagedFilesWithTheirMessage) {
  const Bytes good = MakeIcon({{2, 2, 4, FourBitWithMask()}});
  const std::size_t image = 6 + 16;  // where the only image starts
  const Bytes two = MakeIcon({{2, 2, 4, FourBitWithMask()}, {2, 2, 4, FourBitWithMask()}});
  QImage bigPng(1, 1, QImage::Format_ARGB32);
  bigPng.fill(kRed);
  Bytes hugePng = PngBytes(bigPng);
  hugePng = Patched(Patched(hugePng, 16, 0xA0860100), 20, 0xA0860100);  // 100000, big-endian
  Bytes brokenPng = PngBytes(bigPng);
  brokenPng.resize(40);
  Bytes brokenHuge = Patched(Patched(brokenPng, 16, 0x00100000), 20, 0x00100000);  // 4096, BE
  QImage tall(1, 9000, QImage::Format_ARGB32);
  tall.fill(kRed);
  const ErrorKind read = ErrorKind::StreamRead;
  const ErrorKind invalid = ErrorKind::InvalidGraphic;
  const std::vector<Refusal> cases{
      {"empty file", {}, read},
      {"cut inside the directory header", Cut(good, 5), read},
      {"reserved word not 0", Patched(good, 0, 1, 2), invalid},
      {"type 2, a cursor", Patched(good, 2, 2, 2), invalid},
      {"no images", Patched(good, 4, 0, 2), invalid},
      {"cut inside the entry table", Cut(two, 6 + 20), read},
      {"image past the end of the file", Patched(good, 6 + 12, 5000), invalid},
      {"image of zero bytes", Patched(good, 6 + 8, 0), invalid},
      {"image cut short", Cut(good, good.size() - 1), invalid},
      {"unknown info header size", Patched(good, image, 12), invalid},
      {"3 bits per pixel", Patched(good, image + 14, 3, 2), invalid},
      {"run-length compression", Patched(good, image + 16, 2), invalid},
      {"zero width", Patched(good, image + 4, 0), invalid},
      {"4-bit image without its mask", MakeIcon({{2, 2, 4, Cut(FourBitWithMask(), 56)}}), invalid},
      {"broken PNG", MakeIcon({{1, 1, 32, brokenPng}}), invalid},
      {"100000 x 100000 bitmap image", Patched(Patched(good, image + 4, 100000), image + 8, 200000),
       ErrorKind::OutOfMemory},
      {"100000 x 100000 PNG image", MakeIcon({{1, 1, 32, hugePng}}), ErrorKind::OutOfMemory},
      {"no entry decodes", MakeIcon({{2, 2, 4, Cut(FourBitWithMask(), 56)}, {1, 1, 32, brokenPng}}),
       invalid},
      // The error told is the one of the entry preferred.
      // Four images said to be 4096 x 4096 fill the pixel budget; the fifth and the good
      // 1 x 9000 after it are not tried.
      {"broken images up to the pixel budget before a good one",
       MakeIcon({{0, 0, 32, brokenHuge},
                 {0, 0, 32, brokenHuge},
                 {0, 0, 32, brokenHuge},
                 {0, 0, 32, brokenHuge},
                 {0, 0, 32, brokenHuge},
                 {0, 0, 32, PngBytes(tall)}}),
       invalid},
      {"the preferred entry too large, the other cut short",
       MakeIcon({{32, 32, 4, Patched(Patched(FourBitWithMask(), 4, 100000), 8, 200000)},
                 {2, 2, 4, Cut(FourBitWithMask(), 56)}}),
       ErrorKind::OutOfMemory},
  };
  ExpectRefusals(ReadIcon, cases, "Icon image is not valid");
}

TEST(ReadIcon, IsDrawnAtItsOwnSizeAtTheCorner) {
  ReadResult result = ReadIcon(MakeIcon({{2, 2, 4, FourBitWithMask()}}));
  ASSERT_TRUE(result.Ok());
  EXPECT_FALSE(result.Value()->Stretchable());
  QImage canvas(4, 4, QImage::Format_ARGB32);
  canvas.fill(kBlack);
  {
    QPainter painter(&canvas);
    result.Value()->Draw(painter, QRect(1, 1, 3, 3), 32);
  }
  EXPECT_EQ(Pixels(canvas), std::vector<QRgb>({kBlack, kBlack, kBlack, kBlack,  //
                                               kBlack, kGreen, kRed, kBlack,    //
                                               kBlack, kRed, kBlack, kBlack,    // clear: beneath
                                               kBlack, kBlack, kBlack, kBlack}));
}

TEST(IconSuite, MadeHereFiles) {
  const std::filesystem::path suite = SuiteDir("made-here/ico");
  if (suite.empty()) GTEST_SKIP() << "made-here/ico not found beside the project";
  ReadResult three = ReadIcon(ReadFileBytes(suite / "three.ico"));
  ASSERT_TRUE(three.Ok()) << three.Error().message;
  const QImage expected = ReadRgba(suite / "three_32.rgba");
  ASSERT_FALSE(expected.isNull());
  EXPECT_EQ(CountDifferences(Render(*three.Value()), expected, 0, true), 0);

  ReadResult rose = ReadIcon(ReadFileBytes(suite / "im_rose.ico"));
  ASSERT_TRUE(rose.Ok()) << rose.Error().message;
  EXPECT_EQ(QSize(rose.Value()->Width(), rose.Value()->Height()), QSize(70, 46));

  for (const char* refused : {"truncated.ico", "not_ico.ico"}) {
    ReadResult result = ReadIcon(ReadFileBytes(suite / refused));
    ASSERT_FALSE(result.Ok()) << refused;
    EXPECT_EQ(result.Error().message, "Icon image is not valid") << refused;
  }
}

TEST(IconSuite, PillowIcons) {
  const std::filesystem::path suite = SuiteDir("pillow-images/Tests/images");
  if (suite.empty()) GTEST_SKIP() << "pillow-images not found beside the project";
  struct Case {
    const char* file;
    std::optional<QSize> size;  // nothing: refused as out of memory
  };
  for (const Case& c : std::vector<Case>{
           {"hopper.ico", QSize(16, 16)},
           {"hopper_256x256.ico", QSize(256, 256)},
           {"hopper_unexpected.ico", QSize(16, 16)},  // the image's own size, not the entry's
           {"hopper_draw.ico", QSize(16, 16)},
           {"black_and_white.ico", QSize(16, 16)},
           {"pillow.ico", QSize(32, 32)},
           {"python.ico", QSize(32, 32)},
           {"decompression_bomb.ico", std::nullopt},
       }) {
    SCOPED_TRACE(c.file);
    ReadResult result = ReadIcon(ReadFileBytes(suite / c.file));
    if (!c.size) {
      ASSERT_FALSE(result.Ok());
      EXPECT_EQ(int(result.Error().kind), int(ErrorKind::OutOfMemory));
      continue;
    }
    ASSERT_TRUE(result.Ok()) << result.Error().message;
    EXPECT_EQ(QSize(result.Value()->Width(), result.Value()->Height()), *c.size);
  }

  ReadResult mask = ReadIcon(ReadFileBytes(suite / "hopper_mask.ico"));
  ASSERT_TRUE(mask.Ok()) << mask.Error().message;
  const QImage expected(QString::fromStdString((suite / "hopper_mask.png").string()));
  ASSERT_FALSE(expected.isNull());
  EXPECT_EQ(CountDifferences(Render(*mask.Value()), expected, 0, true), 0);
}
