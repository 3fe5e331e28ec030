#include "graphics/Gif.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSettings>

#include <algorithm>
#include <iostream>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "GifTestPeer.h"
#include "ReaderTestSupport.h"
#include "graphics/Dither.h"
#include "graphics/RasterDraw.h"
#include "graphics/Readers.h"

using namespace test_support;

namespace {

struct FramePlan {
  int left = 0, top = 0, width = 1, height = 1;
  std::vector<int> indices{};  // width x height, row by row
  std::optional<int> delay{};  // hundredths; nothing writes no graphic control block
  int disposal = 0;
  int transparent = -1;
  bool interlaced = false;
  bool loopBlockBefore = false;  // a NETSCAPE2.0 block precedes this frame
};

struct GifPlan {
  int width = 1, height = 1;
  std::vector<QRgb> palette = {kRed, kGreen, kBlue, kWhite};  // a power of two entries
  std::vector<FramePlan> frames;
  int loopCount = 0;  // written when a frame asks for the loop block
};

// The rows of a frame `height` high in the order its data gives them: interlaced, every 8th
// from 0, every 8th from 4, every 4th from 2, every 2nd from 1.
std::vector<int> RowsInDataOrder(int height, bool interlaced) {
  std::vector<int> rows;
  if (interlaced) {
    for (int start : {0, 4, 2, 1})
      for (int y = start; y < height; y += (start == 0 ? 8 : start * 2)) rows.push_back(y);
  } else {
    for (int y = 0; y < height; ++y) rows.push_back(y);
  }
  return rows;
}

int WriteBytes(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

// Writes a GIF with giflib's encoder, so the reader meets what a real writer produces.
Bytes MakeGif(const GifPlan& plan) {
  Bytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, WriteBytes, &error);
  EGifSetGifVersion(gif, true);
  int bits = 1;
  while ((1 << bits) < int(plan.palette.size())) ++bits;
  ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
  for (std::size_t i = 0; i < plan.palette.size(); ++i)
    map->Colors[i] = {GifByteType(qRed(plan.palette[i])), GifByteType(qGreen(plan.palette[i])),
                      GifByteType(qBlue(plan.palette[i]))};
  EGifPutScreenDesc(gif, plan.width, plan.height, bits, 0, map);
  GifFreeMapObject(map);
  for (const FramePlan& frame : plan.frames) {
    if (frame.loopBlockBefore) {
      EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
      EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0");
      const GifByteType count[3] = {1, GifByteType(plan.loopCount & 0xFF),
                                    GifByteType(plan.loopCount >> 8)};
      EGifPutExtensionBlock(gif, 3, count);
      EGifPutExtensionTrailer(gif);
    }
    if (frame.delay || frame.disposal || frame.transparent >= 0) {
      const int delay = frame.delay.value_or(0);
      const GifByteType control[4] = {
          GifByteType((frame.disposal << 2) | (frame.transparent >= 0 ? 1 : 0)),
          GifByteType(delay & 0xFF), GifByteType(delay >> 8),
          GifByteType(frame.transparent >= 0 ? frame.transparent : 0)};
      EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
    }
    EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, frame.interlaced,
                     nullptr);
    for (int y : RowsInDataOrder(frame.height, frame.interlaced)) {
      std::vector<GifPixelType> line(std::size_t(frame.width));
      for (int x = 0; x < frame.width; ++x)
        line[std::size_t(x)] = GifPixelType(frame.indices[std::size_t(y * frame.width + x)]);
      EGifPutLine(gif, line.data(), frame.width);
    }
  }
  EGifCloseFile(gif, &error);
  return out;
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::unique_ptr<TGraphic> Load(Bytes bytes) { return LoadWith(ReadGif, std::move(bytes)); }

TGIFImage& AsGif(const std::unique_ptr<TGraphic>& graphic) {
  return dynamic_cast<TGIFImage&>(*graphic);
}

// The picture drawn into a box of `size` filled with `background`.
QImage Render(TGraphic& graphic, QRgb background, QSize size, int depth = 32) {
  QImage box(size, QImage::Format_ARGB32);
  box.fill(background);
  QPainter painter(&box);
  graphic.Draw(painter, QRect(QPoint(0, 0), size), depth);
  return box;
}

// A two by two picture of one frame with a graphic control block: the bytes every truncation
// case below cuts. Layout: header 0-5, screen descriptor 6-12, colour table 13-24, graphic
// control block 25-32, image descriptor 33-42, image data from 43.
Bytes SmallGif() {
  GifPlan plan;
  plan.width = 2;
  plan.height = 2;
  plan.frames = {{.width = 2, .height = 2, .indices = {0, 1, 2, 3}, .delay = 5}};
  return MakeGif(plan);
}

// A 64 x 64 frame of pseudo-random indices into the four colours, from `seed`: data that
// compresses poorly, so a cut lands inside the image's blocks.
FramePlan NoisyFrame(bool interlaced, unsigned seed) {
  FramePlan frame{.width = 64, .height = 64, .interlaced = interlaced};
  for (int i = 0; i < 64 * 64; ++i) {
    seed = seed * 1103515245u + 12345u;
    frame.indices.push_back(int(seed >> 16) % 4);
  }
  return frame;
}

TEST(GifTest, LoadFailuresGiveTheirMessages) {
  const Bytes small = SmallGif();
  ASSERT_EQ(small[25], 0x21);  // the layout the cuts below rely on
  ASSERT_EQ(small[33], 0x2C);
  Bytes unknownBlock = Cut(small, 25);
  unknownBlock.push_back(0x99);
  Bytes zeroWidth = small;
  zeroWidth[6] = zeroWidth[7] = 0;
  struct Case {
    std::string name;
    Bytes bytes;
    ErrorKind kind;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"empty", {}, ErrorKind::Gif, "Premature end of data"},
      {"two bytes", Text("GI"), ErrorKind::Gif, "Premature end of data"},
      {"a text file", Text("Hello, world\n"), ErrorKind::Gif, "Invalid GIF signature"},
      {"three bytes, not GIF", Text("GIT"), ErrorKind::Gif, "Invalid GIF signature"},
      {"five bytes", Text("GIF89"), ErrorKind::Gif, "Premature end of data"},
      {"inside the screen descriptor", Cut(small, 10), ErrorKind::Gif, "Premature end of data"},
      {"inside the colour table", Cut(small, 20), ErrorKind::Gif, "Premature end of data"},
      {"inside an extension", Cut(small, 29), ErrorKind::Gif, "Premature end of data"},
      {"before an extension's end", Cut(small, 32), ErrorKind::Gif, "Premature end of data"},
      {"inside an image descriptor", Cut(small, 38), ErrorKind::Gif, "Premature end of data"},
      {"an unknown block", unknownBlock, ErrorKind::Gif, "Unknown GIF block type"},
      {"zero width", zeroWidth, ErrorKind::Gif, "GIF image has no width or height"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReadResult result = ReadGif(c.bytes);
    ASSERT_FALSE(result.Ok());
    EXPECT_EQ(result.Error().kind, c.kind);
    EXPECT_EQ(result.Error().message, c.message);
  }
}

TEST(GifTest, SignatureIsReadWithoutRegardToCase) {
  for (const char* signature : {"gif", "Gif", "gIF"}) {
    SCOPED_TRACE(signature);
    Bytes bytes = SmallGif();
    std::memcpy(bytes.data(), signature, 3);
    auto graphic = Load(bytes);
    ASSERT_TRUE(graphic);
    EXPECT_STREQ(graphic->ClassName(), "TGIFImage");
  }
}

TEST(GifTest, OverLargePicturesAreRefusedBeforeDecoding) {
  GifPlan screen;
  screen.width = 30000;
  screen.height = 30000;
  screen.frames = {{.indices = {0}}};
  GifPlan frame;
  frame.width = 10;
  frame.height = 10;
  frame.frames = {{.width = 1, .height = 1, .indices = {0}}};
  Bytes hugeFrame = MakeGif(frame);
  // The image descriptor starts at 25 (no control block): its width at 30 and height at 32
  // claim 20000 x 20000 pixels, far beyond the logical screen and the budget.
  ASSERT_EQ(hugeFrame[25], 0x2C);
  hugeFrame[30] = hugeFrame[32] = 0x20;
  hugeFrame[31] = hugeFrame[33] = 0x4E;
  // A screen and a frame of 8000 x 8000 each fit the budget alone, not together.
  Bytes together = MakeGif(frame);
  for (std::size_t at : {6, 8, 30, 32}) {
    together[at] = 0x40;
    together[at + 1] = 0x1F;
  }
  for (const Bytes& bytes : {MakeGif(screen), hugeFrame, together}) {
    ReadResult result = ReadGif(bytes);
    ASSERT_FALSE(result.Ok());
    EXPECT_EQ(result.Error().kind, ErrorKind::OutOfMemory);
  }
  EXPECT_EQ(ReadGif(together).Error().message,
            "Out of memory: the frames of this GIF picture together are larger than this program "
            "can show");
}

TEST(GifTest, OneFrameIsDrawnDirectlyWithTransparencyAndClipping) {
  GifPlan plan;
  plan.width = 3;
  plan.height = 2;
  // The frame reaches one pixel beyond the logical screen on the right; index 3 is
  // transparent.
  plan.frames = {
      {.left = 1, .width = 3, .height = 2, .indices = {0, 3, 1, 2, 0, 3}, .transparent = 3}};
  auto graphic = Load(MakeGif(plan));
  ASSERT_TRUE(graphic);
  EXPECT_EQ(graphic->Width(), 3);
  EXPECT_EQ(graphic->Height(), 2);
  EXPECT_EQ(graphic->Animation(), nullptr);
  EXPECT_EQ(graphic->FrameCount(), 1);
  EXPECT_EQ(graphic->Passes(), 1);
  EXPECT_EQ(graphic->FrameDelays(), std::vector<int>{0});
  EXPECT_EQ(GifTestPeer::Frames(AsGif(graphic)).at(0).rect, QRect(1, 0, 2, 2));
  const std::vector<QRgb> expected = {kYellow, kRed, kYellow, kYellow, kBlue, kRed};
  EXPECT_EQ(Pixels(Render(*graphic, kYellow, QSize(3, 2))), expected);
  // Stretched by repeating pixels: twice as wide, as high.
  const QImage stretched = Render(*graphic, kYellow, QSize(6, 4));
  EXPECT_EQ(stretched.pixel(2, 0), kRed);
  EXPECT_EQ(stretched.pixel(3, 1), kRed);
  EXPECT_EQ(stretched.pixel(0, 3), kYellow);
  EXPECT_EQ(stretched.pixel(5, 3), kRed);
}

TEST(GifTest, FileWithoutImagesIsABlankPicture) {
  Bytes bytes = Cut(SmallGif(), 25);
  bytes.push_back(0x3B);  // the trailer straight after the colour table
  auto graphic = Load(bytes);
  ASSERT_TRUE(graphic);
  EXPECT_EQ(graphic->Width(), 2);
  EXPECT_EQ(graphic->Animation(), nullptr);
  EXPECT_EQ(Pixels(Render(*graphic, kYellow, QSize(2, 2))), std::vector<QRgb>(4, kYellow));
}

TEST(GifTest, InterlacedLinesLandInTheirRows) {
  GifPlan plan;
  plan.width = 1;
  plan.height = 11;
  FramePlan frame{.width = 1, .height = 11, .interlaced = true};
  for (int y = 0; y < 11; ++y) frame.indices.push_back(y % 4);
  plan.frames = {frame};
  auto graphic = Load(MakeGif(plan));
  ASSERT_TRUE(graphic);
  const std::vector<QRgb> colours = {kRed, kGreen, kBlue, kWhite};
  std::vector<QRgb> expected;
  for (int y = 0; y < 11; ++y) expected.push_back(colours[std::size_t(y % 4)]);
  EXPECT_EQ(Pixels(AsGif(graphic).Composition()), expected);
}

TEST(GifTest, DataCutInsideAnImageShowsWhatWasDecoded) {
  // Plain, interlaced, and reaching beyond a narrower logical screen.
  for (const auto& [interlaced, screenWidth] : {std::pair{false, 64}, {true, 64}, {false, 60}}) {
    SCOPED_TRACE(std::to_string(interlaced) + " " + std::to_string(screenWidth));
    GifPlan plan;
    plan.width = screenWidth;
    plan.height = 64;
    plan.frames = {NoisyFrame(interlaced, 1)};
    const Bytes whole = MakeGif(plan);
    auto full = Load(whole);
    auto cut = Load(Cut(whole, whole.size() / 2));
    ASSERT_TRUE(full && cut);
    const QSize size(screenWidth, 64);
    const QImage expected = Render(*full, kBlack, size);
    const QImage shown = Render(*cut, kBlack, size);
    // The lines that come first (every 8th when interlaced) are whole.
    for (int y = 0; y < 16; ++y) {
      const int line = interlaced ? y * 8 % 64 + y / 8 * 4 : y;
      EXPECT_EQ(shown.copy(0, line, screenWidth, 1), expected.copy(0, line, screenWidth, 1))
          << line;
    }
    // The lines never decoded are left undrawn: the background shows there.
    for (int x = 0; x < screenWidth; ++x) EXPECT_EQ(shown.pixel(x, 63), kBlack) << x;
  }
}

TEST(GifTest, DataCutInsideAnImageBlockShowsTheRowsDecodedFromIt) {
  // giflib reads image data a block of up to 255 bytes at a time; a file that ends inside a
  // block still shows the rows that block's bytes give, here the first block of the image.
  for (bool interlaced : {false, true}) {
    SCOPED_TRACE(interlaced ? "interlaced" : "plain");
    GifPlan plan;
    plan.width = 64;
    plan.height = 64;
    plan.frames = {NoisyFrame(interlaced, 7)};
    const Bytes whole = MakeGif(plan);
    // Header 0-5, screen descriptor 6-12, colour table 13-24, image descriptor 25-34, the code
    // size at 35, then the first data block's length and its bytes.
    ASSERT_EQ(whole[25], 0x2C);
    ASSERT_EQ(whole[36], 255);
    auto full = Load(whole);
    auto cut = Load(Cut(whole, 36 + 1 + 150));
    ASSERT_TRUE(full && cut);
    const QSize size(64, 64);
    const QImage expected = Render(*full, kBlack, size);
    const QImage shown = Render(*cut, kBlack, size);
    // The first two lines the data holds: 0 and 1, or 0 and 8 when interlaced.
    for (int line : {0, interlaced ? 8 : 1})
      EXPECT_EQ(shown.copy(0, line, 64, 1), expected.copy(0, line, 64, 1)) << line;
    for (int x = 0; x < 64; ++x) EXPECT_EQ(shown.pixel(x, 63), kBlack) << x;
  }
}

// A GIF of one frame whose image data a test can end at any pixel: every pixel is a literal
// code of three bits (indices 0 to 3 of the four colours), with a clear code before every
// second one so that no code grows wider. The first `pixels` of the frame, in the order the
// data gives them, are written, then the end code.
struct LiteralGif {
  Bytes bytes;
  std::size_t dataAt = 0;  // the first byte of the codes, after the one block's length byte

