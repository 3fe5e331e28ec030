// Every picture kind cut short at every byte offset: each cut file is either refused with one
// of the messages its reader is allowed to give, or loaded and then drawn the ways the picture
// box draws it (natural size and stretched, on 32- and 8-bit displays, an animation stepped
// through one pass) without any error other than the program's own error classes.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <jpeglib.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "JpegFixture.h"
#include "ReaderTestSupport.h"
#include "core/Errors.h"
#include "graphics/Readers.h"

using namespace test_support;

namespace {

[[maybe_unused]] ::testing::Environment* const kGuiApplication =
    ::testing::AddGlobalTestEnvironment(new GuiApplication);

// ---- what each kind may answer ------------------------------------------------------------

enum class Kind { Jpeg, Gif, Bitmap, Icon, Metafile };

struct Allowed {
  std::string className;  // the error class the holder reports the refusal with
  std::regex message;
};

struct KindRules {
  Reader read;
  std::vector<Allowed> loadErrors;
  std::vector<Allowed> drawErrors;  // errors a first drawing may throw
};

const std::string kOutOfMemory = "Out of memory.*";

const KindRules& Rules(Kind kind) {
  static const KindRules jpeg{
      ReadJpeg,
      {{"EJPEG", std::regex("JPEG error #[0-9]+")}, {"EOutOfMemory", std::regex(kOutOfMemory)}},
      {{"EJPEG", std::regex("JPEG error #[0-9]+")}, {"EOutOfMemory", std::regex(kOutOfMemory)}}};
  static const KindRules gif{
      ReadGif,
      {{"GIFException",
        std::regex("Premature end of data|Invalid GIF signature|Unknown GIF block type|"
                   "GIF image has no colour table|GIF image data is larger than the image|"
                   "Corrupt GIF image data|Unsupported GIF image data|"
                   "GIF image could not be read \\(code -?[0-9]+\\)")},
       {"EOutOfMemory", std::regex(kOutOfMemory)}},
      {{"EOutOfMemory", std::regex(kOutOfMemory)}}};
  static const KindRules bitmap{ReadBitmap,
                                {{"EReadError", std::regex("Stream read error")},
                                 {"EInvalidGraphic", std::regex("Bitmap image is not valid")},
                                 {"EOutOfMemory", std::regex(kOutOfMemory)}},
                                {{"EOutOfMemory", std::regex(kOutOfMemory)}}};
  static const KindRules icon{ReadIcon,
                              {{"EReadError", std::regex("Stream read error")},
                               {"EInvalidGraphic", std::regex("Icon image is not valid")},
                               {"EOutOfMemory", std::regex(kOutOfMemory)}},
                              {{"EOutOfMemory", std::regex(kOutOfMemory)}}};
  static const KindRules metafile{ReadMetafile,
                                  {{"EInvalidGraphic", std::regex("Metafile is not valid")}},
                                  {{"EOutOfMemory", std::regex(kOutOfMemory)}}};
  switch (kind) {
    case Kind::Jpeg:
      return jpeg;
    case Kind::Gif:
      return gif;
    case Kind::Bitmap:
      return bitmap;
    case Kind::Icon:
      return icon;
    case Kind::Metafile:
      break;
  }
  return metafile;
}

bool IsAllowed(const std::vector<Allowed>& allowed, const Exception& error) {
  return std::any_of(allowed.begin(), allowed.end(), [&](const Allowed& a) {
    return a.className == error.ClassName() && std::regex_match(error.Message(), a.message);
  });
}

// ---- fixtures made here -------------------------------------------------------------------

Bytes Compress(bool progressive, int width, int height) {
  JpegOptions options;
  options.width = width;
  options.height = height;
  options.progressive = progressive;
  options.quality = 85;
  return CompressJpeg(options, [](int x, int y, JSAMPLE* out) {
    // A gradient with a checker over it, so every scan carries real coefficients.
    const int checker = ((x / 4 + y / 4) % 2) * 60;
    out[0] = JSAMPLE((x * 5 + checker) % 256);
    out[1] = JSAMPLE((y * 6) % 256);
    out[2] = JSAMPLE((x * y + checker) % 256);
  });
}

int WriteGifBytes(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

struct GifFrame {
  int left, top, width, height;
  int delay;        // hundredths
  int disposal;     // 0-3
  int transparent;  // -1: none
  bool interlaced;
};

// A GIF written with giflib's encoder; with several frames it carries a loop block (endless).
Bytes MakeGif(int width, int height, const std::vector<GifFrame>& frames) {
  Bytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, WriteGifBytes, &error);
  EGifSetGifVersion(gif, true);
  ColorMapObject* map = GifMakeMapObject(8, nullptr);
  for (int i = 0; i < 8; ++i)
    map->Colors[i] = {GifByteType(i * 36), GifByteType(255 - i * 30), GifByteType(i * 17)};
  EGifPutScreenDesc(gif, width, height, 3, 0, map);
  GifFreeMapObject(map);
  if (frames.size() > 1) {
    EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
    EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0");
    const GifByteType loop[3] = {1, 0, 0};
    EGifPutExtensionBlock(gif, 3, loop);
    EGifPutExtensionTrailer(gif);
  }
  for (std::size_t n = 0; n < frames.size(); ++n) {
    const GifFrame& f = frames[n];
    const GifByteType control[4] = {GifByteType((f.disposal << 2) | (f.transparent >= 0 ? 1 : 0)),
                                    GifByteType(f.delay), GifByteType(f.delay >> 8),
                                    GifByteType(std::max(f.transparent, 0))};
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
    EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlaced, nullptr);
    // giflib takes the rows in the order they are stored, interlaced or not.
    for (int y = 0; y < f.height; ++y) {
      std::vector<GifPixelType> line(std::size_t(f.width));
      for (int x = 0; x < f.width; ++x) line[std::size_t(x)] = GifPixelType((x + y + n) % 8);
      EGifPutLine(gif, line.data(), f.width);
    }
  }
  EGifCloseFile(gif, &error);
  return out;
}

