// What MetaDevice's strokes and fills paint with: the pen and the brush of the state, turned
// into Qt's, in image pixels, in their own colours; the binary raster operation combines those
// with the pixels beneath as they are output.
#include "graphics/metafile/MetaCodes.h"
#include "graphics/metafile/MetaDevice.h"

#include <algorithm>
#include <cmath>

namespace {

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

// The hatch styles after the six patterns are solid colours, dithered or not: the brush's, the
// text colour or the background colour.
bool SolidHatch(const MetaBrush& brush) {
  return brush.style == gdi::kBsHatched && brush.hatch >= 6 && brush.hatch <= 11;
}

}  // namespace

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
  QPen pen(dc_.pen.brush ? ImageBrush(*dc_.pen.brush) : QBrush(dc_.pen.color), width);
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

QBrush MetaDevice::ImageBrush(const MetaBrush& brush) const {
  if (SolidHatch(brush)) {
    const QColor solid = brush.hatch <= 7   ? brush.color
                         : brush.hatch <= 9 ? dc_.textColor
                                            : dc_.bkColor;
    return QBrush(solid);
  }
  if (brush.style == gdi::kBsHatched) {
    static const Qt::BrushStyle kHatches[] = {Qt::HorPattern,   Qt::VerPattern,
                                              Qt::FDiagPattern, Qt::BDiagPattern,
                                              Qt::CrossPattern, Qt::DiagCrossPattern};
    return QBrush(brush.color, kHatches[brush.hatch < 6 ? brush.hatch : 0]);
  }
  if (brush.mono) return QBrush(MonoPattern(brush.pattern));
  if (!brush.pattern.isNull()) return QBrush(brush.pattern);
  return QBrush(brush.color);
}

QImage MetaDevice::MonoPattern(const QImage& mask) const {
  const QRgb colours[2] = {dc_.textColor.rgb(), dc_.bkColor.rgb()};
  if (!monoPattern_.isNull() && monoKey_ == mask.cacheKey() && monoColours_[0] == colours[0] &&
      monoColours_[1] == colours[1])
    return monoPattern_;
  QImage pattern = mask.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < pattern.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(pattern.scanLine(y));
    for (int x = 0; x < pattern.width(); ++x) line[x] = colours[(line[x] & 0xFFFFFF) != 0];
  }
  monoPattern_ = pattern;
  monoKey_ = mask.cacheKey();
  std::copy(std::begin(colours), std::end(colours), std::begin(monoColours_));
  return pattern;
}

bool MetaDevice::HatchOverBackground(const MetaBrush& brush) const {
  return brush.style == gdi::kBsHatched && !SolidHatch(brush) && dc_.bkMode == gdi::kOpaque;
}

void MetaDevice::FillImagePath(QPainter& painter, const QPainterPath& path,
                               const MetaBrush& brush) const {
  if (brush.style == gdi::kBsNull) return;
  if (HatchOverBackground(brush)) painter.fillPath(path, dc_.bkColor);
  painter.fillPath(path, ImageBrush(brush));
}