  // How many pixels the first `bytes` bytes of the codes hold whole: pixel n is code
  // n + n / 2 + 1, each code three bits, the first clear code before them.
  static std::size_t PixelsIn(std::size_t bytes) {
    std::size_t n = 0;
    while (3 * (n + n / 2 + 2) <= 8 * bytes) ++n;
    return n;
  }
};

LiteralGif MakeLiteralGif(int width, int height, bool interlaced, const std::vector<int>& indices,
                          std::size_t pixels) {
  auto u16 = [](Bytes& out, int value) {
    out.insert(out.end(), {std::uint8_t(value), std::uint8_t(value >> 8)});
  };
  LiteralGif gif;
  Bytes& out = gif.bytes;
  out = Text("GIF89a");
  u16(out, width);
  u16(out, height);
  out.insert(out.end(), {0x81, 0, 0});  // a global table of 4 colours
  for (QRgb c : {kRed, kGreen, kBlue, kWhite})
    out.insert(out.end(), {std::uint8_t(qRed(c)), std::uint8_t(qGreen(c)), std::uint8_t(qBlue(c))});
  out.push_back(0x2C);
  u16(out, 0);
  u16(out, 0);
  u16(out, width);
  u16(out, height);
  out.push_back(interlaced ? 0x40 : 0);
  out.push_back(2);  // code size: clear code 4, end code 5
  std::vector<int> codes;
  std::size_t written = 0;
  for (int y : RowsInDataOrder(height, interlaced))
    for (int x = 0; x < width && written < pixels; ++x, ++written) {
      if (written % 2 == 0) codes.push_back(4);
      codes.push_back(indices[std::size_t(y * width + x)]);
    }
  codes.push_back(5);
  Bytes data((codes.size() * 3 + 7) / 8, 0);
  for (std::size_t i = 0; i < codes.size(); ++i)
    for (int bit = 0; bit < 3; ++bit)
      if (codes[i] & (1 << bit))
        data[(i * 3 + std::size_t(bit)) / 8] |= std::uint8_t(1 << ((i * 3 + std::size_t(bit)) % 8));
  EXPECT_LE(data.size(), 255u);  // one block
  out.push_back(std::uint8_t(data.size()));
  gif.dataAt = out.size();
  out.insert(out.end(), data.begin(), data.end());
  out.insert(out.end(), {0x00, 0x3B});
  return gif;
}

// The frame's first `pixels` (in the order of its data) over black, the rest black.
QImage DecodedPart(int width, int height, bool interlaced, const std::vector<int>& indices,
                   std::size_t pixels) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(kBlack);
  const QRgb colours[4] = {kRed, kGreen, kBlue, kWhite};
  for (int y : RowsInDataOrder(height, interlaced))
    for (int x = 0; x < width && pixels > 0; ++x, --pixels)
      image.setPixel(x, y, colours[indices[std::size_t(y * width + x)]]);
  return image;
}

