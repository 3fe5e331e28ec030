// The enhanced metafile player: 32-bit records with fields at fixed offsets, bitmaps and
// strings found through offsets that are checked against the record.
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "graphics/metafile/MetaCharset.h"
#include "graphics/metafile/MetaCodes.h"
#include "graphics/metafile/MetaDevice.h"
#include "graphics/metafile/MetaDib.h"
#include "graphics/metafile/MetaPlay.h"

namespace {

QPointF PointAt(ByteReader r, std::uint64_t at) { return QPointF(r.I32(at), r.I32(at + 4)); }

QRectF RectAt(ByteReader r, std::uint64_t at) { return QRectF(PointAt(r, at), PointAt(r, at + 8)); }

// Reads `count` points at `at`, 32-bit or 16-bit pairs; nothing when they do not fit.
std::optional<std::vector<QPointF>> Points(ByteReader r, std::uint64_t at, std::uint64_t count,
                                           bool small) {
  const std::uint64_t size = small ? 4 : 8;
  if (at > r.Size() || count > (r.Size() - at) / size) return std::nullopt;
  std::vector<QPointF> points;
  points.reserve(std::size_t(count));
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint64_t p = at + i * size;
    if (small)
      points.emplace_back(r.I16(p), r.I16(p + 2));
    else
      points.emplace_back(r.I32(p), r.I32(p + 4));
  }
  return points;
}

// The bitmap a record points at with (offBmi, cbBmi, offBits, cbBits) at `at`.
QImage RecordDib(ByteReader r, std::uint64_t at, bool palIndices, bool* bottomUp = nullptr,
                 bool keepAlpha = false) {
  const std::uint32_t offBmi = r.U32(at), cbBmi = r.U32(at + 4);
  const std::uint32_t offBits = r.U32(at + 8), cbBits = r.U32(at + 12);
  if (cbBmi == 0 || !r.Has(offBmi, cbBmi) || !r.Has(offBits, cbBits)) return {};
  const ByteReader info = r.Slice(offBmi, cbBmi);
  if (bottomUp) *bottomUp = info.U32(0) == 12 || info.I32(8) > 0;
  return DecodeMetaDib(info, r.Slice(offBits, cbBits), palIndices, keepAlpha);
}

std::vector<QRectF> RegionRects(ByteReader r, std::uint64_t at, std::uint32_t size) {
  std::vector<QRectF> rects;
  const ByteReader data = r.Slice(at, size);
  const std::uint32_t headerSize = data.U32(0), count = data.U32(8);
  if (headerSize < 32 || !data.Has(0, headerSize)) return rects;
  if (count > (data.Size() - headerSize) / 16) return rects;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint64_t p = headerSize + std::uint64_t(i) * 16;
    const QPointF topLeft = PointAt(data, p), bottomRight = PointAt(data, p + 8);
    rects.emplace_back(topLeft, bottomRight);
  }
  return rects;
}

MetaFont ReadFont(ByteReader r) {
  MetaFont font;
  font.height = r.I32(12);
  font.width = r.I32(16);
  font.escapement = r.I32(20);
  font.weight = r.I32(28);
  font.italic = r.U8(32) != 0;
  font.underline = r.U8(33) != 0;
  font.strikeOut = r.U8(34) != 0;
  font.charset = r.U8(35);
  font.pitchAndFamily = r.U8(39);
  for (int i = 0; i < 32; ++i) {
    const char16_t ch = r.U16(40 + 2 * std::uint64_t(i));
    if (ch == 0) break;
    font.face.append(QChar(ch));
  }
  return font;
}

MetaPen ReadExtPen(ByteReader r) {
  MetaPen pen;
  pen.style = r.U32(28);
  const bool geometric = pen.style & gdi::kPsGeometric;
  pen.width = geometric ? r.U32(32) : 0;
  if ((pen.style & gdi::kPsStyleMask) == gdi::kPsUserStyle) {
    const std::uint32_t entries = r.U32(48);
    if (entries <= (r.Size() - std::min<std::size_t>(r.Size(), 52)) / 4)
      for (std::uint32_t i = 0; i < entries && i < 64; ++i) pen.dashes.push_back(r.U32(52 + 4 * i));
  }
  // A pen drawn with a null brush draws nothing.
  if (r.U32(36) == gdi::kBsNull) pen.style = (pen.style & ~gdi::kPsStyleMask) | gdi::kPsNull;
  pen.color = gdi::ColorRef(r.U32(40));
  return pen;
}

}  // namespace

