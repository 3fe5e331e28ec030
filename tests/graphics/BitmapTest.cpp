#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ReaderTestSupport.h"
#include "graphics/Readers.h"

using namespace test_support;

namespace {

// A Windows bitmap with a 40-byte info header; `extra` (colour masks or palette) lies between
// the header and the pixel data.
Bytes MakeBitmap(InfoHeader info, const Bytes& extra, const Bytes& pixels) {
  info.imageBytes = std::uint32_t(pixels.size());
  info.pixelsPerMetre = 2835;
  return BitmapFile(info, extra, pixels);
}

Bytes Masks(std::initializer_list<std::uint32_t> masks) {
  Bytes b;
  for (std::uint32_t m : masks) Put32(b, m);
  return b;
}

// An OS/2 1.x bitmap: 12-byte core header and a palette of 3-byte entries.
Bytes MakeCoreBitmap() {
  Bytes b{'B', 'M'};                    // signature
  Put32(b, 14 + 12 + 6 + 4);            // file size
  Put32(b, 0);                          // reserved
  Put32(b, 14 + 12 + 6);                // offset of the pixels
  Put32(b, 12);                         // core header size
  Put16(b, 2);                          // width
  Put16(b, 1);                          // height
  Put16(b, 1);                          // planes
  Put16(b, 8);                          // bits per pixel
  PutBytes(b, {0, 0, 255, 255, 0, 0});  // palette, blue-green-red: red, blue
  PutBytes(b, {1, 0, 0, 0});            // one row: blue, red, padding
  return b;
}

std::string Hex(const std::vector<QRgb>& pixels) {
  std::string text;
  char buffer[12];
  for (QRgb p : pixels) {
    std::snprintf(buffer, sizeof buffer, "%08X ", p);
    text += buffer;
  }
  return text;
}

}  // namespace