TEST(GifTest, DataEndingInsideARowShowsThePixelsDecodedBeforeTheEnd) {
  // Whether the data says it is complete early (an end code) or the file stops, the pixels
  // before the end show, the rest of their row too keeps what lies beneath.
  struct Case {
    std::string name;
    int width, height;
    bool interlaced;
    std::size_t endCodeAfter;  // pixels written before the end code
    std::size_t cutAfter;      // bytes of the codes the file keeps; 0: all, and the rest
  };
  const std::vector<Case> cases = {
      {"2 x 2, the end code after one pixel", 2, 2, false, 1, 0},
      {"13 x 9, the end code inside row 3", 13, 9, false, 3 * 13 + 5, 0},
      {"13 x 9 interlaced, the end code inside row 3 of the data", 13, 9, true, 3 * 13 + 5, 0},
      {"13 x 9, the file ends inside a row", 13, 9, false, 13 * 9, 25},
      {"13 x 9 interlaced, the file ends inside a row", 13, 9, true, 13 * 9, 25},
      {"13 x 9, the file ends inside the last row", 13, 9, false, 13 * 9, 65},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> indices;
    for (int i = 0; i < c.width * c.height; ++i) indices.push_back((i * 7 + i / 5) % 4);
    const LiteralGif gif = MakeLiteralGif(c.width, c.height, c.interlaced, indices, c.endCodeAfter);
    std::size_t shown = c.endCodeAfter;
    Bytes bytes = gif.bytes;
    if (c.cutAfter > 0) {
      ASSERT_LT(gif.dataAt + c.cutAfter, bytes.size() - 3);
      bytes = Cut(bytes, gif.dataAt + c.cutAfter);
      shown = LiteralGif::PixelsIn(c.cutAfter);
      ASSERT_NE(shown % std::size_t(c.width), 0u);  // the cut lands inside a row
    }
    auto graphic = Load(bytes);
    ASSERT_TRUE(graphic);
    const QSize size(c.width, c.height);
    EXPECT_EQ(Pixels(Render(*graphic, kBlack, size)),
              Pixels(DecodedPart(c.width, c.height, c.interlaced, indices, shown)));
  }
}

