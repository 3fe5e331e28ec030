// MetaDevice's text: the font a record's logical font comes out as on the image, and the
// string laid out on its reference point, spaced, aligned, turned, widened and stretched as
// the graphics mode and the mapping ask.
#include "graphics/metafile/MetaCodes.h"
#include "graphics/metafile/MetaDevice.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRawFont>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <limits>

#include "graphics/metafile/MetaDeviceGeometry.h"

using metadevice::kMaxTextStretch;
using metadevice::kUnnoticedTextStretch;
using metadevice::PixelRect;
using metadevice::RectPath;
using metadevice::UnitLength;

namespace {

constexpr int kMaxFontPixels = 1024;

// The average character width a LOGFONT's width is measured against: the small letters and
// the space weighted by how often they occur, as the fonts' own tables gave it before those
// counted every glyph. The faces standing in for the system's fonts keep those fonts' widths
// letter by letter, and so give the same average as they do (0.4417 of the height for Arial),
// which their own tables, counted the newer way, do not. A symbol font's table has always held
// the plain average of all its glyphs.
double AverageCharWidth(const QFontMetricsF& metrics, bool symbol) {
  if (symbol) return metrics.averageCharWidth();
  static constexpr int kWeights[27] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6,  35, 20, 56,
                                       56, 17, 4,  49, 56,  71, 31, 10, 18, 3, 18, 2,  166};
  double sum = kWeights[26] * metrics.horizontalAdvance(QChar(' '));
  for (int i = 0; i < 26; ++i) sum += kWeights[i] * metrics.horizontalAdvance(QChar('a' + i));
  return sum / 1000;
}

// The larger of a transform's two scales over the smaller: how much more it stretches a shape
// one way than the other.
double Anisotropy(const QTransform& t) {
  const double a = t.m11(), b = t.m12(), c = t.m21(), d = t.m22();
  const double squares = a * a + b * b + c * c + d * d, det = std::abs(a * d - b * c);
  const double larger =
      std::sqrt((squares + std::sqrt(std::max(0.0, squares * squares - 4 * det * det))) / 2);
  return det > 0 ? larger * larger / det : std::numeric_limits<double>::infinity();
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

// The font's glyphs at the code units of `text` taken as glyph indices, each at its advance.
QGlyphRun GlyphsByIndex(const QFont& font, const QString& text) {
  const QRawFont raw = QRawFont::fromFont(font);
  QList<quint32> indices;
  indices.reserve(text.size());
  for (QChar c : text) indices.append(c.unicode());
  QGlyphRun run;
  run.setRawFont(raw);
  run.setGlyphIndexes(indices);
  run.setPositions(raw.advancesForGlyphIndexes(indices));
  run.setUnderline(font.underline());
  run.setStrikeOut(font.strikeOut());
  return run;
}

// Draws a laid-out string on a painter set to layout pixels: from `start`, at the font's
// advances or at `places` from it, the glyphs by index when `glyphs` holds them. The font's
// width widens each glyph about its own origin and leaves the places the record gives alone.
void PaintGlyphs(QPainter& painter, const QString& text, QPointF start,
                 const std::vector<double>& places, QGlyphRun glyphs, double widthScale) {
  painter.scale(widthScale, 1);
  const double y = start.y();
  auto placed = [&](qsizetype i) { return (start.x() + places[std::size_t(i)]) / widthScale; };
  if (!glyphs.glyphIndexes().isEmpty()) {
    QList<QPointF> positions;
    double x = start.x() / widthScale;
    for (qsizetype i = 0; i < glyphs.positions().size(); ++i) {
      positions.append(QPointF(places.empty() ? x : placed(i), y));
      x += glyphs.positions()[i].x();
    }
    glyphs.setPositions(positions);
    return painter.drawGlyphRun(QPointF(0, 0), glyphs);
  }
  if (places.empty()) return painter.drawText(QPointF(start.x() / widthScale, y), text);
  for (qsizetype i = 0; i < text.size(); ++i)
    painter.drawText(QPointF(placed(i), y), QString(text[i]));
}

}  // namespace

// A string laid out on its baseline in layout pixels: the font, how much its width widens its
// glyphs, the string's whole advance, where its first glyph starts, its cell box, and each
// glyph's place when the record spaces them, before the widening. With ETO_GLYPH_INDEX, the
// glyphs themselves, placed at their advances.
struct MetaDevice::TextLayout {
  QFont font;
  double widthScale = 1;
  double total = 0;
  QPointF start;
  QRectF box;
  std::vector<double> places;
  QGlyphRun glyphs;
};

QFont MetaDevice::LayoutFont(double unitPixels) const {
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
                      : std::abs(double(f.height)) * unitPixels;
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
  return font;
}

MetaDevice::TextFrame MetaDevice::CompatibleTextFrame(QPointF origin) const {
  // Only the height follows the mapping: the glyphs are laid out upright in image pixels with
  // the picture's stretch taken out, at the height the vertical mapping gives, and stretched
  // with the picture afterwards. A TrueType font turns with the coordinate system, so where
  // the mapping turns one axis over, the escapement turns clockwise on the screen.
  const QTransform toImage = LogicalToImage();
  const QTransform layout = toImage * QTransform::fromScale(1 / textStretch_, 1);
  const double sense = toImage.determinant() < 0 ? -1 : 1;
  const double angle =
      sense * (dc_.font.escapement / 10.0 + QLineF(dc_.world.map(QLineF(0, 0, 1, 0))).angle());
  const QPointF at = ToImage(origin);
  TextFrame frame;
  frame.toImage = QTransform().translate(at.x(), at.y()).scale(textStretch_, 1).rotate(-angle);
  frame.anisotropy = std::max(textStretch_, 1 / textStretch_);
  frame.emUnit = UnitLength(layout, 0, 1);
  // A distance along the baseline is in logical units along the baseline's own direction.
  const QTransform back = layout.inverted();
  const double radians = qDegreesToRadians(angle);
  const QPointF logical =
      back.map(QPointF(std::cos(radians), -std::sin(radians))) - back.map(QPointF(0, 0));
  const double length = std::hypot(logical.x(), logical.y());
  if (!std::isfinite(length) || length <= 0) return frame;
  frame.advanceUnit = 1 / length;
  frame.baseline = logical / length;
  return frame;
}

