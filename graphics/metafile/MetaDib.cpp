#include "graphics/metafile/MetaDib.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <vector>

#include "graphics/Dib.h"
#include "graphics/Limits.h"

namespace {

struct DibHeader {
  std::uint32_t headerSize = 0;
  std::int64_t width = 0, height = 0;  // height negative for top-down rows
  std::uint32_t bitCount = 0, compression = 0, colorsUsed = 0;
  std::uint32_t masks[3] = {0, 0, 0};
  bool hasMasks = false;
};

constexpr std::uint64_t kBitmap16HeaderSize = 10;  // type, width, height, row bytes, planes, bits
constexpr std::uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3, kBiJpeg = 4,
                        kBiPng = 5;

std::optional<DibHeader> ReadHeader(ByteReader info) {
  DibHeader h;
  h.headerSize = info.U32(0);
  if (h.headerSize == 12 && info.Has(0, 12)) {
    h.width = info.U16(4);
    h.height = info.U16(6);
    h.bitCount = info.U16(10);
    return h;
  }
  if (h.headerSize < 40 || !info.Has(0, h.headerSize)) return std::nullopt;
  h.width = info.I32(4);
  h.height = info.I32(8);
  h.bitCount = info.U16(14);
  h.compression = info.U32(16);
  h.colorsUsed = info.U32(32);
  if (h.compression == kBiBitfields) {
    // The masks follow a 40-byte header, and are part of any longer one.
    const std::uint64_t at = 40;
    if (!info.Has(at, 12)) return std::nullopt;
    for (int i = 0; i < 3; ++i) h.masks[i] = info.U32(at + 4 * std::uint64_t(i));
    h.hasMasks = true;
  }
  return h;
}

std::uint64_t ColorCount(const DibHeader& h) {
  if (h.bitCount > 8) return 0;
  const std::uint64_t full = 1ull << h.bitCount;
  return h.colorsUsed == 0 ? full : std::min<std::uint64_t>(h.colorsUsed, full);
}

std::uint64_t TableOffset(const DibHeader& h) {
  return h.headerSize == 40 && h.hasMasks ? 52 : h.headerSize;
}

// The colour table: RGB quads (triples after a 12-byte header), or with `palIndices` 16-bit
// palette indices, shown as greys since no palette is kept. A short table leaves the rest black.
std::vector<QRgb> ColorTable(ByteReader info, const DibHeader& h, bool palIndices) {
  std::vector<QRgb> table;
  const std::uint64_t entry = palIndices ? 2 : (h.headerSize == 12 ? 3 : 4);
  const std::uint64_t tableAt = TableOffset(h);
  for (std::uint64_t i = 0; i < ColorCount(h); ++i) {
    const std::uint64_t at = tableAt + i * entry;
    if (!info.Has(at, entry)) break;
    if (palIndices) {
      const int grey = info.U16(at) & 0xFF;
      table.push_back(qRgb(grey, grey, grey));
    } else {
      table.push_back(qRgb(info.U8(at + 2), info.U8(at + 1), info.U8(at)));
    }
  }
  return table;
}

// AlphaBlend's bitmaps hold premultiplied pixels; a colour above its alpha is cut to it.
void ClampToAlpha(QImage& image) {
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const int a = qAlpha(line[x]);
      line[x] = qRgba(std::min(qRed(line[x]), a), std::min(qGreen(line[x]), a),
                      std::min(qBlue(line[x]), a), a);
    }
  }
}

QImage EmbeddedImage(ByteReader bits, const DibHeader& h) {
  QImage embedded =
      QImage::fromData(bits.Data(), int(std::min<std::size_t>(bits.Size(), INT32_MAX)));
  return embedded.width() == h.width && embedded.height() == std::abs(h.height) ? embedded
                                                                                : QImage();
}