TEST(GifTest, FileEndingBetweenBlocksAfterAFrameShowsIt) {
  Bytes noTrailer = SmallGif();
  noTrailer.pop_back();
  Bytes strayBytes = noTrailer;
  strayBytes.insert(strayBytes.end(), {0x00, 0x00, 0x17});
  for (const Bytes& bytes : {noTrailer, strayBytes}) {
    auto graphic = Load(bytes);
    ASSERT_TRUE(graphic);
    EXPECT_EQ(Pixels(Render(*graphic, kYellow, QSize(2, 2))),
              (std::vector<QRgb>{kRed, kGreen, kBlue, kWhite}));
  }
}

TEST(GifTest, FileEndingBeforeTheImagesClosingBlockKeepsItsPixels) {
  const Bytes whole = SmallGif();
  ASSERT_EQ(whole[whole.size() - 2], 0x00);  // the closing block, then the trailer
  auto graphic = Load(Cut(whole, whole.size() - 2));
  ASSERT_TRUE(graphic);
  // Every pixel's code is there; only the block terminator after them is missing.
  EXPECT_EQ(Pixels(Render(*graphic, kYellow, QSize(2, 2))),
            (std::vector<QRgb>{kRed, kGreen, kBlue, kWhite}));
}

// Four frames over a 4 x 1 screen: a red background frame kept; a green one restored to
// what lay beneath; a blue one with a transparent pixel restored to the previous state; a white
// one at the left.
GifPlan DisposalAnimation() {
  GifPlan plan;
  plan.width = 4;
  plan.height = 1;
  plan.frames = {
      {.width = 4, .indices = {0, 0, 0, 0}, .delay = 10, .disposal = 1},
      {.left = 1, .width = 2, .indices = {1, 1}, .delay = 20, .disposal = 2},
      {.left = 2, .width = 2, .indices = {2, 3}, .delay = 30, .disposal = 3, .transparent = 3},
      {.width = 1, .indices = {3}, .delay = 0},
  };
  return plan;
}

