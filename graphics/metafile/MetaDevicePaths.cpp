// MetaDevice's shapes: lines, curves, arcs and filled shapes, the path bracket, region and
// shaded fills, and the clipped stroke under them all.
#include "graphics/metafile/MetaCodes.h"
#include "graphics/metafile/MetaDevice.h"

#include <QLineF>
#include <QLinearGradient>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>

#include "graphics/metafile/MetaDeviceGeometry.h"

using metadevice::UnitLength;

namespace {

// Liang-Barsky: cuts the segment a-b to `area`; false when nothing of it lies inside.
bool ClipSegment(const QRectF& area, QPointF& a, QPointF& b) {
  const double dx = b.x() - a.x(), dy = b.y() - a.y();
  double t0 = 0, t1 = 1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x() - area.left(), area.right() - a.x(), a.y() - area.top(),
                       area.bottom() - a.y()};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) {
      if (t > t1) return false;
      t0 = std::max(t0, t);
    } else {
      if (t < t0) return false;
      t1 = std::min(t1, t);
    }
  }
  const QPointF start = a;
  a = QPointF(start.x() + t0 * dx, start.y() + t0 * dy);
  b = QPointF(start.x() + t1 * dx, start.y() + t1 * dy);
  return true;
}

// The determinant of a triangle's two edges from its first corner.
double EdgeDeterminant(QPointF d1, QPointF d2) { return d1.x() * d2.y() - d1.y() * d2.x(); }

// True when the edges d1 and d2 span the plane: the triangle's corners are not on one line.
bool Spans(QPointF d1, QPointF d2) {
  const double det = EdgeDeterminant(d1, d2);
  return std::isfinite(det) && std::abs(det) >= 1e-9;
}

// `mapped` over `area`, filled with the colour that is `colors` at p0, p0 + d1 and p0 + d2 and
// varies linearly across the image; d1 and d2 span the plane.
QImage ShadedLayer(const QPainterPath& mapped, QRect area, QPointF p0, QPointF d1, QPointF d2,
                   const QColor (&colors)[3]) {
  const double det = EdgeDeterminant(d1, d2);
  // Each channel is a plane over the image, drawn as a linear gradient from where it is 0 to
  // where it is 255, and the three are added on a black copy of the shape.
  QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
  layer.fill(Qt::transparent);
  QPainter paint(&layer);
  paint.translate(-area.topLeft());
  paint.fillPath(mapped, Qt::black);
  paint.setCompositionMode(QPainter::CompositionMode_Plus);
  for (int channel = 0; channel < 3; ++channel) {
    auto only = [channel](int v) {
      return QColor(channel == 0 ? v : 0, channel == 1 ? v : 0, channel == 2 ? v : 0);
    };
    auto value = [channel](const QColor& c) {
      return double(channel == 0 ? c.red() : channel == 1 ? c.green() : c.blue());
    };
    const double v0 = value(colors[0]), dv1 = value(colors[1]) - v0, dv2 = value(colors[2]) - v0;
    const QPointF g((dv1 * d2.y() - dv2 * d1.y()) / det, (dv2 * d1.x() - dv1 * d2.x()) / det);
    const double g2 = QPointF::dotProduct(g, g);
    if (g2 < 1e-12) {
      paint.fillPath(mapped, only(int(std::lround(v0))));
      continue;
    }
    QLinearGradient ramp(p0 - g * (v0 / g2), p0 + g * ((255 - v0) / g2));
    ramp.setColorAt(0, Qt::black);
    ramp.setColorAt(1, only(255));
    paint.fillPath(mapped, ramp);
  }
  paint.end();
  return layer;
}

// The pixels of `area` that `path` fills. The path is filled into a mask and read back as rows
// of pixels: QRegion's own polygon constructor leaks memory on some of the degenerate polygons a
// file can produce.
QRegion FilledRegion(const QPainterPath& path, QRect area) {
  QImage mask(area.size(), QImage::Format_ARGB32_Premultiplied);
  if (mask.isNull()) return QRegion();
  mask.fill(Qt::transparent);
  {
    QPainter painter(&mask);
    painter.translate(-area.topLeft());
    painter.fillPath(path, Qt::black);
  }
  QList<QRect> runs;
  for (int y = 0; y < mask.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
    for (int x = 0; x < mask.width();) {
      if (qAlpha(line[x]) == 0) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < mask.width() && qAlpha(line[x]) != 0) ++x;
      runs.append(QRect(area.left() + start, area.top() + y, x - start, 1));
    }
  }
  QRegion region;
  region.setRects(runs.constData(), int(runs.size()));
  return region;
}

}  // namespace

