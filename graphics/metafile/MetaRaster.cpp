#include "graphics/metafile/MetaRaster.h"

#include <algorithm>
#include <cstdint>

#include "graphics/Limits.h"
#include "graphics/metafile/MetaCodes.h"

namespace {

constexpr std::uint32_t kColour = 0x00FFFFFF, kOpaque = 0xFF000000;

// A binary raster operation is a truth table: code - 1 holds, at bit 2 * pen + dest, the
// result for one bit of the pen and one of the destination. Each of the four entries becomes
// a mask of every colour bit, so one expression serves all sixteen operations.
struct Rop2Table {
  explicit Rop2Table(int rop2) {
    const int table = (rop2 >= gdi::kR2Black && rop2 <= gdi::kR2White ? rop2 : gdi::kR2CopyPen) - 1;
    for (int i = 0; i < 4; ++i) entry[i] = (table >> i) & 1 ? kColour : 0;
  }

  // The result over the destination bits `dest`.
  std::uint32_t Apply(std::uint32_t pen, std::uint32_t dest) const {
    return ((pen & ((dest & entry[3]) | (~dest & entry[2]))) |
            (~pen & ((dest & entry[1]) | (~dest & entry[0])))) &
           kColour;
  }
  // The result over destination bits of 0, and the bits where a destination bit of 1 changes
  // it: the result is (dest AND Depends) XOR Constant.
  std::uint32_t Constant(std::uint32_t pen) const {
    return ((pen & entry[2]) | (~pen & entry[0])) & kColour;
  }
  std::uint32_t Depends(std::uint32_t pen) const {
    return ((pen & (entry[2] ^ entry[3])) | (~pen & (entry[0] ^ entry[1]))) & kColour;
  }
  bool ReadsDestination() const { return entry[0] != entry[1] || entry[2] != entry[3]; }

  std::uint32_t entry[4];
};

}  // namespace

bool BeneathTerms::Allocate() {
  if (CheckPixelBudget(std::uint64_t(std::max(0, size_.width())),
                       std::uint64_t(std::max(0, size_.height())), 3))
    return false;
  keep_ = QImage(size_, QImage::Format_RGB32);
  flip_ = QImage(size_, QImage::Format_RGB32);
  if (keep_.isNull() || flip_.isNull()) {
    keep_ = flip_ = QImage();
    return false;
  }
  keep_.fill(kOpaque | kColour);
  flip_.fill(kOpaque);
  return true;
}

void BeneathTerms::Mix(QImage& layer, const QImage& shape, QPoint at, int rop2) {
  const Rop2Table rop(rop2);
  const QRect area = QRect(at, shape.size()) & QRect(QPoint(0, 0), layer.size());
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const auto* paint = reinterpret_cast<const QRgb*>(shape.constScanLine(y - at.y()));
    auto* shown = reinterpret_cast<QRgb*>(layer.scanLine(y));
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb source = paint[x - at.x()];
      if (qAlpha(source) < 128) continue;  // the shape does not reach this pixel
      const std::uint32_t pen = qUnpremultiply(source) & kColour;
      if (qAlpha(shown[x]) >= 128) {
        shown[x] = kOpaque | rop.Apply(pen, qUnpremultiply(shown[x]) & kColour);
      } else if (!rop.ReadsDestination()) {
        shown[x] = kOpaque | rop.Constant(pen);
      } else if (!Empty() || Allocate()) {
        auto* keep = reinterpret_cast<QRgb*>(keep_.scanLine(y)) + x;
        auto* flip = reinterpret_cast<QRgb*>(flip_.scanLine(y)) + x;
        const std::uint32_t depends = rop.Depends(pen);
        *keep = kOpaque | (*keep & depends);
        *flip = kOpaque | ((*flip & depends) ^ rop.Constant(pen));
        shown[x] = 0;
      }
    }
  }
}

void BeneathTerms::ApplyBeneath(QPainter& painter, QPoint at) const {
  if (Empty()) return;
  painter.save();
  painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
  painter.drawImage(at, keep_);
  painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  painter.drawImage(at, flip_);
  painter.restore();
}