TEST(GifTest, AnimationComposesWithDisposalMethods) {
  auto graphic = Load(MakeGif(DisposalAnimation()));
  ASSERT_TRUE(graphic);
  PictureAnimation* animation = graphic->Animation();
  ASSERT_NE(animation, nullptr);
  TGIFImage& gif = AsGif(graphic);
  EXPECT_FALSE(animation->Started());
  // Before it starts, the first frame shows over whatever lies beneath.
  EXPECT_EQ(Pixels(Render(*graphic, kYellow, QSize(4, 1))),
            (std::vector<QRgb>{kRed, kRed, kRed, kRed}));

  struct Step {
    std::optional<int> delay;
    std::vector<QRgb> composed;
  };
  const std::vector<Step> steps = {
      {100, {kRed, kRed, kRed, kRed}},
      {200, {kRed, kGreen, kGreen, kRed}},
      {300, {kRed, kBlack, kBlue, kRed}},  // green restored to black, blue's 2nd pixel unset
      {std::nullopt, {kWhite, kBlack, kBlack, kRed}},  // blue undone to the previous state
      {std::nullopt, {kWhite, kBlack, kBlack, kRed}},  // at the end the last frame stays
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("frame step " + std::to_string(i));
    const std::optional<int> delay = i == 0 ? animation->Start(kBlack) : animation->Advance();
    EXPECT_EQ(delay, steps[i].delay);
    EXPECT_EQ(Pixels(gif.Composition()), steps[i].composed);
    EXPECT_EQ(Pixels(Render(*graphic, kYellow, QSize(4, 1))), steps[i].composed);
  }
  EXPECT_TRUE(animation->Started());
  // Starting again begins from the first frame over the new colour beneath.
  EXPECT_EQ(animation->Start(kYellow), std::optional<int>(100));
  animation->Advance();
  EXPECT_EQ(animation->Advance(), std::optional<int>(300));
  EXPECT_EQ(Pixels(gif.Composition()), (std::vector<QRgb>{kRed, kYellow, kBlue, kRed}));
}

TEST(GifTest, LoopBlockGivesPassesAndTheFrameLaterPassesStartAt) {
  struct Case {
    int loopCount;
    int blockBeforeFrame;  // -1: no loop block
    int passes;
    int loopStart;
  };
  for (const Case& c : {Case{3, 0, 3, 0}, Case{0, 0, 0, 0}, Case{2, 1, 2, 1}, Case{5, -1, 1, 0}}) {
    SCOPED_TRACE(std::to_string(c.loopCount) + " before " + std::to_string(c.blockBeforeFrame));
    GifPlan plan = DisposalAnimation();
    plan.loopCount = c.loopCount;
    if (c.blockBeforeFrame >= 0)
      plan.frames[std::size_t(c.blockBeforeFrame)].loopBlockBefore = true;
    auto graphic = Load(MakeGif(plan));
    ASSERT_TRUE(graphic);
    const GifTimeline& timeline = GifTestPeer::Timeline(AsGif(graphic));
    EXPECT_EQ(timeline.Passes(), c.passes);
    EXPECT_EQ(GifTestPeer::LoopStart(timeline), c.loopStart);
    EXPECT_EQ(timeline.DelayOfFrame(3), 100);  // a delay of 0 waits 100 ms
  }
}

TEST(GifTest, LoopingAnimationReturnsToItsLoopStart) {
  GifPlan plan = DisposalAnimation();
  plan.loopCount = 2;
  plan.frames[1].loopBlockBefore = true;
  auto graphic = Load(MakeGif(plan));
  ASSERT_TRUE(graphic);
  PictureAnimation* animation = graphic->Animation();
  int frames = 1;
  for (std::optional<int> delay = animation->Start(kBlack); delay; delay = animation->Advance())
    ++frames;
  EXPECT_EQ(frames, 4 + 3);  // the second pass skips the first frame
}