QPainterPath PolygonPath(const std::vector<QPointF>& points, std::size_t from, std::size_t count,
                         bool close) {
  QPainterPath path;
  if (count == 0) return path;
  path.moveTo(points[from]);
  for (std::size_t i = 1; i < count; ++i) path.lineTo(points[from + i]);
  if (close) path.closeSubpath();
  return path;
}

void MetaDevice::StrokeImagePath(QPainter& painter, const QPainterPath& path) const {
  const QPen pen = ImagePen();
  if (pen.style() == Qt::NoPen) return;
  auto stroke = [&](const QPainterPath& visible) {
    // A hatched pen shows the background colour between its lines, as a hatched fill does.
    if (dc_.pen.brush && HatchOverBackground(*dc_.pen.brush)) {
      QPen under = pen;
      under.setBrush(dc_.bkColor);
      painter.strokePath(visible, under);
    }
    painter.strokePath(visible, pen);
  };
  const double margin = pen.widthF() + 4;
  const QRectF area =
      QRectF(QPointF(0, 0), QSizeF(imageSize_)).adjusted(-margin, -margin, margin, margin);
  if (area.contains(path.controlPointRect())) return stroke(path);
  // Only what can show is stroked: a dashed wide pen along a line of millions of pixels would
  // otherwise keep Qt's dasher busy for seconds.
  QPainterPath clipped;
  for (const QPolygonF& polygon : path.toSubpathPolygons()) {
    if (area.contains(polygon.boundingRect())) {
      clipped.addPolygon(polygon);
      if (polygon.isClosed()) clipped.closeSubpath();
      continue;
    }
    bool open = false;
    for (int i = 1; i < polygon.size(); ++i) {
      QPointF a = polygon[i - 1], b = polygon[i];
      if (!ClipSegment(area, a, b)) {
        open = false;
        continue;
      }
      if (!open || clipped.currentPosition() != a) clipped.moveTo(a);
      clipped.lineTo(b);
      open = true;
    }
  }
  stroke(clipped);
}

void MetaDevice::DrawImagePath(const QPainterPath& path, bool fill, bool stroke) {
  if (RopIsNop()) return;
  const bool fills = fill && dc_.brush.style != gdi::kBsNull;
  const bool strokes = stroke && (dc_.pen.style & gdi::kPsStyleMask) != gdi::kPsNull;
  std::optional<QRectF> bounds;
  if (fills || strokes) {
    const double half = strokes ? PenWidthInImage() / 2 : 0;
    bounds = path.controlPointRect().adjusted(-half, -half, half, half);
  }
  // A shape with neither fill nor outline adds nothing to a measure, yet painting it still sets
  // the clip (see ApplyClip).
  Output(
      bounds,
      [&](QPainter& painter) {
        if (fills) FillImagePath(painter, path, dc_.brush);
        if (strokes) StrokeImagePath(painter, path);
      },
      dc_.rop2);
}

void MetaDevice::Shape(const QPainterPath& path, bool fill, bool stroke) {
  const QPainterPath mapped = ToImage(path);
  if (inPath_) {
    path_.addPath(mapped);
    return;
  }
  DrawImagePath(mapped, fill, stroke);
}

void MetaDevice::MoveTo(QPointF point) {
  dc_.current = point;
  if (inPath_) path_.moveTo(ToImage(point));
}

void MetaDevice::LineTo(QPointF point) {
  if (inPath_) {
    if (path_.elementCount() == 0) path_.moveTo(ToImage(dc_.current));
    path_.lineTo(ToImage(point));
  } else {
    QPainterPath line(dc_.current);
    line.lineTo(point);
    DrawImagePath(ToImage(line), false, true);
  }
  dc_.current = point;
}