MetaDevice::TextFrame MetaDevice::AdvancedTextFrame(QPointF origin) const {
  // The glyphs are laid out in logical units turned by the escapement and mapped with
  // everything else, mirrored or sheared as the mapping is. The layout's pixels are logical
  // units at the mapping's mean scale, fewer where that would pass the largest font.
  const QTransform toImage = LogicalToImage();
  const double height = std::abs(double(dc_.font.height));
  double unit = std::sqrt(std::abs(toImage.determinant()));
  if (height * unit > kMaxFontPixels) unit = kMaxFontPixels / height;
  TextFrame frame;
  // In doubles: the escapement may be any 32-bit count, the most negative one included.
  const double degrees = dc_.font.escapement / 10.0;
  const double radians = qDegreesToRadians(degrees);
  frame.baseline = QPointF(std::cos(radians), -std::sin(radians));
  // Text too thin to show, or stretched beyond what the glyph cache takes, is not drawn.
  frame.anisotropy = Anisotropy(toImage);
  if (!std::isfinite(unit) || unit <= 0 || !(frame.anisotropy <= kMaxTextStretch)) return frame;
  frame.emUnit = frame.advanceUnit = unit;
  frame.toImage = QTransform::fromScale(1 / unit, 1 / unit) * QTransform().rotate(-degrees) *
                  QTransform::fromTranslate(origin.x(), origin.y()) * toImage;
  // Upright glyphs all but unstretched are drawn unstretched, as in the compatible mode.
  const QTransform& t = frame.toImage;
  constexpr double kSlack = kUnnoticedTextStretch;
  if (std::abs(t.m11() - 1) < kSlack && std::abs(t.m22() - 1) < kSlack &&
      std::abs(t.m12()) < kSlack && std::abs(t.m21()) < kSlack)
    frame.toImage = QTransform::fromTranslate(t.dx(), t.dy());
  return frame;
}

MetaDevice::TextLayout MetaDevice::LayOutText(const MetaText& t, const TextFrame& frame) const {
  TextLayout layout;
  layout.font = LayoutFont(frame.emUnit);
  const QFontMetricsF metrics(layout.font);
  // LOGFONT's width is the average character width in logical units along the baseline. With
  // the stretch the frame gives the glyphs already, it widens them at most as far as the
  // glyph cache takes.
  if (dc_.font.width != 0) {
    const double scale = std::abs(double(dc_.font.width)) * frame.advanceUnit /
                         AverageCharWidth(metrics, dc_.font.charset == gdi::kSymbolCharset);
    const double limit = kMaxTextStretch / frame.anisotropy;
    if (std::isfinite(scale) && scale > 0) layout.widthScale = std::clamp(scale, 1 / limit, limit);
  }
  const bool byIndex = t.options & gdi::kEtoGlyphIndex;
  if (byIndex) layout.glyphs = GlyphsByIndex(layout.font, t.text);
  if (!t.dx.empty() && t.dx.size() >= std::size_t(t.text.size())) {
    for (qsizetype i = 0; i < t.text.size(); ++i) {
      layout.places.push_back(layout.total);
      layout.total += t.dx[std::size_t(i)] * frame.advanceUnit;
    }
  } else if (byIndex) {
    for (QPointF advance : layout.glyphs.positions()) layout.total += advance.x();
    layout.total *= layout.widthScale;
  } else {
    layout.total = metrics.horizontalAdvance(t.text) * layout.widthScale;
  }
  layout.start = AlignedStart(dc_.textAlign, layout.total, metrics);
  layout.box = QRectF(layout.start.x(), layout.start.y() - metrics.ascent(), layout.total,
                      metrics.ascent() + metrics.descent());
  return layout;
}

void MetaDevice::Text(const MetaText& t) {
  const bool updateCp = dc_.textAlign & gdi::kTaUpdateCp;
  const QPointF origin = updateCp ? dc_.current : t.reference;
  const TextFrame frame = t.advanced ? AdvancedTextFrame(origin) : CompatibleTextFrame(origin);
  const TextLayout layout = LayOutText(t, frame);
  if (!std::isfinite(layout.total)) return;
  if (updateCp && frame.advanceUnit > 0)
    dc_.current = origin + frame.baseline * (layout.total / frame.advanceUnit);
  if (frame.emUnit <= 0) return;
  Output(frame.toImage.mapRect(layout.box), [&](QPainter& painter) {
    if (t.rect && (t.options & gdi::kEtoOpaque))
      painter.fillPath(ToImage(RectPath(*t.rect)), dc_.bkColor);
    painter.save();
    if (t.rect && (t.options & gdi::kEtoClipped))
      painter.setClipRect(PixelRect(LogicalToImage().mapRect(*t.rect)), Qt::IntersectClip);
    painter.setTransform(frame.toImage, true);
    if (dc_.bkMode == gdi::kOpaque && layout.total > 0) painter.fillRect(layout.box, dc_.bkColor);
    painter.setFont(layout.font);
    painter.setPen(dc_.textColor);
    PaintGlyphs(painter, t.text, layout.start, layout.places, layout.glyphs, layout.widthScale);
    painter.restore();
  });
}