// 300 full frames of 640 x 480, as a long animation a user may well pick: held as 32-bit pixels
// they would be larger than the memory budget. Frame i draws only row i, the rest of it being
// its transparent index, so the last composition shows whether every frame was kept and
// composed with its own colours. The last frame brings a colour table of its own.
TEST(GifTest, LongAnimationOfFullScreenFramesLoadsAndComposes) {
  constexpr int kWidth = 640, kHeight = 480, kFrames = 300;
  const std::vector<QRgb> global = {kRed, kGreen, kBlue, kWhite};
  Bytes bytes;
  int error = 0;
  GifFileType* writer = EGifOpen(&bytes, WriteBytes, &error);
  ASSERT_NE(writer, nullptr);
  EGifSetGifVersion(writer, true);
  ColorMapObject* globalMap = GifMakeMapObject(4, nullptr);
  ColorMapObject* localMap = GifMakeMapObject(4, nullptr);
  for (int i = 0; i < 4; ++i) {
    const QRgb colour = global[std::size_t(i)];
    globalMap->Colors[i] = {GifByteType(qRed(colour)), GifByteType(qGreen(colour)),
                            GifByteType(qBlue(colour))};
    localMap->Colors[i] = {0xFF, 0xFF, 0x00};  // yellow
  }
  EGifPutScreenDesc(writer, kWidth, kHeight, 2, 0, globalMap);
  std::vector<GifPixelType> line(kWidth);
  for (int frame = 0; frame < kFrames; ++frame) {
    const GifByteType control[4] = {(1 << 2) | 1, 2, 0, 3};  // kept, 20 ms, index 3 transparent
    EGifPutExtension(writer, GRAPHICS_EXT_FUNC_CODE, 4, control);
    EGifPutImageDesc(writer, 0, 0, kWidth, kHeight, false,
                     frame + 1 == kFrames ? localMap : nullptr);
    for (int y = 0; y < kHeight; ++y) {
      std::fill(line.begin(), line.end(), GifPixelType(y == frame ? frame % 3 : 3));
      EGifPutLine(writer, line.data(), kWidth);
    }
  }
  EGifCloseFile(writer, &error);
  GifFreeMapObject(globalMap);
  GifFreeMapObject(localMap);

  auto graphic = Load(bytes);
  ASSERT_TRUE(graphic);
  EXPECT_EQ(graphic->FrameCount(), kFrames);
  TGIFImage& gif = AsGif(graphic);
  // Before the animation starts: the first frame alone, its one row over nothing.
  EXPECT_EQ(gif.Composition().pixel(kWidth - 1, 0), kRed);
  EXPECT_EQ(qAlpha(gif.Composition().pixel(0, 1)), 0);

  PictureAnimation* animation = graphic->Animation();
  ASSERT_NE(animation, nullptr);
  animation->Start(kBlack);
  for (int frame = 1; frame < kFrames; ++frame) animation->Advance();
  EXPECT_EQ(GifTestPeer::Timeline(gif).Current(), kFrames - 1);
  const QImage& composed = gif.Composition();
  int wrongRows = 0;
  for (int y = 0; y < kHeight; ++y) {
    const QRgb expected = y + 1 == kFrames ? kYellow
                          : y < kFrames    ? global[std::size_t(y % 3)]
                                           : kBlack;
    const auto* row = reinterpret_cast<const QRgb*>(composed.constScanLine(y));
    if (!std::all_of(row, row + kWidth, [&](QRgb pixel) { return pixel == expected; })) ++wrongRows;
  }
  EXPECT_EQ(wrongRows, 0);
}

TEST(GifTest, ReducedDisplayDepthUsesThe216ColourPalette) {
  GifPlan plan;
  plan.width = 8;
  plan.height = 8;
  plan.palette = {qRgb(100, 30, 200), qRgb(10, 240, 77)};
  FramePlan frame{.width = 8, .height = 8};
  for (int i = 0; i < 64; ++i) frame.indices.push_back(i % 3 == 0);
  plan.frames = {frame};
  auto graphic = Load(MakeGif(plan));
  ASSERT_TRUE(graphic);
  const QImage exact = Render(*graphic, kBlack, QSize(8, 8), 24);
  EXPECT_EQ(exact.pixel(0, 0), qRgb(10, 240, 77));
  EXPECT_EQ(exact.pixel(1, 0), qRgb(100, 30, 200));
  std::set<QRgb> colours;
  for (QRgb pixel : Pixels(Render(*graphic, kBlack, QSize(8, 8), 8))) {
    colours.insert(pixel);
    for (int channel : {qRed(pixel), qGreen(pixel), qBlue(pixel)}) EXPECT_EQ(channel % 51, 0);
  }
  EXPECT_GT(colours.size(), 2u);  // dithered, not just snapped to the nearest colour
}

// At its own size only the part of a large screen that the painter shows is reduced: the colours
// there are the very ones of the whole composition reduced, however the painter is set, frame
// after frame.
TEST(GifTest, ReducedDisplayDepthShowsTheColoursOfTheWholeCompositionReduced) {
  constexpr int kWidth = 300, kHeight = 200;
  GifPlan plan;
  plan.width = kWidth;
  plan.height = kHeight;
  // Colours off the palette's levels, so the diffusion carries errors everywhere.
  plan.palette = {qRgb(32, 48, 64), qRgb(127, 154, 179), qRgb(200, 100, 30), qRgb(16, 224, 160)};
  unsigned seed = 5;
  for (int f = 0; f < 2; ++f) {
    FramePlan frame{.width = kWidth, .height = kHeight, .delay = 10, .transparent = f ? 3 : -1};
    for (int i = 0; i < kWidth * kHeight; ++i) {
      seed = seed * 1103515245u + 12345u;
      frame.indices.push_back(int(seed >> 16) % 4);
    }
    plan.frames.push_back(frame);
  }
  auto graphic = Load(MakeGif(plan));
  ASSERT_TRUE(graphic && graphic->Animation());
  struct Setup {
    std::string name;
    QSize box;
    QPoint offset{};
    std::optional<QRect> clip{};
    bool stretch = false;
  };
  const std::vector<Setup> setups = {
      {"the box's corner of a larger screen", QSize(164, 134)},
      {"clipped inside the box", QSize(164, 134), {}, QRect(40, 30, 50, 60)},
      {"the painter moved over the picture", QSize(164, 134), QPoint(-90, -50)},
      {"stretched into the box", QSize(164, 134), {}, {}, true},
      {"a box larger than the screen", QSize(320, 240)},
  };
  auto render = [&](const Setup& s, const std::function<void(QPainter&, const QRect&)>& draw) {
    QImage box(s.box, QImage::Format_ARGB32);
    box.fill(kBlack);
    QPainter painter(&box);
    painter.translate(s.offset);
    if (s.clip) painter.setClipRect(*s.clip);
    draw(painter, s.stretch ? QRect(QPoint(0, 0), s.box) : QRect(0, 0, kWidth, kHeight));
    return box;
  };
  TGIFImage& gif = AsGif(graphic);
  for (int step = 0; step < 3; ++step) {
    if (step == 1) graphic->Animation()->Start(kBlack);
    if (step == 2) graphic->Animation()->Advance();
    const QImage whole = DitherTo216(gif.Composition());
    for (const Setup& s : setups) {
      SCOPED_TRACE(s.name + ", step " + std::to_string(step));
      const QImage shown = render(s, [&](QPainter& p, const QRect& d) { graphic->Draw(p, d, 8); });
      const QImage expected =
          render(s, [&](QPainter& p, const QRect& d) { RasterDraw().Draw(p, d, whole); });
      EXPECT_TRUE(shown == expected);
    }
  }
}