// A bitmap with a 40-byte info header, the palette and the pixel data.
Bytes MakeBitmap(int width, int height, int bitCount, int compression, const Bytes& palette,
                 const Bytes& pixels) {
  return BitmapFile({.width = width,
                     .height = height,
                     .bitCount = std::uint16_t(bitCount),
                     .compression = std::uint32_t(compression),
                     .colorsUsed = std::uint32_t(palette.size() / 4),
                     .imageBytes = std::uint32_t(pixels.size()),
                     .pixelsPerMetre = 2835},
                    palette, pixels);
}

Bytes GreyPalette(int entries) {
  Bytes b;
  for (int i = 0; i < entries; ++i) {
    const auto v = std::uint8_t(i * 255 / std::max(1, entries - 1));
    PutBytes(b, {v, std::uint8_t(255 - v), v, 0});
  }
  return b;
}

// Rows of `bytesPerPixel` bytes a pixel, each padded to four bytes.
Bytes Rows(int width, int height, int bytesPerPixel) {
  Bytes b;
  const int stride = (width * bytesPerPixel + 3) / 4 * 4;
  for (int y = 0; y < height; ++y)
    for (int i = 0; i < stride; ++i)
      b.push_back(i < width * bytesPerPixel ? std::uint8_t((i * 7 + y * 13) % 16) : 0);
  return b;
}

// 8 x 4 in run-length coding: runs, an absolute stretch, a delta jump, ends of line and bitmap.
Bytes Rle8Pixels() {
  return {8, 1, 0, 0,                    // row 0: a run of eight, end of line
          0, 5, 2, 3, 4, 5, 6, 0, 3, 7,  // row 1: five absolute (padded), a run of three
          0, 0,                          // end of line
          2, 1, 0, 2, 3, 0, 3, 2, 0, 0,  // row 2: a run, a jump 3 right, a run, end of line
          4, 3, 0, 1};                   // row 3: a run, end of bitmap
}

