#include "graphics/Dib.h"

#include <algorithm>
#include <bit>

namespace {

// One colour channel of a 16- or 32-bit pixel, scaled to 0..255 by rounding rather than by
// shifting, so a channel's largest value is pure 255 whatever its width.
class Channel {
 public:
  explicit Channel(std::uint32_t mask)
      : mask_(mask),
        shift_(mask ? std::countr_zero(mask) : 0),
        max_(mask ? (std::uint64_t(mask) >> shift_) : 0) {}

  int Scale(std::uint32_t pixel) const {
    if (!mask_) return 0;
    const std::uint64_t value = (pixel & mask_) >> shift_;
    if (max_ == 255) return int(value);
    return int((value * 255 + max_ / 2) / max_);
  }

 private:
  std::uint32_t mask_;
  int shift_;
  std::uint64_t max_;
};

struct Channels {
  explicit Channels(const std::array<std::uint32_t, 4>& masks)
      : red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]), opaque(masks[3] == 0) {}

  QRgb Colour(std::uint32_t pixel) const {
    return qRgba(red.Scale(pixel), green.Scale(pixel), blue.Scale(pixel),
                 opaque ? 255 : alpha.Scale(pixel));
  }

  Channel red, green, blue, alpha;
  bool opaque;
};

QRgb PaletteColour(const std::vector<QRgb>& palette, unsigned index) {
  return index < palette.size() ? palette[index] : qRgb(0, 0, 0);
}

void DecodeIndexedRow(const DibPixelFormat& format, const std::uint8_t* row, QRgb* out) {
  const int bits = format.bitCount;
  const int perByte = 8 / bits;
  const unsigned valueMask = (1u << bits) - 1;
  for (int x = 0; x < format.width; ++x) {
    const std::uint8_t byte = row[x / perByte];
    const int shift = 8 - bits * (x % perByte + 1);  // leftmost pixel in the high bits
    out[x] = PaletteColour(format.palette, (byte >> shift) & valueMask);
  }
}

void DecodeDirectRow(const DibPixelFormat& format, const Channels& channels,
                     const std::uint8_t* row, QRgb* out) {
  for (int x = 0; x < format.width; ++x) {
    std::uint32_t pixel = 0;
    if (format.bitCount == 16) {
      pixel = std::uint32_t(row[2 * x] | (row[2 * x + 1] << 8));
    } else if (format.bitCount == 24) {
      const std::uint8_t* p = row + 3 * x;  // stored blue, green, red
      out[x] = qRgb(p[2], p[1], p[0]);
      continue;
    } else {
      const std::uint8_t* p = row + 4 * x;
      pixel = std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
              (std::uint32_t(p[3]) << 24);
    }
    out[x] = channels.Colour(pixel);
  }
}

QRgb* ImageRow(QImage& image, const DibPixelFormat& format, int storedRow) {
  const int y = format.topDown ? storedRow : format.height - 1 - storedRow;
  return reinterpret_cast<QRgb*>(image.scanLine(y));
}

}  // namespace

std::uint64_t DibStride(std::uint64_t width, int bitCount) {
  return (width * std::uint64_t(bitCount) + 31) / 32 * 4;
}

bool DibMaskValid(std::uint32_t mask) {
  if (mask == 0) return true;
  const std::uint32_t run = mask >> std::countr_zero(mask);
  return (run & (run + 1)) == 0;
}

std::array<std::uint32_t, 4> DibDefaultMasks(int bitCount) {
  if (bitCount == 16) return {0x7C00, 0x03E0, 0x001F, 0};
  return {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
}

void DecodeDibRows(const DibPixelFormat& format, const std::uint8_t* data, QImage& image) {
  const std::uint64_t stride = DibStride(std::uint64_t(format.width), format.bitCount);
  const Channels channels(format.masks);
  for (int row = 0; row < format.height; ++row) {
    const std::uint8_t* stored = data + stride * std::uint64_t(row);
    QRgb* out = ImageRow(image, format, row);
    if (format.bitCount <= 8)
      DecodeIndexedRow(format, stored, out);
    else
      DecodeDirectRow(format, channels, stored, out);
  }
}

namespace {

// The cursor of a run-length stream: x and the stored row y (0 = bottom).
struct RleCursor {
  const DibPixelFormat& format;
  QImage& image;
  int x = 0;
  int y = 0;

  bool Done() const { return y >= format.height; }
  void Put(unsigned index) {
    if (x < format.width && !Done())
      ImageRow(image, format, y)[x] = PaletteColour(format.palette, index);
    x = std::min(x + 1, format.width);  // past the row's end nothing more is drawn
  }
};

}  // namespace

void DecodeDibRle(const DibPixelFormat& format, ByteReader data, QImage& image) {
  const bool four = format.bitCount == 4;
  RleCursor cursor{format, image};
  std::uint64_t pos = 0;
  while (!cursor.Done() && data.Has(pos, 2)) {
    const unsigned count = data.U8(pos);
    const unsigned code = data.U8(pos + 1);
    pos += 2;
    if (count > 0) {  // a run of one value; in 4 bits, two alternating indexes
      for (unsigned i = 0; i < count && cursor.x < format.width; ++i)
        cursor.Put(four ? ((i % 2) ? code & 15 : code >> 4) : code);
      continue;
    }
    if (code == 0) {  // end of row
      cursor.x = 0;
      ++cursor.y;
    } else if (code == 1) {  // end of bitmap
      return;
    } else if (code == 2) {  // move right and up; the pixels passed over keep their fill
      if (!data.Has(pos, 2)) return;
      cursor.x = std::min(cursor.x + int(data.U8(pos)), format.width);
      cursor.y += data.U8(pos + 1);
      pos += 2;
    } else {  // `code` literal indexes, padded to a 16-bit boundary
      const std::uint64_t bytes = four ? (code + 1) / 2 : code;
      if (!data.Has(pos, bytes)) return;
      for (unsigned i = 0; i < code; ++i) {
        const std::uint8_t byte = data.U8(pos + (four ? i / 2 : i));
        cursor.Put(four ? ((i % 2) ? byte & 15 : byte >> 4) : byte);
      }
      pos += (bytes + 1) / 2 * 2;
    }
  }
}
