// The Windows metafile player: 16-bit records, parameters mostly stored last one first.
#include <QPainterPath>

#include "graphics/metafile/MetaCharset.h"
#include "graphics/metafile/MetaCodes.h"
#include "graphics/metafile/MetaDevice.h"
#include "graphics/metafile/MetaDib.h"
#include "graphics/metafile/MetaPlay.h"

namespace {

// Reads a rectangle stored as bottom, right, top, left.
QRectF ReversedRect(ByteCursor& c) {
  const double bottom = c.I16(), right = c.I16(), top = c.I16(), left = c.I16();
  return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// Reads a point stored as y, x.
QPointF ReversedPoint(ByteCursor& c) {
  const double y = c.I16();
  return QPointF(c.I16(), y);
}

std::optional<std::vector<QPointF>> Points(ByteCursor& c, std::uint64_t count) {
  if (count > c.Remaining() / 4) return std::nullopt;
  std::vector<QPointF> points;
  points.reserve(std::size_t(count));
  for (std::uint64_t i = 0; i < count; ++i) {
    const double x = c.I16();
    points.emplace_back(x, c.I16());
  }
  return points;
}

MetaPen ReadPen(ByteCursor& c) {
  MetaPen pen;
  pen.style = c.U16();
  pen.width = c.I16();
  c.I16();  // the height of the width point is unused
  pen.color = gdi::ColorRef(c.U32());
  if (pen.width < 0) pen.width = -pen.width;
  return pen;
}

MetaBrush ReadBrush(ByteCursor& c) {
  MetaBrush brush;
  brush.style = c.U16();
  brush.color = gdi::ColorRef(c.U32());
  brush.hatch = c.U16();
  if (brush.style > gdi::kBsHatched) brush.style = gdi::kBsSolid;
  return brush;
}

MetaFont ReadFont(ByteCursor& c) {
  MetaFont font;
  font.height = c.I16();
  font.width = c.I16();
  font.escapement = c.I16();
  c.I16();  // orientation
  font.weight = c.I16();
  font.italic = c.U8() != 0;
  font.underline = c.U8() != 0;
  font.strikeOut = c.U8() != 0;
  font.charset = c.U8();
  c.Skip(3);  // output and clip precision, quality
  font.pitchAndFamily = c.U8();
  QByteArray face;
  for (int i = 0; i < 32 && c.Remaining() > 0; ++i) {
    const char ch = char(c.U8());
    if (ch == 0) break;
    face.append(ch);
  }
  font.face = QString::fromLatin1(face);
  return font;
}

// Reads a string of `count` bytes padded to an even length.
ByteReader ReadString(ByteCursor& c, std::uint64_t count) {
  const ByteReader bytes = c.Range(count);
  if (count % 2) c.Skip(1);
  return bytes;
}

// A packed DIB: header, colour table, then rows.
QImage PackedDib(ByteReader packed, bool palIndices, bool* bottomUp) {
  const std::size_t infoSize = DibInfoSize(packed, palIndices);
  if (infoSize == 0) return {};
  if (bottomUp) *bottomUp = packed.U32(0) == 12 || packed.I32(8) > 0;
  return DecodeMetaDib(packed.Slice(0, infoSize), packed.Slice(infoSize, packed.Size() - infoSize),
                       palIndices);
}

}  // namespace

// The record being played: the device it draws on, a cursor over its parameters (after the
// 3-word header), its function and its size in 16-bit words.
struct WmfRecord {
  MetaDevice& device;
  MetaDc& dc;
  ByteCursor cursor;
  std::uint16_t function;
  std::uint32_t words;
};

namespace {

// ---- Drawing ------------------------------------------------------------------------------

void MoveTo(WmfRecord& r) { r.device.MoveTo(ReversedPoint(r.cursor)); }
void LineTo(WmfRecord& r) { r.device.LineTo(ReversedPoint(r.cursor)); }

void Rectangle(WmfRecord& r) {
  QPainterPath path;
  path.addRect(ReversedRect(r.cursor));
  r.device.Shape(path, true, true);
}

void Ellipse(WmfRecord& r) {
  QPainterPath path;
  path.addEllipse(ReversedRect(r.cursor));
  r.device.Shape(path, true, true);
}

void RoundRect(WmfRecord& r) {
  const double h = r.cursor.I16(), w = r.cursor.I16();
  QPainterPath path;
  path.addRoundedRect(ReversedRect(r.cursor).normalized(), std::abs(w) / 2, std::abs(h) / 2);
  r.device.Shape(path, true, true);
}

template <MetaDevice::ArcKind kKind>
void Arc(WmfRecord& r) {
  const QPointF end = ReversedPoint(r.cursor), start = ReversedPoint(r.cursor);
  const QRectF box = ReversedRect(r.cursor);
  r.device.Arc(kKind, box, start, end);
}

void Polygon(WmfRecord& r) {
  if (const auto points = Points(r.cursor, r.cursor.U16()))
    r.device.Shape(PolygonPath(*points, 0, points->size(), true), true, true);
}

void Polyline(WmfRecord& r) {
  if (const auto points = Points(r.cursor, r.cursor.U16())) r.device.Polyline(*points, false);
}

// The polygons' count, each one's count of points, then all the points.
void PolyPolygon(WmfRecord& r) {
  ByteCursor& c = r.cursor;
  const std::uint16_t polygons = c.U16();
  if (polygons > c.Remaining() / 2) return;
  std::vector<std::uint16_t> counts(polygons);
  for (auto& n : counts) n = c.U16();
  QPainterPath path;
  path.setFillRule(r.dc.fillRule);
  for (std::uint16_t n : counts) {
    const auto points = Points(c, n);
    if (!points) return;
    path.addPath(PolygonPath(*points, 0, points->size(), true));
  }
  r.device.Shape(path, true, true);
}

void SetPixel(WmfRecord& r) {
  const QColor color = gdi::ColorRef(r.cursor.U32());
  r.device.SetPixel(ReversedPoint(r.cursor), color);
}

void TextOut(WmfRecord& r) {
  const std::uint16_t count = r.cursor.U16();
  MetaText t;
  t.text = DecodeFontText(ReadString(r.cursor, count), r.dc.font.charset, nullptr);
  t.reference = ReversedPoint(r.cursor);
  if (r.cursor.Ok()) r.device.Text(t);
}

void ExtTextOut(WmfRecord& r) {
  ByteCursor& c = r.cursor;
  MetaText t;
  t.reference = ReversedPoint(c);
  const std::uint16_t count = c.U16();
  // The string is in the font's character set, not glyph indices.
  t.options = c.U16() & ~gdi::kEtoGlyphIndex;
  if (t.options & (gdi::kEtoOpaque | gdi::kEtoClipped)) {
    const double left = c.I16(), top = c.I16(), right = c.I16(), bottom = c.I16();
    t.rect = QRectF(QPointF(left, top), QPointF(right, bottom));
  }
  const ByteReader string = ReadString(c, count);
  if (!c.Ok()) return;
  if (c.Remaining() >= std::size_t(count) * 2) {
    for (int i = 0; i < count; ++i) t.dx.push_back(c.I16());
  }
  t.text = DecodeFontText(string, r.dc.font.charset, &t.dx);
  r.device.Text(t);
}

// ---- Bitmaps ------------------------------------------------------------------------------

// The blits: a bit-blit gives no source size, a stretch-blit does, and StretchDIB adds the
// colour usage and counts its source rows from the bottom of a bottom-up bitmap.
enum class BlitKind { Bit, Stretch, StretchDib };
// What a blit carries after its parameters: nothing (it paints with the brush), a DIB, or the
// old format's device-dependent Bitmap16.
enum class BlitSource { None, Dib, Bitmap16 };

// The source image a blit carries at the cursor. A monochrome Bitmap16 takes the text colour
// for its 0 bits and the background colour for its 1 bits, as a monochrome bitmap copied to a
// colour device does.
QImage BlitImage(WmfRecord& r, BlitSource source, bool* bottomUp) {
  const ByteReader bitmap = r.cursor.Range(r.cursor.Remaining());
  if (source == BlitSource::Dib) return PackedDib(bitmap, false, bottomUp);
  return DecodeBitmap16(bitmap, r.dc.textColor.rgb(), r.dc.bkColor.rgb());
}

void Blit(WmfRecord& r, BlitKind kind, BlitSource source) {
  ByteCursor& c = r.cursor;
  const std::uint32_t rop = c.U32();
  if (kind == BlitKind::StretchDib) c.U16();  // colour usage
  double srcH = 0, srcW = 0, ySrc = 0, xSrc = 0;
  if (kind != BlitKind::Bit) {
    srcH = c.I16();
    srcW = c.I16();
  }
  ySrc = c.I16();
  xSrc = c.I16();
  if (source == BlitSource::None) c.I16();  // reserved
  const double destH = c.I16(), destW = c.I16(), yDest = c.I16(), xDest = c.I16();
  if (!c.Ok()) return;
  if (kind == BlitKind::Bit) srcW = destW, srcH = destH;
  const QRectF dest(xDest, yDest, destW, destH);
  if (source == BlitSource::None) return r.device.Blit(QImage(), {}, dest, rop);
  bool bottomUp = false;
  const QImage image = BlitImage(r, source, &bottomUp);
  if (image.isNull()) return;
  if (kind == BlitKind::StretchDib && bottomUp) ySrc = image.height() - ySrc - srcH;
  r.device.Blit(image, QRectF(xSrc, ySrc, srcW, srcH), dest, rop);
}

// A blit whose record is exactly as long as its parameters without a bitmap carries none: the
// high byte of a function number is that count of parameter words.
bool CarriesNoBitmap(const WmfRecord& r) {
  return r.words == std::uint32_t(r.function >> 8) + kWmfRecordHeaderWords;
}

void StretchDib(WmfRecord& r) { Blit(r, BlitKind::StretchDib, BlitSource::Dib); }

// The DIB blits, and the old blits that carry a Bitmap16; without a bitmap either paints with
// the brush.
template <BlitKind kKind, BlitSource kSource>
void BitOrStretchBlt(WmfRecord& r) {
  Blit(r, kKind, CarriesNoBitmap(r) ? BlitSource::None : kSource);
}

void PatBlt(WmfRecord& r) {
  ByteCursor& c = r.cursor;
  const std::uint32_t rop = c.U32();
  const double h = c.I16(), w = c.I16(), y = c.I16(), x = c.I16();
  if (c.Ok()) r.device.Blit(QImage(), {}, QRectF(x, y, w, h), rop);
}

// ---- State --------------------------------------------------------------------------------

void SetBkColor(WmfRecord& r) { r.dc.bkColor = gdi::ColorRef(r.cursor.U32()); }
void SetTextColor(WmfRecord& r) { r.dc.textColor = gdi::ColorRef(r.cursor.U32()); }
void SetBkMode(WmfRecord& r) { r.dc.bkMode = r.cursor.U16(); }
void SetMapMode(WmfRecord& r) { r.device.SetMapMode(r.cursor.U16()); }
void SetRop2(WmfRecord& r) { r.dc.rop2 = r.cursor.U16(); }
void SetPolyFillMode(WmfRecord& r) {
  r.dc.fillRule = r.cursor.U16() == gdi::kWinding ? Qt::WindingFill : Qt::OddEvenFill;
}
void SetTextAlign(WmfRecord& r) { r.dc.textAlign = r.cursor.U16(); }
void SetWindowOrg(WmfRecord& r) { r.dc.windowOrg = ReversedPoint(r.cursor); }
void SetWindowExt(WmfRecord& r) { r.dc.windowExt = ReversedPoint(r.cursor); }
void OffsetWindowOrg(WmfRecord& r) { r.dc.windowOrg += ReversedPoint(r.cursor); }

void ScaleWindowExt(WmfRecord& r) {
  ByteCursor& c = r.cursor;
  const double yDenom = c.I16(), yNum = c.I16(), xDenom = c.I16(), xNum = c.I16();
  r.device.ScaleWindowExt(xNum, xDenom, yNum, yDenom);
}

void SaveDc(WmfRecord& r) { r.device.SaveDc(); }
void RestoreDc(WmfRecord& r) { r.device.RestoreDc(r.cursor.I16()); }

// ---- Objects ------------------------------------------------------------------------------

void SelectObject(WmfRecord& r) { r.device.SelectObject(r.cursor.U16()); }
void DeleteObject(WmfRecord& r) { r.device.DeleteObject(r.cursor.U16()); }
void CreatePenIndirect(WmfRecord& r) { r.device.PutObjectInFreeSlot(ReadPen(r.cursor)); }
void CreateBrushIndirect(WmfRecord& r) { r.device.PutObjectInFreeSlot(ReadBrush(r.cursor)); }
void CreateFontIndirect(WmfRecord& r) { r.device.PutObjectInFreeSlot(ReadFont(r.cursor)); }
void CreatePalette(WmfRecord& r) { r.device.PutObjectInFreeSlot(MetaPlaceholder{}); }

// A Bitmap16 pattern is decoded as a mask, 0 bits black and 1 bits white: a monochrome one
// paints in the text and background colours, as a monochrome pattern brush does, and any other
// in its own colours.
constexpr QRgb kZero = 0xFF000000, kOne = 0xFFFFFFFF;
constexpr std::uint64_t kBitsPixelAt = 9;  // in a Bitmap16's header

MetaBrush Bitmap16Brush(WmfRecord& r, ByteReader header, ByteReader rows) {
  return r.device.PatternBrush(DecodeBitmap16(header, rows, kZero, kOne),
                               header.U8(kBitsPixelAt) == 1);
}

// The old pattern brush: the first 10 bytes of a Bitmap16, its ignored pointer to the bits and
// 18 reserved bytes, then the rows.
void CreatePatternBrush(WmfRecord& r) {
  constexpr std::uint64_t kHeader = 10, kRowsAt = 32;
  const ByteReader header = r.cursor.Range(kHeader);
  r.cursor.Skip(kRowsAt - kHeader);
  r.device.PutObjectInFreeSlot(Bitmap16Brush(r, header, r.cursor.Range(r.cursor.Remaining())));
}

void DibCreatePatternBrush(WmfRecord& r) {
  constexpr std::uint64_t kHeader = 10;
  const std::uint16_t style = r.cursor.U16(), usage = r.cursor.U16();
  const ByteReader target = r.cursor.Range(r.cursor.Remaining());
  // A plain pattern carries a DIB, always with RGB colours. Some writers put the old format's
  // Bitmap16 there instead, which no DIB header begins like.
  if (style == gdi::kBsPattern && DibInfoSize(target) == 0 && target.Has(0, kHeader))
    return r.device.PutObjectInFreeSlot(
        Bitmap16Brush(r, target.Slice(0, kHeader), target.Slice(kHeader, target.Size() - kHeader)));
  const bool pal = style != gdi::kBsPattern && usage == gdi::kDibPalColors;
  r.device.PutObjectInFreeSlot(r.device.PatternBrush(PackedDib(target, pal, nullptr)));
}

// A region object: a header, the bounding rectangle, then the scans. A scan is a band of rows,
// its top and bottom, with a count of x coordinates, the left and right ends of each span, and
// the count again. The header's object count is 32 bits; `countBytes` reads one of 16 bits, as
// some writers make it. Nothing when the scans do not fit the record or do not close with their
// count; with `exactSize` also when they do not end where the region's size says it ends.
std::optional<MetaRegion> ReadRegion(ByteReader data, std::size_t countBytes, bool exactSize) {
  constexpr std::int16_t kRegionType = 6;
  ByteCursor c(data);
  c.Skip(2);  // next in chain
  if (c.I16() != kRegionType) return std::nullopt;
  c.Skip(countBytes);
  const std::uint16_t size = c.U16(), scans = c.U16();
  c.Skip(2);  // the largest scan
  const double left = c.I16(), top = c.I16(), right = c.I16(), bottom = c.I16();
  if (!c.Ok()) return std::nullopt;
  MetaRegion region{QRectF(QPointF(left, top), QPointF(right, bottom)).normalized(), {}};
  for (std::uint16_t i = 0; i < scans; ++i) {
    const std::uint16_t count = c.U16();
    const double scanTop = c.I16(), scanBottom = c.I16();
    if (count % 2 || count > c.Remaining() / 2) return std::nullopt;
    for (std::uint16_t k = 0; k < count; k += 2) {
      const double spanLeft = c.I16(), spanRight = c.I16();
      // Nothing is painted outside the bounds, whatever a scan says.
      const QRectF span =
          QRectF(QPointF(spanLeft, scanTop), QPointF(spanRight, scanBottom)) & region.bounds;
      if (!span.isEmpty()) region.rects.push_back(span);
    }
    if (c.U16() != count || !c.Ok()) return std::nullopt;
  }
  if (exactSize && c.Position() != size) return std::nullopt;
  return region;
}

// A region read neither way takes its slot but draws nothing. The shorter header is taken only
// when its scans account for every byte the region's size gives, so that a documented region is
// never read two bytes off.
void CreateRegion(WmfRecord& r) {
  const ByteReader data = r.cursor.Range(r.cursor.Remaining());
  std::optional<MetaRegion> region = ReadRegion(data, 4, false);
  if (!region) region = ReadRegion(data, 2, true);
  if (region)
    r.device.PutObjectInFreeSlot(std::move(*region));
  else
    r.device.PutObjectInFreeSlot(MetaPlaceholder{});
}

// ---- Clipping and regions -----------------------------------------------------------------

void IntersectClipRect(WmfRecord& r) { r.device.IntersectClip(ReversedRect(r.cursor)); }
void ExcludeClipRect(WmfRecord& r) { r.device.ExcludeClip(ReversedRect(r.cursor)); }
void OffsetClipRgn(WmfRecord& r) { r.device.OffsetClip(ReversedPoint(r.cursor)); }

void SelectClipRegion(WmfRecord& r) {
  const MetaObject* object = r.device.Object(r.cursor.U16());
  r.device.ResetClip();
  if (object && std::holds_alternative<MetaRegion>(*object))
    r.device.IntersectClip(std::get<MetaRegion>(*object).bounds);
}

const MetaRegion* RegionAt(WmfRecord& r) {
  const MetaObject* object = r.device.Object(r.cursor.U16());
  return object ? std::get_if<MetaRegion>(object) : nullptr;
}

// FillRegion names its brush; PaintRegion fills with the selected one.
void FillRegion(WmfRecord& r) {
  const MetaRegion* region = RegionAt(r);
  const MetaObject* brush = r.device.Object(r.cursor.U16());
  if (!region || !brush || !std::holds_alternative<MetaBrush>(*brush)) return;
  if (!region->rects.empty()) r.device.FillRegion(region->rects, std::get<MetaBrush>(*brush));
}

void PaintRegion(WmfRecord& r) {
  const MetaRegion* region = RegionAt(r);
  if (region && !region->rects.empty()) r.device.FillRegion(region->rects, r.dc.brush);
}

// FrameRegion names the region, the brush, and the stroke's height and width.
void FrameRegion(WmfRecord& r) {
  const MetaRegion* region = RegionAt(r);
  const MetaObject* brush = r.device.Object(r.cursor.U16());
  const double height = std::abs(r.cursor.I16()), width = std::abs(r.cursor.I16());
  if (!region || region->rects.empty() || !brush || !std::holds_alternative<MetaBrush>(*brush) ||
      !r.cursor.Ok())
    return;
  r.device.FrameRegion(region->rects, std::get<MetaBrush>(*brush), QSizeF(width, height));
}

void InvertRegion(WmfRecord& r) {
  const MetaRegion* region = RegionAt(r);
  if (region && !region->rects.empty()) r.device.InvertRegion(region->rects);
}

// ---- The record kinds ---------------------------------------------------------------------

using ArcKind = MetaDevice::ArcKind;

// Every kind this program plays, by function number. The smallest size, in 16-bit words with
// the 3-word header, covers the parameters the player needs; a record of a kind not listed
// needs only its header. Viewport records are not played: the viewport is the destination the
// picture is drawn into, whatever device the file was written for.
constexpr WmfRecordKind kWmfRecords[] = {
    {kWmfEof, "META_EOF", 3, nullptr},
    {0x001E, "META_SAVEDC", 3, SaveDc},
    {0x00F7, "META_CREATEPALETTE", 3, CreatePalette},
    {0x0102, "META_SETBKMODE", 4, SetBkMode},
    {0x0103, "META_SETMAPMODE", 4, SetMapMode},
    {0x0104, "META_SETROP2", 4, SetRop2},
    {0x0106, "META_SETPOLYFILLMODE", 4, SetPolyFillMode},
    {0x0127, "META_RESTOREDC", 4, RestoreDc},
    {0x012A, "META_INVERTREGION", 4, InvertRegion},
    {0x012B, "META_PAINTREGION", 3, PaintRegion},
    {0x012C, "META_SELECTCLIPREGION", 4, SelectClipRegion},
    {0x012D, "META_SELECTOBJECT", 4, SelectObject},
    {0x012E, "META_SETTEXTALIGN", 4, SetTextAlign},
    {0x0142, "META_DIBCREATEPATTERNBRUSH", 5, DibCreatePatternBrush},
    {0x01F0, "META_DELETEOBJECT", 4, DeleteObject},
    {0x01F9, "META_CREATEPATTERNBRUSH", 3, CreatePatternBrush},
    {0x0201, "META_SETBKCOLOR", 5, SetBkColor},
    {0x0209, "META_SETTEXTCOLOR", 5, SetTextColor},
    {kWmfSetWindowOrg, "META_SETWINDOWORG", 5, SetWindowOrg},
    {kWmfSetWindowExt, "META_SETWINDOWEXT", 5, SetWindowExt},
    {0x020F, "META_OFFSETWINDOWORG", 5, OffsetWindowOrg},
    {0x0213, "META_LINETO", 5, LineTo},
    {0x0214, "META_MOVETO", 5, MoveTo},
    {0x0220, "META_OFFSETCLIPRGN", 5, OffsetClipRgn},
    {0x0228, "META_FILLREGION", 5, FillRegion},
    {0x02FA, "META_CREATEPENINDIRECT", 8, CreatePenIndirect},
    {0x02FB, "META_CREATEFONTINDIRECT", 12, CreateFontIndirect},
    {0x02FC, "META_CREATEBRUSHINDIRECT", 7, CreateBrushIndirect},
    {0x0324, "META_POLYGON", 4, Polygon},
    {0x0325, "META_POLYLINE", 4, Polyline},
    {0x0410, "META_SCALEWINDOWEXT", 7, ScaleWindowExt},
    {0x0415, "META_EXCLUDECLIPRECT", 7, ExcludeClipRect},
    {0x0416, "META_INTERSECTCLIPRECT", 7, IntersectClipRect},
    {0x0418, "META_ELLIPSE", 7, Ellipse},
    {0x041B, "META_RECTANGLE", 7, Rectangle},
    {0x041F, "META_SETPIXEL", 7, SetPixel},
    {0x0429, "META_FRAMEREGION", 7, FrameRegion},
    {0x0521, "META_TEXTOUT", 4, TextOut},
    {0x0538, "META_POLYPOLYGON", 4, PolyPolygon},
    {0x061C, "META_ROUNDRECT", 9, RoundRect},
    {0x061D, "META_PATBLT", 9, PatBlt},
    {0x06FF, "META_CREATEREGION", 14, CreateRegion},
    {0x0817, "META_ARC", 11, Arc<ArcKind::Arc>},
    {0x081A, "META_PIE", 11, Arc<ArcKind::Pie>},
    {0x0830, "META_CHORD", 11, Arc<ArcKind::Chord>},
    {0x0922, "META_BITBLT", 3, BitOrStretchBlt<BlitKind::Bit, BlitSource::Bitmap16>},
    {0x0940, "META_DIBBITBLT", 11, BitOrStretchBlt<BlitKind::Bit, BlitSource::Dib>},
    {0x0A32, "META_EXTTEXTOUT", 7, ExtTextOut},
    {0x0B23, "META_STRETCHBLT", 3, BitOrStretchBlt<BlitKind::Stretch, BlitSource::Bitmap16>},
    {0x0B41, "META_DIBSTRETCHBLT", 13, BitOrStretchBlt<BlitKind::Stretch, BlitSource::Dib>},
    {0x0F43, "META_STRETCHDIB", 14, StretchDib},
};
static_assert(RecordKindsAscending(kWmfRecords), "the WMF record kinds are sorted by number");

}  // namespace

const WmfRecordKind* FindWmfRecord(std::uint16_t function) {
  return FindRecordKind(kWmfRecords, function);
}

MetaPlayResult PlayWmf(ByteReader bytes, const MetaInfo& info, MetaDevice& device,
                       const MetaLimits& limits) {
  MetaBudget budget(limits);
  std::uint64_t at = info.firstRecord;
  while (bytes.Has(at, 2 * kWmfRecordHeaderWords)) {
    const std::uint32_t words = bytes.U32(at);
    const std::uint16_t function = bytes.U16(at + 4);
    const std::uint64_t size = std::uint64_t(words) * 2;
    if (function == kWmfEof || size < 2 * kWmfRecordHeaderWords || !bytes.Has(at, size)) break;
    if (!budget.Next()) break;
    const WmfRecordKind* kind = FindWmfRecord(function);
    if (kind && kind->play) {
      WmfRecord record{device, device.Dc(), ByteCursor(bytes.Slice(at, size), 6), function, words};
      kind->play(record);
    }
    at += size;
  }
  return budget.Result();
}
