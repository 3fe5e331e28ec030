// MetaDevice's text: the font a record's logical font comes out as on the image, and the
// string laid out on its reference point, spaced, aligned, rotated and stretched as asked.
#include "graphics/MetaDevice.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

#include "graphics/MetaDeviceGeometry.h"

using metadevice::PixelRect;
using metadevice::RectPath;
using metadevice::UnitLength;

namespace {

constexpr int kMaxFontPixels = 1024;

}  // namespace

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
  Output(glyphsToImage.mapRect(box), [&](QPainter& painter) {
    if (rect && (options & gdi::kEtoOpaque))
      painter.fillPath(ToImage(RectPath(*rect)), dc_.bkColor);
    painter.save();
    if (rect && (options & gdi::kEtoClipped))
      painter.setClipRect(PixelRect(LogicalToImage().mapRect(*rect)), Qt::IntersectClip);
    painter.setTransform(glyphsToImage, true);
    if (dc_.bkMode == gdi::kOpaque && total > 0) painter.fillRect(box, dc_.bkColor);
    painter.setFont(font);
    painter.setPen(dc_.textColor);
    DrawGlyphs(painter, text, advances, scaleX, start);
    painter.restore();
  });
}