void MetaDevice::Polyline(const std::vector<QPointF>& points, bool fromCurrent) {
  if (points.empty()) return;
  if (fromCurrent && inPath_) {
    if (path_.elementCount() == 0) path_.moveTo(ToImage(dc_.current));
    for (QPointF p : points) path_.lineTo(ToImage(p));
    dc_.current = points.back();
    return;
  }
  QPainterPath line(fromCurrent ? dc_.current : points.front());
  for (std::size_t i = fromCurrent ? 0 : 1; i < points.size(); ++i) line.lineTo(points[i]);
  Shape(line, false, true);
  if (fromCurrent) dc_.current = points.back();
}

void MetaDevice::PolyBezier(const std::vector<QPointF>& points, bool fromCurrent) {
  if (points.empty()) return;
  std::size_t i = fromCurrent ? 0 : 1;
  const QPointF start = fromCurrent ? dc_.current : points.front();
  QPainterPath curve(start);
  for (; i + 2 < points.size(); i += 3) curve.cubicTo(points[i], points[i + 1], points[i + 2]);
  if (fromCurrent && inPath_) {
    if (path_.elementCount() == 0) path_.moveTo(ToImage(start));
    QPainterPath mapped = ToImage(curve);
    for (int e = 1; e < mapped.elementCount(); e += 3)
      path_.cubicTo(mapped.elementAt(e), mapped.elementAt(e + 1), mapped.elementAt(e + 2));
  } else {
    Shape(curve, false, true);
  }
  if (fromCurrent) dc_.current = curve.currentPosition();
}

void MetaDevice::Arc(ArcKind kind, QRectF box, QPointF start, QPointF end) {
  const QRectF rect = box.normalized();
  const QPointF center = rect.center();
  const double a1 = QLineF(center, start).angle();
  double sweep = QLineF(center, end).angle() - a1;
  if (dc_.clockwise) {
    if (sweep >= 0) sweep -= 360;
  } else if (sweep <= 0) {
    sweep += 360;
  }
  QPainterPath path;
  switch (kind) {
    case ArcKind::Arc:
      path.arcMoveTo(rect, a1);
      path.arcTo(rect, a1, sweep);
      Shape(path, false, true);
      break;
    case ArcKind::ArcTo: {
      QPainterPath first;
      first.arcMoveTo(rect, a1);
      path.moveTo(dc_.current);
      path.lineTo(first.currentPosition());
      path.arcTo(rect, a1, sweep);
      dc_.current = path.currentPosition();
      Shape(path, false, true);
      break;
    }
    case ArcKind::Chord:
      path.arcMoveTo(rect, a1);
      path.arcTo(rect, a1, sweep);
      path.closeSubpath();
      Shape(path, true, true);
      break;
    case ArcKind::Pie:
      path.moveTo(center);
      path.arcTo(rect, a1, sweep);
      path.closeSubpath();
      Shape(path, true, true);
      break;
  }
}

void MetaDevice::AngleArc(QPointF center, double radius, double startDeg, double sweepDeg) {
  if (!std::isfinite(radius) || !std::isfinite(startDeg) || !std::isfinite(sweepDeg)) return;
  sweepDeg = std::clamp(sweepDeg, -3600.0, 3600.0);
  const QRectF rect(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius);
  QPainterPath first;
  first.arcMoveTo(rect, startDeg);
  QPainterPath path(dc_.current);
  path.lineTo(first.currentPosition());
  path.arcTo(rect, startDeg, sweepDeg);
  dc_.current = path.currentPosition();
  Shape(path, false, true);
}

QPainterPath MetaDevice::RegionPath(const std::vector<QRectF>& logicalRects) const {
  QPainterPath path;
  for (const QRectF& r : logicalRects) path.addRect(r);
  path.setFillRule(Qt::WindingFill);
  QPainterPath mapped = ToImage(path);
  mapped.setFillRule(Qt::WindingFill);
  return mapped;
}

void MetaDevice::FillRegion(const std::vector<QRectF>& logicalRects, const MetaBrush& brush) {
  const QPainterPath mapped = RegionPath(logicalRects);
  Output(
      mapped.controlPointRect(), [&](QPainter& painter) { FillImagePath(painter, mapped, brush); },
      dc_.rop2);
}