TEST(ReadBitmap, DecodesEachPixelLayout) {
  struct Case {
    const char* name;
    Bytes file;
    int width, height;
    std::vector<QRgb> pixels;  // top row first
  };
  const std::vector<Case> cases{
      {"1 bpp, rows bottom-up",
       MakeBitmap({3, 2, 1, 1}, Palette({kBlack, kWhite}), {0xA0, 0, 0, 0, 0x40, 0, 0, 0}),
       3,
       2,
       {kBlack, kWhite, kBlack, kWhite, kBlack, kWhite}},
      {"4 bpp, high nibble first",
       MakeBitmap({3, 1, 1, 4, 0, 3}, Palette({kRed, kGreen, kBlue}), {0x01, 0x20, 0, 0}),
       3,
       1,
       {kRed, kGreen, kBlue}},
      {"8 bpp, index past the palette is black",
       MakeBitmap({2, 2, 1, 8, 0, 2}, Palette({kRed, kGreen}), {0, 1, 0, 0, 5, 0, 0, 0}),
       2,
       2,
       {kBlack, kRed, kRed, kGreen}},
      {"8 bpp top-down",
       MakeBitmap({1, -2, 1, 8, 0, 2}, Palette({kRed, kGreen}), {1, 0, 0, 0, 0, 0, 0, 0}),
       1,
       2,
       {kGreen, kRed}},
      {"24 bpp, blue-green-red with row padding",
       MakeBitmap({2, 1, 1, 24}, {}, {0x30, 0x20, 0x10, 0xFF, 0, 0, 0, 0}),
       2,
       1,
       {qRgb(0x10, 0x20, 0x30), kBlue}},
      {"32 bpp, fourth byte ignored: drawn opaque",
       MakeBitmap({1, 1, 1, 32}, {}, {0x30, 0x20, 0x10, 0x00}),
       1,
       1,
       {qRgb(0x10, 0x20, 0x30)}},
      {"16 bpp default 5-5-5, full scale is 255",
       MakeBitmap({2, 1, 1, 16}, {}, {0xFF, 0x7F, 0x00, 0x7C}),
       2,
       1,
       {kWhite, kRed}},
      {"16 bpp bitfields 5-6-5",
       MakeBitmap({2, 1, 1, 16, 3}, Masks({0xF800, 0x07E0, 0x001F}), {0xE0, 0x07, 0x1F, 0x00}),
       2,
       1,
       {kGreen, kBlue}},
      {"32 bpp bitfields in unusual order",
       MakeBitmap({1, 1, 1, 32, 3}, Masks({0x000000FF, 0x0000FF00, 0x00FF0000}),
                  {0x10, 0x20, 0x30, 0x00}),
       1,
       1,
       {qRgb(0x10, 0x20, 0x30)}},
      {"RLE8: runs, delta, literal, run cut at the row's end",
       MakeBitmap({4, 2, 1, 8, 1, 3}, Palette({kRed, kGreen, kBlue}),
                  {2, 1,              // two greens
                   0, 2, 1, 0,        // delta: one right, none up (skipped pixel stays black)
                   1, 2,              // one blue
                   0, 0,              // end of row
                   0, 3, 0, 1, 2, 0,  // three literal indexes, padded to even
                   6, 0,              // six reds, only one fits
                   0, 1}),            // end of bitmap
       4,
       2,
       {kRed, kGreen, kBlue, kRed, kGreen, kGreen, kBlack, kBlue}},
      {"RLE4: alternating nibbles",
       MakeBitmap({3, 1, 1, 4, 2, 2}, Palette({kRed, kGreen}), {3, 0x01, 0, 1}),
       3,
       1,
       {kRed, kGreen, kRed}},
      {"RLE8 stream without end code: the rest stays black",
       MakeBitmap({2, 2, 1, 8, 1, 1}, Palette({kRed}), {2, 0}),
       2,
       2,
       {kBlack, kBlack, kRed, kRed}},
      {"OS/2 core header, 3-byte palette", MakeCoreBitmap(), 2, 1, {kBlue, kRed}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReadResult result = ReadBitmap(c.file);
    ASSERT_TRUE(result.Ok()) << result.Error().message;
    TGraphic& bitmap = *result.Value();
    EXPECT_STREQ(bitmap.ClassName(), "TBitmap");
    ASSERT_EQ(bitmap.Width(), c.width);
    ASSERT_EQ(bitmap.Height(), c.height);
    EXPECT_EQ(Hex(Pixels(Render(bitmap))), Hex(c.pixels));
  }
}

TEST(ReadBitmap, RefusesDamagedFilesWithTheirMessage) {
  const Bytes good = MakeBitmap({2, 2, 1, 24}, {}, Bytes(16, 0));
  const Bytes rle = MakeBitmap({2, -2, 1, 8, 1, 1}, Palette({kRed}), {0, 1});
  const Bytes holey = MakeBitmap({1, 1, 1, 16, 3}, Masks({0xF00F, 0x07E0, 0x0010}), {0, 0, 0, 0});
  const Bytes pal2 = MakeBitmap({1, 1, 1, 8, 0, 2}, Palette({kRed, kGreen}), {0, 0, 0, 0});
  const Bytes fullPalette = MakeBitmap({1, 1, 1, 8}, Bytes(1024, 0), {0, 0, 0, 0});
  const ErrorKind read = ErrorKind::StreamRead;
  const ErrorKind invalid = ErrorKind::InvalidGraphic;
  const ErrorKind memory = ErrorKind::OutOfMemory;
  const std::vector<Refusal> cases{
      {"empty file", {}, read},
      {"cut inside the file header", Cut(good, 10), read},
      {"no BM signature", Patched(good, 0, 'X', 1), invalid},
      {"cut inside the header-size field", Cut(good, 16), read},
      {"cut inside the info header", Cut(good, 40), read},
      {"unknown header size", Patched(good, 14, 66), invalid},
      {"zero width", Patched(good, 18, 0), invalid},
      {"negative width", Patched(good, 18, std::uint32_t(-2)), invalid},
      {"zero height", Patched(good, 22, 0), invalid},
      {"two planes", Patched(good, 26, 2, 2), invalid},
      {"2 bits per pixel", Patched(good, 28, 2, 2), invalid},
      {"30000 bits per pixel", Patched(good, 28, 30000, 2), invalid},
      {"RLE8 on a 24-bit bitmap", Patched(good, 30, 1), invalid},
      {"RLE stored top-down", rle, invalid},
      {"embedded JPEG compression", Patched(good, 30, 4), invalid},
      {"bitfields on a 24-bit bitmap", Patched(good, 30, 3), invalid},
      {"colour mask with a gap", holey, invalid},
      {"absurd colour count", Patched(pal2, 46, 0x12345678), invalid},
      {"pixel offset inside the header", Patched(good, 10, 20), invalid},
      {"cut inside a short palette", Cut(pal2, 58), read},
      {"cut inside a full palette", Cut(fullPalette, 600), read},
      {"pixel data one byte short", Cut(good, good.size() - 1), read},
      {"pixel offset past the end", Patched(good, 10, 5000), read},
      {"100000 x 100000", Patched(Patched(good, 18, 100000), 22, 100000), memory},
      {"height of -2^31", Patched(good, 22, 0x80000000u), memory},
  };
  ExpectRefusals(ReadBitmap, cases, "Bitmap image is not valid");
}

TEST(ReadBitmap, StretchesByRepeatingPixels) {
  ReadResult result = ReadBitmap(MakeBitmap({2, 1, 1, 24}, {}, {0, 0, 255, 255, 0, 0, 0, 0}));
  ASSERT_TRUE(result.Ok());
  EXPECT_TRUE(result.Value()->Stretchable());
  QImage canvas(4, 2, QImage::Format_ARGB32);
  canvas.fill(Qt::transparent);
  {
    QPainter painter(&canvas);
    result.Value()->Draw(painter, QRect(0, 0, 4, 2), 32);
  }
  EXPECT_EQ(Hex(Pixels(canvas)), Hex({kRed, kRed, kBlue, kBlue, kRed, kRed, kBlue, kBlue}));
}

namespace {

// bmpsuite's reference rendering of a good file, where it is not the file's own name.
std::string ReferenceFor(const std::string& stem) {
  static const std::map<std::string, std::string> shared{
      {"pal1wb", "pal1"},
      {"pal4rle", "pal4"},
      {"pal8-0", "pal8"},
      {"pal8rle", "pal8"},
      {"pal8topdown", "pal8"},
      {"pal8os2", "pal8"},
      {"pal8v4", "pal8"},
      {"pal8v5", "pal8"},
      {"rgb16bfdef", "rgb16"},
      {"rgb16-565pal", "rgb16-565"},
      {"rgb24pal", "rgb24"},
      {"rgb32", "rgb24"},
      {"rgb32bf", "rgb24"},
      {"rgb32bfdef", "rgb24"},
      // The picture is shown as stored, not stretched to square pixels.
      {"pal8nonsquare", "pal8nonsquare-e"},
  };
  auto found = shared.find(stem);
  return found == shared.end() ? stem : found->second;
}

}  // namespace

TEST(BitmapSuite, GoodFilesMatchTheReferenceRenderings) {
  const std::filesystem::path suite = SuiteDir("bmpsuite");
  if (suite.empty()) GTEST_SKIP() << "bmpsuite not found beside the project (../shared/suites)";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(suite / "g")) {
    const std::string stem = entry.path().stem().string();
    SCOPED_TRACE(stem);
    ++files;
    ReadResult result = ReadBitmap(ReadFileBytes(entry.path()));
    ASSERT_TRUE(result.Ok()) << result.Error().message;
    const QImage reference(
        QString::fromStdString((suite / "html" / (ReferenceFor(stem) + ".png")).string()));
    ASSERT_FALSE(reference.isNull());
    EXPECT_EQ(CountDifferences(Render(*result.Value()), reference, 0, false), 0);
  }
  EXPECT_GT(files, 0);
}