// The record being played: the device it draws on and its bytes, the 8-byte header included.
struct EmfRecord {
  MetaDevice& device;
  MetaDc& dc;
  ByteReader bytes;
};

namespace {

// ---- Drawing ------------------------------------------------------------------------------

// The point count at 24 and the points after it, 32-bit or 16-bit pairs; nothing when they do
// not fit or there are none.
template <bool kSmall>
std::optional<std::vector<QPointF>> CountedPoints(const ByteReader& r) {
  auto points = Points(r, 28, r.U32(24), kSmall);
  if (!points || points->empty()) return std::nullopt;
  return points;
}

template <bool kSmall>
void PolyBezier(EmfRecord& r) {
  if (const auto points = CountedPoints<kSmall>(r.bytes)) r.device.PolyBezier(*points, false);
}

template <bool kSmall>
void Polygon(EmfRecord& r) {
  if (const auto points = CountedPoints<kSmall>(r.bytes))
    r.device.Shape(PolygonPath(*points, 0, points->size(), true), true, true);
}

template <bool kSmall>
void Polyline(EmfRecord& r) {
  if (const auto points = CountedPoints<kSmall>(r.bytes)) r.device.Polyline(*points, false);
}

template <bool kSmall>
void PolyBezierTo(EmfRecord& r) {
  if (const auto points = CountedPoints<kSmall>(r.bytes)) r.device.PolyBezier(*points, true);
}

template <bool kSmall>
void PolylineTo(EmfRecord& r) {
  if (const auto points = CountedPoints<kSmall>(r.bytes)) r.device.Polyline(*points, true);
}

// Several polylines or polygons: their count, the total of points, each one's count, the points.
template <bool kSmall, bool kPolygon>
void PolyPoly(EmfRecord& r) {
  const ByteReader& b = r.bytes;
  const std::uint32_t polys = b.U32(24), total = b.U32(28);
  if (polys > (b.Size() - 32) / 4) return;
  const std::uint64_t pointsAt = 32 + std::uint64_t(polys) * 4;
  const auto points = Points(b, pointsAt, total, kSmall);
  if (!points) return;
  QPainterPath path;
  std::uint64_t from = 0;
  for (std::uint32_t i = 0; i < polys; ++i) {
    const std::uint32_t n = b.U32(32 + 4ull * i);
    if (n > total - from) return;
    path.addPath(PolygonPath(*points, std::size_t(from), n, kPolygon));
    from += n;
  }
  r.device.Shape(path, kPolygon, true);
}

// Points with a type byte each: move, line, or the first of three Bézier points; bit 0 closes.
template <bool kSmall>
void PolyDraw(EmfRecord& r) {
  const ByteReader& b = r.bytes;
  const std::uint32_t count = b.U32(24);
  const auto points = Points(b, 28, count, kSmall);
  if (!points) return;
  const std::uint64_t typesAt = 28 + std::uint64_t(count) * (kSmall ? 4 : 8);
  if (!b.Has(typesAt, count)) return;
  QPainterPath path(r.dc.current);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t kind = b.U8(typesAt + i);
    const QPointF p = (*points)[i];
    if ((kind & 6) == 6) {
      path.moveTo(p);
    } else if ((kind & 6) == 4 && i + 2 < count) {
      path.cubicTo(p, (*points)[i + 1], (*points)[i + 2]);
      i += 2;
    } else {
      path.lineTo(p);
    }
    if (kind & 1) path.closeSubpath();
  }
  r.dc.current = path.currentPosition();
  r.device.Shape(path, false, true);
}

void SetPixelV(EmfRecord& r) {
  r.device.SetPixel(PointAt(r.bytes, 8), gdi::ColorRef(r.bytes.U32(16)));
}
void MoveToEx(EmfRecord& r) { r.device.MoveTo(PointAt(r.bytes, 8)); }
void LineTo(EmfRecord& r) { r.device.LineTo(PointAt(r.bytes, 8)); }

void Ellipse(EmfRecord& r) {
  QPainterPath path;
  path.addEllipse(RectAt(r.bytes, 8).normalized());
  r.device.Shape(path, true, true);
}

void Rectangle(EmfRecord& r) {
  QPainterPath path;
  path.addRect(RectAt(r.bytes, 8).normalized());
  r.device.Shape(path, true, true);
}