void MetaDevice::FrameRegion(const std::vector<QRectF>& logicalRects, const MetaBrush& brush,
                             QSizeF stroke) {
  const QPainterPath mapped = RegionPath(logicalRects);
  const QRectF bounds = mapped.controlPointRect();
  const QTransform t = LogicalToImage();
  // Whole pixels, at least one; beyond the image a frame shows no more of itself.
  const int limit = std::max(imageSize_.width(), imageSize_.height()) + 1;
  auto pixels = [limit](double length) {
    return std::isfinite(length) ? int(std::clamp(std::lround(length), 1l, long(limit))) : limit;
  };
  const int w = pixels(UnitLength(t, stroke.width(), 0)),
            h = pixels(UnitLength(t, 0, stroke.height()));
  Output(
      bounds,
      [&](QPainter& painter) {
        // The region where it may show, with room for its stroke beyond the image's edges, so
        // that those edges are not taken for the region's.
        const QRect area =
            bounds.toAlignedRect() & QRect(QPoint(0, 0), imageSize_).adjusted(-w, -h, w, h);
        const QRegion region = FilledRegion(mapped, area);
        // The border is what a step of the stroke's width or height leaves the region.
        const QRegion inner = region & region.translated(w, 0) & region.translated(-w, 0) &
                              region.translated(0, h) & region.translated(0, -h);
        QPainterPath frame;
        frame.addRegion(region - inner);
        FillImagePath(painter, frame, brush);
      },
      dc_.rop2);
}

void MetaDevice::InvertRegion(const std::vector<QRectF>& logicalRects) {
  const QPainterPath mapped = RegionPath(logicalRects);
  // Inverting takes nothing of the colour it is drawn with.
  Output(
      mapped.controlPointRect(), [&](QPainter& painter) { painter.fillPath(mapped, Qt::black); },
      gdi::kR2Not);
}

void MetaDevice::FillShaded(const QPainterPath& shape, const QPointF (&points)[3],
                            const QColor (&colors)[3]) {
  if (RopIsNop()) return;
  const QPainterPath mapped = ToImage(shape);
  const QRectF bounds = mapped.controlPointRect();
  const QRect area = bounds.toAlignedRect() & QRect(QPoint(0, 0), imageSize_);
  const QPointF p0 = ToImage(points[0]), d1 = ToImage(points[1]) - p0, d2 = ToImage(points[2]) - p0;
  // A shape off the image, or corners on one line, paint nothing but still count in a measure.
  if (area.isEmpty() || !Spans(d1, d2)) return Output(bounds, nullptr);
  Output(bounds, [&](QPainter& painter) {
    painter.drawImage(area.topLeft(), ShadedLayer(mapped, area, p0, d1, d2, colors));
  });
}

void MetaDevice::BeginPath() {
  path_ = QPainterPath();
  inPath_ = true;
}

void MetaDevice::AbortPath() {
  path_ = QPainterPath();
  inPath_ = false;
}

void MetaDevice::CloseFigure() {
  if (inPath_) path_.closeSubpath();
}

void MetaDevice::FillPath() {
  path_.setFillRule(dc_.fillRule);
  DrawImagePath(path_, true, false);
  path_ = QPainterPath();
}

void MetaDevice::StrokePath() {
  DrawImagePath(path_, false, true);
  path_ = QPainterPath();
}

void MetaDevice::StrokeAndFillPath() {
  path_.setFillRule(dc_.fillRule);
  DrawImagePath(path_, true, true);
  path_ = QPainterPath();
}

void MetaDevice::WidenPath() {
  QPainterPathStroker stroker(ImagePen());
  stroker.setWidth(std::max(1.0, PenWidthInImage()));
  path_ = stroker.createStroke(path_);
}

void MetaDevice::SelectClipPath(int mode) {
  path_.setFillRule(dc_.fillRule);
  // The path's mask is as large as the image: it is made only where the clip shows.
  if (ClipShows()) CombineClip(FilledRegion(path_, QRect(QPoint(0, 0), imageSize_)), mode);
  path_ = QPainterPath();
}
