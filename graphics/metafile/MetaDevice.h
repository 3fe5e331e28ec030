// The drawing context a metafile's records are played into: the state of the old Windows
// graphics device (pen, brush, font, colours, modes, mapping, clipping, saved states, the object
// table and the path bracket) carried out on a QPainter. The WMF and EMF players decode records
// and call it; it knows nothing of either file layout.
//
// Every coordinate goes through one transform (world, then window to viewport, then reference
// device to the target image), is clamped, and strokes are clipped to the visible area before
// Qt's stroker sees them: a hostile file cannot make one record take seconds.
//
// The class is defined in five files: MetaDevice.cpp the state (object table, mapping, clip,
// saved states), MetaDevicePens.cpp what strokes and fills paint with, MetaDevicePaths.cpp the
// shapes, fills and the path bracket, MetaDeviceText.cpp the text, MetaDeviceBitmaps.cpp pixels
// and blits.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QString>
#include <QTransform>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <type_traits>
#include <variant>
#include <vector>

#include "graphics/metafile/MetaCodes.h"
#include "graphics/metafile/MetaRaster.h"

struct MetaBrush {
  std::uint32_t style = gdi::kBsSolid;  // solid, null, hatched, or a pattern
  QColor color = Qt::white;
  std::uint32_t hatch = 0;
  QImage pattern;
  // A monochrome pattern: black where its bits are 0, white where they are 1, painted in the
  // text colour and the background colour of the moment it fills.
  bool mono = false;
};

struct MetaPen {
  std::uint32_t style = gdi::kPsSolid;  // style, end cap and join bits
  double width = 0;                     // logical units; 0 is one device pixel
  QColor color = Qt::black;
  std::vector<double> dashes;  // user style, in logical units
  // A hatch or pattern the strokes are painted with instead of the colour.
  std::optional<MetaBrush> brush;
};

struct MetaFont {
  int height = 0;  // logical units; negative: character height, positive: cell height
  int width = 0;
  int escapement = 0;  // tenths of a degree, counter-clockwise
  int weight = 400;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  std::uint8_t charset = 0;  // what the single-byte text drawn with it is in
  int pitchAndFamily = 0;
  QString face;
};

struct MetaRegion {
  QRectF bounds;              // logical units
  std::vector<QRectF> rects;  // what the region covers, within its bounds
};

// An object that takes a slot in the table but draws nothing here (a palette).
struct MetaPlaceholder {};

// An empty slot is std::monostate.
using MetaObject =
    std::variant<std::monostate, MetaPen, MetaBrush, MetaFont, MetaRegion, MetaPlaceholder>;

// True when every coefficient of `t`, the projective ones included, is a finite number.
bool FiniteTransform(const QTransform& t);

// The path through `count` of `points` from `from`, closed when asked.
QPainterPath PolygonPath(const std::vector<QPointF>& points, std::size_t from, std::size_t count,
                         bool close);

// One text output: where and what, how it is spaced and boxed, and how it is mapped.
struct MetaText {
  QPointF reference;           // logical units
  QString text;                // characters, or with ETO_GLYPH_INDEX the font's glyph indices
  std::vector<double> dx;      // logical units from each character to the next, or none
  std::uint32_t options = 0;   // the ETO_ flags
  std::optional<QRectF> rect;  // logical units
  // GM_ADVANCED: the glyphs are laid out in logical units and mapped as everything else is;
  // otherwise only their height follows the mapping.
  bool advanced = false;
};

struct MetaDc {
  MetaPen pen;
  MetaBrush brush;
  MetaFont font;
  QColor textColor = Qt::black;
  QColor bkColor = Qt::white;
  int bkMode = gdi::kOpaque;
  Qt::FillRule fillRule = Qt::OddEvenFill;
  int rop2 = gdi::kR2CopyPen;
  std::uint32_t textAlign = 0;
  int mapMode = gdi::kMmText;
  QPointF windowOrg{0, 0}, windowExt{1, 1}, viewportOrg{0, 0}, viewportExt{1, 1};
  QTransform world;
  QPointF current{0, 0};        // logical units
  std::optional<QRegion> clip;  // target image pixels; none means unclipped
  bool clockwise = false;
  double miterLimit = 10;
};

class MetaDevice {
 public:
  // `referenceToImage` maps the metafile's reference device (pixels) onto the target image.
  // `pixelsPerMm` is the reference device's resolution, for the fixed mapping modes. A null
  // painter measures instead of drawing: every shape's bounds are gathered in Measured().
  MetaDevice(QPainter* painter, QSize imageSize, QTransform referenceToImage, QSizeF pixelsPerMm);