bool PixelsSupported(const DibHeader& h, bool rle) {
  if (!rle && h.compression != kBiRgb && h.compression != kBiBitfields) return false;
  switch (h.bitCount) {
    case 1:
    case 4:
    case 8:
      return true;
    case 16:
    case 32:  // masks are used only here, and checked as a bitmap file's are
      return !h.hasMasks || std::all_of(std::begin(h.masks), std::end(h.masks), DibMaskValid);
    case 24:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::size_t DibInfoSize(ByteReader packed, bool palIndices) {
  const auto h = ReadHeader(packed);
  if (!h) return 0;
  const std::uint64_t entry = palIndices ? 2 : (h->headerSize == 12 ? 3 : 4);
  const std::uint64_t size = TableOffset(*h) + ColorCount(*h) * entry;
  return packed.Has(0, size) ? std::size_t(size) : 0;
}

namespace {

// Decodes as DecodeMetaDib does; with `mask`, a 1-bit bitmap's pixels are black for index 0 and
// white for index 1, whatever its colour table says.
QImage Decode(ByteReader info, ByteReader bits, bool palIndices, bool keepAlpha, bool mask) {
  const auto header = ReadHeader(info);
  if (!header) return {};
  const DibHeader& h = *header;
  const std::int64_t height = std::abs(h.height);
  if (h.width <= 0 || height == 0 ||
      CheckPixelBudget(std::uint64_t(h.width), std::uint64_t(height)))
    return {};
  if (h.compression == kBiPng || h.compression == kBiJpeg) return EmbeddedImage(bits, h);
  const bool rle = (h.compression == kBiRle8 && h.bitCount == 8) ||
                   (h.compression == kBiRle4 && h.bitCount == 4);
  if (!PixelsSupported(h, rle)) return {};

  DibPixelFormat format;
  format.width = int(h.width);
  format.height = int(height);
  format.topDown = !rle && h.height < 0;  // a run-length stream is always stored bottom-up
  format.bitCount = int(h.bitCount);
  format.palette = mask ? std::vector<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)}
                        : ColorTable(info, h, palIndices);
  const bool alpha = keepAlpha && h.bitCount == 32 && !h.hasMasks;
  format.masks = DibDefaultMasks(format.bitCount);
  if (h.hasMasks) std::copy(std::begin(h.masks), std::end(h.masks), format.masks.begin());
  if (alpha) format.masks[3] = 0xFF000000;

  QImage image(format.width, format.height,
               alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_ARGB32);
  if (image.isNull()) return {};
  if (rle) {
    image.fill(0);  // pixels the stream skips stay transparent
    DecodeDibRle(format, bits, image);
    return image;
  }
  if (!bits.Has(0, DibStride(std::uint64_t(format.width), format.bitCount) * std::uint64_t(height)))
    return {};
  DecodeDibRows(format, bits.Data(), image);
  if (alpha) ClampToAlpha(image);
  return image;
}

}  // namespace

QImage DecodeMetaDib(ByteReader info, ByteReader bits, bool palIndices, bool keepAlpha) {
  return Decode(info, bits, palIndices, keepAlpha, false);
}

QImage DecodeMonoDib(ByteReader info, ByteReader bits) {
  const auto header = ReadHeader(info);
  if (!header || header->bitCount != 1) return {};
  return Decode(info, bits, false, false, true);
}

QImage DecodeBitmap16(ByteReader header, ByteReader bits, QRgb zero, QRgb one) {
  const std::int64_t width = header.I16(2), height = header.I16(4), widthBytes = header.I16(6);
  const int planes = header.U8(8), bitCount = header.U8(9);
  if (!header.Has(0, kBitmap16HeaderSize) || planes != 1 || width <= 0 || height <= 0) return {};
  if (bitCount != 1 && bitCount != 16 && bitCount != 24 && bitCount != 32) return {};
  if (CheckPixelBudget(std::uint64_t(width), std::uint64_t(height))) return {};
  // Rows are at least whole 16-bit words, top row first, each as long as the header says. Some
  // writers pad them to 32 bits, as a DIB's, and then store only as many bytes as unpadded rows
  // would take: the rows that are there are shown, and the rest of the bitmap stays clear.
  const std::uint64_t least = (std::uint64_t(width) * std::uint64_t(bitCount) + 15) / 16 * 2;
  const std::uint64_t stride =
      std::max<std::uint64_t>(least, std::uint64_t(std::max<std::int64_t>(0, widthBytes)));
  const std::uint64_t stored = std::min<std::uint64_t>(std::uint64_t(height), bits.Size() / stride);
  if (stored == 0) return {};
  // The rows are copied to the 32-bit alignment of a DIB's, which the one row decoder reads.
  const std::uint64_t dibStride = DibStride(std::uint64_t(width), bitCount);
  std::vector<std::uint8_t> rows(std::size_t(dibStride * stored), 0);
  for (std::uint64_t y = 0; y < stored; ++y)
    std::copy_n(bits.Data() + y * stride, least, rows.data() + y * dibStride);
  DibPixelFormat format;
  format.width = int(width);
  format.height = int(stored);
  format.topDown = true;
  format.bitCount = bitCount;
  format.masks = DibDefaultMasks(bitCount);
  format.palette = {zero, one};
  QImage image(format.width, int(height), QImage::Format_ARGB32);
  if (image.isNull()) return {};
  image.fill(0);
  DecodeDibRows(format, rows.data(), image);
  return image;
}

QImage DecodeBitmap16(ByteReader bitmap, QRgb zero, QRgb one) {
  if (!bitmap.Has(0, kBitmap16HeaderSize)) return {};
  const std::size_t rows = bitmap.Size() - kBitmap16HeaderSize;
  return DecodeBitmap16(bitmap.Slice(0, kBitmap16HeaderSize),
                        bitmap.Slice(kBitmap16HeaderSize, rows), zero, one);
}