// An icon image: info header (height of colour rows and mask together), palette, colours, mask.
Bytes IconDib(int side, int bitCount) {
  const int paletteEntries = bitCount <= 8 ? 1 << bitCount : 0;
  const int colourStride = (side * bitCount + 31) / 32 * 4;
  const int maskStride = (side + 31) / 32 * 4;
  Bytes b;
  PutInfoHeader(b, {.width = side,
                    .height = side * 2,
                    .bitCount = std::uint16_t(bitCount),
                    .colorsUsed = std::uint32_t(paletteEntries),
                    .imageBytes = std::uint32_t((colourStride + maskStride) * side)});
  PutBytes(b, GreyPalette(paletteEntries));
  for (int i = 0; i < colourStride * side; ++i) b.push_back(std::uint8_t(i * 37 % 251));
  for (int y = 0; y < side; ++y)
    for (int i = 0; i < maskStride; ++i) b.push_back(y % 3 == 0 ? 0xF0 : 0x00);
  return b;
}

Bytes MakeIcon(const std::vector<std::pair<int, Bytes>>& entries) {
  Bytes b;
  Put16(b, 0);  // reserved
  Put16(b, 1);  // icon
  Put16(b, std::uint16_t(entries.size()));
  std::uint32_t offset = std::uint32_t(6 + 16 * entries.size());
  for (const auto& [side, image] : entries) {
    PutBytes(b, {std::uint8_t(side), std::uint8_t(side), 0, 0});
    Put16(b, 1);   // planes
    Put16(b, 32);  // bits per pixel as the directory states it
    Put32(b, std::uint32_t(image.size()));
    Put32(b, offset);
    offset += std::uint32_t(image.size());
  }
  for (const auto& entry : entries) PutBytes(b, entry.second);
  return b;
}

// One WMF record: size in words, function, 16-bit parameters.
Bytes WmfRecord(std::uint16_t function, std::initializer_list<int> params, const Bytes& tail = {}) {
  Bytes b;
  Put32(b, std::uint32_t(3 + params.size() + tail.size() / 2));
  Put16(b, function);
  for (int p : params) Put16(b, std::uint16_t(p));
  PutBytes(b, tail);
  return b;
}

// A placeable WMF: a red brush and a pen, a rectangle, an ellipse, a line and a text.
Bytes MakeWmf() {
  Bytes body;
  for (const Bytes& r : {
           WmfRecord(0x02FC, {0, 0x00FF, 0x0000, 0}),     // brush: solid red
           WmfRecord(0x02FA, {0, 3, 0, 0xFF00, 0x0000}),  // pen: solid, 3 wide, green
           WmfRecord(0x012D, {0}),                        // select brush
           WmfRecord(0x012D, {1}),                        // select pen
           WmfRecord(0x041B, {900, 900, 500, 500}),       // rectangle
           WmfRecord(0x0418, {400, 800, 100, 200}),       // ellipse
           WmfRecord(0x0214, {100, 100}),                 // move to
           WmfRecord(0x0213, {900, 50}),                  // line to
           WmfRecord(0x0521, {4, 'T' | 'e' << 8, 'x' | 't' << 8, 600, 50}),  // text out
           WmfRecord(0x0000, {}),                                            // end
       })
    PutBytes(body, r);
  Bytes b;
  Put32(b, 0x9AC6CDD7);  // placeable key
  Put16(b, 0);           // handle
  Put16(b, 0);           // bounding box
  Put16(b, 0);
  Put16(b, 1000);
  Put16(b, 1000);
  Put16(b, 1000);  // units per inch
  Put32(b, 0);     // reserved
  Put16(b, 0);     // checksum
  Put16(b, 1);     // memory metafile
  Put16(b, 9);     // header words
  Put16(b, 0x0300);
  Put32(b, std::uint32_t((18 + body.size()) / 2));
  Put16(b, 4);  // objects
  Put32(b, 0);  // largest record
  Put16(b, 0);
  PutBytes(b, body);
  return b;
}

