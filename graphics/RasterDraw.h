// Draws a decoded bitmap into a destination rectangle: at its own size, or stretched by
// repeating or dropping pixels. The stretched copy is made once per source and size and kept,
// so a repaint only copies pixels.
#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>

// The area of the painter's coordinates that can reach its device: the device's rectangle mapped
// back through the world transform, within the clip when there is one. `otherwise` stands for
// the device's rectangle where the painter has no device or its transform cannot be inverted.
QRect ShownArea(const QPainter& painter, const QRect& otherwise);

class RasterDraw {
 public:
  void Draw(QPainter& painter, const QRect& dest, const QImage& source);
  // Forgets the kept copy (the source's pixels changed in place).
  void Invalidate() { scaled_ = QImage(); }

 private:
  QImage scaled_;
  qint64 sourceKey_ = 0;
};
