#include "graphics/RasterDraw.h"

QRect ShownArea(const QPainter& painter, const QRect& otherwise) {
  QRect shown = otherwise;
  if (const QPaintDevice* device = painter.device()) {
    const QRect deviceArea(0, 0, device->width(), device->height());
    if (painter.worldTransform().isInvertible())
      shown = painter.worldTransform().inverted().mapRect(deviceArea);
  }
  if (painter.hasClipping()) shown &= painter.clipBoundingRect().toAlignedRect();
  return shown;
}

void RasterDraw::Draw(QPainter& painter, const QRect& dest, const QImage& source) {
  if (source.isNull() || dest.isEmpty()) return;
  if (dest.size() == source.size()) {
    painter.drawImage(dest.topLeft(), source);
    return;
  }
  if (scaled_.size() != dest.size() || sourceKey_ != source.cacheKey()) {
    // Nearest neighbour: the preview repeats or drops pixels, it never smooths them.
    scaled_ = source.scaled(dest.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    sourceKey_ = source.cacheKey();
  }
  painter.drawImage(dest.topLeft(), scaled_);
}