Bytes EmfRecord(std::uint32_t type, std::initializer_list<std::int32_t> fields) {
  Bytes b;
  Put32(b, type);
  Put32(b, std::uint32_t(8 + 4 * fields.size()));
  for (std::int32_t f : fields) Put32(b, std::uint32_t(f));
  return b;
}

// An EMF: a brush and a pen, a rectangle, an ellipse, a line, the end record.
Bytes MakeEmf() {
  Bytes body;
  for (const Bytes& r : {
           EmfRecord(39, {1, 0, 0x0000FF, 0}),     // create brush: solid red
           EmfRecord(37, {1}),                     // select it
           EmfRecord(38, {2, 0, 3, 0, 0x00FF00}),  // create pen: solid, 3 wide, green
           EmfRecord(37, {2}),                     // select it
           EmfRecord(43, {500, 500, 900, 900}),    // rectangle
           EmfRecord(42, {100, 200, 400, 800}),    // ellipse
           EmfRecord(27, {100, 100}),              // move to
           EmfRecord(54, {900, 50}),               // line to
           EmfRecord(14, {0, 16, 20}),             // end of file
       })
    PutBytes(body, r);
  Bytes b;
  Put32(b, 1);                                                    // header record
  Put32(b, 88);                                                   // its size
  for (int v : {0, 0, 999, 999}) Put32(b, std::uint32_t(v));      // bounds
  for (int v : {0, 0, 10000, 10000}) Put32(b, std::uint32_t(v));  // frame, hundredths of a mm
  Put32(b, 0x464D4520);                                           // " EMF"
  Put32(b, 0x10000);                                              // version
  Put32(b, std::uint32_t(88 + body.size()));
  Put32(b, 10);  // records, the header included
  Put16(b, 4);   // handles
  Put16(b, 0);
  Put32(b, 0);  // description
  Put32(b, 0);
  Put32(b, 0);     // palette entries
  Put32(b, 1000);  // reference device in pixels
  Put32(b, 1000);
  Put32(b, 100);  // and in millimetres
  Put32(b, 100);
  PutBytes(b, body);
  return b;
}

struct Fixture {
  std::string name;
  Kind kind;
  Bytes bytes;
};

// Test names show the fixture's name rather than its bytes.
void PrintTo(const Fixture& fixture, std::ostream* out) { *out << fixture.name; }

std::vector<Fixture> MadeFixtures() {
  return {
      {"JpegBaseline", Kind::Jpeg, Compress(false, 40, 32)},
      {"JpegProgressive", Kind::Jpeg, Compress(true, 40, 32)},
      {"GifStill", Kind::Gif, MakeGif(12, 10, {{0, 0, 12, 10, 0, 0, -1, false}})},
      {"GifAnimated", Kind::Gif,
       MakeGif(12, 10,
               {{0, 0, 12, 10, 5, 1, -1, false},
                {2, 1, 6, 5, 0, 2, 3, true},
                {4, 4, 8, 6, 10, 3, 0, false}})},
      {"Bitmap8", Kind::Bitmap, MakeBitmap(9, 5, 8, 0, GreyPalette(16), Rows(9, 5, 1))},
      {"Bitmap24", Kind::Bitmap, MakeBitmap(7, 5, 24, 0, {}, Rows(7, 5, 3))},
      {"BitmapRle8", Kind::Bitmap, MakeBitmap(8, 4, 8, 1, GreyPalette(8), Rle8Pixels())},
      {"IconTwoEntries", Kind::Icon, MakeIcon({{16, IconDib(16, 4)}, {32, IconDib(32, 8)}})},
      {"Wmf", Kind::Metafile, MakeWmf()},
      {"Emf", Kind::Metafile, MakeEmf()},
  };
}

// ---- loading and drawing one cut ----------------------------------------------------------

const QSize kBox(164, 134);  // the picture box of the main window