  MetaDc& Dc() { return dc_; }

  // How many times wider for its height than its own proportions the picture is drawn. An
  // enhanced metafile is mapped onto its destination as a whole, its glyphs stretched with the
  // rest of it; the old format's text keeps the default, 1: its height follows the vertical
  // mapping and its width the font.
  void SetTextStretch(double widthForHeight);

  // The object table. Indices outside it are ignored; a WMF puts new objects in the first
  // free slot and grows its table up to a cap.
  void SetTableSize(std::size_t size);
  void PutObject(std::size_t index, MetaObject object);
  void PutObjectInFreeSlot(MetaObject object);
  void SelectObject(std::size_t index);
  void SelectStockObject(std::uint32_t stock);
  void DeleteObject(std::size_t index);
  // A brush that paints with `pattern`. Pattern brushes keep their bitmaps in the table; a
  // rendering keeps at most a fixed amount of them, and once that is spent the brush's pattern
  // is a null image.
  MetaBrush PatternBrush(QImage pattern, bool mono = false);
  const MetaObject* Object(std::size_t index) const;
  // The brush a record names: one of the table's, or with the high bit set a stock brush;
  // nothing for any other index.
  std::optional<MetaBrush> BrushAt(std::uint32_t index) const;

  // Mapping.
  void SetMapMode(int mode);
  void ScaleWindowExt(double xNum, double xDenom, double yNum, double yDenom);
  void ScaleViewportExt(double xNum, double xDenom, double yNum, double yDenom);
  QTransform LogicalToImage() const;

  // Drawing, in logical units. A shape is filled with the brush and outlined with the pen as
  // asked; inside a path bracket it is added to the path instead.
  void MoveTo(QPointF point);
  void LineTo(QPointF point);
  void Shape(const QPainterPath& path, bool fill, bool stroke);
  void Polyline(const std::vector<QPointF>& points, bool fromCurrent);
  void PolyBezier(const std::vector<QPointF>& points, bool fromCurrent);
  enum class ArcKind { Arc, Chord, Pie, ArcTo };
  void Arc(ArcKind kind, QRectF box, QPointF start, QPointF end);
  void AngleArc(QPointF center, double radius, double startDeg, double sweepDeg);
  void SetPixel(QPointF point, QColor color);
  void Text(const MetaText& text);
  // Draws `source`'s `sourceRect` into the logical rectangle `dest` with a raster operation;
  // a null source paints with the brush (PATCOPY) or a fixed colour. `opacity` is a blend's
  // constant alpha.
  void Blit(const QImage& source, QRectF sourceRect, QRectF dest, std::uint32_t rop,
            double opacity = 1);
  // Fills the region the logical rectangles cover with `brush`; FrameRegion paints only its
  // border, `stroke` wide and high in logical units, inside the region; InvertRegion inverts
  // what lies beneath it.
  void FillRegion(const std::vector<QRectF>& logicalRects, const MetaBrush& brush);
  void FrameRegion(const std::vector<QRectF>& logicalRects, const MetaBrush& brush, QSizeF stroke);
  void InvertRegion(const std::vector<QRectF>& logicalRects);
  // Fills the logical `shape` with the colour that varies linearly across the plane through
  // three logical points and their colours.
  void FillShaded(const QPainterPath& shape, const QPointF (&points)[3], const QColor (&colors)[3]);

  // Clipping.
  void IntersectClip(QRectF logical);
  void ExcludeClip(QRectF logical);
  void OffsetClip(QPointF logical);
  void ResetClip();
  // Combines rectangles given in reference device pixels with the clip.
  void SelectClipRects(const std::vector<QRectF>& referenceRects, int mode);

  void SaveDc();
  void RestoreDc(int which);

  // The path bracket.
  void BeginPath();
  void EndPath() { inPath_ = false; }
  void AbortPath();
  void CloseFigure();
  void FillPath();
  void StrokePath();
  void StrokeAndFillPath();
  void WidenPath();
  void SelectClipPath(int mode);

  // The bounds of everything drawn, in image pixels, when measuring.
  QRectF Measured() const { return measured_; }
  // How the pixels beneath the painted image come out where raster operations met pixels the
  // picture had not drawn; to be applied before the image is drawn over them.
  const BeneathTerms& Beneath() const { return beneath_; }