// ---- public suites ----

// The suite's expected frame: raw RGBA bytes or a PNG, over the full logical screen.
QImage ExpectedFrame(const std::filesystem::path& dir, QSettings& conf, const QString& frame,
                     int width, int height) {
  const QString pixels = conf.value(frame + "/pixels").toString();
  if (!pixels.isEmpty()) {
    return RgbaPixels(ReadFileBytes(dir / pixels.toStdString()), 0, width, height);
  }
  QImage png(QString::fromStdString((dir / conf.value(frame + "/image").toString().toStdString())));
  return png.convertToFormat(QImage::Format_ARGB32);
}

// Transparent pixels compare equal whatever colour they carry.
bool SameFrame(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return false;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      if (qAlpha(p) != qAlpha(q) || (qAlpha(p) != 0 && p != q)) return false;
    }
  return true;
}

struct SuiteOutcome {
  std::string differences;  // what differs from the suite's expectation
  std::string notes;        // where the suite counts frames differently, which is no fault
};

// Compares one suite test with what this reader makes of it.
SuiteOutcome CheckSuiteTest(const std::filesystem::path& dir, const std::string& name) {
  QSettings conf(QString::fromStdString((dir / (name + ".conf")).string()), QSettings::IniFormat);
  QStringList expectedFrames = conf.value("config/frames").toStringList();
  expectedFrames.removeAll(QString());
  const int width = conf.value("config/width").toInt();
  const int height = conf.value("config/height").toInt();
  SuiteOutcome outcome;
  ReadResult result = ReadGif(ReadFileBytes(dir / (name + ".gif")));
  if (expectedFrames.isEmpty()) {
    if (result.Ok()) outcome.differences = "loaded, the suite expects a refusal";
    return outcome;
  }
  if (!result.Ok()) {
    outcome.differences = "refused: " + result.Error().message;
    return outcome;
  }
  TGIFImage& gif = dynamic_cast<TGIFImage&>(*result.Value());
  if (gif.Width() != width || gif.Height() != height) outcome.differences += "size differs; ";
  const QString loop = conf.value("config/loop-count").toString();
  const int passes = loop == "infinite" ? 0 : loop.toInt() == 0 ? 1 : loop.toInt();
  if (GifTestPeer::Frames(gif).size() > 1 && GifTestPeer::Timeline(gif).Passes() != passes)
    outcome.differences += "passes differ; ";

  // The suite merges images without a delay of their own into the next frame; this program
  // shows every image as a frame. Then only the last compositions are compared.
  const int ours = std::max(1, int(GifTestPeer::Frames(gif).size()));
  const bool sameCount = ours == expectedFrames.size();
  if (!sameCount)
    outcome.notes = std::to_string(ours) + " frames where the suite shows " +
                    std::to_string(expectedFrames.size());
  if (gif.Animation()) gif.Start(0);
  const int first = sameCount ? 0 : int(expectedFrames.size()) - 1;
  if (!sameCount)
    while (gif.Animation() && GifTestPeer::Timeline(gif).Current() + 1 < ours) gif.Advance();
  for (int i = first; i < expectedFrames.size(); ++i) {
    const QImage expected = ExpectedFrame(dir, conf, expectedFrames[i], width, height);
    if (!SameFrame(gif.Composition(), expected))
      outcome.differences += "frame " + std::to_string(i) + " pixels differ; ";
    const QVariant delay = conf.value(expectedFrames[i] + "/delay");
    if (sameCount && ours > 1 && delay.isValid() &&
        GifTestPeer::Timeline(gif).DelayOfFrame(i) != GifTimeline::DelayMs(delay.toInt()))
      outcome.differences += "frame " + std::to_string(i) + " delay differs; ";
    if (i + 1 < expectedFrames.size() && gif.Animation()) gif.Advance();
  }
  return outcome;
}