TEST(BitmapSuite, QuestionableAndBadFilesAreShownOrRefusedAsChosen) {
  const std::filesystem::path suite = SuiteDir("bmpsuite");
  if (suite.empty()) GTEST_SKIP() << "bmpsuite not found beside the project (../shared/suites)";
  // Shown files name the reference they must match ("" where they are shown with no
  // reference to hold them to: alpha drawn opaque, undefined RLE pixels black, a colour
  // profile not applied, indexes past a palette black).
  struct Case {
    const char* file;
    std::optional<ErrorKind> error;
    const char* reference = "";
  };
  const ErrorKind read = ErrorKind::StreamRead;
  const ErrorKind invalid = ErrorKind::InvalidGraphic;
  const std::vector<Case> cases{
      {"b/badbitcount.bmp", invalid},
      {"b/badbitssize.bmp", {}, "pal1"},
      {"b/baddens1.bmp", {}, "pal1"},
      {"b/baddens2.bmp", {}, "pal1"},
      {"b/badfilesize.bmp", {}, "pal1"},
      {"b/badheadersize.bmp", invalid},
      {"b/badpalettesize.bmp", invalid},
      {"b/badplanes.bmp", invalid},
      {"b/badrle.bmp", {}},
      {"b/badrlebis.bmp", {}},
      {"b/badrleter.bmp", {}},
      {"b/badrle4.bmp", {}},
      {"b/badrle4bis.bmp", {}},
      {"b/badrle4ter.bmp", {}},
      {"b/badwidth.bmp", invalid},
      {"b/pal8badindex.bmp", {}},
      {"b/reallybig.bmp", ErrorKind::OutOfMemory},
      {"b/rgb16-880.bmp", {}, "rgb16-880"},
      {"b/rletopdown.bmp", invalid},
      {"b/shortfile.bmp", read},
      {"q/pal1p1.bmp", {}, "pal1p1"},
      {"q/pal2.bmp", invalid},
      {"q/pal2color.bmp", invalid},
      {"q/pal1huffmsb.bmp", invalid},
      {"q/pal4rletrns.bmp", {}, "pal4rletrns-b"},
      {"q/pal8rletrns.bmp", {}, "pal8rletrns-b"},
      {"q/pal4rlecut.bmp", {}, "pal4rlecut-b"},
      {"q/pal8rlecut.bmp", {}, "pal8rlecut-b"},
      {"q/pal8offs.bmp", {}, "pal8"},
      {"q/pal8oversizepal.bmp", {}, "pal8"},
      {"q/pal8os2-sz.bmp", {}, "pal8"},
      {"q/pal8os2-hs.bmp", {}, "pal8"},
      {"q/pal8os2sp.bmp", {}, "pal8"},
      {"q/pal8os2v2.bmp", {}, "pal8"},
      {"q/pal8os2v2-16.bmp", {}, "pal8"},
      {"q/pal8os2v2-sz.bmp", {}, "pal8"},
      {"q/pal8os2v2-40sz.bmp", {}, "pal8"},
      {"q/rgb24rle24.bmp", invalid},
      {"q/rgb16-231.bmp", {}, "rgb16-231"},
      {"q/rgb16-3103.bmp", {}, "rgb16-3103"},
      {"q/rgb16faketrns.bmp", {}, "rgb16"},
      {"q/rgba16-4444.bmp", {}},
      {"q/rgba16-5551.bmp", {}},
      {"q/rgba16-1924.bmp", {}},
      {"q/rgb24largepal.bmp", {}, "rgb24"},
      {"q/rgb24prof.bmp", {}, "rgb24"},
      {"q/rgb24prof2.bmp", {}},
      {"q/rgb24lprof.bmp", {}, "rgb24"},
      {"q/rgb24jpeg.bmp", invalid},
      {"q/rgb24png.bmp", invalid},
      {"q/rgb32h52.bmp", {}, "rgb24"},
      {"q/rgb32-xbgr.bmp", {}, "rgb24"},
      {"q/rgb32fakealpha.bmp", {}, "rgb24"},
      {"q/rgb32-111110.bmp", {}, "rgb24"},
      {"q/rgb32-7187.bmp", {}, "rgb32-7187"},
      {"q/rgba32-1.bmp", {}},
      {"q/rgba32-2.bmp", {}},
      {"q/rgba32-1010102.bmp", {}},
      {"q/rgba32-81284.bmp", {}},
      {"q/rgba32-61754.bmp", {}},
      {"q/rgba32abf.bmp", {}},
      {"q/rgba32h56.bmp", {}},
      {"q/rgba64.bmp", invalid},
      {"x/ba-bm.bmp", invalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ReadResult result = ReadBitmap(ReadFileBytes(suite / c.file));
    if (c.error) {
      ASSERT_FALSE(result.Ok());
      EXPECT_EQ(int(result.Error().kind), int(*c.error)) << result.Error().message;
      continue;
    }
    ASSERT_TRUE(result.Ok()) << result.Error().message;
    const QImage drawn = Render(*result.Value());
    EXPECT_EQ(drawn.size(), QSize(127, 64));
    for (QRgb p : Pixels(drawn)) ASSERT_EQ(qAlpha(p), 255) << "a bitmap is drawn opaque";
    if (*c.reference == 0) continue;
    const QImage reference(
        QString::fromStdString((suite / "html" / (std::string(c.reference) + ".png")).string()));
    // One step of tolerance: channels wider than 8 bits (11-11-10) round differently.
    EXPECT_EQ(CountDifferences(drawn, reference, 1, false), 0);
  }
}

TEST(BitmapSuite, MadeHereFilesMatchTheirExpectedPixels) {
  const std::filesystem::path suite = SuiteDir("made-here/bmp");
  if (suite.empty()) GTEST_SKIP() << "made-here/bmp not found beside the project";
  int compared = 0;
  for (const auto& entry : std::filesystem::directory_iterator(suite)) {
    if (entry.path().extension() != ".rgba") continue;
    const std::filesystem::path bmp = std::filesystem::path(entry.path()).replace_extension(".bmp");
    SCOPED_TRACE(bmp.filename().string());
    ReadResult result = ReadBitmap(ReadFileBytes(bmp));
    ASSERT_TRUE(result.Ok()) << result.Error().message;
    const QImage expected = ReadRgba(entry.path());
    ASSERT_FALSE(expected.isNull());
    // Colours only: an alpha channel (v4_argb32) is not applied, a bitmap is drawn opaque.
    EXPECT_EQ(CountDifferences(Render(*result.Value()), expected, 0, false), 0);
    ++compared;
  }
  EXPECT_GT(compared, 0);

  struct Refused {
    const char* file;
    ErrorKind kind;
  };
  for (const Refused& c : std::vector<Refused>{
           {"header_only_20b.bmp", ErrorKind::StreamRead},
           {"rgb24_truncated_half.bmp", ErrorKind::StreamRead},
           {"big_6000x6000_truncated.bmp", ErrorKind::StreamRead},
           {"huge_100000x100000.bmp", ErrorKind::OutOfMemory},
           {"zero_width.bmp", ErrorKind::InvalidGraphic},
       }) {
    SCOPED_TRACE(c.file);
    ReadResult result = ReadBitmap(ReadFileBytes(suite / c.file));
    ASSERT_FALSE(result.Ok());
    EXPECT_EQ(int(result.Error().kind), int(c.kind)) << result.Error().message;
  }
}