// The lengths tried: every one up to `dense` bytes, then about `spread` more across the rest.
std::vector<std::size_t> CutLengths(std::size_t size, std::size_t dense = 4096,
                                    std::size_t spread = 256) {
  std::vector<std::size_t> lengths;
  for (std::size_t n = 0; n < size && n <= dense; ++n) lengths.push_back(n);
  if (size > dense) {
    const std::size_t stride = std::max<std::size_t>(1, (size - dense) / spread);
    for (std::size_t n = dense + stride; n < size; n += stride) lengths.push_back(n);
  }
  return lengths;
}

// Draws the way the picture box does; returns a description of an error that is not allowed.
std::string DrawAllWays(TGraphic& graphic, const KindRules& rules) {
  auto drawOnce = [&](bool stretch, int depth) -> std::string {
    QImage box(kBox, QImage::Format_ARGB32_Premultiplied);
    box.fill(0xFF336699);
    QPainter painter(&box);
    try {
      graphic.Draw(painter, DestinationRect(graphic, kBox, stretch), depth);
    } catch (const Exception& error) {
      if (!IsAllowed(rules.drawErrors, error))
        return "draw threw " + error.ClassName() + " \"" + error.Message() + "\"";
    } catch (const std::exception& error) {
      return std::string("draw threw a foreign error: ") + error.what();
    }
    return {};
  };
  auto drawAll = [&]() -> std::string {
    for (int depth : {32, 8})
      for (bool stretch : {false, true})
        if (std::string fault = drawOnce(stretch, depth); !fault.empty()) return fault;
    return {};
  };
  if (std::string fault = drawAll(); !fault.empty()) return fault;
  if (PictureAnimation* animation = graphic.Animation()) {
    std::optional<int> delay = animation->Start(0xFF336699);
    for (int step = 0; delay && step < graphic.FrameCount(); ++step) {
      if (*delay < 0) return "negative delay " + std::to_string(*delay);
      if (std::string fault = drawOnce(false, 32); !fault.empty()) return fault;
      delay = animation->Advance();
    }
    if (std::string fault = drawAll(); !fault.empty()) return fault;
  }
  return {};
}

// Loads the first `length` bytes; returns a description of an outcome that is not allowed.
std::string TryCut(const Bytes& whole, std::size_t length, Kind kind) {
  const KindRules& rules = Rules(kind);
  ReadResult result = rules.read(Cut(whole, length));
  if (!result.Ok()) {
    try {
      RaiseLoadError(result.Error());
    } catch (const Exception& error) {
      if (IsAllowed(rules.loadErrors, error)) return {};
      return "refused with " + error.ClassName() + " \"" + error.Message() + "\"";
    }
    return "refusal raised no program error";
  }
  TGraphic& graphic = *result.Value();
  // Only an empty JPEG loads without a size: it is decoded, and reported, at its first drawing.
  const bool emptyJpeg = kind == Kind::Jpeg && length == 0;
  if (!emptyJpeg && (graphic.Width() <= 0 || graphic.Height() <= 0))
    return "loaded with size " + std::to_string(graphic.Width()) + " x " +
           std::to_string(graphic.Height());
  return DrawAllWays(graphic, rules);
}

void CheckEveryCut(const std::string& name, const Bytes& whole, Kind kind,
                   std::vector<std::size_t> lengths) {
  int faults = 0;
  for (std::size_t length : lengths) {
    const std::string fault = TryCut(whole, length, kind);
    if (fault.empty()) continue;
    ADD_FAILURE() << name << " cut to " << length << " of " << whole.size() << " bytes: " << fault;
    if (++faults == 10) {
      ADD_FAILURE() << name << ": further cuts not reported";
      return;
    }
  }
}