void RoundRect(EmfRecord& r) {
  QPainterPath path;
  path.addRoundedRect(RectAt(r.bytes, 8).normalized(), std::abs(r.bytes.I32(24)) / 2.0,
                      std::abs(r.bytes.I32(28)) / 2.0);
  r.device.Shape(path, true, true);
}

template <MetaDevice::ArcKind kKind>
void Arc(EmfRecord& r) {
  r.device.Arc(kKind, RectAt(r.bytes, 8), PointAt(r.bytes, 24), PointAt(r.bytes, 32));
}

void AngleArc(EmfRecord& r) {
  r.device.AngleArc(PointAt(r.bytes, 8), r.bytes.U32(16), r.bytes.F32(20), r.bytes.F32(24));
}

template <bool kWide>
void ExtTextOut(EmfRecord& r) {
  const ByteReader& b = r.bytes;
  MetaText t;
  t.advanced = b.U32(24) == gdi::kGmAdvanced;
  t.reference = PointAt(b, 36);
  const std::uint32_t count = b.U32(44), offString = b.U32(48);
  t.options = b.U32(52);
  const QRectF box = RectAt(b, 56);
  const std::uint32_t offDx = b.U32(72);
  const std::uint64_t unit = kWide ? 2 : 1;
  if (!b.Has(offString, std::uint64_t(count) * unit)) return;
  const std::uint64_t step = t.options & gdi::kEtoPdy ? 8 : 4;
  if (offDx != 0 && b.Has(offDx, std::uint64_t(count) * step))
    for (std::uint32_t i = 0; i < count; ++i) t.dx.push_back(b.I32(offDx + i * step));
  if (kWide) {
    t.text.reserve(qsizetype(count));
    for (std::uint32_t i = 0; i < count; ++i)
      t.text.append(QChar(char16_t(b.U16(offString + 2ull * i))));
  } else {
    // The single-byte form is in the font's character set; it never holds glyph indices.
    t.text = DecodeFontText(b.Slice(offString, count), r.dc.font.charset, &t.dx);
    t.options &= ~gdi::kEtoGlyphIndex;
  }
  if (box.width() > 0 && box.height() > 0) t.rect = box;
  r.device.Text(t);
}

// ExtTextOut's short form: no spacing array, the rectangle left out when ETO_NO_RECT is set,
// and with ETO_SMALL_CHARS one byte a character (the low byte of its UTF-16 code).
void SmallTextOut(EmfRecord& r) {
  constexpr std::uint32_t kNoRect = 0x100, kSmallChars = 0x200;
  const ByteReader& b = r.bytes;
  const std::uint32_t count = b.U32(16), options = b.U32(20);
  const bool withRect = !(options & kNoRect), narrow = options & kSmallChars;
  const std::uint64_t at = withRect ? 52 : 36, unit = narrow ? 1 : 2;
  if (!b.Has(at, std::uint64_t(count) * unit)) return;
  MetaText t;
  t.reference = PointAt(b, 8);
  t.advanced = b.U32(24) == gdi::kGmAdvanced;
  t.options = options & (gdi::kEtoOpaque | gdi::kEtoClipped | gdi::kEtoGlyphIndex);
  t.text.reserve(qsizetype(count));
  for (std::uint32_t i = 0; i < count; ++i)
    t.text.append(narrow ? QChar(b.U8(at + i)) : QChar(char16_t(b.U16(at + 2ull * i))));
  if (withRect && b.Has(36, 16)) {
    const QRectF box = RectAt(b, 36);
    if (box.width() > 0 && box.height() > 0) t.rect = box;
  }
  r.device.Text(t);
}

