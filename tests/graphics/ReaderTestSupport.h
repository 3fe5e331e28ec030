// Small helpers for reader tests: little-endian byte building and damaging, loading and
// refusing, reading suite files, the pixels a picture draws at its own size, and the colours
// the tests look for.
#pragma once

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/Graphic.h"

namespace test_support {

// The colours the reader tests draw with and look for, as 32-bit ARGB pixels.
inline constexpr QRgb kClear = 0x00000000;
inline constexpr QRgb kBlack = 0xFF000000;
inline constexpr QRgb kWhite = 0xFFFFFFFF;
inline constexpr QRgb kRed = 0xFFFF0000;
inline constexpr QRgb kGreen = 0xFF00FF00;
inline constexpr QRgb kBlue = 0xFF0000FF;
inline constexpr QRgb kYellow = 0xFFFFFF00;

inline void Put16(Bytes& out, std::uint32_t value) {
  out.push_back(std::uint8_t(value));
  out.push_back(std::uint8_t(value >> 8));
}

inline void Put32(Bytes& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

inline void PutBytes(Bytes& out, const Bytes& more) {
  out.insert(out.end(), more.begin(), more.end());
}

// The 40-byte info header of a bitmap file, an icon image or a metafile record's bitmap.
struct InfoHeader {
  std::int32_t width = 2;
  std::int32_t height = 2;  // < 0: rows top-down; an icon image's counts its mask's rows too
  std::uint16_t planes = 1;
  std::uint16_t bitCount = 24;
  std::uint32_t compression = 0;
  std::uint32_t colorsUsed = 0;
  std::uint32_t imageBytes = 0;
  std::uint32_t pixelsPerMetre = 0;  // across and down alike
};

inline void PutInfoHeader(Bytes& out, const InfoHeader& info) {
  Put32(out, 40);  // header size
  Put32(out, std::uint32_t(info.width));
  Put32(out, std::uint32_t(info.height));
  Put16(out, info.planes);
  Put16(out, info.bitCount);
  Put32(out, info.compression);
  Put32(out, info.imageBytes);
  Put32(out, info.pixelsPerMetre);
  Put32(out, info.pixelsPerMetre);
  Put32(out, info.colorsUsed);
  Put32(out, 0);  // important colours
}

// A bitmap file: the file header, `info`, then `extra` (colour masks or palette) and the pixels.
// The file header gives the size of all of it.
inline Bytes BitmapFile(const InfoHeader& info, const Bytes& extra, const Bytes& pixels) {
  Bytes b{'B', 'M'};
  Put32(b, std::uint32_t(54 + extra.size() + pixels.size()));  // file size
  Put32(b, 0);                                                 // reserved
  Put32(b, std::uint32_t(54 + extra.size()));                  // offset of the pixels
  PutInfoHeader(b, info);
  PutBytes(b, extra);
  PutBytes(b, pixels);
  return b;
}

// Palette entries as stored: blue, green, red, reserved.
inline Bytes Palette(std::initializer_list<QRgb> colours) {
  Bytes b;
  for (QRgb c : colours)
    PutBytes(b, {std::uint8_t(qBlue(c)), std::uint8_t(qGreen(c)), std::uint8_t(qRed(c)), 0});
  return b;
}

// The bytes with `width` bytes from `at` on overwritten by `value`, little-endian.
inline Bytes Patched(Bytes bytes, std::size_t at, std::uint32_t value, int width = 4) {
  for (int i = 0; i < width; ++i) bytes.at(at + i) = std::uint8_t(value >> (8 * i));
  return bytes;
}

// The first `size` bytes.
inline Bytes Cut(Bytes bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

// The bytes without their last `count` (all of them when there are fewer).
inline Bytes DropLast(Bytes bytes, std::size_t count) {
  const std::size_t size = bytes.size() - std::min(count, bytes.size());
  return Cut(std::move(bytes), size);
}

using Reader = ReadResult (*)(Bytes bytes);

// The picture `read` makes of the bytes, or null after failing the test with the refusal.
inline std::unique_ptr<TGraphic> LoadWith(Reader read, Bytes bytes) {
  ReadResult result = read(std::move(bytes));
  if (!result.Ok()) {
    ADD_FAILURE() << "load failed: " << result.Error().message;
    return nullptr;
  }
  return std::move(result.Value());
}

// A damaged file and the kind of error its reader must refuse it with.
struct Refusal {
  const char* name;
  Bytes file;
  ErrorKind kind;
};

// Each file is refused with its kind; a read error says "Stream read error" and an invalid file
// `invalidMessage`, the reader's own.
inline void ExpectRefusals(Reader read, const std::vector<Refusal>& cases,
                           const std::string& invalidMessage) {
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    ReadResult result = read(c.file);
    ASSERT_FALSE(result.Ok());
    EXPECT_EQ(int(result.Error().kind), int(c.kind)) << result.Error().message;
    if (c.kind == ErrorKind::StreamRead) {
      EXPECT_EQ(result.Error().message, "Stream read error");
    } else if (c.kind == ErrorKind::InvalidGraphic) {
      EXPECT_EQ(result.Error().message, invalidMessage);
    }
  }
}

inline Bytes ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Where the public suites lie when they are beside the project.
inline std::filesystem::path SuitesRoot() { return HEXCOLOR_SUITES_DIR; }

// The folder of a public suite, or empty when the suites are not beside the project.
inline std::filesystem::path SuiteDir(const std::string& name) {
  const std::filesystem::path dir = SuitesRoot() / name;
  return std::filesystem::is_directory(dir) ? dir : std::filesystem::path();
}

// Draws the picture at its own size over transparent pixels and returns what was drawn.
inline QImage Render(TGraphic& graphic) {
  QImage canvas(graphic.Width(), graphic.Height(), QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::transparent);
  {
    QPainter painter(&canvas);
    graphic.Draw(painter, QRect(0, 0, graphic.Width(), graphic.Height()), 32);
  }
  return canvas.convertToFormat(QImage::Format_ARGB32);
}

// Raw 8-bit R, G, B, A pixels row by row from `at` on; a null image unless the bytes from there
// are exactly `width` x `height` pixels.
inline QImage RgbaPixels(const Bytes& bytes, std::size_t at, int width, int height) {
  if (bytes.size() < at || std::uint64_t(width) * std::uint64_t(height) * 4 != bytes.size() - at)
    return {};
  QImage image(width, height, QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = bytes.data() + at + (std::size_t(y) * width + x) * 4;
      image.setPixel(x, y, qRgba(p[0], p[1], p[2], p[3]));
    }
  return image;
}

// A raw RGBA file of the made-here suite: 32-bit width and height, then 8-bit R, G, B, A.
inline QImage ReadRgba(const std::filesystem::path& path) {
  const Bytes bytes = ReadFileBytes(path);
  if (bytes.size() < 8) return {};
  auto u32 = [&](std::size_t at) {
    return std::uint32_t(bytes[at]) | (std::uint32_t(bytes[at + 1]) << 8) |
           (std::uint32_t(bytes[at + 2]) << 16) | (std::uint32_t(bytes[at + 3]) << 24);
  };
  return RgbaPixels(bytes, 8, int(u32(0)), int(u32(4)));
}

// Every pixel, row by row, as non-premultiplied ARGB.
inline std::vector<QRgb> Pixels(const QImage& image) {
  std::vector<QRgb> pixels;
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < argb.height(); ++y)
    for (int x = 0; x < argb.width(); ++x) pixels.push_back(argb.pixel(x, y));
  return pixels;
}

// Counts pixels whose colour channels differ by more than `tolerance`; alpha is compared
// only when `withAlpha`. Fully transparent pixels match whatever their colour.
inline int CountDifferences(const QImage& actual, const QImage& expected, int tolerance,
                            bool withAlpha) {
  if (actual.size() != expected.size()) return -1;
  const QImage a = actual.convertToFormat(QImage::Format_ARGB32);
  const QImage e = expected.convertToFormat(QImage::Format_ARGB32);
  int differences = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = e.pixel(x, y);
      if (withAlpha && qAlpha(p) == 0 && qAlpha(q) == 0) continue;
      const bool close = std::abs(qRed(p) - qRed(q)) <= tolerance &&
                         std::abs(qGreen(p) - qGreen(q)) <= tolerance &&
                         std::abs(qBlue(p) - qBlue(q)) <= tolerance &&
                         (!withAlpha || std::abs(qAlpha(p) - qAlpha(q)) <= tolerance);
      if (!close) ++differences;
    }
  return differences;
}

// Metafile text needs Qt's font database, which needs a GUI application object for the run.
class GuiApplication : public ::testing::Environment {
 public:
  void SetUp() override { app_ = std::make_unique<QGuiApplication>(argc_, argv_); }
  void TearDown() override { app_.reset(); }

 private:
  int argc_ = 1;
  char name_[16] = "graphics-test";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QGuiApplication> app_;
};

}  // namespace test_support