// The stretches of entropy-coded data of a JPEG: from the end of each scan header to the next
// marker. A cut there ends inside the image data; a cut inside a later table segment of a
// progressive file is a damaged table, which the library reports at decoding.
std::vector<std::pair<std::size_t, std::size_t>> ScanData(const Bytes& jpeg) {
  std::vector<std::pair<std::size_t, std::size_t>> stretches;
  std::size_t i = 2;
  while (i + 3 < jpeg.size()) {
    if (jpeg[i] != 0xFF) return stretches;
    const std::uint8_t marker = jpeg[i + 1];
    if (marker == 0xD9) break;
    const std::size_t end = i + 2 + (jpeg[i + 2] << 8 | jpeg[i + 3]);
    if (marker != 0xDA) {
      i = end;
      continue;
    }
    // Entropy data runs to the next 0xFF that is neither a stuffed zero nor a restart.
    std::size_t next = end;
    while (next + 1 < jpeg.size() &&
           !(jpeg[next] == 0xFF && jpeg[next + 1] != 0 && (jpeg[next + 1] & 0xF8) != 0xD0))
      ++next;
    stretches.push_back({end, next});
    i = next;
  }
  return stretches;
}

class TruncationTest : public ::testing::TestWithParam<Fixture> {};

TEST_P(TruncationTest, EveryCutIsShownOrRefusedWithAListedMessage) {
  const Fixture& fixture = GetParam();
  ASSERT_GT(fixture.bytes.size(), 16u);
  // The whole fixture is a good picture of its kind, so the cuts test what they mean to.
  ReadResult whole = Rules(fixture.kind).read(fixture.bytes);
  ASSERT_TRUE(whole.Ok()) << whole.Error().message;
  if (fixture.name == "GifAnimated") {
    ASSERT_EQ(whole.Value()->FrameCount(), 3);
  }
  if (fixture.name == "IconTwoEntries") {
    ASSERT_EQ(whole.Value()->Width(), 32);
  }
  CheckEveryCut(fixture.name, fixture.bytes, fixture.kind, CutLengths(fixture.bytes.size()));
}

// A JPEG that ends inside its image data is shown as far as it goes, with no message at all.
TEST(JpegTruncationTest, CutInsideTheImageDataLoadsAndDrawsSilently) {
  for (bool progressive : {false, true}) {
    const Bytes whole = Compress(progressive, 40, 32);
    const auto stretches = ScanData(whole);
    ASSERT_EQ(stretches.size(), progressive ? 10u : 1u);
    for (const auto& [start, end] : stretches)
      for (std::size_t length = start; length < end; ++length) {
        ReadResult result = ReadJpeg(Cut(whole, length));
        ASSERT_TRUE(result.Ok()) << "cut to " << length << ": " << result.Error().message;
        QImage box(kBox, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&box);
        for (int depth : {32, 8}) {
          try {
            result.Value()->Draw(painter, QRect(0, 0, 40, 32), depth);
          } catch (const Exception& error) {
            FAIL() << (progressive ? "progressive" : "baseline") << " cut to " << length << " of "
                   << whole.size() << " reported " << error.Message();
          }
        }
      }
  }
}

INSTANTIATE_TEST_SUITE_P(MadeHere, TruncationTest, ::testing::ValuesIn(MadeFixtures()),
                         [](const ::testing::TestParamInfo<Fixture>& info) {
                           return info.param.name;
                         });

// The pictures of the made-here suite, where it lies beside the project, cut the same way.
TEST(SuiteTruncationTest, MadeHereFilesAreShownOrRefusedAtEveryCut) {
  const std::filesystem::path dir = SuiteDir("made-here");
  if (dir.empty()) GTEST_SKIP() << "the made-here suite is not beside the project";
  const std::vector<std::pair<std::string, Kind>> kinds = {
      {".jpg", Kind::Jpeg}, {".gif", Kind::Gif},      {".bmp", Kind::Bitmap},
      {".ico", Kind::Icon}, {".wmf", Kind::Metafile}, {".emf", Kind::Metafile}};
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    const std::string extension = entry.path().extension().string();
    for (const auto& [suffix, kind] : kinds) {
      if (extension != suffix) continue;
      ++files;
      const Bytes whole = ReadFileBytes(entry.path());
      // The larger suite files are cut densely over their headers and first records only.
      CheckEveryCut(entry.path().filename().string(), whole, kind,
                    CutLengths(whole.size(), 1024, 128));
    }
  }
  EXPECT_GT(files, 0) << "no picture in " << dir;
}

}  // namespace