// Rectangles shaded from one vertex's colour to the other's, left to right or top to bottom, or
// triangles shaded between their three. A vertex is a point and 16-bit channels, of which the
// high byte is the colour; a rectangle names two vertices, a triangle three.
void GradientFill(EmfRecord& r) {
  const ByteReader& b = r.bytes;
  const std::uint32_t vertices = b.U32(24), shapes = b.U32(28), mode = b.U32(32);
  const std::uint64_t corners = mode == 2 ? 3 : 2, indicesAt = 36 + std::uint64_t(vertices) * 16;
  if (mode > 2 || vertices > b.Size() / 16 || shapes > b.Size() / (4 * corners) ||
      !b.Has(indicesAt, std::uint64_t(shapes) * corners * 4))
    return;
  auto vertex = [&](std::uint32_t index, QPointF* point, QColor* color) {
    if (index >= vertices) return false;
    const std::uint64_t at = 36 + std::uint64_t(index) * 16;
    *point = PointAt(b, at);
    *color = QColor(b.U8(at + 9), b.U8(at + 11), b.U8(at + 13));
    return true;
  };
  for (std::uint32_t i = 0; i < shapes; ++i) {
    QPointF points[3];
    QColor colors[3];
    bool ok = true;
    for (std::uint64_t k = 0; k < corners; ++k)
      ok = ok && vertex(b.U32(indicesAt + (i * corners + k) * 4), &points[k], &colors[k]);
    if (!ok) continue;
    QPainterPath shape;
    if (mode == 2) {
      shape = PolygonPath({points[0], points[1], points[2]}, 0, 3, true);
    } else {
      shape.addRect(QRectF(points[0], points[1]).normalized());
      // The third point shares the first one's colour along the edge the shading runs across.
      points[2] =
          mode == 0 ? QPointF(points[0].x(), points[1].y()) : QPointF(points[1].x(), points[0].y());
      colors[2] = colors[0];
    }
    r.device.FillShaded(shape, points, colors);
  }
}

// ---- Bitmaps ------------------------------------------------------------------------------

enum class BlitKind { Bit, Stretch, Alpha, Transparent };

// The four blits share one layout: destination, raster operation (or blend function, or the
// transparent colour), source origin, transform, background, usage, bitmap; the stretching
// ones add the source size.
template <BlitKind kKind>
void Blit(EmfRecord& r) {
  const ByteReader& b = r.bytes;
  const QRectF dest(b.I32(24), b.I32(28), b.I32(32), b.I32(36));
  const std::uint32_t rop = b.U32(40);
  const bool withRop = kKind == BlitKind::Bit || kKind == BlitKind::Stretch;
  const double xSrc = b.I32(44), ySrc = b.I32(48);
  const double cxSrc = kKind != BlitKind::Bit ? b.I32(100) : dest.width();
  const double cySrc = kKind != BlitKind::Bit ? b.I32(104) : dest.height();
  const bool pal = b.U32(80) == gdi::kDibPalColors;
  if (b.U32(88) == 0) return r.device.Blit(QImage(), {}, dest, withRop ? rop : gdi::kNop);
  // AlphaBlend: the blend function's constant alpha, and with AC_SRC_ALPHA the bitmap's own.
  const bool blend = kKind == BlitKind::Alpha;
  const double opacity = blend ? b.U8(42) / 255.0 : 1.0;
  QImage image = RecordDib(b, 84, pal, nullptr, blend && b.U8(43) == gdi::kAcSrcAlpha);
  if (image.isNull()) return;
  if (kKind == BlitKind::Transparent) {
    // TransparentBlt: the given colour is left undrawn.
    image = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = gdi::ColorRef(rop).rgb();
    for (int y = 0; y < image.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x)
        if (line[x] == key) line[x] = 0;
    }
  }
  r.device.Blit(image, QRectF(xSrc, ySrc, cxSrc, cySrc), dest, withRop ? rop : gdi::kSrcCopy,
                opacity);
}

// SetDIBitsToDevice copies at the source's size; StretchDIBits gives a raster operation and a
// destination size.
template <bool kStretch>
void DiBits(EmfRecord& r) {
  const ByteReader& b = r.bytes;
  const double xDest = b.I32(24), yDest = b.I32(28), xSrc = b.I32(32);
  double ySrc = b.I32(36);
  const double cxSrc = b.I32(40), cySrc = b.I32(44);
  const bool pal = b.U32(64) == gdi::kDibPalColors;
  bool bottomUp = false;
  const QImage image = RecordDib(b, 48, pal, &bottomUp);
  if (image.isNull()) return;
  const std::uint32_t rop = kStretch ? b.U32(68) : gdi::kSrcCopy;
  const double cxDest = kStretch ? b.I32(72) : cxSrc, cyDest = kStretch ? b.I32(76) : cySrc;
  // The source rows of a bottom-up bitmap are counted from its bottom.
  if (bottomUp) ySrc = image.height() - ySrc - cySrc;
  r.device.Blit(image, QRectF(xSrc, ySrc, cxSrc, cySrc), QRectF(xDest, yDest, cxDest, cyDest), rop);
}

// ---- State --------------------------------------------------------------------------------