 private:
  // The one place that tells painting from measuring, as the painter given at construction
  // decided. Every drawing comes here with its bounds in image pixels and a `paint(QPainter&)`
  // that draws it: a measuring device gathers the bounds, a painting one sets the clip on the
  // painter and runs `paint`. The painter is reached nowhere else, so no drawing can paint
  // without being measured. No bounds: the drawing adds nothing to a measure. A null `paint`:
  // it counts in a measure but paints nothing, and leaves the painter as it is. `rop2` is the
  // binary raster operation that combines what `paint` draws with the pixels already there.
  template <typename Paint>
  void Output(std::optional<QRectF> bounds, Paint&& paint, int rop2 = gdi::kR2CopyPen) {
    if (!painter_) {
      if (bounds) Measure(*bounds);
    } else if constexpr (!std::is_null_pointer_v<std::remove_cvref_t<Paint>>) {
      if (rop2 == gdi::kR2Nop) return;
      if (rop2 == gdi::kR2CopyPen || !bounds || !Mix(*bounds, paint, rop2)) {
        ApplyClip(*painter_);
        paint(*painter_);
      }
    }
  }
  // Paints `paint` on a layer of its own over `bounds` and combines it with the image by
  // `rop2`; false when the image cannot be reached pixel by pixel.
  bool Mix(const QRectF& bounds, const std::function<void(QPainter&)>& paint, int rop2);
  // Whether a clip shows in the output: a measurement takes in everything drawn, clipped or not.
  bool ClipShows() const { return painter_ != nullptr; }
  void Measure(const QRectF& rect);
  void ApplyClip(QPainter& painter) const;

  QPainterPath ToImage(const QPainterPath& logical) const;
  QPointF ToImage(QPointF logical) const;
  void FillImagePath(QPainter& painter, const QPainterPath& path, const MetaBrush& brush) const;
  // What `brush` paints with, for fills and for pens that carry a brush.
  QBrush ImageBrush(const MetaBrush& brush) const;
  // A monochrome pattern's mask in the text and background colours.
  QImage MonoPattern(const QImage& mask) const;
  // True when `brush` is a hatch drawn over the background colour.
  bool HatchOverBackground(const MetaBrush& brush) const;
  // Plays a blit's raster operation when it does not draw the source (or there is none);
  // false when the source is to be drawn.
  bool BlitWithoutSource(QRectF dest, std::uint32_t rop, bool hasSource);
  void StrokeImagePath(QPainter& painter, const QPainterPath& path) const;
  void DrawImagePath(const QPainterPath& path, bool fill, bool stroke);
  void CombineClip(const QRegion& region, int mode);
  QPen ImagePen() const;
  double PenWidthInImage() const;
  // Where a text's glyphs are laid out and how that maps onto the image: layout pixels, x
  // along the baseline from the reference point and y down, to image pixels; how many layout
  // pixels a logical unit of the font's height and of a distance along the baseline make; the
  // baseline's direction in logical units; how much more the mapping stretches the glyphs one
  // way than the other. No units: the text is not drawn.
  struct TextFrame {
    QTransform toImage;
    double emUnit = 0, advanceUnit = 0;
    QPointF baseline{1, 0};
    double anisotropy = 1;
  };
  TextFrame CompatibleTextFrame(QPointF origin) const;
  TextFrame AdvancedTextFrame(QPointF origin) const;
  // The font for text whose height is `unitPixels` layout pixels a logical unit.
  QFont LayoutFont(double unitPixels) const;
  struct TextLayout;
  TextLayout LayOutText(const MetaText& text, const TextFrame& frame) const;
  bool RopIsNop() const { return dc_.rop2 == gdi::kR2Nop; }
  // The region the logical rectangles cover, as a path of image pixels.
  QPainterPath RegionPath(const std::vector<QRectF>& logicalRects) const;

  QPainter* painter_;
  QSize imageSize_;
  QTransform referenceToImage_;
  QSizeF pixelsPerMm_;
  double textStretch_ = 1;
  MetaDc dc_;
  std::vector<MetaDc> saved_;
  std::vector<MetaObject> objects_;
  std::set<std::size_t> free_;  // empty slots below objects_.size(), lowest first
  QPainterPath path_;           // image pixels
  bool inPath_ = false;
  QRectF measured_;
  std::uint64_t patternBytes_ = 0;
  BeneathTerms beneath_;
  // The last monochrome pattern put in its colours, by its key and the two colours.
  mutable QImage monoPattern_;
  mutable qint64 monoKey_ = 0;
  mutable QRgb monoColours_[2] = {0, 0};
};