TEST(GifSuiteTest, AncellSuiteFramesAndDelays) {
  const std::filesystem::path dir = SuitesRoot() / "gif-test-suite-ancell";
  if (!std::filesystem::exists(dir / "TESTS"))
    GTEST_SKIP() << "the public GIF suite is not at " << dir;
  // Where this program's rules or its libraries differ from the suite on purpose.
  const std::map<std::string, std::string> deliberate = {
      {"invalid-colors", "an index beyond the colour table is left undrawn, not refused"},
      {"plain-text", "plain text blocks are not drawn: a blank picture, not a refusal"},
      {"max-width", "a side over 32767 pixels is refused as too large"},
      {"max-height", "a side over 32767 pixels is refused as too large"},
      {"max-codes", "giflib refuses a code size of 11 bits"},
      {"image-zero-width", "giflib reads the trailer as the missing image data"},
      {"image-zero-height", "giflib reads the trailer as the missing image data"},
      {"image-zero-size", "giflib reads the trailer as the missing image data"},
      {"gif87a-animation", "without a loop block an animation makes one pass"},
  };
  std::ifstream list(dir / "TESTS");
  int compared = 0;
  for (std::string name; std::getline(list, name);) {
    if (name.empty()) continue;
    ++compared;
    const SuiteOutcome outcome = CheckSuiteTest(dir, name);
    if (!outcome.notes.empty())
      std::cout << "[ note     ] " << name << ": " << outcome.notes << "\n";
    const auto known = deliberate.find(name);
    if (known == deliberate.end()) {
      EXPECT_EQ(outcome.differences, "") << name;
    } else {
      EXPECT_NE(outcome.differences, "") << name << " now matches the suite: " << known->second;
      std::cout << "[ differs  ] " << name << ": " << known->second << "\n";
    }
  }
  EXPECT_GT(compared, 0);
}

}  // namespace

namespace {

TEST(GifSuiteTest, ThreeFrameAnimationMadeHere) {
  const std::filesystem::path file = SuitesRoot() / "made-here" / "anim3.gif";
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "the made-here suite is not at " << file;
  auto graphic = Load(ReadFileBytes(file));
  ASSERT_TRUE(graphic);
  TGIFImage& gif = AsGif(graphic);
  ASSERT_EQ(GifTestPeer::Frames(gif).size(), 3u);
  EXPECT_EQ(GifTestPeer::Frames(gif)[0].disposal, 2);
  EXPECT_EQ(GifTestPeer::Frames(gif)[1].disposal, 3);
  EXPECT_EQ(GifTestPeer::Frames(gif)[2].disposal, 1);
  EXPECT_EQ(GifTestPeer::Timeline(gif).Passes(), 3);
  EXPECT_EQ(graphic->FrameCount(), 3);
  EXPECT_EQ(graphic->Passes(), 3);
  EXPECT_EQ(graphic->FrameDelays(), (std::vector<int>{100, 200, 300}));

  // Frame 0 covers the screen and is restored to what lay beneath; frame 1 covers the middle
  // and is undone again; frame 2 covers everything. Outside frame 1's rectangle its
  // composition shows only the colour beneath.
  PictureAnimation& animation = *graphic->Animation();
  std::vector<int> delays = {*animation.Start(kYellow)};
  const QRect middle = GifTestPeer::Frames(gif)[1].rect;
  for (std::optional<int> delay = animation.Advance(); delay; delay = animation.Advance()) {
    delays.push_back(*delay);
    if (GifTestPeer::Timeline(gif).Current() != 1) continue;
    const QImage& composed = gif.Composition();
    for (int y = 0; y < composed.height(); ++y)
      for (int x = 0; x < composed.width(); ++x)
        if (!middle.contains(x, y)) {
          ASSERT_EQ(composed.pixel(x, y), kYellow) << x << "," << y;
        }
  }
  EXPECT_EQ(delays, (std::vector<int>{100, 200, 300, 100, 200, 300, 100, 200}));
  EXPECT_EQ(GifTestPeer::Timeline(gif).Current(), 2);
  EXPECT_EQ(gif.Composition(), [&] {
    QImage last(64, 64, QImage::Format_ARGB32);
    last.fill(kYellow);
    QPainter painter(&last);
    const GifFrame& frame = GifTestPeer::Frames(gif)[2];
    painter.drawImage(frame.rect.topLeft(), frame.ToImage());
    return last;
  }());
}

}  // namespace

namespace {

// giflib's own pictures with the screens its gif2rgb tool dumps. That tool lays every image's
// raw pixels over the last, transparency and disposal ignored, so only the pictures of one
// frame are compared, at every pixel the frame draws.
TEST(GifSuiteTest, GiflibPicturesOfOneFrameMatchTheirScreenDumps) {
  const std::filesystem::path dir = SuitesRoot() / "giflib-pic";
  if (!std::filesystem::exists(dir / "pic")) GTEST_SKIP() << "giflib's pictures are not at " << dir;
  for (const char* stem :
       {"gifgrid", "porsche", "solid2", "treescap", "treescap-interlaced", "x-trans"}) {
    SCOPED_TRACE(stem);
    auto graphic = Load(ReadFileBytes(dir / "pic" / (std::string(stem) + ".gif")));
    ASSERT_TRUE(graphic);
    ASSERT_EQ(graphic->Animation(), nullptr);
    const Bytes rgb = ReadFileBytes(dir / "tests" / (std::string(stem) + ".rgb"));
    const QImage& composed = AsGif(graphic).Composition();
    ASSERT_EQ(rgb.size(), std::size_t(composed.width()) * std::size_t(composed.height()) * 3);
    int drawn = 0;
    for (int y = 0; y < composed.height(); ++y)
      for (int x = 0; x < composed.width(); ++x) {
        const QRgb pixel = composed.pixel(x, y);
        if (qAlpha(pixel) == 0) continue;
        ++drawn;
        const std::size_t at =
            (std::size_t(y) * std::size_t(composed.width()) + std::size_t(x)) * 3;
        ASSERT_EQ(pixel, qRgb(rgb[at], rgb[at + 1], rgb[at + 2])) << x << "," << y;
      }
    EXPECT_GT(drawn, 0);
  }
}

}  // namespace