void SetWindowExtEx(EmfRecord& r) { r.dc.windowExt = PointAt(r.bytes, 8); }
void SetWindowOrgEx(EmfRecord& r) { r.dc.windowOrg = PointAt(r.bytes, 8); }
void SetViewportExtEx(EmfRecord& r) { r.dc.viewportExt = PointAt(r.bytes, 8); }
void SetViewportOrgEx(EmfRecord& r) { r.dc.viewportOrg = PointAt(r.bytes, 8); }
void SetMapMode(EmfRecord& r) { r.device.SetMapMode(r.bytes.I32(8)); }
void SetBkMode(EmfRecord& r) { r.dc.bkMode = r.bytes.I32(8); }
void SetPolyFillMode(EmfRecord& r) {
  r.dc.fillRule = r.bytes.U32(8) == gdi::kWinding ? Qt::WindingFill : Qt::OddEvenFill;
}
void SetRop2(EmfRecord& r) { r.dc.rop2 = r.bytes.I32(8); }
void SetTextAlign(EmfRecord& r) { r.dc.textAlign = r.bytes.U32(8); }
void SetTextColor(EmfRecord& r) { r.dc.textColor = gdi::ColorRef(r.bytes.U32(8)); }
void SetBkColor(EmfRecord& r) { r.dc.bkColor = gdi::ColorRef(r.bytes.U32(8)); }
void SetArcDirection(EmfRecord& r) { r.dc.clockwise = r.bytes.U32(8) == gdi::kClockwise; }
void SetMiterLimit(EmfRecord& r) {
  r.dc.miterLimit = std::clamp(double(r.bytes.U32(8)), 1.0, 100.0);
}
void ScaleViewportExtEx(EmfRecord& r) {
  const ByteReader& b = r.bytes;
  r.device.ScaleViewportExt(b.I32(8), b.I32(12), b.I32(16), b.I32(20));
}
void ScaleWindowExtEx(EmfRecord& r) {
  const ByteReader& b = r.bytes;
  r.device.ScaleWindowExt(b.I32(8), b.I32(12), b.I32(16), b.I32(20));
}
void SaveDc(EmfRecord& r) { r.device.SaveDc(); }
void RestoreDc(EmfRecord& r) { r.device.RestoreDc(r.bytes.I32(8)); }

QTransform XformAt(const ByteReader& r, std::uint64_t at) {
  return QTransform(r.F32(at), r.F32(at + 4), r.F32(at + 8), r.F32(at + 12), r.F32(at + 16),
                    r.F32(at + 20));
}

void SetWorldTransform(EmfRecord& r) {
  const QTransform t = XformAt(r.bytes, 8);
  if (FiniteTransform(t)) r.dc.world = t;
}

void ModifyWorldTransform(EmfRecord& r) {
  const QTransform t = XformAt(r.bytes, 8);
  if (!FiniteTransform(t)) return;
  switch (r.bytes.U32(32)) {
    case gdi::kMwtIdentity:
      r.dc.world = QTransform();
      break;
    case gdi::kMwtLeftMultiply:
      r.dc.world = t * r.dc.world;
      break;
    case gdi::kMwtRightMultiply:
      r.dc.world = r.dc.world * t;
      break;
    case gdi::kMwtSet:
      r.dc.world = t;
      break;
    default:
      break;
  }
}

// ---- Objects ------------------------------------------------------------------------------

void SelectObject(EmfRecord& r) {
  const std::uint32_t index = r.bytes.U32(8);
  if (index & gdi::kStockObject)
    r.device.SelectStockObject(index);
  else
    r.device.SelectObject(index);
}

void CreatePen(EmfRecord& r) {
  MetaPen pen;
  pen.style = r.bytes.U32(12);
  pen.width = std::abs(double(r.bytes.I32(16)));
  pen.color = gdi::ColorRef(r.bytes.U32(24));
  r.device.PutObject(r.bytes.U32(8), pen);
}

// The brush an extended pen paints its strokes with, when it is not its plain colour: a hatch in
// the pen's colour, or a pattern from the bitmap the record carries, decoded as a pattern
// brush's. A bitmap that is missing or malformed leaves what a broken pattern brush leaves.
std::optional<MetaBrush> ExtPenBrush(EmfRecord& r) {
  const ByteReader& b = r.bytes;
  const std::uint32_t style = b.U32(36), color = b.U32(40);
  switch (style) {
    case gdi::kBsHatched:
      return MetaBrush{gdi::kBsHatched, gdi::ColorRef(color), b.U32(44), {}};
    case gdi::kBsPattern:
      return r.device.PatternBrush(RecordDib(b, 12, false));
    case gdi::kBsDibPattern:
    case gdi::kBsDibPatternPt:
      // The colour field's low word says what the bitmap's colour table holds.
      return r.device.PatternBrush(RecordDib(b, 12, (color & 0xFFFF) == gdi::kDibPalColors));
    default:
      return std::nullopt;
  }
}

