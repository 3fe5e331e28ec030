// The image-pixel geometry that MetaDevice's source files share: the clamp every mapped
// coordinate goes through, and the few conversions between logical shapes and pixels that more
// than one of them needs. Only MetaDevice*.cpp include it.
#pragma once

#include <QLineF>
#include <QPainterPath>
#include <QRect>
#include <QRectF>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace metadevice {

// Image coordinates are clamped to this range: far beyond any box, yet small enough for Qt's
// fixed-point rasteriser.
inline constexpr double kCoordinateLimit = 1 << 22;

// Text is stretched at most this many times wider or narrower than its font: Qt's glyph cache
// crashes on glyphs a pixel high and thousands wide, which a picture of extreme proportions in
// a box of ordinary ones, a font's width or a mapping would ask for.
inline constexpr double kMaxTextStretch = 64;
// Text stretched by less than this share is drawn unstretched: that is under a pixel in a
// hundred, while a glyph drawn through any stretch at all loses its font's hinting.
inline constexpr double kUnnoticedTextStretch = 0.01;

inline double Clamp(double value) {
  if (!std::isfinite(value)) return -kCoordinateLimit;
  return std::clamp(value, -kCoordinateLimit, kCoordinateLimit);
}

inline QRect PixelRect(const QRectF& rect) {
  const QRectF r = rect.normalized();
  const int left = int(std::lround(Clamp(r.left()))), top = int(std::lround(Clamp(r.top())));
  const int right = int(std::lround(Clamp(r.right()))),
            bottom = int(std::lround(Clamp(r.bottom())));
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// How long one logical unit along (dx, dy) comes out through `t`.
inline double UnitLength(const QTransform& t, double dx, double dy) {
  return QLineF(t.map(QLineF(0, 0, dx, dy))).length();
}

inline QPainterPath RectPath(const QRectF& rect) {
  QPainterPath path;
  path.addRect(rect);
  return path;
}

}  // namespace metadevice
