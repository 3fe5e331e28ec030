#include "graphics/MetaDevice.h"

#include <QFontMetricsF>
#include <QLineF>
#include <QLinearGradient>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>

namespace {

// Image coordinates are clamped to this range: far beyond any box, yet small enough for Qt's
// fixed-point rasteriser.
constexpr double kCoordinateLimit = 1 << 22;
constexpr std::size_t kMaxObjects = 65536;
constexpr std::size_t kMaxSavedStates = 4096;
constexpr int kMaxFontPixels = 1024;
// Text is stretched at most this many times wider or narrower than its font: Qt's glyph cache
// crashes on glyphs a pixel high and thousands wide, which a picture of extreme proportions in
// a box of ordinary ones would ask for.
constexpr double kMaxTextStretch = 64;
constexpr std::uint64_t kMaxPatternBytes = 64ull << 20;

double Clamp(double value) {
  if (!std::isfinite(value)) return -kCoordinateLimit;
  return std::clamp(value, -kCoordinateLimit, kCoordinateLimit);
}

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

QRect PixelRect(const QRectF& rect) {
  const QRectF r = rect.normalized();
  const int left = int(std::lround(Clamp(r.left()))), top = int(std::lround(Clamp(r.top())));
  const int right = int(std::lround(Clamp(r.right()))),
            bottom = int(std::lround(Clamp(r.bottom())));
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// How long one logical unit along (dx, dy) comes out through `t`.
double UnitLength(const QTransform& t, double dx, double dy) {
  return QLineF(t.map(QLineF(0, 0, dx, dy))).length();
}

// Cosmetic dash patterns in pixels, near the old device's own.
QList<qreal> CosmeticDashes(std::uint32_t style) {
  switch (style) {
    case gdi::kPsDash:
      return {18, 6};
    case gdi::kPsDot:
      return {3, 3};
    case gdi::kPsDashDot:
      return {9, 6, 3, 6};
    case gdi::kPsDashDotDot:
      return {9, 3, 3, 3, 3, 3};
    case gdi::kPsAlternate:
      return {1, 1};
    default:
      return {};
  }
}

}  // namespace

bool FiniteTransform(const QTransform& t) {
  return std::isfinite(t.m11()) && std::isfinite(t.m12()) && std::isfinite(t.m21()) &&
         std::isfinite(t.m22()) && std::isfinite(t.dx()) && std::isfinite(t.dy()) &&
         std::isfinite(t.m13()) && std::isfinite(t.m23()) && std::isfinite(t.m33());
}

QPainterPath PolygonPath(const std::vector<QPointF>& points, std::size_t from, std::size_t count,
                         bool close) {
  QPainterPath path;
  if (count == 0) return path;
  path.moveTo(points[from]);
  for (std::size_t i = 1; i < count; ++i) path.lineTo(points[from + i]);
  if (close) path.closeSubpath();
  return path;
}

MetaDevice::MetaDevice(QPainter* painter, QSize imageSize, QTransform referenceToImage,
                       QSizeF pixelsPerMm)
    : painter_(painter),
      imageSize_(imageSize),
      referenceToImage_(referenceToImage),
      pixelsPerMm_(pixelsPerMm) {}

void MetaDevice::SetTextStretch(double widthForHeight) {
  textStretch_ = std::isfinite(widthForHeight) && widthForHeight > 0
                     ? std::clamp(widthForHeight, 1 / kMaxTextStretch, kMaxTextStretch)
                     : 1;
}

void MetaDevice::SetTableSize(std::size_t size) {
  objects_.assign(std::min(size, kMaxObjects), MetaObject{});
  free_.clear();
  for (std::size_t i = 0; i < objects_.size(); ++i) free_.insert(free_.end(), i);
}

void MetaDevice::PutObject(std::size_t index, MetaObject object) {
  if (index >= objects_.size()) return;
  objects_[index] = std::move(object);
  if (std::holds_alternative<std::monostate>(objects_[index]))
    free_.insert(index);
  else
    free_.erase(index);
}

void MetaDevice::PutObjectInFreeSlot(MetaObject object) {
  if (free_.empty()) {
    // A file that creates more objects than its header said still plays, up to the cap.
    if (objects_.size() >= kMaxObjects) return;
    free_.insert(objects_.size());
    objects_.emplace_back();
  }
  const std::size_t index = *free_.begin();
  PutObject(index, std::move(object));
}

const MetaObject* MetaDevice::Object(std::size_t index) const {
  return index < objects_.size() ? &objects_[index] : nullptr;
}

void MetaDevice::SelectObject(std::size_t index) {
  const MetaObject* object = Object(index);
  if (!object) return;
  if (auto* pen = std::get_if<MetaPen>(object)) dc_.pen = *pen;
  if (auto* brush = std::get_if<MetaBrush>(object)) dc_.brush = *brush;
  if (auto* font = std::get_if<MetaFont>(object)) dc_.font = *font;
  if (auto* region = std::get_if<MetaRegion>(object)) {
    dc_.clip.reset();
    IntersectClip(region->bounds);
  }
}

void MetaDevice::SelectStockObject(std::uint32_t stock) {
  // White, light grey, grey, dark grey and black brushes.
  static const int kBrushGreys[] = {255, 192, 128, 64, 0};
  stock &= ~gdi::kStockObject;
  if (stock <= gdi::kBlackBrush) {
    const int grey = kBrushGreys[stock];
    dc_.brush = MetaBrush{gdi::kBsSolid, QColor(grey, grey, grey), 0, {}};
  } else if (stock == gdi::kNullBrush) {
    dc_.brush = MetaBrush{gdi::kBsNull, Qt::white, 0, {}};
  } else if (stock == gdi::kWhitePen || stock == gdi::kBlackPen) {
    const QColor color = stock == gdi::kWhitePen ? QColor(Qt::white) : QColor(Qt::black);
    dc_.pen = MetaPen{gdi::kPsSolid, 0, color, {}, {}};
  } else if (stock == gdi::kNullPen) {
    dc_.pen = MetaPen{gdi::kPsNull, 0, Qt::black, {}, {}};
  } else if (stock >= gdi::kOemFixedFont && stock <= gdi::kDefaultGuiFont &&
             stock != gdi::kDefaultPalette) {
    dc_.font = MetaFont{};
  }
}

void MetaDevice::DeleteObject(std::size_t index) { PutObject(index, MetaObject{}); }

MetaBrush MetaDevice::PatternBrush(QImage pattern) {
  MetaBrush brush{gdi::kBsDibPattern, Qt::black, 0, {}};
  const std::uint64_t bytes = std::uint64_t(std::max<qsizetype>(0, pattern.sizeInBytes()));
  if (bytes > kMaxPatternBytes - patternBytes_) return brush;
  patternBytes_ += bytes;
  brush.pattern = std::move(pattern);
  return brush;
}

void MetaDevice::SetMapMode(int mode) {
  if (mode < gdi::kMmText || mode > gdi::kMmAnisotropic) return;
  dc_.mapMode = mode;
}

void MetaDevice::ScaleWindowExt(double xNum, double xDenom, double yNum, double yDenom) {
  if (xDenom == 0 || yDenom == 0) return;
  dc_.windowExt = QPointF(dc_.windowExt.x() * xNum / xDenom, dc_.windowExt.y() * yNum / yDenom);
}

void MetaDevice::ScaleViewportExt(double xNum, double xDenom, double yNum, double yDenom) {
  if (xDenom == 0 || yDenom == 0) return;
  dc_.viewportExt =
      QPointF(dc_.viewportExt.x() * xNum / xDenom, dc_.viewportExt.y() * yNum / yDenom);
}

QTransform MetaDevice::LogicalToImage() const {
  double sx = 1, sy = 1;
  auto fixed = [&](double mmPerUnit) {
    sx = mmPerUnit * pixelsPerMm_.width();
    sy = -mmPerUnit * pixelsPerMm_.height();
  };
  switch (dc_.mapMode) {
    case gdi::kMmLoMetric:
      fixed(0.1);
      break;
    case gdi::kMmHiMetric:
      fixed(0.01);
      break;
    case gdi::kMmLoEnglish:
      fixed(0.254);
      break;
    case gdi::kMmHiEnglish:
      fixed(0.0254);
      break;
    case gdi::kMmTwips:
      fixed(25.4 / 1440);
      break;
    case gdi::kMmIsotropic:
    case gdi::kMmAnisotropic: {
      const double wx = dc_.windowExt.x() != 0 ? dc_.windowExt.x() : 1;
      const double wy = dc_.windowExt.y() != 0 ? dc_.windowExt.y() : 1;
      sx = dc_.viewportExt.x() / wx;
      sy = dc_.viewportExt.y() / wy;
      if (dc_.mapMode == gdi::kMmIsotropic) {
        const double s = std::min(std::abs(sx), std::abs(sy));
        sx = std::copysign(s, sx);
        sy = std::copysign(s, sy);
      }
      break;
    }
    default:
      break;
  }
  const QTransform page(sx, 0, 0, sy, dc_.viewportOrg.x() - dc_.windowOrg.x() * sx,
                        dc_.viewportOrg.y() - dc_.windowOrg.y() * sy);
  const QTransform total = dc_.world * page * referenceToImage_;
  // A degenerate mapping sends everything far off the image rather than producing NaNs.
  if (!FiniteTransform(total)) return QTransform(0, 0, 0, 0, -kCoordinateLimit, -kCoordinateLimit);
  return total;
}

QPointF MetaDevice::ToImage(QPointF logical) const {
  const QPointF p = LogicalToImage().map(logical);
  return QPointF(Clamp(p.x()), Clamp(p.y()));
}

QPainterPath MetaDevice::ToImage(const QPainterPath& logical) const {
  QPainterPath mapped = LogicalToImage().map(logical);
  for (int i = 0; i < mapped.elementCount(); ++i) {
    const QPainterPath::Element e = mapped.elementAt(i);
    if (Clamp(e.x) != e.x || Clamp(e.y) != e.y)
      mapped.setElementPositionAt(i, Clamp(e.x), Clamp(e.y));
  }
  mapped.setFillRule(dc_.fillRule);
  return mapped;
}

void MetaDevice::Measure(const QRectF& rect) {
  measured_ = measured_.isNull() ? rect.normalized() : measured_.united(rect.normalized());
}

QColor MetaDevice::RopColor(QColor color) const {
  switch (dc_.rop2) {
    case gdi::kR2Black:
      return Qt::black;
    case gdi::kR2White:
      return Qt::white;
    case gdi::kR2NotCopyPen:
      return QColor(255 - color.red(), 255 - color.green(), 255 - color.blue());
    default:
      return color;
  }
}

double MetaDevice::PenWidthInImage() const {
  if (dc_.pen.width <= 0) return 0;
  const QTransform t = LogicalToImage();
  const double scale = std::sqrt(std::abs(t.m11() * t.m22() - t.m12() * t.m21()));
  const double width = dc_.pen.width * scale;
  // Wider than twice the image covers it all anyway; the cap keeps the stroker's work small.
  const double cap = 2.0 * std::max(imageSize_.width(), imageSize_.height()) + 16;
  if (!std::isfinite(width)) return cap;
  // Whole pixels, as the old device drew them; one pixel or less is the cosmetic pen.
  const double rounded = std::round(width);
  return rounded <= 1 ? 0 : std::min(rounded, cap);
}

QPen MetaDevice::ImagePen() const {
  const std::uint32_t style = dc_.pen.style & gdi::kPsStyleMask;
  if (style == gdi::kPsNull) return Qt::NoPen;
  const double width = PenWidthInImage();
  QPen pen(dc_.pen.brush ? ImageBrush(*dc_.pen.brush) : QBrush(RopColor(dc_.pen.color)), width);
  switch (dc_.pen.style & gdi::kPsEndCapMask) {
    case gdi::kPsEndCapSquare:
      pen.setCapStyle(Qt::SquareCap);
      break;
    case gdi::kPsEndCapFlat:
      pen.setCapStyle(Qt::FlatCap);
      break;
    default:
      pen.setCapStyle(Qt::RoundCap);
      break;
  }
  switch (dc_.pen.style & gdi::kPsJoinMask) {
    case gdi::kPsJoinBevel:
      pen.setJoinStyle(Qt::BevelJoin);
      break;
    case gdi::kPsJoinMiter:
      pen.setJoinStyle(Qt::MiterJoin);
      break;
    default:
      pen.setJoinStyle(Qt::RoundJoin);
      break;
  }
  pen.setMiterLimit(dc_.miterLimit);
  if (style == gdi::kPsUserStyle && !dc_.pen.dashes.empty()) {
    // A geometric pen's entries are logical units, a cosmetic pen's the reference device's
    // pixels; Qt counts a pattern in pen widths.
    const QTransform t = dc_.pen.style & gdi::kPsGeometric ? LogicalToImage() : referenceToImage_;
    const double scale = std::sqrt(std::abs(t.m11() * t.m22() - t.m12() * t.m21()));
    const double unit = std::max(1.0, width);
    QList<qreal> pattern;
    for (double d : dc_.pen.dashes) pattern.append(std::clamp(d * scale / unit, 0.1, 1000.0));
    if (pattern.size() % 2) pattern.append(pattern.back());
    pen.setDashPattern(pattern);
  } else if (style >= gdi::kPsDash && style <= gdi::kPsDashDotDot) {
    if (width == 0) {
      pen.setCapStyle(Qt::FlatCap);
      pen.setDashPattern(CosmeticDashes(style));
    } else {
      pen.setStyle(Qt::PenStyle(style + 1));  // Dash, Dot, DashDot, DashDotDot in Qt's order
    }
  } else if (style == gdi::kPsAlternate) {
    pen.setDashPattern(CosmeticDashes(style));
  }
  return pen;
}

void MetaDevice::ApplyClip() {
  if (!painter_) return;
  if (dc_.clip)
    painter_->setClipRegion(*dc_.clip);
  else
    painter_->setClipping(false);
}

namespace {

// The hatch styles after the six patterns are solid colours, dithered or not: the brush's, the
// text colour or the background colour.
bool SolidHatch(const MetaBrush& brush) {
  return brush.style == gdi::kBsHatched && brush.hatch >= 6 && brush.hatch <= 11;
}

}  // namespace

QBrush MetaDevice::ImageBrush(const MetaBrush& brush) const {
  if (SolidHatch(brush)) {
    const QColor solid = brush.hatch <= 7   ? brush.color
                         : brush.hatch <= 9 ? dc_.textColor
                                            : dc_.bkColor;
    return QBrush(RopColor(solid));
  }
  if (brush.style == gdi::kBsHatched) {
    static const Qt::BrushStyle kHatches[] = {Qt::HorPattern,   Qt::VerPattern,
                                              Qt::FDiagPattern, Qt::BDiagPattern,
                                              Qt::CrossPattern, Qt::DiagCrossPattern};
    return QBrush(RopColor(brush.color), kHatches[brush.hatch < 6 ? brush.hatch : 0]);
  }
  if (!brush.pattern.isNull()) return QBrush(brush.pattern);
  return QBrush(RopColor(brush.color));
}

bool MetaDevice::HatchOverBackground(const MetaBrush& brush) const {
  return brush.style == gdi::kBsHatched && !SolidHatch(brush) && dc_.bkMode == gdi::kOpaque;
}

void MetaDevice::FillImagePath(const QPainterPath& path, const MetaBrush& brush) {
  if (brush.style == gdi::kBsNull) return;
  if (HatchOverBackground(brush)) painter_->fillPath(path, dc_.bkColor);
  painter_->fillPath(path, ImageBrush(brush));
}

void MetaDevice::StrokeImagePath(const QPainterPath& path) {
  const QPen pen = ImagePen();
  if (pen.style() == Qt::NoPen) return;
  auto stroke = [&](const QPainterPath& visible) {
    // A hatched pen shows the background colour between its lines, as a hatched fill does.
    if (dc_.pen.brush && HatchOverBackground(*dc_.pen.brush)) {
      QPen under = pen;
      under.setBrush(dc_.bkColor);
      painter_->strokePath(visible, under);
    }
    painter_->strokePath(visible, pen);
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
  if (!painter_) {
    if (fills || strokes) {
      const double half = strokes ? PenWidthInImage() / 2 : 0;
      Measure(path.controlPointRect().adjusted(-half, -half, half, half));
    }
    return;
  }
  ApplyClip();
  if (fills) FillImagePath(path, dc_.brush);
  if (strokes) StrokeImagePath(path);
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

void MetaDevice::SetPixel(QPointF point, QColor color) {
  const QPointF p = ToImage(point);
  const QRectF pixel(std::floor(p.x()), std::floor(p.y()), 1, 1);
  if (!painter_) return Measure(pixel);
  ApplyClip();
  painter_->fillRect(pixel, color);
}

QFont MetaDevice::LayoutFont(const QTransform& logicalToLayout, double* pixelHeight) const {
  const MetaFont& f = dc_.font;
  QFont font(f.face.isEmpty() ? QStringLiteral("Arial") : f.face);
  switch (f.pitchAndFamily & 0xF0) {
    case 0x10:
      font.setStyleHint(QFont::Serif);
      break;
    case 0x20:
      font.setStyleHint(QFont::SansSerif);
      break;
    case 0x30:
      font.setStyleHint(QFont::Monospace);
      break;
    default:
      break;
  }
  // The default font is 12 reference pixels high.
  double pixels = f.height == 0
                      ? 12 * std::sqrt(std::abs(referenceToImage_.determinant()) / textStretch_)
                      : std::abs(double(f.height)) * UnitLength(logicalToLayout, 0, 1);
  if (!std::isfinite(pixels)) pixels = kMaxFontPixels;
  pixels = std::clamp(pixels, 1.0, double(kMaxFontPixels));
  font.setPixelSize(std::max(1, int(std::lround(pixels))));
  if (f.height > 0) {
    // A positive height is the whole cell, ascent plus descent, not the character height.
    const QFontMetricsF metrics(font);
    const double cell = metrics.ascent() + metrics.descent();
    if (cell > 0) font.setPixelSize(std::max(1, int(std::lround(pixels * pixels / cell))));
  }
  font.setWeight(QFont::Weight(f.weight <= 0 ? 400 : std::clamp(f.weight, 1, 1000)));
  font.setItalic(f.italic);
  font.setUnderline(f.underline);
  font.setStrikeOut(f.strikeOut);
  *pixelHeight = pixels;
  return font;
}

namespace {

// The width of a string: its characters' own advances when `dx` gives them, or the font's.
double TextAdvance(const QString& text, const std::vector<double>* dx, double scaleX,
                   const QFontMetricsF& metrics) {
  if (!dx) return metrics.horizontalAdvance(text);
  double total = 0;
  for (qsizetype i = 0; i < text.size(); ++i) total += (*dx)[std::size_t(i)] * scaleX;
  return total;
}

// Where the string starts on its baseline, from its reference point, for the alignment flags.
QPointF AlignedStart(std::uint32_t align, double total, const QFontMetricsF& metrics) {
  double x0 = 0;
  if ((align & gdi::kTaCenter) == gdi::kTaCenter)
    x0 = -total / 2;
  else if (align & gdi::kTaRight)
    x0 = -total;
  double baseline = metrics.ascent();
  if ((align & gdi::kTaBaseline) == gdi::kTaBaseline)
    baseline = 0;
  else if (align & gdi::kTaBottom)
    baseline = -metrics.descent();
  return QPointF(x0, baseline);
}

void DrawGlyphs(QPainter& painter, const QString& text, const std::vector<double>* dx,
                double scaleX, QPointF start) {
  if (!dx) return painter.drawText(start, text);
  double x = start.x();
  for (qsizetype i = 0; i < text.size(); ++i) {
    painter.drawText(QPointF(x, start.y()), QString(text[i]));
    x += (*dx)[std::size_t(i)] * scaleX;
  }
}

QPainterPath RectPath(const QRectF& rect) {
  QPainterPath path;
  path.addRect(rect);
  return path;
}

}  // namespace

void MetaDevice::Text(QPointF reference, const QString& text, const std::vector<double>& dx,
                      std::uint32_t options, std::optional<QRectF> rect) {
  const bool updateCp = dc_.textAlign & gdi::kTaUpdateCp;
  const QPointF origin = updateCp ? dc_.current : reference;
  // The glyphs are laid out on the image with the picture's stretch taken out, and then
  // stretched with it.
  const QTransform layout = LogicalToImage() * QTransform::fromScale(1 / textStretch_, 1);
  double pixelHeight = 0;
  const QFont font = LayoutFont(layout, &pixelHeight);
  const QFontMetricsF metrics(font);
  const double scaleX = UnitLength(layout, 1, 0);
  const bool spaced = !dx.empty() && dx.size() >= std::size_t(text.size());
  const std::vector<double>* advances = spaced ? &dx : nullptr;
  const double total = TextAdvance(text, advances, scaleX, metrics);
  if (!std::isfinite(total)) return;
  const QPointF start = AlignedStart(dc_.textAlign, total, metrics);
  const double angle =
      -(dc_.font.escapement / 10.0 + QLineF(dc_.world.map(QLineF(0, 0, 1, 0))).angle());
  const QPointF at = ToImage(origin);
  if (updateCp && scaleX > 0) dc_.current = origin + QPointF(total / scaleX, 0);

  const QRectF box(start.x(), start.y() - metrics.ascent(), total,
                   metrics.ascent() + metrics.descent());
  const QTransform glyphsToImage =
      QTransform().translate(at.x(), at.y()).scale(textStretch_, 1).rotate(angle);
  if (!painter_) return Measure(glyphsToImage.mapRect(box));
  ApplyClip();
  if (rect && (options & gdi::kEtoOpaque))
    painter_->fillPath(ToImage(RectPath(*rect)), dc_.bkColor);
  painter_->save();
  if (rect && (options & gdi::kEtoClipped))
    painter_->setClipRect(PixelRect(LogicalToImage().mapRect(*rect)), Qt::IntersectClip);
  painter_->setTransform(glyphsToImage, true);
  if (dc_.bkMode == gdi::kOpaque && total > 0) painter_->fillRect(box, dc_.bkColor);
  painter_->setFont(font);
  painter_->setPen(dc_.textColor);
  DrawGlyphs(*painter_, text, advances, scaleX, start);
  painter_->restore();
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
  auto fillWith = [&](const MetaBrush& brush) {
    if (!painter_) return Measure(mapped.controlPointRect());
    ApplyClip();
    FillImagePath(mapped, brush);
  };
  switch (rop) {
    case gdi::kNop:
    case gdi::kDstInvert:
    case gdi::kPatInvert:
      // Inverting what lies beneath cannot be done on a layer drawn over an unknown background.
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
  if (!painter_) return Measure(bounds);

  const QImage image = SourceForRop(source, rop);
  ApplyClip();
  painter_->save();
  painter_->setTransform(toDest, true);
  painter_->setOpacity(opacity);
  painter_->drawImage(sourceRect, image, sourceRect);
  painter_->restore();
}

void MetaDevice::FillRegion(const std::vector<QRectF>& logicalRects, const MetaBrush& brush) {
  QPainterPath path;
  for (const QRectF& r : logicalRects) path.addRect(r);
  path.setFillRule(Qt::WindingFill);
  QPainterPath mapped = ToImage(path);
  mapped.setFillRule(Qt::WindingFill);
  if (!painter_) return Measure(mapped.controlPointRect());
  ApplyClip();
  FillImagePath(mapped, brush);
}

void MetaDevice::FillShaded(const QPainterPath& shape, const QPointF (&points)[3],
                            const QColor (&colors)[3]) {
  if (RopIsNop()) return;
  const QPainterPath mapped = ToImage(shape);
  const QRect area = mapped.controlPointRect().toAlignedRect() & QRect(QPoint(0, 0), imageSize_);
  if (!painter_) return Measure(mapped.controlPointRect());
  if (area.isEmpty()) return;
  const QPointF p0 = ToImage(points[0]), d1 = ToImage(points[1]) - p0, d2 = ToImage(points[2]) - p0;
  const double det = d1.x() * d2.y() - d1.y() * d2.x();
  if (!std::isfinite(det) || std::abs(det) < 1e-9) return;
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
  ApplyClip();
  painter_->drawImage(area.topLeft(), layer);
}

void MetaDevice::CombineClip(const QRegion& region, int mode) {
  const QRegion base = dc_.clip ? *dc_.clip : QRegion(QRect(QPoint(0, 0), imageSize_));
  switch (mode) {
    case gdi::kRgnAnd:
      dc_.clip = base.intersected(region);
      break;
    case gdi::kRgnOr:
      dc_.clip = base.united(region);
      break;
    case gdi::kRgnXor:
      dc_.clip = base.xored(region);
      break;
    case gdi::kRgnDiff:
      dc_.clip = base.subtracted(region);
      break;
    case gdi::kRgnCopy:
      dc_.clip = region;
      break;
    default:
      break;
  }
}

void MetaDevice::IntersectClip(QRectF logical) {
  CombineClip(QRegion(PixelRect(LogicalToImage().mapRect(logical))), gdi::kRgnAnd);
}

void MetaDevice::ExcludeClip(QRectF logical) {
  CombineClip(QRegion(PixelRect(LogicalToImage().mapRect(logical))), gdi::kRgnDiff);
}

void MetaDevice::OffsetClip(QPointF logical) {
  if (!dc_.clip) return;
  const QTransform t = LogicalToImage();
  const QPointF d = t.map(logical) - t.map(QPointF(0, 0));
  dc_.clip->translate(int(std::lround(Clamp(d.x()))), int(std::lround(Clamp(d.y()))));
}

void MetaDevice::ResetClip() { dc_.clip.reset(); }

void MetaDevice::SelectClipRects(const std::vector<QRectF>& referenceRects, int mode) {
  if (mode == gdi::kRgnCopy && referenceRects.empty()) return ResetClip();
  QRegion region;
  for (const QRectF& r : referenceRects) region += PixelRect(referenceToImage_.mapRect(r));
  CombineClip(region, mode);
}

void MetaDevice::SaveDc() {
  if (saved_.size() < kMaxSavedStates) saved_.push_back(dc_);
}

void MetaDevice::RestoreDc(int which) {
  // Negative: that many states back; positive: the n-th saved state counted from the first.
  std::size_t index;
  if (which < 0) {
    const std::size_t back = std::size_t(-std::int64_t(which));
    if (back > saved_.size()) return;
    index = saved_.size() - back;
  } else {
    if (which == 0 || std::size_t(which) > saved_.size()) return;
    index = std::size_t(which) - 1;
  }
  dc_ = saved_[index];
  saved_.resize(index);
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
  if (!painter_) {  // measuring: clipping changes nothing
    path_ = QPainterPath();
    return;
  }
  path_.setFillRule(dc_.fillRule);
  // The path is filled into a mask and read back as rows of pixels: QRegion's own polygon
  // constructor leaks memory on some of the degenerate polygons a file can produce.
  QImage mask(imageSize_, QImage::Format_ARGB32_Premultiplied);
  QRegion region;
  if (!mask.isNull()) {
    mask.fill(Qt::transparent);
    {
      QPainter painter(&mask);
      painter.fillPath(path_, Qt::black);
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
        runs.append(QRect(start, y, x - start, 1));
      }
    }
    region.setRects(runs.constData(), int(runs.size()));
  }
  CombineClip(region, mode);
  path_ = QPainterPath();
}