void ExtCreatePen(EmfRecord& r) {
  MetaPen pen = ReadExtPen(r.bytes);
  if ((pen.style & gdi::kPsStyleMask) != gdi::kPsNull) pen.brush = ExtPenBrush(r);
  r.device.PutObject(r.bytes.U32(8), std::move(pen));
}

void CreateBrushIndirect(EmfRecord& r) {
  MetaBrush brush;
  brush.style = r.bytes.U32(12);
  brush.color = gdi::ColorRef(r.bytes.U32(16));
  brush.hatch = r.bytes.U32(20);
  if (brush.style > gdi::kBsHatched) brush.style = gdi::kBsSolid;
  r.device.PutObject(r.bytes.U32(8), brush);
}

void CreatePatternBrush(EmfRecord& r) {
  const bool pal = r.bytes.U32(12) == gdi::kDibPalColors;
  r.device.PutObject(r.bytes.U32(8), r.device.PatternBrush(RecordDib(r.bytes, 16, pal)));
}

// A monochrome pattern brush paints its 0 bits in the text colour and its 1 bits in the
// background colour, whatever the colour table of its bitmap says. A bitmap of more colours
// than two is painted in its own.
void CreateMonoBrush(EmfRecord& r) {
  const ByteReader& b = r.bytes;
  const std::uint32_t offBmi = b.U32(16), cbBmi = b.U32(20), offBits = b.U32(24),
                      cbBits = b.U32(28);
  QImage mask;
  if (cbBmi != 0 && b.Has(offBmi, cbBmi) && b.Has(offBits, cbBits))
    mask = DecodeMonoDib(b.Slice(offBmi, cbBmi), b.Slice(offBits, cbBits));
  if (mask.isNull()) return CreatePatternBrush(r);
  r.device.PutObject(b.U32(8), r.device.PatternBrush(std::move(mask), true));
}

void ExtCreateFontIndirectW(EmfRecord& r) { r.device.PutObject(r.bytes.U32(8), ReadFont(r.bytes)); }
void CreatePalette(EmfRecord& r) { r.device.PutObject(r.bytes.U32(8), MetaPlaceholder{}); }
void DeleteObject(EmfRecord& r) { r.device.DeleteObject(r.bytes.U32(8)); }

// ---- Clipping, regions and paths -----------------------------------------------------------

void OffsetClipRgn(EmfRecord& r) { r.device.OffsetClip(PointAt(r.bytes, 8)); }
void ExcludeClipRect(EmfRecord& r) { r.device.ExcludeClip(RectAt(r.bytes, 8)); }
void IntersectClipRect(EmfRecord& r) { r.device.IntersectClip(RectAt(r.bytes, 8)); }

void ExtSelectClipRgn(EmfRecord& r) {
  const std::uint32_t size = r.bytes.U32(8);
  const int mode = r.bytes.I32(12);
  if (size == 0) {
    if (mode == gdi::kRgnCopy) r.device.ResetClip();
    return;
  }
  r.device.SelectClipRects(RegionRects(r.bytes, 16, size), mode);
}

// FillRgn and FrameRgn name their brush, a stock one when the index has its high bit set;
// the region data follow the fixed fields.
void FillRgn(EmfRecord& r) {
  if (const std::optional<MetaBrush> brush = r.device.BrushAt(r.bytes.U32(28)))
    r.device.FillRegion(RegionRects(r.bytes, 32, r.bytes.U32(24)), *brush);
}

void FrameRgn(EmfRecord& r) {
  const ByteReader& b = r.bytes;
  if (const std::optional<MetaBrush> brush = r.device.BrushAt(b.U32(28)))
    r.device.FrameRegion(RegionRects(b, 40, b.U32(24)), *brush,
                         QSizeF(std::abs(double(b.I32(32))), std::abs(double(b.I32(36)))));
}

void InvertRgn(EmfRecord& r) { r.device.InvertRegion(RegionRects(r.bytes, 28, r.bytes.U32(24))); }

void PaintRgn(EmfRecord& r) {
  r.device.FillRegion(RegionRects(r.bytes, 28, r.bytes.U32(24)), r.dc.brush);
}

