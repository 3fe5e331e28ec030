// The metafile reader (Metafile.cpp): what it refuses and accepts, and the natural size it gives
// a picture.
#include <gtest/gtest.h>

#include "MetafileFixtures.h"

namespace metafile_test {
namespace {

[[maybe_unused]] ::testing::Environment* const kGuiApplication =
    ::testing::AddGlobalTestEnvironment(new GuiApplication);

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

}  // namespace
}  // namespace metafile_test
