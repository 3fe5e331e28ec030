// MetaDevice's raster output: single pixels, and blits of a bitmap or of the brush with their
// raster operations.
#include "graphics/metafile/MetaCodes.h"
#include "graphics/metafile/MetaDevice.h"

#include <cmath>

#include "graphics/metafile/MetaDeviceGeometry.h"

using metadevice::kCoordinateLimit;
using metadevice::RectPath;

void MetaDevice::SetPixel(QPointF point, QColor color) {
  const QPointF p = ToImage(point);
  const QRectF pixel(std::floor(p.x()), std::floor(p.y()), 1, 1);
  Output(pixel, [&](QPainter& painter) { painter.fillRect(pixel, color); });
}

namespace {

// On a transparent layer the mask idioms are kept by their visible effect: AND with white
// and OR or XOR with black leave the destination as it was, so those pixels are left out.
QImage SourceForRop(const QImage& source, std::uint32_t rop) {
  QImage image = source.convertToFormat(QImage::Format_ARGB32);
  const bool keyWhite = rop == gdi::kSrcAnd;
  const bool keyBlack = rop == gdi::kSrcPaint || rop == gdi::kSrcInvert;
  if (rop == gdi::kNotSrcCopy) image.invertPixels();
  if (!keyWhite && !keyBlack) return image;
  const QRgb key = keyWhite ? 0xFFFFFFFF : 0xFF000000;
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if ((line[x] | 0xFF000000) == key) line[x] = 0;
  }
  return image;
}

bool BeyondCoordinateLimit(const QRectF& r) {
  return std::abs(r.left()) > kCoordinateLimit || std::abs(r.right()) > kCoordinateLimit ||
         std::abs(r.top()) > kCoordinateLimit || std::abs(r.bottom()) > kCoordinateLimit;
}

}  // namespace

bool MetaDevice::BlitWithoutSource(QRectF dest, std::uint32_t rop, bool hasSource) {
  const QPainterPath mapped = ToImage(RectPath(dest));
  // Only the blits that take nothing of the source: their raster operations combine the brush
  // and the destination as the binary ones of pens and brushes do.
  auto fillWith = [&](const MetaBrush& brush, int rop2 = gdi::kR2CopyPen) {
    Output(
        mapped.controlPointRect(),
        [&](QPainter& painter) { FillImagePath(painter, mapped, brush); }, rop2);
  };
  switch (rop) {
    case gdi::kNop:
      return true;
    case gdi::kDstInvert:
      fillWith(MetaBrush{gdi::kBsSolid, Qt::black, 0, {}}, gdi::kR2Not);
      return true;
    case gdi::kPatInvert:
      fillWith(dc_.brush, gdi::kR2XorPen);
      return true;
    case gdi::kBlackness:
      fillWith(MetaBrush{gdi::kBsSolid, Qt::black, 0, {}});
      return true;
    case gdi::kWhiteness:
      fillWith(MetaBrush{gdi::kBsSolid, Qt::white, 0, {}});
      return true;
    case gdi::kPatCopy:
      fillWith(dc_.brush);
      return true;
    default:
      break;
  }
  if (hasSource) return false;
  if (rop != gdi::kSrcCopy) fillWith(dc_.brush);
  return true;
}

void MetaDevice::Blit(const QImage& source, QRectF sourceRect, QRectF dest, std::uint32_t rop,
                      double opacity) {
  if (BlitWithoutSource(dest, rop, !source.isNull())) return;
  if (sourceRect.width() == 0 || sourceRect.height() == 0) return;
  const double sx = dest.width() / sourceRect.width(), sy = dest.height() / sourceRect.height();
  const QTransform toDest = QTransform::fromTranslate(-sourceRect.x(), -sourceRect.y()) *
                            QTransform::fromScale(sx, sy) *
                            QTransform::fromTranslate(dest.x(), dest.y()) * LogicalToImage();
  const QRectF bounds = toDest.mapRect(sourceRect);
  if (!FiniteTransform(toDest) || BeyondCoordinateLimit(bounds)) return;
  Output(bounds, [&](QPainter& painter) {
    const QImage image = SourceForRop(source, rop);
    painter.save();
    painter.setTransform(toDest, true);
    painter.setOpacity(opacity);
    painter.drawImage(sourceRect, image, sourceRect);
    painter.restore();
  });
}