void BeginPath(EmfRecord& r) { r.device.BeginPath(); }
void EndPath(EmfRecord& r) { r.device.EndPath(); }
void CloseFigure(EmfRecord& r) { r.device.CloseFigure(); }
void FillPath(EmfRecord& r) { r.device.FillPath(); }
void StrokeAndFillPath(EmfRecord& r) { r.device.StrokeAndFillPath(); }
void StrokePath(EmfRecord& r) { r.device.StrokePath(); }
void WidenPath(EmfRecord& r) { r.device.WidenPath(); }
void SelectClipPath(EmfRecord& r) { r.device.SelectClipPath(r.bytes.I32(8)); }
void AbortPath(EmfRecord& r) { r.device.AbortPath(); }

// ---- The record kinds ---------------------------------------------------------------------

using ArcKind = MetaDevice::ArcKind;

// Every kind this program plays, by number. The smallest size covers the fields the player
// reads at fixed offsets; a record of a kind not listed needs only its 8-byte header.
constexpr EmfRecordKind kEmfRecords[] = {
    {kEmrHeader, "EMR_HEADER", kEmfHeaderSize, nullptr},
    {2, "EMR_POLYBEZIER", 28, PolyBezier<false>},
    {3, "EMR_POLYGON", 28, Polygon<false>},
    {4, "EMR_POLYLINE", 28, Polyline<false>},
    {5, "EMR_POLYBEZIERTO", 28, PolyBezierTo<false>},
    {6, "EMR_POLYLINETO", 28, PolylineTo<false>},
    {7, "EMR_POLYPOLYLINE", 32, PolyPoly<false, false>},
    {8, "EMR_POLYPOLYGON", 32, PolyPoly<false, true>},
    {9, "EMR_SETWINDOWEXTEX", 16, SetWindowExtEx},
    {10, "EMR_SETWINDOWORGEX", 16, SetWindowOrgEx},
    {11, "EMR_SETVIEWPORTEXTEX", 16, SetViewportExtEx},
    {12, "EMR_SETVIEWPORTORGEX", 16, SetViewportOrgEx},
    {kEmrEof, "EMR_EOF", 8, nullptr},
    {15, "EMR_SETPIXELV", 20, SetPixelV},
    {17, "EMR_SETMAPMODE", 12, SetMapMode},
    {18, "EMR_SETBKMODE", 12, SetBkMode},
    {19, "EMR_SETPOLYFILLMODE", 12, SetPolyFillMode},
    {20, "EMR_SETROP2", 12, SetRop2},
    {22, "EMR_SETTEXTALIGN", 12, SetTextAlign},
    {24, "EMR_SETTEXTCOLOR", 12, SetTextColor},
    {25, "EMR_SETBKCOLOR", 12, SetBkColor},
    {26, "EMR_OFFSETCLIPRGN", 16, OffsetClipRgn},
    {27, "EMR_MOVETOEX", 16, MoveToEx},
    {29, "EMR_EXCLUDECLIPRECT", 24, ExcludeClipRect},
    {30, "EMR_INTERSECTCLIPRECT", 24, IntersectClipRect},
    {31, "EMR_SCALEVIEWPORTEXTEX", 24, ScaleViewportExtEx},
    {32, "EMR_SCALEWINDOWEXTEX", 24, ScaleWindowExtEx},
    {33, "EMR_SAVEDC", 8, SaveDc},
    {34, "EMR_RESTOREDC", 12, RestoreDc},
    {35, "EMR_SETWORLDTRANSFORM", 32, SetWorldTransform},
    {36, "EMR_MODIFYWORLDTRANSFORM", 36, ModifyWorldTransform},
    {37, "EMR_SELECTOBJECT", 12, SelectObject},
    {38, "EMR_CREATEPEN", 28, CreatePen},
    {39, "EMR_CREATEBRUSHINDIRECT", 24, CreateBrushIndirect},
    {40, "EMR_DELETEOBJECT", 12, DeleteObject},
    {41, "EMR_ANGLEARC", 28, AngleArc},
    {42, "EMR_ELLIPSE", 24, Ellipse},
    {43, "EMR_RECTANGLE", 24, Rectangle},
    {44, "EMR_ROUNDRECT", 32, RoundRect},
    {45, "EMR_ARC", 40, Arc<ArcKind::Arc>},
    {46, "EMR_CHORD", 40, Arc<ArcKind::Chord>},
    {47, "EMR_PIE", 40, Arc<ArcKind::Pie>},
    {49, "EMR_CREATEPALETTE", 16, CreatePalette},
    {54, "EMR_LINETO", 16, LineTo},
    {55, "EMR_ARCTO", 40, Arc<ArcKind::ArcTo>},
    {56, "EMR_POLYDRAW", 28, PolyDraw<false>},
    {57, "EMR_SETARCDIRECTION", 12, SetArcDirection},
    {58, "EMR_SETMITERLIMIT", 12, SetMiterLimit},
    {59, "EMR_BEGINPATH", 8, BeginPath},
    {60, "EMR_ENDPATH", 8, EndPath},
    {61, "EMR_CLOSEFIGURE", 8, CloseFigure},
    {62, "EMR_FILLPATH", 8, FillPath},
    {63, "EMR_STROKEANDFILLPATH", 8, StrokeAndFillPath},
    {64, "EMR_STROKEPATH", 8, StrokePath},
    {66, "EMR_WIDENPATH", 8, WidenPath},
    {67, "EMR_SELECTCLIPPATH", 12, SelectClipPath},
    {68, "EMR_ABORTPATH", 8, AbortPath},
    {71, "EMR_FILLRGN", 32, FillRgn},
    {72, "EMR_FRAMERGN", 40, FrameRgn},
    {73, "EMR_INVERTRGN", 28, InvertRgn},
    {74, "EMR_PAINTRGN", 28, PaintRgn},
    {75, "EMR_EXTSELECTCLIPRGN", 16, ExtSelectClipRgn},
    {76, "EMR_BITBLT", 100, Blit<BlitKind::Bit>},
    {77, "EMR_STRETCHBLT", 108, Blit<BlitKind::Stretch>},
    {80, "EMR_SETDIBITSTODEVICE", 76, DiBits<false>},
    {81, "EMR_STRETCHDIBITS", 80, DiBits<true>},
    {82, "EMR_EXTCREATEFONTINDIRECTW", 104, ExtCreateFontIndirectW},
    {83, "EMR_EXTTEXTOUTA", 76, ExtTextOut<false>},
    {84, "EMR_EXTTEXTOUTW", 76, ExtTextOut<true>},
    {85, "EMR_POLYBEZIER16", 28, PolyBezier<true>},
    {86, "EMR_POLYGON16", 28, Polygon<true>},
    {87, "EMR_POLYLINE16", 28, Polyline<true>},
    {88, "EMR_POLYBEZIERTO16", 28, PolyBezierTo<true>},
    {89, "EMR_POLYLINETO16", 28, PolylineTo<true>},
    {90, "EMR_POLYPOLYLINE16", 32, PolyPoly<true, false>},
    {91, "EMR_POLYPOLYGON16", 32, PolyPoly<true, true>},
    {92, "EMR_POLYDRAW16", 28, PolyDraw<true>},
    {93, "EMR_CREATEMONOBRUSH", 32, CreateMonoBrush},
    {94, "EMR_CREATEDIBPATTERNBRUSHPT", 32, CreatePatternBrush},
    {95, "EMR_EXTCREATEPEN", 52, ExtCreatePen},
    {108, "EMR_SMALLTEXTOUT", 36, SmallTextOut},
    {114, "EMR_ALPHABLEND", 108, Blit<BlitKind::Alpha>},
    {116, "EMR_TRANSPARENTBLT", 108, Blit<BlitKind::Transparent>},
    {118, "EMR_GRADIENTFILL", 36, GradientFill},
};
static_assert(RecordKindsAscending(kEmfRecords), "the EMF record kinds are sorted by number");

}  // namespace

const EmfRecordKind* FindEmfRecord(std::uint32_t type) { return FindRecordKind(kEmfRecords, type); }

MetaPlayResult PlayEmf(ByteReader bytes, const MetaInfo& info, MetaDevice& device,
                       const MetaLimits& limits) {
  MetaBudget budget(limits);
  std::uint64_t at = info.firstRecord;
  while (bytes.Has(at, kEmrHeaderBytes)) {
    const std::uint32_t type = bytes.U32(at), size = bytes.U32(at + 4);
    if (type == kEmrEof || size < kEmrHeaderBytes || !bytes.Has(at, size)) break;
    if (!budget.Next()) break;
    const EmfRecordKind* kind = FindEmfRecord(type);
    if (kind && kind->play) {
      EmfRecord record{device, device.Dc(), bytes.Slice(at, size)};
      kind->play(record);
    }
    at += size;
  }
  return budget.Result();
}
